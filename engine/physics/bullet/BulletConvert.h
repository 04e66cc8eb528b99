#pragma once
// Conversions between engine math and Bullet. Coordinates pass through
// unchanged: Bullet's formulas are coordinate-only, so our left-handed values
// mean the same to it.

#include "engine/core/Math.h"

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>

namespace Engine::BulletPhysics {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion{q.w(), q.x(), q.y(), q.z()}; }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(Math::Normalize(q)), ToBt(p)); }
inline btTransform Translation(const btVector3& v) { return btTransform(btQuaternion::getIdentity(), v); }

}  // namespace Engine::BulletPhysics
