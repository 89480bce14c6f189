#include "pid/vector/PathOps.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "base/Errors.h"
#include "core/text/Format.h"

namespace qzr::pid::Lintava {

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

std::string PointText(const Point& p) {
    return core::Format("{0}, {1}", p.X, p.Y);
}

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::vector<Point> CurveSamples(const Point& p0, const CurveTo& curve, double tolerance, int minSamples,
                                int maxSamples) {
    double n = p0.DistanceTo(curve.point) * 3.0 / tolerance;
    n = std::max(n, static_cast<double>(minSamples));
    n = std::min(n, static_cast<double>(maxSamples));
    std::vector<Point> points;
    for (int i = 0; i < n; ++i) {
        const double t = n > 1.0 ? i / (n - 1.0) : 0.0;
        const double u = 1.0 - t;
        points.push_back(p0 * (u * u * u) + curve.Control1 * (3 * u * u * t) +
                         curve.Control2 * (3 * u * t * t) + curve.point * (t * t * t));
    }
    return points;
}

double RoundHalfEven(double value) {
    return std::nearbyint(value);
}

}  // namespace

double EdgeSamples::DistanceTo(const Point& q) const {
    if (Points.size() < 2) {
        return std::numeric_limits<double>::max();
    }
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = 1; i < Points.size(); ++i) {
        best = std::min(best, q.DistanceToLineSegment(Points[i - 1], Points[i]));
    }
    return best;
}

Point GetEndPoint(const PathOp& op, const Point& start) {
    return std::visit(
        Overloaded{[&](const ClosePath&) { return start; }, [](const auto& o) { return o.point; }}, op);
}

Point EndPoint(const PathOp& op) {
    return GetEndPoint(op, Point::Zero());
}

Point GetContinueCurveControlPoint(const PathOp& op) {
    return std::visit(Overloaded{[](const ClosePath&) -> Point {
                                     throw base::NotSupportedError("A close has no curve continuation point");
                                 },
                                 [](const CurveTo& c) { return c.Control2.ReflectedAround(c.point); },
                                 [](const auto& o) { return o.point; }},
                      op);
}

std::vector<EdgeSamples> GetEdgeSamples(const PathOp& op, const Point& start, const Point& prev,
                                        double tolerance, int minSamples, int maxSamples) {
    return std::visit(Overloaded{[](const MoveTo&) { return std::vector<EdgeSamples>{}; },
                                 [&](const LineTo& l) {
                                     return std::vector<EdgeSamples>{{SampleLine(
                                         prev, l.point, true, tolerance, minSamples, maxSamples)}};
                                 },
                                 [&](const CurveTo& c) {
                                     return std::vector<EdgeSamples>{
                                         {CurveSamples(prev, c, tolerance, minSamples, maxSamples)}};
                                 },
                                 [](const ArcTo&) -> std::vector<EdgeSamples> {
                                     throw base::NotSupportedError("Arcs cannot be sampled");
                                 },
                                 [&](const ClosePath&) {
                                     if (prev.DistanceTo(start) < tolerance) {
                                         return std::vector<EdgeSamples>{};
                                     }
                                     return std::vector<EdgeSamples>{
                                         {SampleLine(prev, start, true, tolerance, minSamples, maxSamples)}};
                                 }},
                      op);
}

double DistanceTo(const PathOp& op, const Point& start, const Point& prev, const Point& q) {
    return std::visit(
        Overloaded{
            [&](const MoveTo& m) { return q.DistanceTo(m.point); },
            [&](const LineTo& l) { return q.DistanceToLineSegment(prev, l.point); },
            [&](const CurveTo& c) { return EdgeSamples{CurveSamples(prev, c, 1, 16, 16)}.DistanceTo(q); },
            [](const ArcTo&) -> double { throw base::NotSupportedError("Arcs cannot be measured"); },
            [&](const ClosePath&) { return q.DistanceToLineSegment(prev, start); }},
        op);
}

void TransformGeometry(PathOp& op, const Point& prev, const NTransform& t) {
    std::visit(Overloaded{[&](MoveTo& m) { m.point = t.TransformPoint(m.point); },
                          [&](LineTo& l) { l.point = t.TransformPoint(l.point); },
                          [&](CurveTo& c) {
                              c.Control1 = t.TransformPoint(c.Control1);
                              c.Control2 = t.TransformPoint(c.Control2);
                              c.point = t.TransformPoint(c.point);
                          },
                          [](ArcTo&) { throw base::NotSupportedError("Arcs cannot be transformed"); },
                          [](ClosePath&) {}},
               op);
}

std::string ToString(const PathOp& op) {
    return std::visit(Overloaded{[](const MoveTo& m) { return "MoveTo (" + PointText(m.point) + ")"; },
                                 [](const LineTo& l) { return "LineTo (" + PointText(l.point) + ")"; },
                                 [](const ArcTo& a) { return "ArcTo (" + PointText(a.point) + ")"; },
                                 [](const CurveTo& c) { return "CurveTo (" + PointText(c.point) + ")"; },
                                 [](const ClosePath&) { return std::string("Close ()"); }},
                      op);
}

std::vector<Point> SampleLine(const Point& begin, const Point& end, bool includeEnd, double tolerance,
                              int minSamples, int maxSamples) {
    double n = RoundHalfEven((end - begin).Distance() / tolerance);
    n = std::max(n, static_cast<double>(minSamples));
    n = std::min(n, static_cast<double>(maxSamples));
    const int count = static_cast<int>(n);
    std::vector<Point> points;
    if (count <= 1) {
        // One sample is the line's start; a spacing of 1/(n − 1) would divide by zero.
        if (count == 1 && includeEnd) {
            points.push_back(begin);
        }
        return points;
    }
    const int last = includeEnd ? count : count - 1;
    points.reserve(static_cast<std::size_t>(last));
    for (int i = 0; i < last; ++i) {
        points.push_back(begin + (end - begin) * (static_cast<double>(i) / (count - 1)));
    }
    return points;
}

std::pair<Point, Point> GetCircles(const ArcTo& arc, const Point& prevPoint) {
    const double rx = arc.Radius.Width;
    const double ry = arc.Radius.Height;
    if (rx == 0.0) {
        throw base::ArgumentError("radius x of zero");
    }
    if (ry == 0.0) {
        throw base::ArgumentError("radius y of zero");
    }
    if (prevPoint == arc.point) {
        throw base::ArgumentError("coincident points gives infinite number of Circles");
    }
    const Point d = arc.point - prevPoint;
    const double length = d.Distance();
    if (length > 2.0 * std::sqrt(rx * rx + ry * ry)) {
        throw base::ArgumentError("separation of points > diameter");
    }
    const double h = length / 2.0;
    const Point m = (prevPoint + arc.point) * 0.5;
    const double b = std::sqrt(rx * rx - h * h);
    const double c = std::sqrt(ry * ry - h * h);
    return {Point{m.X - d.Y * c / length, m.Y + d.X * b / length},
            Point{m.X + d.Y * c / length, m.Y - d.X * b / length}};
}

std::vector<PathToken> LexPath(std::string_view text,
                               const std::function<double(std::string_view)>& readNumber) {
    std::vector<PathToken> tokens;
    LexPath(text, readNumber, [&tokens](const PathToken& token) {
        tokens.push_back(token);
        return true;
    });
    return tokens;
}

void LexPath(std::string_view text, const std::function<double(std::string_view)>& readNumber,
             const std::function<bool(const PathToken&)>& each) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const char c = text[i];
        if (IsWhiteSpace(c) || c == ',') {
            ++i;
            continue;
        }
        const bool digit = c >= '0' && c <= '9';
        if (digit || c == '+' || c == '-' || c == '.') {
            bool negative = false;
            if (c == '-' || c == '+') {
                negative = c == '-';
                ++i;
                while (i < n && IsWhiteSpace(text[i])) {
                    ++i;
                }
            }
            const std::size_t begin = i;
            bool seenDot = false;
            bool seenE = false;
            // Until an exponent is met its position counts as the start of the whole text, so a sign
            // right after a number at the very start of the text continues it.
            std::size_t exponentAt = 0;
            while (i < n) {
                const char d = text[i];
                if (d >= '0' && d <= '9') {
                    ++i;
                } else if (d == '.' && !seenDot && !seenE) {
                    seenDot = true;
                    ++i;
                } else if ((d == 'e' || d == 'E') && !seenE) {
                    seenE = true;
                    exponentAt = i;
                    ++i;
                } else if ((d == '+' || d == '-') && i == exponentAt + 1 && i != begin) {
                    ++i;
                } else {
                    break;
                }
            }
            PathToken token;
            token.Number = readNumber(text.substr(begin, i - begin));
            if (negative) {
                token.Number = -token.Number;
            }
            if (!each(token)) {
                return;
            }
            continue;
        }
        PathToken token;
        token.IsOperator = true;
        token.Operator = c;
        if (!each(token)) {
            return;
        }
        ++i;
    }
}

void PathBuilder::ContinueCurveTo(const Point& c2, const Point& p) {
    if (_operations.empty()) {
        throw base::InvalidOperationError(
            "Cannot continue a curve until the path has begun with another operation.");
    }
    const Point c1 = GetContinueCurveControlPoint(_operations.back());
    CurveTo(c1, c2, p);
}

std::vector<PathOp> ReadPathData(std::string_view text,
                                 const std::function<double(std::string_view)>& readNumber,
                                 std::size_t maxOperations, bool* cut) {
    if (cut != nullptr) {
        *cut = false;
    }
    std::vector<PathOp> operations;
    // An operator letter with its arguments makes at least one operation: room for that many at once
    // rather than growing the list step by step, within a small bound (letters alone make nothing).
    constexpr std::size_t ReserveAtMost = 256;
    std::size_t letters = 0;
    for (std::size_t i = 0; i < text.size() && letters < ReserveAtMost; ++i) {
        const char c = static_cast<char>(text[i] | 0x20);
        letters += (c >= 'a' && c <= 'z' && c != 'e') ? 1 : 0;
    }
    operations.reserve(std::min(letters, maxOperations));
    PathBuilder path(operations);
    Point current;
    Point start;
    // The tokens are read one by one, an operator's arguments gathered until the next operator: the
    // path's text is never held a second time as tokens.
    std::optional<char> pending;
    std::vector<double> args;
    args.reserve(8);
    const auto apply = [&](const char op) {
        const bool relative = std::islower(static_cast<unsigned char>(op)) != 0;
        const auto at = [&](double x, double y) {
            return relative ? Point{current.X + x, current.Y + y} : Point{x, y};
        };
        const std::size_t count = args.size();
        switch (std::toupper(static_cast<unsigned char>(op))) {
            case 'M':
                for (std::size_t k = 0; k + 2 <= count && operations.size() <= maxOperations; k += 2) {
                    const Point p = at(args[k], args[k + 1]);
                    if (k == 0) {
                        path.MoveTo(p);
                        start = p;
                    } else {
                        path.LineTo(p);
                    }
                    current = p;
                }
                break;
            case 'L':
                for (std::size_t k = 0; k + 2 <= count && operations.size() <= maxOperations; k += 2) {
                    current = at(args[k], args[k + 1]);
                    path.LineTo(current);
                }
                break;
            case 'H':
                for (std::size_t k = 0; k < count && operations.size() <= maxOperations; ++k) {
                    current = Point{relative ? current.X + args[k] : args[k], current.Y};
                    path.LineTo(current);
                }
                break;
            case 'V':
                for (std::size_t k = 0; k < count && operations.size() <= maxOperations; ++k) {
                    current = Point{current.X, relative ? current.Y + args[k] : args[k]};
                    path.LineTo(current);
                }
                break;
            case 'C':
                for (std::size_t k = 0; k + 6 <= count && operations.size() <= maxOperations; k += 6) {
                    const Point c1 = at(args[k], args[k + 1]);
                    const Point c2 = at(args[k + 2], args[k + 3]);
                    const Point p = at(args[k + 4], args[k + 5]);
                    path.CurveTo(c1, c2, p);
                    current = p;
                }
                break;
            case 'S':
                for (std::size_t k = 0; k + 4 <= count && operations.size() <= maxOperations; k += 4) {
                    const Point c2 = at(args[k], args[k + 1]);
                    const Point p = at(args[k + 2], args[k + 3]);
                    path.ContinueCurveTo(c2, p);
                    current = p;
                }
                break;
            case 'A':
                for (std::size_t k = 0; k + 7 <= count && operations.size() <= maxOperations; k += 7) {
                    const Point p = at(args[k + 5], args[k + 6]);
                    path.ArcTo(Size{args[k], args[k + 1]}, args[k + 3] != 0.0, args[k + 4] != 0.0, p);
                    current = p;
                }
                break;
            case 'Z':
                path.Close();
                current = start;
                break;
            default:
                throw base::FormatError("Path Operation " + std::string(1, op));
        }
    };
    const auto full = [&] {
        if (operations.size() <= maxOperations) {
            return false;
        }
        operations.resize(maxOperations);
        if (cut != nullptr) {
            *cut = true;
        }
        return true;
    };
    LexPath(text, readNumber, [&](const PathToken& token) {
        if (!token.IsOperator) {
            if (pending) {
                args.push_back(token.Number);
            }
            return true;
        }
        if (pending) {
            apply(*pending);
            if (full()) {
                return false;
            }
        }
        pending = token.Operator;
        args.clear();
        return true;
    });
    if (pending && !(cut != nullptr && *cut)) {
        apply(*pending);
        full();
    }
    return operations;
}

}  // namespace qzr::pid::Lintava
