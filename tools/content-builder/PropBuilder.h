#pragma once
// The gimmick props a level can hold: a balloon on a string (a rope the
// level wants kept), a hat welded to the head when the level starts, a
// watering can that pours once tipped and the flower pot that blooms under
// its stream, and a cloth cape on the puppet's back.

#include "engine/core/GameObject.h"

namespace Tanglet::Content {

// Balloon floating `length` m straight above `attachWorld`, tied to `body`
// at `bodyPoint` (body local); lift in m/s^2 of upward acceleration.
Engine::GameObject* BuildBalloon(Engine::GameObject* parent, Engine::GameObject* body,
                                 const Engine::Vector3& bodyPoint, float length, float lift);

// A hat on the head's sync point, welded there by the head's FixedJointInitializer.
Engine::GameObject* BuildHat(Engine::GameObject* parent, Engine::GameObject& head);

// A can with its spout toward +x; its stream volume "WaterArea" and its
// water point along `streamDirection` (can local), the way down once it
// hangs tipped. The drops live as long as they take to fall `pourDrop` m,
// from the spout onto what they water.
Engine::GameObject* BuildWateringCan(Engine::GameObject* parent, const Engine::Vector3& position,
                                     const Engine::Vector3& streamDirection, float streamLength, float pourDrop);
// A pot standing on `position`: solid to whatever falls on it, with the
// trigger that takes the water above it.
Engine::GameObject* BuildFlowerpot(Engine::GameObject* parent, const Engine::Vector3& position);
inline constexpr float kFlowerpotHeight = 0.3f;  // m, floor to rim

// A cape hanging from the back of the chest.
Engine::GameObject* BuildCape(Engine::GameObject& chest);

}  // namespace Tanglet::Content
