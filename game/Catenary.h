#pragma once
// The hanging curve of a rope: a fixed number of points between two ends for
// a given rope length. A taut rope is a straight line, a slack rope whose ends
// share one vertical line folds below its lower end, and any other slack rope
// is solved as a planar catenary in the vertical plane through both ends.
// Positions are in whatever space the caller works in (a rope uses its local
// space); lengths in the same units.

#include "engine/core/Math.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tanglet {

class Catenary {
public:
    enum class DividingType : int32_t {
        X = 0,       // interior points at equal horizontal steps
        Length = 1,  // interior points at equal arc-length steps
    };

    // Raised for an unusable argument; what() is the message, ParamName() the
    // offending parameter ("div", "type", ...).
    class InvalidArgument : public std::invalid_argument {
    public:
        InvalidArgument(const std::string& message, std::string paramName);
        const std::string& ParamName() const noexcept { return _paramName; }

    private:
        std::string _paramName;
    };

    // y(x) = a·cosh((s + x)/a) + t, through (0, 0) and (toX, toY) with arc
    // length `length` between them. Expects toX > 0 and length > the chord.
    struct Curve {
        static constexpr double kOneOver4Sqrt15 = 0.06454972243679027;
        static constexpr double kSqrt5 = 2.23606797749979;

        double a = 0;  // catenary parameter, > 0
        double s = 0;  // horizontal offset
        double t = 0;  // vertical offset that puts the curve through the origin

        Curve(double toX, double toY, double length);

        double Evaluate(double x) const;
        // x of the point whose arc length from the origin is `arcLength`.
        double XForS(double arcLength) const;

        // Parameter a for horizontal span h, height difference v (>= 0) and
        // arc length s.
        static double SolveA(double h, double v, double s);
        static double Asinh(double v);
        static double Pow(double v, int n);
        // 2a·sinh(h/2a) − S, with S = √(L² − v²); zero at the sought a.
        static double F(double a, double h, double S);
        // ∂F/∂a.
        static double Dfdx(double a, double h);
        // Start value for F(a) = y from sinh cut after its third term.
        static double FInverseTaylor(double y, double h, double S);
        // Newton's method from the Taylor start; at most 100 steps.
        static double FInverseNewton(double y, double h, double S);
    };

    // Arrays are sized here once (div − 2 scratch points, div results) and
    // reused by every UpdatePoints. A div below 2 is accepted here and
    // reported by UpdatePoints.
    Catenary(int div, DividingType type);

    // The last computed points: [0] the start, [div − 1] the end.
    std::span<const Engine::Vector3> points() const { return _points; }
    int Div() const { return _div; }
    DividingType Type() const { return _type; }

    // Recomputes points() in place; allocates nothing.
    void UpdatePoints(const Engine::Vector3& start, const Engine::Vector3& end, float curveLength);

    // Same computation into a freshly allocated array of div points.
    static std::vector<Engine::Vector3> GetCurve(const Engine::Vector3& start, const Engine::Vector3& end,
                                                 float curveLength, int div, DividingType type);

    // The whole computation. xyPoints is scratch of at least div − 2 entries,
    // result receives div points.
    static void GetCurveInternal(const Engine::Vector3& start, const Engine::Vector3& end, float curveLength,
                                 int div, DividingType type, std::span<Engine::Vector2> xyPoints,
                                 std::span<Engine::Vector3> result);

    // Interior points 1 … div − 2 of the planar curve from (0, 0) to
    // (toX, toY) into result[0 … div − 3]: at x = toX·i/div, or at arc length
    // length·i/div.
    static void GetCurveDividingByX(double toX, double toY, double length, int div,
                                    std::span<Engine::Vector2> result);
    static void GetCurveDividingByLength(double toX, double toY, double length, int div,
                                         std::span<Engine::Vector2> result);

private:
    int32_t _div;
    std::vector<Engine::Vector2> _xyPoints;
    std::vector<Engine::Vector3> _points;
    DividingType _type;
};

}  // namespace Tanglet
