#include "pid/vector/PathOps.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "base/Ascii.h"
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

namespace {

// A number as the lexer scanned it: its text, and its digits as one integer when the text is a short
// decimal (digits, and a point with more digits), which most numbers of a sheet are.
struct ScannedNumber {
    std::string_view Text;
    std::uint64_t Mantissa = 0;
    // The digits before and after the point.
    std::size_t Whole = 0;
    std::size_t Fraction = 0;
    bool Point = false;
    // Only digits and a point: no exponent and no sign.
    bool Plain = true;
};

// The value of a short decimal of up to 15 digits: the digits make an exact integer, and one division by
// an exact power of ten rounds it as the full conversion does. False for any other text.
inline bool ShortDecimal(std::uint64_t mantissa, std::size_t whole, std::size_t fraction, bool point,
                         double& value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (whole == 0 || (point && fraction == 0) || whole + fraction > 15) {
        return false;
    }
    value = static_cast<double>(mantissa);
    if (fraction > 0) {
        value /= kPowers[fraction];
    }
    return true;
}

// The lexer and the path builder take their callbacks as templates, so that the reader's number
// parsing and its handling of each token are inlined into the loop over the text. The number reader
// is handed the scanned number.
template <typename ReadNumber, typename Each>
void LexPathWith(std::string_view text, const ReadNumber& readNumber, const Each& each) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    const char* const data = text.data();
    while (i < n) {
        const char c = data[i];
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
                while (i < n && IsWhiteSpace(data[i])) {
                    ++i;
                }
            }
            const std::size_t begin = i;
            ScannedNumber number;
            // The digits before the point.
            while (i < n && static_cast<unsigned>(data[i] - '0') < 10u) {
                number.Mantissa = number.Mantissa * 10 + static_cast<unsigned>(data[i] - '0');
                ++i;
            }
            number.Whole = i - begin;
            bool seenDot = false;
            bool seenE = false;
            // Until an exponent is met its position counts as the start of the whole text, so a sign
            // right after a number at the very start of the text continues it.
            std::size_t exponentAt = 0;
            std::size_t fractionBegin = 0;
            while (i < n) {
                const char d = data[i];
                if (d >= '0' && d <= '9') {
                    if (number.Plain) {
                        number.Mantissa = number.Mantissa * 10 + static_cast<unsigned>(d - '0');
                    }
                    ++i;
                } else if (d == '.' && !seenDot && !seenE) {
                    seenDot = true;
                    number.Point = number.Plain;
                    fractionBegin = i + 1;
                    ++i;
                } else if ((d == 'e' || d == 'E') && !seenE) {
                    seenE = true;
                    number.Plain = false;
                    exponentAt = i;
                    ++i;
                } else if ((d == '+' || d == '-') && i == exponentAt + 1 && i != begin) {
                    number.Plain = false;
                    ++i;
                } else {
                    break;
                }
            }
            if (number.Plain && number.Point) {
                number.Fraction = i - fractionBegin;
            }
            number.Text = text.substr(begin, i - begin);
            PathToken token;
            token.Number = readNumber(number);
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

// A number reader of text for the lexer.
template <typename ReadText>
auto ByText(const ReadText& readText) {
    return [&readText](const ScannedNumber& number) { return readText(number.Text); };
}

}  // namespace

std::vector<PathToken> LexPath(std::string_view text,
                               const std::function<double(std::string_view)>& readNumber) {
    std::vector<PathToken> tokens;
    LexPathWith(text, ByText(readNumber), [&tokens](const PathToken& token) {
        tokens.push_back(token);
        return true;
    });
    return tokens;
}

void LexPath(std::string_view text, const std::function<double(std::string_view)>& readNumber,
             const std::function<bool(const PathToken&)>& each) {
    LexPathWith(text, ByText(readNumber), each);
}

void PathBuilder::ContinueCurveTo(const Point& c2, const Point& p) {
    if (_operations.empty()) {
        throw base::InvalidOperationError(
            "Cannot continue a curve until the path has begun with another operation.");
    }
    const Point c1 = GetContinueCurveControlPoint(_operations.back());
    CurveTo(c1, c2, p);
}

namespace {

// A number without blanks around it: an optional minus, digits, a point and an exponent. The answer
// is a flag and the value in place (an optional made in memory and read back in registers stalls
// the loop that reads numbers by the thousand).
inline bool ParseTrimmedNumber(std::string_view text, double& value) {
    const char* at = text.data();
    const char* const end = at + text.size();
    const bool negative = at != end && *at == '-';
    at += negative ? 1 : 0;
    std::uint64_t mantissa = 0;
    const char* const wholeBegin = at;
    while (at != end && static_cast<unsigned>(*at - '0') < 10u) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*at - '0');
        ++at;
    }
    const auto whole = static_cast<std::size_t>(at - wholeBegin);
    std::size_t fraction = 0;
    bool point = false;
    if (at != end && *at == '.') {
        point = true;
        const char* const fractionBegin = ++at;
        while (at != end && static_cast<unsigned>(*at - '0') < 10u) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*at - '0');
            ++at;
        }
        fraction = static_cast<std::size_t>(at - fractionBegin);
    }
    if (at == end && ShortDecimal(mantissa, whole, fraction, point, value)) {
        if (negative) {
            value = -value;
        }
        return true;
    }
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // "nan" and "inf" parse, but no size or coordinate can be one: they count as invalid numbers.
    return error == std::errc() && stop == end && std::isfinite(value);
}

}  // namespace

bool TryParseInvariantNumber(std::string_view text, double& value) {
    text = base::Ascii::Trim(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return false;
        }
    }
    return !text.empty() && ParseTrimmedNumber(text, value);
}

std::optional<double> ParseInvariantNumber(std::string_view text) {
    double value = 0.0;
    if (!TryParseInvariantNumber(text, value)) {
        return std::nullopt;
    }
    return value;
}

namespace {

// The arguments one step of an operator takes, or 0 for a close and a letter that is no operator.
std::size_t Arity(char upper) {
    switch (upper) {
        case 'M':
        case 'L':
            return 2;
        case 'H':
        case 'V':
            return 1;
        case 'C':
            return 6;
        case 'S':
            return 4;
        case 'A':
            return 7;
        default:
            return 0;
    }
}

template <typename ReadNumber>
std::vector<PathOp> ReadPathDataWith(std::string_view text, const ReadNumber& readNumber,
                                     std::size_t maxOperations, bool* cut) {
    if (cut != nullptr) {
        *cut = false;
    }
    // The operations gather in a list the thread keeps from path to path, and the path gets a copy of
    // exactly their number: one allocation a path, and no first pass over its text to guess the number.
    // A list grown by a long path is let go again; a reading within a reading (a number callback that
    // reads a path) gathers in a list of its own.
    constexpr std::size_t KeepAtMost = 4096;
    thread_local std::vector<PathOp> kept;
    thread_local bool keptInUse = false;
    std::vector<PathOp> own;
    const bool useKept = !keptInUse;
    std::vector<PathOp>& operations = useKept ? kept : own;
    struct Release {
        bool used;
        ~Release() {
            if (used) {
                keptInUse = false;
                if (kept.capacity() > KeepAtMost) {
                    std::vector<PathOp>().swap(kept);
                }
            }
        }
    } release{useKept};
    keptInUse = true;
    operations.clear();
    PathBuilder path(operations);
    Point current;
    Point start;
    // Each step of an operator (its arguments in a group of its arity: two for a move, seven for an
    // arc) is made as soon as its last argument is read; an incomplete group at the end is dropped. A
    // close, and a letter that is no operator, act when the next letter or the end of the text comes.
    char letter = 0;   // as the text has it
    char pending = 0;  // in upper case
    bool relative = false;
    std::size_t arity = 0;
    std::size_t steps = 0;
    double args[7] = {};
    std::size_t count = 0;
    const auto at = [&](double x, double y) {
        return relative ? Point{current.X + x, current.Y + y} : Point{x, y};
    };
    const auto step = [&] {
        switch (pending) {
            case 'M': {
                const Point p = at(args[0], args[1]);
                if (steps == 0) {
                    path.MoveTo(p);
                    start = p;
                } else {
                    path.LineTo(p);
                }
                current = p;
                break;
            }
            case 'L':
                current = at(args[0], args[1]);
                path.LineTo(current);
                break;
            case 'H':
                current = Point{relative ? current.X + args[0] : args[0], current.Y};
                path.LineTo(current);
                break;
            case 'V':
                current = Point{current.X, relative ? current.Y + args[0] : args[0]};
                path.LineTo(current);
                break;
            case 'C': {
                const Point c1 = at(args[0], args[1]);
                const Point c2 = at(args[2], args[3]);
                const Point p = at(args[4], args[5]);
                path.CurveTo(c1, c2, p);
                current = p;
                break;
            }
            case 'S': {
                const Point c2 = at(args[0], args[1]);
                const Point p = at(args[2], args[3]);
                path.ContinueCurveTo(c2, p);
                current = p;
                break;
            }
            case 'A': {
                const Point p = at(args[5], args[6]);
                path.ArcTo(Size{args[0], args[1]}, args[3] != 0.0, args[4] != 0.0, p);
                current = p;
                break;
            }
            default:
                break;
        }
        ++steps;
        count = 0;
    };
    // What a letter without arguments does when its turn ends.
    const auto finish = [&] {
        if (pending == 'Z') {
            path.Close();
            current = start;
        } else if (arity == 0) {
            throw base::FormatError("Path Operation " + std::string(1, letter));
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
    bool stopped = false;
    LexPathWith(text, readNumber, [&](const PathToken& token) {
        if (!token.IsOperator) {
            if (letter != 0 && arity != 0) {
                args[count++] = token.Number;
                if (count == arity) {
                    step();
                    if (full()) {
                        stopped = true;
                        return false;
                    }
                }
            }
            return true;
        }
        if (letter != 0) {
            finish();
            if (full()) {
                stopped = true;
                return false;
            }
        }
        letter = token.Operator;
        // Operators are ASCII letters, whatever the locale.
        relative = letter >= 'a' && letter <= 'z';
        pending = base::Ascii::Upper(letter);
        arity = Arity(pending);
        steps = 0;
        count = 0;
        return true;
    });
    if (letter != 0 && !stopped) {
        finish();
        full();
    }
    return std::vector<PathOp>(operations.begin(), operations.end());
}

}  // namespace

std::vector<PathOp> ReadPathData(std::string_view text,
                                 const std::function<double(std::string_view)>& readNumber,
                                 std::size_t maxOperations, bool* cut) {
    return ReadPathDataWith(text, ByText(readNumber), maxOperations, cut);
}

std::vector<PathOp> ReadBarePathData(std::string_view text, std::size_t maxOperations, bool* cut) {
    return ReadPathDataWith(
        text,
        [](const ScannedNumber& number) {
            double value = 0.0;
            if (number.Plain && ShortDecimal(number.Mantissa, number.Whole, number.Fraction, number.Point, value)) {
                return value;
            }
            return ParseTrimmedNumber(number.Text, value) ? value : 0.0;
        },
        maxOperations, cut);
}

}  // namespace qzr::pid::Lintava
