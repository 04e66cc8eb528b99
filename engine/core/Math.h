#pragma once
// Math on GLM in the engine's conventions: left-handed, y up, +z forward.
// Rotations are unit quaternions; a positive angle about an axis turns
// clockwise when looking along the axis (+y yaw turns +z toward +x).
// Euler angles are degrees applied z, then x, then y (Ry * Rx * Rz).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdint>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Vector2Int = glm::ivec2;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

// RGBA, floats in 0..1 (not clamped: HDR tints are allowed).
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    friend constexpr bool operator==(const Color&, const Color&) = default;
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Vector4 ToVector4() const { return {r, g, b, a}; }
    static Color FromHex(uint32_t rgb, float alpha = 1.0f);
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
};
Color Lerp(const Color& a, const Color& b, float t);

// Axis-aligned rectangle: position is the minimum corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 Size() const { return {width, height}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// World axis-aligned bounds.
struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f};
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    Vector3 Size() const { return extents * 2.0f; }
    void Encapsulate(const Vector3& p);
    void Encapsulate(const Bounds& b);
    static Bounds FromMinMax(const Vector3& mn, const Vector3& mx);
};

namespace Math {

inline constexpr float Deg2Rad = 0.017453292519943295f;
inline constexpr float Rad2Deg = 57.29577951308232f;
inline constexpr float Epsilon = 1.17549435e-38f;

inline Vector3 Up() { return {0, 1, 0}; }
inline Vector3 Down() { return {0, -1, 0}; }
inline Vector3 Right() { return {1, 0, 0}; }
inline Vector3 Left() { return {-1, 0, 0}; }
inline Vector3 Forward() { return {0, 0, 1}; }
inline Vector3 Back() { return {0, 0, -1}; }
inline Quaternion Identity() { return {1, 0, 0, 0}; }

// Rotation by Euler angles in degrees: z first, then x, then y.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
// Euler angles of a rotation, each in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Turns +z onto forward with up as close to the given up as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Up());
// Shortest arc taking direction a to direction b.
Quaternion FromToRotation(const Vector3& a, const Vector3& b);
// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
// Spherical interpolation the short way round.
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion Inverse(const Quaternion& q);
Quaternion Normalize(const Quaternion& q);

// Translation, rotation, scale (scale applied first).
Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);

float Distance(const Vector3& a, const Vector3& b);
float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector3& v);
Vector3 Normalized(const Vector3& v);  // zero vector stays zero
float Dot(const Vector3& a, const Vector3& b);
Vector3 Cross(const Vector3& a, const Vector3& b);
Vector3 Project(const Vector3& v, const Vector3& onNormal);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);  // t clamped to 0..1
float LerpUnclamped(float a, float b, float t);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
float Repeat(float t, float length);
float DeltaAngle(float current, float target);  // shortest signed difference in degrees
bool Approximately(float a, float b);
int RoundToInt(float v);  // halves to even
float Sign(float v);      // 1 for v >= 0, else -1

}  // namespace Math
}  // namespace Engine
