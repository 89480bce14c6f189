/*
 * Keeps the begin and duration of an animation element as text together with their values in
 * seconds. A change enters through a text or a typed setter, may be rewritten as seconds text and
 * ends in ReadTimes, the one place that fills the cached seconds. Constructors with timing
 * arguments go the same way through InitTimed. The element order and the inside test rely on those
 * cached seconds. The cubic curve functions at the end share no state with the elements.
 */
#include "tools/animation/AnimationElements.h"

#include <cmath>
#include <utility>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/TimeExtensions.h"
#include "math/text/NumberText.h"

namespace qzr::tools::animation {

namespace {

// The seconds text without its unit letter, single precision, rounded to whole milliseconds.
bool ReadSecondsText(const std::string& text, core::TimeSpan& value) {
    // Failing paths leave zero here, so ReadTimes caches 0 seconds beside the false result and not
    // a stale value.
    value = core::TimeSpan::Zero;
    if (text.empty()) {
        return false;
    }
    // The text must end in a one-character unit, because its last character is cut off unread:
    // "2.5s" leaves "2.5" and gives 2.5 seconds.
    const auto number =
        math::TryParseFloat(std::string_view(text).substr(0, text.size() - 1), math::NumberStyles::Float);
    if (!number || !std::isfinite(*number)) {
        return false;
    }
    try {
        value = core::Extensions::ToTimeSpan(static_cast<double>(*number));
        return true;
    } catch (const base::Error&) {
        // Beyond the range of a time span.
        return false;
    }
}

}  // namespace

std::string NumberText(double value) {
    return math::FormatDouble(value, "G15");
}

// The texts go through the setters, so a constructor argument is classified and cached like a
// later change. Restart becomes Never here, whereas an element built without arguments keeps
// Always.
void AnimateBase::InitTimed(std::string begin, std::string duration, animation::Fill fill,
                            double repeatCount) {
    TargetElement.clear();
    SetBeginText(std::move(begin));
    SetDurText(std::move(duration));
    End = core::TimeSpan::Zero;
    Restart = animation::Restart::Never;
    RepeatCount = NumberText(repeatCount);
    RepeatDur.clear();
    Fill = fill;
}

void AnimateBase::SetBeginText(std::string text) {
    _begin = std::move(text);
    if (core::Extensions::IsTimeSpanFormat(_begin)) {
        // The type must be Simple before SetBegin runs, which throws for any other type; an
        // element that held a wall-clock begin would otherwise refuse a clock text. "00:01:30"
        // parses to 90 seconds and SetBegin stores it as "90s".
        _beginType = AnimationBeginType::Simple;
        if (const auto span = core::TimeSpan::TryParse(_begin)) {
            SetBegin(*span);
        }
    } else if (_begin.starts_with("wallclock")) {
        _beginType = AnimationBeginType::WallClock;
    } else {
        if (!_begin.ends_with('s')) {
            core::Logger().LogError("Can't determine Animation Begin type. Reverting to default time span.");
        }
        _beginType = AnimationBeginType::Simple;
    }
    // Needed for the branches that changed only the text or the type; after SetBegin it merely
    // repeats the reading.
    ReadTimes();
}

void AnimateBase::SetDurText(std::string text) {
    _dur = std::move(text);
    if (core::Extensions::IsTimeSpanFormat(_dur)) {
        _durationType = AnimationDurationType::Simple;
        if (const auto span = core::TimeSpan::TryParse(_dur)) {
            SetDuration(*span);
        }
    } else {
        if (!_dur.ends_with('s')) {
            core::Logger().LogError(
                "Can't determine Animation Duration type. Reverting to default time span.");
        }
        _durationType = AnimationDurationType::Simple;
    }
    ReadTimes();
}

// Rewrites the text but leaves the type alone, so a wall-clock element has to be switched to
// Simple first. 1500 ms becomes "1.5s".
void AnimateBase::SetBegin(core::TimeSpan value) {
    if (_beginType != AnimationBeginType::Simple) {
        throw base::NotImplementedError("A time span begin needs the begin type Simple.");
    }
    _begin = math::FormatDouble(value.TotalSeconds()) + "s";
    ReadTimes();
}

void AnimateBase::SetBegin(const core::DateTime& value) {
    if (_beginType != AnimationBeginType::WallClock) {
        throw base::NotImplementedError("A date-time begin needs the begin type WallClock.");
    }
    _begin = "wallclock(" + value.ToString("O") + ")";
    ReadTimes();
}

void AnimateBase::SetDuration(core::TimeSpan value) {
    if (_durationType != AnimationDurationType::Simple) {
        throw base::NotImplementedError("A time span duration needs the duration type Simple.");
    }
    _dur = math::FormatDouble(value.TotalSeconds()) + "s";
    ReadTimes();
}

bool AnimateBase::TryGetAnimationBeginValue(core::TimeSpan& value) const {
    return ReadSecondsText(_begin, value);
}

bool AnimateBase::TryGetAnimationBeginValue(core::DateTime& value) const {
    value = core::DateTime();
    const auto open = _begin.find('(');
    if (open == std::string::npos) {
        return false;
    }
    const auto close = _begin.find(')', open + 1);
    const auto inner = std::string_view(_begin).substr(
        open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    // Without a closing parenthesis the rest of the text is taken as the date. AssumeUniversal
    // reads a date that names no zone as UTC.
    const auto parsed = core::DateTime::TryParse(inner, core::DateTimeStyles::AssumeUniversal);
    if (!parsed) {
        return false;
    }
    value = *parsed;
    return true;
}

bool AnimateBase::TryGetAnimationDurationValue(core::TimeSpan& value) const {
    return ReadSecondsText(_dur, value);
}

bool AnimateBase::ParseBeginInSeconds(double& seconds) const {
    seconds = 0.0;
    switch (_beginType) {
        case AnimationBeginType::WallClock: {
            core::DateTime value;
            if (!TryGetAnimationBeginValue(value)) {
                return false;
            }
            // The cast comes before the division so that parts of a second survive: 15,000,000
            // ticks give 1.5.
            seconds = static_cast<double>(value.Ticks()) / core::TimeSpan::TicksPerSecond;
            return true;
        }
        case AnimationBeginType::Simple: {
            core::TimeSpan value;
            const bool read = TryGetAnimationBeginValue(value);
            seconds = value.TotalSeconds();
            return read;
        }
        default:
            throw base::NotImplementedError("Begin types other than Simple and WallClock are not evaluated.");
    }
}

void AnimateBase::ReadTimes() {
    _beginSeconds = 0.0;
    // The type is tested first because ParseBeginInSeconds throws for the other types. Setting
    // such a type therefore succeeds, and the error is raised when the seconds are asked for.
    _beginRead = (_beginType == AnimationBeginType::Simple || _beginType == AnimationBeginType::WallClock) &&
                 ParseBeginInSeconds(_beginSeconds);
    core::TimeSpan duration;
    // A failed read leaves duration at zero, so _durationRead is what tells a zero duration from
    // an unreadable one.
    _durationRead = ReadSecondsText(_dur, duration);
    _durationSeconds = duration.TotalSeconds();
}

bool AnimateBase::TryGetAnimationBeginInSeconds(double& seconds) const {
    if (_beginType != AnimationBeginType::Simple && _beginType != AnimationBeginType::WallClock) {
        throw base::NotImplementedError("Begin types other than Simple and WallClock are not evaluated.");
    }
    seconds = _beginSeconds;
    return _beginRead;
}

bool AnimateBase::TryGetAnimationDurationInSeconds(double& seconds) const {
    if (_durationType != AnimationDurationType::Simple) {
        throw base::NotImplementedError("Duration types other than Simple are not evaluated.");
    }
    seconds = _durationSeconds;
    return _durationRead;
}

// Both ends count as inside: with begin 1 s and duration 2 s, t = 1 s and t = 3 s give true. A
// begin type that is not evaluated throws here instead of returning false.
bool AnimateBase::IsInsideAnimation(core::TimeSpan t) const {
    double begin = 0.0;
    double duration = 0.0;
    if (!TryGetAnimationBeginInSeconds(begin) || !TryGetAnimationDurationInSeconds(duration)) {
        core::Logger().LogError("Can't determine begin and duration times.");
        return false;
    }
    try {
        const auto b = core::Extensions::ToTimeSpan(begin);
        const auto d = core::Extensions::ToTimeSpan(duration);
        // The sum can leave the range of a time span although both parts fit; the catch below
        // turns that into false.
        return b <= t && t <= b + d;
    } catch (const base::OverflowError&) {
        return false;
    }
}

Animate::Animate(std::string begin, std::string duration, double from, double to, animation::Fill fill,
                 double repeatCount, animation::CalcMode calcMode, std::string values)
    : WithInterpolation(AnimationType::Animate) {
    InitTimed(std::move(begin), std::move(duration), fill, repeatCount);
    Values = std::move(values);
    CalcMode = calcMode;
    From = NumberText(from);
    To = NumberText(to);
}

AnimateColor::AnimateColor(std::string begin, std::string duration, double to, animation::Fill fill,
                           double repeatCount)
    : WithInterpolation(AnimationType::AnimateColor) {
    InitTimed(std::move(begin), std::move(duration), fill, repeatCount);
    To = NumberText(to);
}

// Delegates to the default constructor so that CalcMode starts as Paced and not as the Linear of
// the base class.
AnimateMotion::AnimateMotion(std::string begin, std::string duration, double to, animation::Fill fill,
                             double repeatCount)
    : AnimateMotion() {
    InitTimed(std::move(begin), std::move(duration), fill, repeatCount);
    To = NumberText(to);
}

Set::Set(std::string begin, std::string duration, double to, animation::Fill fill, double repeatCount)
    : Set() {
    InitTimed(std::move(begin), std::move(duration), fill, repeatCount);
    To = NumberText(to);
}

// Within one attribute the end alone decides: begin 1 s with duration 2 s ends at 3 s and precedes
// begin 0 s with duration 4 s. Equal ends give 0 even when the begins differ.
int AnimateBaseComparer::Compare(const AnimateBase& x, const AnimateBase& y) {
    if (x.AttributeName == y.AttributeName) {
        double xBegin = 0;
        double xDur = 0;
        double yBegin = 0;
        double yDur = 0;
        if (x.TryGetAnimationBeginInSeconds(xBegin) && x.TryGetAnimationDurationInSeconds(xDur) &&
            y.TryGetAnimationBeginInSeconds(yBegin) && y.TryGetAnimationDurationInSeconds(yDur)) {
            const double xEnd = xBegin + xDur;
            const double yEnd = yBegin + yDur;
            return xEnd < yEnd ? -1 : (yEnd < xEnd ? 1 : 0);
        }
    }
    // Equal names arrive here when a time does not read; the comparison then gives 0.
    const int order = x.AttributeName.compare(y.AttributeName);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// The weights add up to 1: t = 0 gives the first control point, t = 1 the last, and t = 0.5 weighs
// the four by 0.125, 0.375, 0.375 and 0.125. t is not clamped, so values outside 0 to 1
// extrapolate.
math::Vector3D CubicBezierCurve::GetPoint(double t) const {
    const double u = 1.0 - t;
    const double w0 = u * u * u;
    const double w1 = 3.0 * t * u * u;
    const double w2 = 3.0 * t * t * u;
    const double w3 = t * t * t;
    const auto& p = _controlVerts;
    return {w0 * p[0].X + w1 * p[1].X + w2 * p[2].X + w3 * p[3].X,
            w0 * p[0].Y + w1 * p[1].Y + w2 * p[2].Y + w3 * p[3].Y,
            w0 * p[0].Z + w1 * p[1].Z + w2 * p[2].Z + w3 * p[3].Z};
}

// Takes the root of the magnitude through the logarithm and puts the sign back, so a = -8 with n =
// 3 gives about -2. Zero returns early because its logarithm is not finite.
double CubicBezierCurve::ComplexRoot(double a, double n) {
    if (a == 0.0) {
        return 0.0;
    }
    const double sign = a < 0.0 ? -1.0 : 1.0;
    return sign * std::exp(std::log(sign * a) / n);
}

std::vector<double> CubicBezierCurve::SolveCubic(double a, double b, double c, double d) {
    std::vector<double> roots;
    if (std::abs(a) < 1e-20) {
        return roots;
    }
    // Dividing by a and shifting the variable by bb / 3 removes the square term and leaves y³ +
    // p·y + q. Each root below subtracts bb / 3 to undo the shift.
    const double bb = b / a;
    const double cc = c / a;
    const double dd = d / a;
    const double p = cc - bb * bb / 3.0;
    // The long factor is 2/27.
    const double q = dd + 0.07407407407407407 * bb * bb * bb - bb * cc / 3.0;
    double disc = p * p * p / 27.0 + q * q / 4.0;
    // Rounding can leave a tiny disc where the exact value is 0. After this step disc is either 0
    // or at least 1e-11 in size, so exactly one of the three branches below runs for finite
    // values.
    if (std::abs(disc) < std::pow(10.0, -11.0)) {
        disc = 0.0;
    }
    if (disc > 1e-20) {
        const double s = std::sqrt(disc);
        roots.push_back(ComplexRoot(-q / 2.0 + s, 3.0) + ComplexRoot(-q / 2.0 - s, 3.0) - bb / 3.0);
    }
    if (std::abs(disc) <= 1e-20) {
        // For t³ - 3t + 2, p = -3 and q = 2 give disc = 0 and u = -1, hence the roots -2 and 1;
        // the double root 1 is listed once.
        const double u = ComplexRoot(-q / 2.0, 3.0);
        roots.push_back(2.0 * u - bb / 3.0);
        roots.push_back(-u - bb / 3.0);
    }
    if (disc < -1e-20) {
        constexpr double pi = 3.14159265358979323846;
        const double r = std::sqrt(-p * p * p / 27.0);
        // theta lies between 0 and pi, which puts the largest root first, the smallest second and
        // the middle one last: t³ - t gives 1, -1 and 0.
        const double theta = std::atan2(2.0 * std::sqrt(-disc), -q);
        const double m = ComplexRoot(r, 3.0);
        roots.push_back(2.0 * m * std::cos(theta / 3.0) - bb / 3.0);
        roots.push_back(2.0 * m * std::cos((theta + 2.0 * pi) / 3.0) - bb / 3.0);
        roots.push_back(2.0 * m * std::cos((theta + 4.0 * pi) / 3.0) - bb / 3.0);
    }
    return roots;
}

}  // namespace qzr::tools::animation
