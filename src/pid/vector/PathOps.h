#pragma once

// The operations a sheet path is made of, their geometry (end points, curve continuation, sampling,
// distances, transformation) and the reading of SVG path data into them.

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "pid/vector/Primitives.h"

namespace qzr::pid::Lintava {

struct MoveTo {
    Point point;
    friend bool operator==(const MoveTo&, const MoveTo&) = default;
};
struct LineTo {
    Point point;
    friend bool operator==(const LineTo&, const LineTo&) = default;
};
struct ArcTo {
    Lintava::Size Radius;
    bool LargeArc = false;
    bool SweepClockwise = false;
    Point point;
    friend bool operator==(const ArcTo&, const ArcTo&) = default;
};
// A cubic Bézier from the previous point.
struct CurveTo {
    Point Control1;
    Point Control2;
    Point point;
    friend bool operator==(const CurveTo&, const CurveTo&) = default;
};
struct ClosePath {
    friend bool operator==(const ClosePath&, const ClosePath&) = default;
};

using PathOp = std::variant<MoveTo, LineTo, ArcTo, CurveTo, ClosePath>;

// A polyline approximating a piece of an outline.
struct EdgeSamples {
    std::vector<Point> Points;
    // The smallest distance to the segments; the largest double with fewer than two points.
    double DistanceTo(const Point& q) const;
};

// `start` is where the current sub-path began, `prev` the end of the operation before.
Point GetEndPoint(const PathOp& op, const Point& start);
// The end point seen from the origin: (0, 0) for a close.
Point EndPoint(const PathOp& op);
// The first control point of a curve that continues smoothly after this one; a close has none
// (NotSupportedError).
Point GetContinueCurveControlPoint(const PathOp& op);
// Arcs cannot be sampled, measured or transformed (NotSupportedError).
std::vector<EdgeSamples> GetEdgeSamples(const PathOp& op, const Point& start, const Point& prev,
                                        double tolerance, int minSamples, int maxSamples);
double DistanceTo(const PathOp& op, const Point& start, const Point& prev, const Point& q);
void TransformGeometry(PathOp& op, const Point& prev, const NTransform& transform);
// "MoveTo (x, y)" and the like.
std::string ToString(const PathOp& op);

// Points from begin to end, n of them where n = |end − begin| / tolerance rounded (halves to even) and
// held within [minSamples, maxSamples]; the end itself only with includeEnd.
std::vector<Point> SampleLine(const Point& begin, const Point& end, bool includeEnd, double tolerance,
                              int minSamples, int maxSamples);
// The two centres of the circles through prev and the arc's end with the arc's radii.
std::pair<Point, Point> GetCircles(const ArcTo& arc, const Point& prevPoint);

// A path-data token: a number or an operator letter.
struct PathToken {
    bool IsOperator = false;
    char Operator = 0;
    double Number = 0.0;
};

// Splits path data into tokens; numbers are read by `readNumber` (the reader's length rules).
std::vector<PathToken> LexPath(std::string_view text,
                               const std::function<double(std::string_view)>& readNumber);

// The same tokens one by one, until `each` answers false.
void LexPath(std::string_view text, const std::function<double(std::string_view)>& readNumber,
             const std::function<bool(const PathToken&)>& each);

// Builds the operations of path data; unsupported letters fail with "Path Operation " and the letter.
// Beyond maxOperations the reading stops, with the first maxOperations kept and `cut` set.
std::vector<PathOp> ReadPathData(std::string_view text,
                                 const std::function<double(std::string_view)>& readNumber,
                                 std::size_t maxOperations = std::numeric_limits<std::size_t>::max(),
                                 bool* cut = nullptr);

// The same, reading the bare numbers the lexer hands over (digits, a point, an exponent) as
// ParseInvariantNumber does, an unreadable one as 0.
std::vector<PathOp> ReadBarePathData(std::string_view text,
                                     std::size_t maxOperations = std::numeric_limits<std::size_t>::max(),
                                     bool* cut = nullptr);

// A double in the invariant culture: blanks around it, a sign, a decimal point and an exponent; none
// for anything else, and for infinities and NaN.
std::optional<double> ParseInvariantNumber(std::string_view text);
// The same as a flag, the value written only when it reads (for loops over many numbers).
bool TryParseInvariantNumber(std::string_view text, double& value);

// Appending operations as a path does.
class PathBuilder {
public:
    explicit PathBuilder(std::vector<PathOp>& operations) : _operations(operations) {}
    void MoveTo(const Point& p) { _operations.emplace_back(Lintava::MoveTo{p}); }
    void LineTo(const Point& p) { _operations.emplace_back(Lintava::LineTo{p}); }
    void ArcTo(const Lintava::Size& radius, bool largeArc, bool sweep, const Point& p) {
        _operations.emplace_back(Lintava::ArcTo{radius, largeArc, sweep, p});
    }
    void CurveTo(const Point& c1, const Point& c2, const Point& p) {
        _operations.emplace_back(Lintava::CurveTo{c1, c2, p});
    }
    // The first control point reflects the last operation's continuation.
    void ContinueCurveTo(const Point& c2, const Point& p);
    void Close() { _operations.emplace_back(ClosePath{}); }

private:
    std::vector<PathOp>& _operations;
};

}  // namespace qzr::pid::Lintava
