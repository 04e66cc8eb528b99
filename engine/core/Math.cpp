/*
 * Implements the colour, bounds, rotation and vector helpers on top of GLM. Angles come in and go
 * out as degrees and are converted to radians around the trigonometric calls. Normalized turns
 * very short vectors into zero, which LookRotation and FromToRotation then detect to return the
 * identity instead of dividing by nothing. Interpolation goes through Clamp01, except in
 * LerpUnclamped.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace Engine {

Color Color::FromHex(uint32_t rgb, float alpha) {
    // Reads 0xRRGGBB and ignores higher bits: 0xFF8000 gives 1, 128/255 (about 0.502) and 0.
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
}

Color Lerp(const Color& a, const Color& b, float t) {
    t = Math::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void Bounds::Encapsulate(const Vector3& p) {
    // A point is a box without extent. A default Bounds is itself the point at the origin, so
    // growing one keeps the origin inside.
    Encapsulate(Bounds{p, Vector3{0.0f}});
}

void Bounds::Encapsulate(const Bounds& b) {
    *this = FromMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max()));
}

Bounds Bounds::FromMinMax(const Vector3& mn, const Vector3& mx) {
    return {(mn + mx) * 0.5f, (mx - mn) * 0.5f};
}

namespace Math {

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const float len = glm::length(axis);
    if (len < 1e-12f) return Identity();
    return glm::angleAxis(degrees * Deg2Rad, axis / len);
}

Quaternion Euler(const Vector3& d) {
    // The rightmost factor acts first, so this turns about z, then x, then y. EulerAngles relies
    // on the same order.
    return AngleAxis(d.y, Up()) * AngleAxis(d.x, Right()) * AngleAxis(d.z, Forward());
}

static float Wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative remainder such as -1e-6 rounds to exactly 360 after the addition, which
    // would leave the range [0, 360).
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vector3 EulerAngles(const Quaternion& q) {
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    const float r12 = m[2][1];
    // Rounding can carry the element slightly past 1, where asin would return NaN.
    const float sx = std::clamp(-r12, -1.0f, 1.0f);
    float x, y, z;
    if (std::abs(sx) < 0.9999995f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold z into y.
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        // At a pitch of 90 degrees either way, y and z turn about the same line and cannot be told
        // apart, so z is set to 0 and y takes the whole turn.
        z = 0;
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = Normalized(forward);
    if (SqrMagnitude(f) < 1e-12f) return Identity();
    // Up cross forward gives right here: (0,1,0) x (0,0,1) = (1,0,0). The three axes become the
    // matrix columns, the images of x, y and z.
    Vector3 r = Cross(up, f);
    if (SqrMagnitude(r) < 1e-12f) {
        // Up parallel to forward: any perpendicular right axis will do.
        r = Cross(std::abs(f.y) < 0.9f ? Up() : Right(), f);
    }
    r = Normalized(r);
    const Vector3 u = Cross(f, r);
    glm::mat3 m;
    m[0] = r;
    m[1] = u;
    m[2] = f;
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& a, const Vector3& b) {
    const Vector3 na = Normalized(a), nb = Normalized(b);
    if (SqrMagnitude(na) < 1e-12f || SqrMagnitude(nb) < 1e-12f) return Identity();
    const float d = Dot(na, nb);
    // For opposite directions the cross product vanishes and gives no axis, so this makes a half
    // turn about some perpendicular. Up replaces Right when `a` lies along x.
    if (d < -0.999999f) {
        Vector3 axis = Cross(Right(), na);
        if (SqrMagnitude(axis) < 1e-6f) axis = Cross(Up(), na);
        return glm::angleAxis(glm::pi<float>(), Normalized(axis));
    }
    const Vector3 c = Cross(na, nb);
    // Normalizing (1 + cos, cross) yields the half-angle quaternion without trigonometry. At 90
    // degrees it is (1, c) / sqrt(2), and 0.707 is the cosine of 45 degrees.
    return glm::normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, hence the absolute value. The cap keeps acos in its domain,
    // and near 1 the result snaps to 0 because acos magnifies rounding there.
    const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    t = Clamp01(t);
    // Negating b leaves its rotation unchanged but picks the shorter arc.
    Quaternion bb = glm::dot(a, b) < 0 ? -b : b;
    return glm::normalize(glm::slerp(a, bb, t));
}

Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }
Quaternion Normalize(const Quaternion& q) { return glm::normalize(q); }

Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s) {
    // Scaling the columns of the rotation equals R * S, so the scale acts along the object's own
    // axes.
    Matrix4x4 m = glm::mat4_cast(r);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vector4(t, 1.0f);
    return m;
}

float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
float Magnitude(const Vector3& v) { return glm::length(v); }
float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
Vector3 Normalized(const Vector3& v) {
    const float l = glm::length(v);
    return l > 1e-5f ? v / l : Vector3{0.0f};
}
float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
Vector3 Project(const Vector3& v, const Vector3& n) {
    const float d = glm::dot(n, n);
    // Dividing by n·n lets n have any length.
    return d < 1e-12f ? Vector3{0.0f} : n * (glm::dot(v, n) / d);
}
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n) { return v - Project(v, n); }

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
float MoveTowards(float c, float t, float maxDelta) {
    return std::abs(t - c) <= maxDelta ? t : c + Sign(t - c) * maxDelta;
}
// Floor makes negatives wrap upwards: Repeat(-30, 360) = -30 + 360 = 330. The clamp catches
// rounding at the ends.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
float DeltaAngle(float current, float target) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
    float d = Repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
bool Approximately(float a, float b) {
    // The tolerance grows with the larger value, so 1000 and 1000.0005 count as equal. The Epsilon
    // term only matters next to zero.
    return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), Epsilon * 8);
}
int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

}  // namespace Math
}  // namespace Engine
