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

// Steps over the sign a number starts with at `i`, if any, and the blanks after it; true for a minus.
inline bool SkipSign(std::string_view text, std::size_t& i) {
    if (text[i] != '-' && text[i] != '+') {
        return false;
    }
    const bool negative = text[i] == '-';
    ++i;
    while (i < text.size() && IsWhiteSpace(text[i])) {
        ++i;
    }
    return negative;
}

// The lexer and the path builder take their callbacks as templates, so that the reader's number
// parsing and its handling of each token are inlined into the loop over the text.
// "NaN", "Inf" and "Infinity" read as letters would fail as an unknown operation "N" or "I": they are
// named as what they are, numbers no coordinate can be.
void RefuseNonFiniteNumber(std::string_view text, std::size_t at) {
    for (std::string_view word : {"infinity", "inf", "nan"}) {
        if (base::Ascii::StartsWithIgnoreCase(text.substr(at), word)) {
            throw base::FormatError("The path data holds a number that is not finite: " +
                                    std::string(text.substr(at, word.size())));
        }
    }
}

template <typename ReadNumber, typename Each>
void LexPathWith(std::string_view text, const ReadNumber& readNumber, const Each& each) {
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
            const bool negative = SkipSign(text, i);
            if (i < n && (text[i] == 'i' || text[i] == 'I' || text[i] == 'n' || text[i] == 'N')) {
                RefuseNonFiniteNumber(text, i);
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
        if (c == 'i' || c == 'I' || c == 'n' || c == 'N') {
            RefuseNonFiniteNumber(text, i);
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

}  // namespace

std::vector<PathToken> LexPath(std::string_view text,
                               const std::function<double(std::string_view)>& readNumber) {
    std::vector<PathToken> tokens;
    LexPathWith(text, readNumber, [&tokens](const PathToken& token) {
        tokens.push_back(token);
        return true;
    });
    return tokens;
}

void LexPath(std::string_view text, const std::function<double(std::string_view)>& readNumber,
             const std::function<bool(const PathToken&)>& each) {
    LexPathWith(text, readNumber, each);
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

// The operations of path data as its tokens come: each step of an operator (its arguments in a group of
// its arity: two for a move, seven for an arc) is made as soon as its last argument comes; an incomplete
// group at the end is dropped. A close, and a letter that is no operator, act when the next letter or
// the end of the text comes. Beyond maxOperations the reading stops, the first maxOperations kept.
class PathSteps {
public:
    PathSteps(std::vector<PathOp>& operations, std::size_t maxOperations, bool* cut)
        : _operations(operations), _maxOperations(maxOperations), _cut(cut) {
        if (_cut != nullptr) {
            *_cut = false;
        }
    }

    // Each answers whether the reading stops.
    bool Number(double value) {
        if (_letter == 0 || _arity == 0) {
            return false;
        }
        _args[_count++] = value;
        if (_count < _arity) {
            return false;
        }
        Step();
        return Full();
    }
    bool Operator(char letter) {
        if (_letter != 0) {
            Finish();
            if (Full()) {
                return true;
            }
        }
        _letter = letter;
        // Operators are ASCII letters, whatever the locale.
        _relative = letter >= 'a' && letter <= 'z';
        _pending = base::Ascii::Upper(letter);
        _arity = Arity(_pending);
        _steps = 0;
        _count = 0;
        return false;
    }
    // The end of the text, unless the reading stopped before.
    void End() {
        if (_letter != 0) {
            Finish();
            Full();
        }
    }

private:
    Point At(double x, double y) const {
        return _relative ? Point{_current.X + x, _current.Y + y} : Point{x, y};
    }
    void Step() {
        const double* const a = _args;
        switch (_pending) {
            case 'M': {
                const Point p = At(a[0], a[1]);
                if (_steps == 0) {
                    _operations.emplace_back(MoveTo{p});
                    _start = p;
                } else {
                    _operations.emplace_back(LineTo{p});
                }
                _current = p;
                break;
            }
            case 'L':
                _current = At(a[0], a[1]);
                _operations.emplace_back(LineTo{_current});
                break;
            case 'H':
                _current = Point{_relative ? _current.X + a[0] : a[0], _current.Y};
                _operations.emplace_back(LineTo{_current});
                break;
            case 'V':
                _current = Point{_current.X, _relative ? _current.Y + a[0] : a[0]};
                _operations.emplace_back(LineTo{_current});
                break;
            case 'C': {
                const Point c1 = At(a[0], a[1]);
                const Point c2 = At(a[2], a[3]);
                const Point p = At(a[4], a[5]);
                _operations.emplace_back(CurveTo{c1, c2, p});
                _current = p;
                break;
            }
            case 'S': {
                const Point c2 = At(a[0], a[1]);
                const Point p = At(a[2], a[3]);
                PathBuilder(_operations).ContinueCurveTo(c2, p);
                _current = p;
                break;
            }
            case 'A': {
                const Point p = At(a[5], a[6]);
                _operations.emplace_back(ArcTo{Size{a[0], a[1]}, a[3] != 0.0, a[4] != 0.0, p});
                _current = p;
                break;
            }
            default:
                break;
        }
        ++_steps;
        _count = 0;
    }
    // What a letter without arguments does when its turn ends.
    void Finish() {
        if (_pending == 'Z') {
            _operations.emplace_back(ClosePath{});
            _current = _start;
        } else if (_arity == 0) {
            throw base::FormatError("Path Operation " + std::string(1, _letter));
        }
    }
    bool Full() {
        if (_operations.size() <= _maxOperations) {
            return false;
        }
        _operations.resize(_maxOperations);
        if (_cut != nullptr) {
            *_cut = true;
        }
        return true;
    }

    std::vector<PathOp>& _operations;
    const std::size_t _maxOperations;
    bool* const _cut;
    Point _current;
    Point _start;
    char _letter = 0;   // as the text has it
    char _pending = 0;  // in upper case
    bool _relative = false;
    std::size_t _arity = 0;
    std::size_t _steps = 0;
    double _args[7] = {};
    std::size_t _count = 0;
};

// The operations gather in a list the thread keeps from path to path, and the path gets a copy of
// exactly their number: one allocation a path, and no first pass over its text to guess the number. A
// list grown by a long path is let go again; a reading within a reading (a number callback that reads a
// path) gathers in a list of its own.
class GatheredOperations {
public:
    GatheredOperations() : _useKept(!KeptInUse()) {
        KeptInUse() = true;
        List().clear();
    }
    ~GatheredOperations() {
        if (_useKept) {
            KeptInUse() = false;
            if (Kept().capacity() > KeepAtMost) {
                std::vector<PathOp>().swap(Kept());
            }
        }
    }
    GatheredOperations(const GatheredOperations&) = delete;
    GatheredOperations& operator=(const GatheredOperations&) = delete;

    std::vector<PathOp>& List() { return _useKept ? Kept() : _own; }
    std::vector<PathOp> Copy() { return std::vector<PathOp>(List().begin(), List().end()); }

private:
    static constexpr std::size_t KeepAtMost = 4096;
    static std::vector<PathOp>& Kept() {
        thread_local std::vector<PathOp> kept;
        return kept;
    }
    static bool& KeptInUse() {
        thread_local bool inUse = false;
        return inUse;
    }
    const bool _useKept;
    std::vector<PathOp> _own;
};

template <typename ReadNumber>
std::vector<PathOp> ReadPathDataWith(std::string_view text, const ReadNumber& readNumber,
                                     std::size_t maxOperations, bool* cut) {
    GatheredOperations operations;
    PathSteps steps(operations.List(), maxOperations, cut);
    bool stopped = false;
    LexPathWith(text, readNumber, [&](const PathToken& token) {
        stopped = token.IsOperator ? steps.Operator(token.Operator) : steps.Number(token.Number);
        return !stopped;
    });
    if (!stopped) {
        steps.End();
    }
    return operations.Copy();
}

}  // namespace

std::vector<PathOp> ReadPathData(std::string_view text,
                                 const std::function<double(std::string_view)>& readNumber,
                                 std::size_t maxOperations, bool* cut) {
    return ReadPathDataWith(text, readNumber, maxOperations, cut);
}

// The same reading as ReadPathDataWith, with the lexer's scanning and the bare number reader in one loop:
// a sheet has path data for most of its elements.
std::vector<PathOp> ReadBarePathData(std::string_view text, std::size_t maxOperations, bool* cut) {
    GatheredOperations operations;
    PathSteps steps(operations.List(), maxOperations, cut);
    const char* const data = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = data[i];
        if (IsWhiteSpace(c) || c == ',') {
            ++i;
            continue;
        }
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) {
            ++i;
            if (steps.Operator(c)) {
                return operations.Copy();
            }
            continue;
        }
        // A number, scanned as LexPathWith scans it, its text read as ParseTrimmedNumber reads it (an
        // unreadable one as 0).
        const bool negative = SkipSign(text, i);
        const std::size_t begin = i;
        std::uint64_t mantissa = 0;
        while (i < n && static_cast<unsigned>(data[i] - '0') < 10u) {
            mantissa = mantissa * 10 + static_cast<unsigned>(data[i] - '0');
            ++i;
        }
        const std::size_t whole = i - begin;
        double value = 0.0;
        const char next = i < n ? data[i] : ' ';
        if (next != '.' && next != 'e' && next != 'E' && next != '+' && next != '-' && whole > 0 &&
            whole <= 15) {
            // Digits alone, the most common number.
            value = static_cast<double>(mantissa);
        } else {
            bool seenDot = false;
            bool seenE = false;
            // Only digits and a point so far.
            bool plain = true;
            bool point = false;
            std::size_t exponentAt = 0;
            std::size_t fractionBegin = 0;
            while (i < n) {
                const char d = data[i];
                if (d >= '0' && d <= '9') {
                    if (plain) {
                        mantissa = mantissa * 10 + static_cast<unsigned>(d - '0');
                    }
                    ++i;
                } else if (d == '.' && !seenDot && !seenE) {
                    seenDot = true;
                    point = plain;
                    fractionBegin = i + 1;
                    ++i;
                } else if ((d == 'e' || d == 'E') && !seenE) {
                    seenE = true;
                    plain = false;
                    exponentAt = i;
                    ++i;
                } else if ((d == '+' || d == '-') && i == exponentAt + 1 && i != begin) {
                    plain = false;
                    ++i;
                } else {
                    break;
                }
            }
            const std::size_t fraction = plain && point ? i - fractionBegin : 0;
            if (!(plain && ShortDecimal(mantissa, whole, fraction, point, value)) &&
                !ParseTrimmedNumber(text.substr(begin, i - begin), value)) {
                value = 0.0;
            }
        }
        if (steps.Number(negative ? -value : value)) {
            return operations.Copy();
        }
    }
    steps.End();
    return operations.Copy();
}

}  // namespace qzr::pid::Lintava
