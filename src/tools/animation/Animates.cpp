/*
 * Works out the text an animation element shows at a given time. GetValue reads the begin and
 * duration, chooses a branch by the element's dynamic type and settles times outside the run
 * before it interpolates. Numbers pass through Interpolation, which finds the segment and the
 * position inside it, and then LerpUnit, which blends them and puts the unit word back; colours
 * pass through InterpolateColor. An empty optional means there is no value, while a list too short
 * for a lookup throws. The class also owns the elements: copying clones them, and Add keeps them
 * sorted.
 */
#include "tools/animation/Animates.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/TimeExtensions.h"
#include "math/algebra/Helper.h"
#include "math/text/NumberText.h"

namespace qzr::tools::animation {

namespace {

constexpr double TwoPi = 6.283185307179586;

// Checked access for lists that must match another in length; the error names the list that is too
// short.
const std::string_view& At(const std::vector<std::string_view>& list, std::size_t index, const char* what) {
    if (index >= list.size()) {
        throw base::ArgumentOutOfRangeError(std::string("The ") + what + " list has no entry " +
                                            std::to_string(index) + ".");
    }
    return list[index];
}

// Needed before a split at spaces: " 0 0 1 1 " would otherwise begin with an empty part and shift
// the four numbers.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Two hexadecimal digits as 0..255; -1 when either is no digit.
int HexByte(std::string_view text) {
    // Both characters are read without a length check, so the caller has to pass two. "80" gives 8
    // * 16 + 0 = 128.
    const int high = base::Ascii::HexValue(text[0]);
    const int low = base::Ascii::HexValue(text[1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

}  // namespace

// Matches by address and destroys the element, so the caller's pointer is dead once this returns
// true.
bool Animates::Remove(const AnimateBase* element) {
    return std::erase_if(_elements, [element](const auto& owned) { return owned.get() == element; }) > 0;
}

// The parts are views into the text, which has to outlive them. Empty parts are kept: "a;;b" gives
// three and an empty text gives one, so the result has at least one entry and callers may use
// front(), back() and size() - 1 without a check.
std::vector<std::string_view> SplitList(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// The copy gets clones of its own. The remembered target is left out, as TargetId fills it again
// when asked.
Animates::Animates(const Animates& other) {
    _elements.reserve(other._elements.size());
    for (const auto& element : other._elements) {
        _elements.push_back(element->Clone());
    }
}

Animates& Animates::operator=(const Animates& other) {
    if (this != &other) {
        // Cloning into a temporary first leaves the old list whole if a clone throws.
        Animates copy(other);
        _elements = std::move(copy._elements);
    }
    return *this;
}

void Animates::Add(std::unique_ptr<AnimateBase> element) {
    _elements.push_back(std::move(element));
    // The order is made here, on insertion; elements that compare equal may end up either way
    // round.
    std::sort(_elements.begin(), _elements.end(),
              [](const auto& x, const auto& y) { return AnimateBaseComparer::Compare(*x, *y) < 0; });
}

std::optional<core::Guid> Animates::TargetId(std::string_view key) const {
    // Remembers the last key with its parse result, a failed one included, so asking for the same
    // key again does not parse it.
    if (!_target || _target->first != key) {
        _target.emplace(std::string(key), core::Guid::TryParse(key));
    }
    return _target->second;
}

double Animates::GetBeginTimeInSeconds() const {
    // DBL_MAX comes back when no element has a readable begin, so callers must not take the result
    // for a time unchecked.
    double result = DBL_MAX;
    for (const auto& element : _elements) {
        double begin = 0.0;
        if (element->TryGetAnimationBeginInSeconds(begin)) {
            result = std::min(result, begin);
        }
    }
    return result;
}

double Animates::GetEndTimeInSeconds() const {
    double result = 0.0;
    for (const auto& element : _elements) {
        double begin = 0.0;
        double duration = 0.0;
        // An element counts when both its texts read: begin 2 and duration 3 give 5. Repeats are
        // not included, and with nothing readable the result is 0.
        if (element->TryGetAnimationBeginInSeconds(begin) &&
            element->TryGetAnimationDurationInSeconds(duration)) {
            result = std::max(result, begin + duration);
        }
    }
    return result;
}

std::string Animates::GetStringValue(core::TimeSpan /*t*/) const {
    if (_elements.empty() || !_elements.back()) {
        return {};
    }
    const auto* color = dynamic_cast<const AnimateColor*>(_elements.back().get());
    if (color == nullptr) {
        throw base::InvalidOperationError("The last element of an animated colour is not a colour element.");
    }
    return color->To;
}

// Returns the key times as written, as fractions and not seconds, in element order with duplicates
// kept. Entries that are not numbers are skipped.
std::vector<double> Animates::GetAllKeyTimes() const {
    std::vector<double> times;
    for (const auto& element : _elements) {
        if (element->KeyTimes.empty()) {
            continue;
        }
        for (const auto entry : SplitList(element->KeyTimes)) {
            if (const auto value = math::TryParseDouble(entry)) {
                times.push_back(*value);
            }
        }
    }
    return times;
}

std::optional<std::string> Animates::GetValue(core::TimeSpan t, const AnimateBase& element, bool isAngle,
                                              DefaultUnits units) {
    double beginSeconds = 0.0;
    double durationSeconds = 0.0;
    core::TimeSpan b;
    core::TimeSpan d;
    bool read = element.TryGetAnimationBeginInSeconds(beginSeconds) &&
                element.TryGetAnimationDurationInSeconds(durationSeconds);
    if (read) {
        // Seconds that read well may still be too large for a time span. The sum is tried here
        // too, so that an overflow ends as no value and the same sum below cannot throw.
        try {
            b = core::Extensions::ToTimeSpan(beginSeconds);
            d = core::Extensions::ToTimeSpan(durationSeconds);
            (void)(b + d);
        } catch (const base::OverflowError&) {
            read = false;
        }
    }
    if (!read) {
        core::Logger().LogError("Can't determine animation begin and duration");
        return std::nullopt;
    }
    const core::TimeSpan end = b + d;

    if (const auto* animate = dynamic_cast<const Animate*>(&element)) {
        if (t < b) {
            return std::nullopt;
        }
        if (t > end) {
            // Parsed this late, an unreadable count throws for times past the end and goes
            // unnoticed before.
            const auto repeat = math::TryParseInt32(animate->RepeatCount);
            if (!repeat) {
                throw base::FormatError("The repeat count \"" + animate->RepeatCount +
                                        "\" is not a whole number.");
            }
            // Any count from zero up settles on a fixed value here; a negative one repeats. From
            // and To, when both are given, go before the value list, and without them the last
            // value stays whatever the fill is.
            if (*repeat >= 0) {
                if (!animate->From.empty() && !animate->To.empty()) {
                    return animate->Fill == Fill::Freeze ? animate->To : animate->From;
                }
                return std::string(SplitList(animate->Values).back());
            }
            if (d > core::TimeSpan::Zero) {
                // Repeats for ever: back into (b, b + d], in one step however late t is.
                const std::int64_t late = (t - b).Ticks();
                // Taking one tick off before the remainder and adding it after keeps the end of a
                // cycle at its end. With b = 0 and d = 10 s, 25 s becomes 5 s, but 20 s becomes 10
                // s and not 0.
                t = b + core::TimeSpan((late - 1) % d.Ticks() + 1);
            } else {
                // No cycle to wrap into; Interpolation gives a zero duration position 0.
                t = end;
            }
        }
        return Interpolation(*animate, t, b, d, isAngle, units);
    }
    if (const auto* set = dynamic_cast<const Set*>(&element)) {
        // A constant: neither the begin nor the end matters.
        return set->To;
    }
    if (const auto* visibility = dynamic_cast<const AnimateVisibility*>(&element)) {
        if (t < b) {
            return std::nullopt;
        }
        const auto values = SplitList(visibility->Values);
        if (t > end) {
            return std::string(visibility->Fill == Fill::Freeze ? values.back() : values.front());
        }
        const auto fraction = static_cast<float>((t - b).TotalSeconds() / d.TotalSeconds());
        const auto keyTimes = SplitList(visibility->KeyTimes);
        std::string result;
        // Runs through all values without stopping, so the last one whose key time has been
        // reached wins. Key times must therefore be at least as many as the values, even for
        // values still to come. Before the first key time the result is an empty text, not an
        // absent one.
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (math::Helper::FloatParseInvariant(At(keyTimes, i, "key times")) <= fraction) {
                result = std::string(values[i]);
            }
        }
        return result;
    }
    if (const auto* color = dynamic_cast<const AnimateColor*>(&element)) {
        const auto values = SplitList(color->Values);
        if (t > end) {
            return std::string(color->Fill == Fill::Freeze ? values.back() : values.front());
        }
        if (t < b) {
            return std::nullopt;
        }
        return InterpolateColor(*color, t, b, d);
    }
    return std::nullopt;
}

std::optional<std::string> Animates::Interpolation(const Animate& element, core::TimeSpan t,
                                                   core::TimeSpan begin, core::TimeSpan duration,
                                                   bool isAngle, DefaultUnits units) {
    // Normally 0 to 1, since GetValue has dealt with times outside the run; the check avoids
    // dividing by a zero duration.
    const double position = duration.Ticks() == 0 ? 0.0
                                                  : static_cast<double>((t - begin).Ticks()) /
                                                        static_cast<double>(duration.Ticks());
    if (element.Values.empty()) {
        return LerpUnit(element.From, element.To, position, isAngle, units);
    }
    const auto values = SplitList(element.Values);
    const auto splines = SplitList(element.KeySplines);
    const auto n = values.size();
    std::size_t c = 0;
    double local = 0.0;
    if (element.KeyTimes.empty()) {
        // Without key times the values are spread evenly. Three values at position 0.75 give 1.5,
        // so segment 1 at 0.5. Position 1 gives the last value with local 0, which the blend below
        // pairs with itself.
        const double scaled = position * static_cast<double>(n - 1);
        const double floor = std::floor(scaled);
        c = floor > 0.0 ? static_cast<std::size_t>(floor) : 0;
        local = scaled - floor;
    } else {
        const auto keyTimes = SplitList(element.KeyTimes);
        for (std::size_t i = 0; i < keyTimes.size(); ++i) {
            const double k = math::Helper::DoubleParseInvariant(keyTimes[i]);
            // A key equal to the position ends the search, so a time exactly on a key is the end
            // of the segment before it, with local 1. At position 0 the loop leaves at once and
            // the defaults stand.
            if (k >= position) {
                break;
            }
            const double next =
                math::Helper::DoubleParseInvariant(keyTimes[i + 1 < keyTimes.size() ? i + 1 : i]);
            // With keys 0;0.8;1 and position 0.9 this is 0.1 / 0.2, halfway through segment 1.
            local = (position - k) / (next - k);
            c = i;
        }
    }
    switch (element.CalcMode) {
        case CalcMode::Discrete: {
            // Discrete mode ignores key times and cuts the duration into n equal parts. With three
            // values, position 0.3334 gives 1.0002 and so the second; position 1 gives 3, which is
            // held at the last index.
            const double k = std::floor(position * static_cast<double>(n));
            const std::size_t index =
                k >= static_cast<double>(n) ? n - 1 : (k > 0.0 ? static_cast<std::size_t>(k) : 0);
            return std::string(values[index]);
        }
        case CalcMode::Paced:
            return std::nullopt;
        case CalcMode::Spline: {
            // Single spaces separate the four numbers of the segment's spline; a double space
            // would make an empty part.
            const auto parts = SplitList(Trim(At(splines, c, "key splines")), ' ');
            const auto number = [&](std::size_t i) {
                return math::Helper::DoubleParseInvariant(At(parts, i, "key spline"));
            };
            // The spline bends just the position within the segment; the blend itself is the
            // linear one, reached by falling through.
            local = Bezier({number(0), number(1), 0.0}, {number(2), number(3), 0.0}, local);
            [[fallthrough]];
        }
        case CalcMode::Linear:
        default: {
            const auto& start = At(values, c, "values");
            const auto& stop = c + 1 < n ? values[c + 1] : start;
            return LerpUnit(start, stop, local, isAngle, units);
        }
    }
}

std::string Animates::LerpUnit(std::string_view start, std::string_view end, double position, bool isAngle,
                               DefaultUnits units) {
    const auto from = SplitList(start, ' ');
    const auto to = SplitList(end, ' ');
    // The number has to come first in the text, with the unit word behind one space: "0 mm" and
    // "100 mm" at 0.5 give "50 mm".
    const double a = math::Helper::DoubleParseInvariant(from[0]);
    const double z = math::Helper::DoubleParseInvariant(to[0]);
    double value = 0.0;
    if (!isAngle) {
        value = a + (z - a) * position;
    } else if (units == DefaultUnits::Deg) {
        // LerpAngle works in radians, so degrees are converted on the way in and out; angles in
        // other units are taken as radians already.
        value = math::Helper::ToDeg(LerpAngle(math::Helper::ToRad(a), math::Helper::ToRad(z), position));
    } else {
        value = LerpAngle(a, z, position);
    }
    std::string text = NumberText(value);
    if (from.size() >= 2 || to.size() >= 2) {
        text += ' ';
        // The text with more parts supplies the unit, the end text on a tie, so entry 1 exists in
        // the one chosen. "1 m" to "2" keeps "m".
        text += to.size() >= from.size() ? to[1] : from[1];
    }
    return text;
}

double Animates::NormalizeAngle(double angle) {
    double reduced = std::fmod(angle, TwoPi);
    // fmod keeps the sign of its input, so a negative remainder is lifted by a full turn: minus a
    // quarter turn becomes three quarters.
    if (reduced < 0.0) {
        reduced += TwoPi;
    }
    return reduced;
}

double Animates::LerpAngle(double start, double end, double position) {
    start = NormalizeAngle(start);
    end = NormalizeAngle(end);
    // The two ways round are compared and the end is shifted by a full turn if the shorter one
    // crosses zero. In degrees, 350 to 10 is 20 forward and 340 back, so the end becomes 370 and
    // the midpoint 360. Equal ways go backwards.
    const double forward = NormalizeAngle(end - start);
    const double back = NormalizeAngle(start - end);
    if (forward < back) {
        if (end < start) {
            end += TwoPi;
        }
    } else if (end > start) {
        end -= TwoPi;
    }
    // Not normalized again, so the value runs smoothly past a full turn or below zero.
    return start + (end - start) * position;
}

double Animates::Bezier(const math::Vector3D& p1, const math::Vector3D& p2, double x) {
    const CubicBezierCurve curve({math::Vector3D(0, 0, 0), math::Vector3D(p1.X, p1.Y, 0),
                                  math::Vector3D(p2.X, p2.Y, 0), math::Vector3D(1, 1, 0)});
    // The curve runs from (0,0) to (1,1), so its X is a cubic in the curve parameter. It is solved
    // for the parameter at which X equals x, and the Y there is the eased position. For points
    // (0.5,0) and (0.5,1) at x = 0.5 the equation is s^3 - 1.5s^2 + 1.5s - 0.5 = 0, with s = 0.5
    // and Y = 0.5.
    const auto roots =
        CubicBezierCurve::SolveCubic(3.0 * p1.X - 3.0 * p2.X + 1.0, 3.0 * p2.X - 6.0 * p1.X, 3.0 * p1.X, -x);
    return roots.empty() ? 0.0 : curve.GetPoint(roots.front()).Y;
}

math::types::Color Animates::StringToColor(std::string_view rgba) {
    // Guards the four substr calls below; characters after the eighth are ignored.
    if (rgba.size() < 8) {
        throw base::ArgumentOutOfRangeError("The colour \"" + std::string(rgba) +
                                            "\" has fewer than eight digits.");
    }
    const int r = HexByte(rgba.substr(0, 2));
    const int g = HexByte(rgba.substr(2, 2));
    const int b = HexByte(rgba.substr(4, 2));
    // An unreadable red, green or blue gives opaque magenta, and the alpha is then not looked at.
    // With those three readable, a bad alpha throws.
    if (r < 0 || g < 0 || b < 0) {
        return {1.0F, 0.0F, 1.0F, 1.0F};
    }
    const int a = HexByte(rgba.substr(6, 2));
    if (a < 0) {
        throw base::FormatError("The alpha of the colour \"" + std::string(rgba) +
                                "\" is no hexadecimal number.");
    }
    return {static_cast<float>(r) / 255.0F, static_cast<float>(g) / 255.0F, static_cast<float>(b) / 255.0F,
            static_cast<float>(a) / 255.0F};
}

std::string Animates::ColorToString(const math::types::Color& color) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const float channel : {color.r, color.g, color.b, color.a}) {
        const double scaled = math::RoundHalfEven(static_cast<double>(channel * 255.0F));
        // Clamping keeps both digit indexes within the table, and NaN counts as 0. A channel of
        // 0.5 scales to 127.5, rounds to the even 128 and is written as "80".
        const int value = static_cast<int>(std::clamp(std::isnan(scaled) ? 0.0 : scaled, 0.0, 255.0));
        text += digits[value / 16];
        text += digits[value % 16];
    }
    return text;
}

const AnimateColor::ReadKeys* AnimateColor::Keys() const {
    // The parsed lists are kept together with the texts they came from, so changing either text
    // leads to a new parse. A returned pointer holds until then.
    if (_keys.Filled && _keys.Values == Values && _keys.KeyTimes == KeyTimes) {
        return _keys.Usable ? &_keys.Keys : nullptr;
    }
    // Stored as filled but not usable before anything is checked, so the early returns below also
    // remember that this pair of texts does not fit.
    _keys = KeyCache{Values, KeyTimes, true, false, {}};
    const auto values = SplitList(Values);
    const auto keyTimes = SplitList(KeyTimes);
    // Lists that do not pair up are left to the slower path in InterpolateColor, which raises the
    // errors.
    if (values.size() < 2 || keyTimes.size() < values.size()) {
        return nullptr;
    }
    for (const auto value : values) {
        // Length and alpha are what StringToColor throws on. Such a value is left to the slower
        // path, where it matters only if the time reaches it.
        if (value.size() < 8 ||
            (base::Ascii::HexValue(value[6]) < 0 || base::Ascii::HexValue(value[7]) < 0)) {
            return nullptr;
        }
        _keys.Keys.Colors.push_back(Animates::StringToColor(value));
    }
    for (const auto time : keyTimes) {
        _keys.Keys.Times.push_back(math::Helper::FloatParseInvariant(time));
    }
    _keys.Usable = true;
    return &_keys.Keys;
}

std::optional<std::string> Animates::InterpolateColor(const AnimateColor& element, core::TimeSpan t,
                                                      core::TimeSpan begin, core::TimeSpan duration) {
    // With parsed keys at hand, discrete and linear colours need no text parsing per call. Other
    // modes go on below, where they are refused.
    if (const auto* keys = element.Keys();
        keys != nullptr && (element.CalcMode == CalcMode::Discrete || element.CalcMode == CalcMode::Linear)) {
        const auto n = static_cast<std::ptrdiff_t>(keys->Colors.size());
        const float f = duration.Ticks() == 0 ? 0.0F
                                              : static_cast<float>(static_cast<double>((t - begin).Ticks()) /
                                                                   static_cast<double>(duration.Ticks()));
        // For discrete colours -1 means that the first key has not been reached and there is no
        // colour yet. Linear ones start at 0, and the clamp on w holds the first colour until its
        // key.
        std::ptrdiff_t idx = element.CalcMode == CalcMode::Discrete ? -1 : 0;
        for (std::ptrdiff_t i = 0; i < n && f >= keys->Times[static_cast<std::size_t>(i)]; ++i) {
            idx = i;
        }
        if (element.CalcMode == CalcMode::Discrete) {
            if (idx < 0) {
                return std::nullopt;
            }
            return ColorToString(keys->Colors[static_cast<std::size_t>(idx)]);
        }
        // At or past the last key the last pair is used. With keys 0.2;0.5;0.9 and f = 0.95, idx
        // goes from 2 to 1 and w is 0.45 / 0.4, clamped to 1, which gives the last colour.
        if (idx == n - 1) {
            idx = n - 2;
        }
        const auto at = static_cast<std::size_t>(idx);
        const float k0 = keys->Times[at];
        const float k1 = keys->Times[at + 1];
        const float w = std::clamp((f - k0) / (k1 - k0), 0.0F, 1.0F);
        const auto& from = keys->Colors[at];
        const auto& to = keys->Colors[at + 1];
        return ColorToString(math::types::Color(from.r + (to.r - from.r) * w, from.g + (to.g - from.g) * w,
                                                from.b + (to.b - from.b) * w, from.a + (to.a - from.a) * w));
    }
    const auto values = SplitList(element.Values);
    const auto keyTimes = SplitList(element.KeyTimes);
    const auto n = static_cast<std::ptrdiff_t>(values.size());
    const float f = duration.Ticks() == 0 ? 0.0F
                                          : static_cast<float>(static_cast<double>((t - begin).Ticks()) /
                                                               static_cast<double>(duration.Ticks()));
    const auto keyTime = [&](std::ptrdiff_t i) {
        // Reached when a linear colour has a single value, since the step back from the last index
        // then gives -1.
        if (i < 0) {
            throw base::ArgumentOutOfRangeError("A linear colour needs two values and key times.");
        }
        return math::Helper::FloatParseInvariant(At(keyTimes, static_cast<std::size_t>(i), "key times"));
    };
    std::ptrdiff_t idx = element.CalcMode == CalcMode::Discrete ? -1 : 0;
    // The same search as above, but each key time is parsed as it is reached, so a missing one
    // throws only if the search gets that far.
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        if (f < keyTime(i)) {
            break;
        }
        idx = i;
    }
    switch (element.CalcMode) {
        case CalcMode::Discrete:
            if (idx < 0) {
                return std::nullopt;
            }
            // Just the chosen value is parsed, so an unreadable one elsewhere in the list does no
            // harm at this time.
            return ColorToString(StringToColor(values[static_cast<std::size_t>(idx)]));
        case CalcMode::Linear: {
            if (idx == n - 1) {
                idx = n - 2;
            }
            const float k0 = keyTime(idx);
            const float k1 = keyTime(idx + 1);
            const float w = std::clamp((f - k0) / (k1 - k0), 0.0F, 1.0F);
            const auto from = StringToColor(values[static_cast<std::size_t>(idx)]);
            const auto to = StringToColor(At(values, static_cast<std::size_t>(idx + 1), "values"));
            return ColorToString(
                math::types::Color(from.r + (to.r - from.r) * w, from.g + (to.g - from.g) * w,
                                   from.b + (to.b - from.b) * w, from.a + (to.a - from.a) * w));
        }
        default:
            // Comes after the key search, so a missing key time met there is reported first.
            throw base::NotImplementedError("Paced and spline colours are not evaluated.");
    }
}

}  // namespace qzr::tools::animation
