#include "game/Catenary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Tanglet {

using Engine::Quaternion;
using Engine::Vector2;
using Engine::Vector3;

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;

void RequireTwoPoints(int div) {
    if (div < 2) throw Catenary::InvalidArgument("2以上を指定してください", "div");
}

void RequireCapacity(size_t have, int need, const char* paramName) {
    if (have < static_cast<size_t>(std::max(need, 0))) {
        throw Catenary::InvalidArgument(std::string(paramName) + " holds " + std::to_string(have) +
                                            " points, " + std::to_string(need) + " are needed",
                                        paramName);
    }
}

// Only zero and the few smallest subnormals count as zero.
bool CountsAsZero(float v) {
    return std::abs(v) < std::max(1e-6f * std::abs(v), 8.0f * std::numeric_limits<float>::denorm_min());
}

// Unsigned angle in degrees between two vectors; 0 when either is (nearly) zero.
float AngleDegrees(const Vector3& from, const Vector3& to) {
    const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f) return 0.0f;
    const float cosine = std::clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * kDegreesPerRadian;
}

// Yaw about +y that carries the horizontal part of delta onto +x, so the
// planar solver always sees a positive span. When delta has no z at all a
// leftward rope gets an exact half turn rather than a negative span, for
// which the solver has no real start value.
Quaternion PlaneRotation(const Vector3& delta) {
    if (CountsAsZero(delta.z)) {
        if (delta.x < 0.0f) return Quaternion(0.0f, 0.0f, 1.0f, 0.0f);
        return Engine::Math::Identity();
    }
    float degrees = AngleDegrees(Engine::Math::Right(), Vector3(delta.x, 0.0f, delta.z));
    if (delta.z < 0.0f) degrees = -degrees;
    return glm::angleAxis(degrees * kRadiansPerDegree, Engine::Math::Up());
}

void Straight(const Vector3& start, const Vector3& delta, int div, std::span<Vector3> result) {
    const float last = static_cast<float>(div - 1);
    for (int i = 0; i < div; ++i) result[i] = start + delta * static_cast<float>(i) / last;
}

// A slack rope whose ends share a vertical line: two straight legs meeting
// at a fold point below the lower end. The slack below the lower end is the
// length left over after the vertical span, whichever end is on top, so the
// two legs together are as long as the rope.
void Folded(const Vector3& start, const Vector3& end, float curveLength, int div, std::span<Vector3> result) {
    const float span = std::abs(end.y - start.y);
    const float bottom = std::min(start.y, end.y) - (curveLength - span) / 2.0f;
    const Vector3& lower = start.y < end.y ? start : end;
    const Vector3 fold(lower.x, bottom, lower.z);

    const float startDrop = start.y - bottom;
    const float endDrop = end.y - bottom;
    const float share = startDrop / (startDrop + endDrop) * static_cast<float>(div - 1);
    // Halves go to the even neighbour. Non-finite lengths give NaN here; keep
    // the index inside the array whatever comes in.
    const double rounded = std::nearbyint(static_cast<double>(share));
    const int k = rounded >= 0.0 ? static_cast<int>(std::min(rounded, static_cast<double>(div - 1))) : 0;

    for (int i = 0; i < k; ++i) {
        result[i] = start + (fold - start) * static_cast<float>(i) / static_cast<float>(k);
    }
    result[k] = fold;
    const int rest = div - 1 - k;
    for (int l = 1; l <= rest; ++l) {
        result[k + l] = fold + (end - fold) * static_cast<float>(l) / static_cast<float>(rest);
    }
}

// Newton's method on F from the Taylor start. F and Dfdx at the same x share
// sinh(h/2x), computed once per step (the same values as calling them
// separately); the last one is handed back, as the curve's offset needs it.
double SolveByNewton(double y, double h, double S, double& sinhHalf) {
    double x = Catenary::Curve::FInverseTaylor(y, h, S);
    double half = h / (2.0 * x);
    sinhHalf = std::sinh(half);
    double f = 2.0 * x * sinhHalf - S;
    for (int i = 0; i < 100; ++i) {
        if (!std::isfinite(x)) break;
        if (std::abs(f - y) < 1e-9) break;
        const double slope = 2.0 * sinhHalf - std::cosh(half) * h / x;
        x -= (f - y) / slope;
        half = h / (2.0 * x);
        sinhHalf = std::sinh(half);
        f = 2.0 * x * sinhHalf - S;
    }
    return x;
}

}  // namespace

Catenary::InvalidArgument::InvalidArgument(const std::string& message, std::string paramName)
    : std::invalid_argument(message), _paramName(std::move(paramName)) {}

// ---- Curve ----------------------------------------------------------------

Catenary::Curve::Curve(double toX, double toY, double length) {
    // As SolveA(toX, |toY|, length), keeping sinh(toX/2a) from the last step.
    double sinhHalf;
    a = SolveByNewton(0.0, toX, std::sqrt(length * length - toY * toY), sinhHalf);
    s = a * Asinh(toY / (2.0 * a * sinhHalf)) - toX / 2.0;
    t = -a * std::cosh(s / a);
}

double Catenary::Curve::Evaluate(double x) const {
    return a * std::cosh((s + x) / a) + t;
}

// Arc length from 0 to x is a·(sinh((s + x)/a) − sinh(s/a)); solved for x.
double Catenary::Curve::XForS(double arcLength) const {
    return a * Asinh(arcLength / a + std::sinh(s / a)) - s;
}

double Catenary::Curve::SolveA(double h, double v, double s) {
    return FInverseNewton(0.0, h, std::sqrt(s * s - v * v));
}

double Catenary::Curve::Asinh(double v) {
    const double w = std::sqrt(v * v + 1.0);
    return v < 0.0 ? -std::log(w - v) : std::log(w + v);
}

double Catenary::Curve::Pow(double v, int n) {
    if (n == 0) return 1.0;
    if (n == 1) return v;
    const double p = Pow(v, n / 2);
    return p * p * Pow(v, n & 1);
}

double Catenary::Curve::F(double a, double h, double S) {
    return 2.0 * a * std::sinh(h / (2.0 * a)) - S;
}

double Catenary::Curve::Dfdx(double a, double h) {
    return 2.0 * std::sinh(h / (2.0 * a)) - std::cosh(h / (2.0 * a)) * h / a;
}

double Catenary::Curve::FInverseTaylor(double y, double h, double S) {
    const double inner = kSqrt5 * std::sqrt(-(h - 6.0 * S - 6.0 * y) * Pow(h, 5)) + 5.0 * Pow(h, 3);
    return kOneOver4Sqrt15 * std::sqrt(-inner / (h - S - y));
}

double Catenary::Curve::FInverseNewton(double y, double h, double S) {
    double sinhHalf;
    return SolveByNewton(y, h, S, sinhHalf);
}

// ---- Catenary -------------------------------------------------------------

Catenary::Catenary(int div, DividingType type)
    : _div(div),
      _xyPoints(static_cast<size_t>(std::max(div - 2, 0))),
      _points(static_cast<size_t>(std::max(div, 0))),
      _type(type) {}

void Catenary::UpdatePoints(const Vector3& start, const Vector3& end, float curveLength) {
    GetCurveInternal(start, end, curveLength, _div, _type, _xyPoints, _points);
}

std::vector<Vector3> Catenary::GetCurve(const Vector3& start, const Vector3& end, float curveLength, int div,
                                        DividingType type) {
    RequireTwoPoints(div);
    std::vector<Vector2> xyPoints(static_cast<size_t>(div - 2));
    std::vector<Vector3> result(static_cast<size_t>(div));
    GetCurveInternal(start, end, curveLength, div, type, xyPoints, result);
    return result;
}

void Catenary::GetCurveInternal(const Vector3& start, const Vector3& end, float curveLength, int div,
                                DividingType type, std::span<Vector2> xyPoints, std::span<Vector3> result) {
    RequireTwoPoints(div);
    RequireCapacity(result.size(), div, "result");
    if (div == 2) {
        result[0] = start;
        result[1] = end;
        return;
    }

    const Vector3 delta = end - start;
    if (curveLength <= glm::length(delta)) {
        Straight(start, delta, div, result);
        return;
    }
    if (std::abs(delta.x) < 1e-6f && std::abs(delta.z) < 1e-6f) {
        Folded(start, end, curveLength, div, result);
        return;
    }

    RequireCapacity(xyPoints.size(), div - 2, "xyPoints");
    const Quaternion rotation = PlaneRotation(delta);
    const Vector3 planar = rotation * delta;
    const double h = planar.x;
    const double v = planar.y;
    const double length = curveLength;
    if (type != DividingType::X && type != DividingType::Length) {
        throw InvalidArgument("未定義の分割タイプです " + std::to_string(static_cast<int32_t>(type)), "type");
    }
    // A rope a few ulps longer than its chord passes the single-precision
    // taut test, yet after the turn into the plane its effective length
    // √(L² − v²) may no longer exceed the span; the solver has no real start
    // value there and would yield NaN. Such a rope is taut for every purpose.
    if (!(length * length - v * v > h * h)) {
        Straight(start, delta, div, result);
        return;
    }
    if (type == DividingType::X) {
        GetCurveDividingByX(h, v, length, div, xyPoints);
    } else {
        GetCurveDividingByLength(h, v, length, div, xyPoints);
    }

    const Quaternion back = glm::conjugate(rotation);
    result[0] = start;
    for (int i = 1; i < div - 1; ++i) {
        const Vector2& p = xyPoints[i - 1];
        result[i] = start + back * Vector3(p.x, p.y, 0.0f);
    }
    result[div - 1] = end;
}

void Catenary::GetCurveDividingByX(double toX, double toY, double length, int div, std::span<Vector2> result) {
    RequireCapacity(result.size(), div - 2, "result");
    const Curve curve(toX, toY, length);
    const double step = toX / div;
    // Equal steps in x multiply e^((s + x)/a) by one constant factor, so a
    // single exp serves the whole row instead of a cosh per point; the values
    // agree with Evaluate to a few parts in 1e15, far below float precision.
    const double factor = std::exp(step / curve.a);
    double growth = std::exp((curve.s + step) / curve.a);
    for (int i = 1; i < div - 1; ++i) {
        const double x = step * i;
        const double y = curve.a * ((growth + 1.0 / growth) * 0.5) + curve.t;
        result[i - 1] = Vector2(static_cast<float>(x), static_cast<float>(y));
        growth *= factor;
    }
}

void Catenary::GetCurveDividingByLength(double toX, double toY, double length, int div,
                                        std::span<Vector2> result) {
    RequireCapacity(result.size(), div - 2, "result");
    const Curve curve(toX, toY, length);
    const double step = length / div;
    for (int i = 1; i < div - 1; ++i) {
        const double x = curve.XForS(step * i);
        result[i - 1] = Vector2(static_cast<float>(x), static_cast<float>(curve.Evaluate(x)));
    }
}

}  // namespace Tanglet
