/*
 * Turns the animations of one attribute into line segments with timeline markers, and writes moved
 * curve handles back to the animation. Configure drops the earlier drawing, takes the value and
 * time ranges from the animations, then walks the element list and adds segments, markers and flat
 * joins. Segments hold plain pointers to markers owned here and to animations owned elsewhere, so
 * they must not outlive either. The time window belongs to the controller's timeline and the value
 * window to this class; marker positions depend on the first and have to be computed anew after it
 * changes.
 */
#include "tools/animation/AnimationCurveEditor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/logging/IDebugLogger.h"
#include "core/time/TimeExtensions.h"
#include "math/algebra/Helper.h"
#include "math/text/NumberText.h"
#include "tools/animation/AnimationEditorController.h"

namespace qzr::tools::animation {

namespace {

// The number of a value text: its first word, invariant ("12.5 mm" reads 12.5; no number reads 0).
float ValueOf(std::string_view text) {
    // Without a blank, find gives npos and substr takes the whole text.
    const auto blank = text.find(' ');
    return math::Helper::FloatParseInvariant(text.substr(0, blank));
}

bool Seconds(const AnimateBase& element, double& begin, double& duration) {
    // Both reads run before the results are joined, so a begin that fails does not keep the
    // duration from being read.
    const bool hasBegin = element.TryGetAnimationBeginInSeconds(begin);
    const bool hasDuration = element.TryGetAnimationDurationInSeconds(duration);
    return hasBegin && hasDuration;
}

// Takes the four numbers of one spline in the order left x, left y, right x, right y: ".5 0 .5 1"
// gives (0.5, 0) and (0.5, 1). Missing entries become 0, so a short text also replaces the
// segment's default right handle of (1, 1).
void ReadHandles(std::string_view spline, CurveSegment& segment) {
    const auto parts = SplitList(spline, ' ');
    auto at = [&parts](std::size_t i) { return i < parts.size() ? ValueOf(parts[i]) : 0.0F; };
    segment.LeftHandle[0] = at(0);
    segment.LeftHandle[1] = at(1);
    segment.RightHandle[0] = at(2);
    segment.RightHandle[1] = at(3);
}

core::TimeSpan FromSeconds(double seconds) {
    return core::Extensions::ToTimeSpan(seconds);
}

}  // namespace

// The pointers are borrowed: the editor keeps ownership, and Clear ends their life.
std::vector<Keyframe*> AnimationCurveEditor::Keyframes() const {
    std::vector<Keyframe*> keys;
    for (const auto& keyframe : _keyframes) {
        keys.push_back(keyframe.get());
    }
    return keys;
}

// The bounds are exclusive, so exactly 1000 and -1000 still get the format with decimals.
std::string AnimationCurveEditor::ValueLabel(float value) {
    return math::FormatDouble(value, value < -1000.0F || value > 1000.0F ? "0" : "0.###");
}

void AnimationCurveEditor::Clear() {
    // The controller has to let go of the markers while they still exist; the lines go too,
    // because their Start and End point at the same markers.
    _controller.RemoveKeyframes(Keyframes());
    _lines.clear();
    _keyframes.clear();
    _keyframeTimes.clear();
}

void AnimationCurveEditor::SetFrame(const AnimationParameter& parameter) {
    // The ranges start inside out, so the first value or time read sets both ends. A range that is
    // still inside out afterwards means that nothing was read.
    float low = FLT_MAX;
    float high = -FLT_MAX;
    double earliest = DBL_MAX;
    double latest = -DBL_MAX;
    for (const AnimateBase* element : parameter.TargetAnimations()) {
        const auto function = parameter.Function.find(element);
        if (element->Type == AnimationType::Animate && function != parameter.Function.end() &&
            function->second == AnimationFunctions::FromTo) {
            const auto& animate = static_cast<const Animate&>(*element);
            for (const float v : {ValueOf(animate.From), ValueOf(animate.To)}) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        // Values counts whatever the function is, and also for elements that are not of type
        // Animate.
        for (const auto value : SplitList(element->Values)) {
            low = std::min(low, ValueOf(value));
            high = std::max(high, ValueOf(value));
        }
        double begin = 0.0;
        double duration = 0.0;
        // An element with unreadable times is left out of the time range only; its values have
        // already widened the value range.
        if (Seconds(*element, begin, duration)) {
            earliest = std::min(earliest, begin);
            latest = std::max(latest, begin + duration);
        } else {
            core::Logger().LogError("Can't determine animation begin and duration");
        }
    }
    _frameMinValue = low;
    _frameMaxValue = high;
    // Works on the two frame values, so they must be stored first.
    ResetYAxis();
    _minTime = earliest == DBL_MAX ? 0.0 : earliest;
    _maxTime = latest == -DBL_MAX ? 60.0 : latest;
}

void AnimationCurveEditor::ResetYAxis() {
    // Minimum above maximum is the mark SetFrame leaves when it found no value.
    if (_frameMinValue > _frameMaxValue) {
        _minValue = -1.0F;  // no values at all
        _maxValue = 1.0F;
        return;
    }
    // Values from 0 to 10 give a margin of 0.5 and an axis from -0.5 to 10.5.
    const float margin = (_frameMaxValue - _frameMinValue) * Margin;
    _minValue = _frameMinValue - margin;
    _maxValue = _frameMaxValue + margin;
    // A constant value has no range and so no margin; widening by 1 each way shows a constant 5 on
    // an axis from 4 to 6 and keeps the range above zero.
    if (_minValue == _maxValue) {
        _minValue -= 1.0F;
        _maxValue += 1.0F;
    }
}

void AnimationCurveEditor::ResetXAxis() {
    auto& timeline = _controller.Timeline();
    timeline.SetStartTime(FromSeconds(_minTime));
    // An animation without length would give an empty window, so it gets 60 seconds: one at 3 s
    // with duration 0 shows 3 s to 63 s.
    timeline.SetEndTime(FromSeconds(_maxTime > _minTime ? _maxTime : _minTime + 60.0));
    UpdateKeyframePositions();
}

// The marker and its time go to the same index of two parallel lists, which
// UpdateKeyframePositions relies on. Each marker is allocated by itself, so the returned reference
// stays good while the list grows.
Keyframe& AnimationCurveEditor::AddMarker(AnimateBase& element, int valueIndex, double time) {
    auto keyframe = std::make_unique<Keyframe>();
    keyframe->Interactable = false;
    keyframe->Animate = &element;
    keyframe->ValueIndex = valueIndex;
    _keyframes.push_back(std::move(keyframe));
    _keyframeTimes.push_back(time);
    return *_keyframes.back();
}

void AnimationCurveEditor::Configure(AnimationParameter* parameter) {
    // Clearing comes before the checks, so a null parameter or one without an attribute leaves an
    // empty editor.
    Clear();
    if (parameter == nullptr || !parameter->AttributeProvider) {
        return;
    }
    SetFrame(*parameter);
    const Animates* list = parameter->Animations();
    if (list == nullptr) {
        return;
    }
    const std::string attribute = parameter->AttributeName();
    const auto& elements = list->Elements();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        AnimateBase& element = *elements[i];
        // The list can also hold elements that drive other attributes; these are passed over.
        if (element.AttributeName != attribute) {
            continue;
        }
        double begin = 0.0;
        double duration = 0.0;
        if (!Seconds(element, begin, duration)) {
            core::Logger().LogError("Can't determine animation begin and duration");
            continue;
        }
        if (element.Type != AnimationType::Animate) {
            core::Logger().Log("Animation type not supported in curve editor");
            continue;
        }
        auto& animate = static_cast<Animate&>(element);
        const auto function = parameter->Function.find(&element);
        // An element that has no entry in the function map is drawn as values with key times.
        const AnimationFunctions kind =
            function != parameter->Function.end() ? function->second : AnimationFunctions::ValuesTimed;
        const bool curve = animate.CalcMode == CalcMode::Spline;
        // Adds two markers of its own for every segment, so neighbouring segments have separate
        // markers at the time they share: three values make two segments and four markers.
        auto segment = [&](float from, float to, double start, double end, int startIndex) {
            CurveSegment line;
            line.IsCurve = curve;
            line.Inverted = to < from;
            line.StartTime = start;
            line.EndTime = end;
            line.From = from;
            line.To = to;
            line.Start = &AddMarker(element, startIndex, start);
            line.End = &AddMarker(element, startIndex + 1, end);
            return line;
        };
        if (kind == AnimationFunctions::FromTo) {
            // TargetAnimation stays null here, which is how UpdateAnimation knows not to write
            // this curve back.
            CurveSegment line =
                segment(ValueOf(animate.From), ValueOf(animate.To), begin, begin + duration, 0);
            if (curve) {
                ReadHandles(animate.KeySplines, line);
            }
            _lines.push_back(line);
        } else if (kind == AnimationFunctions::Values || kind == AnimationFunctions::ValuesTimed) {
            const auto values = SplitList(animate.Values);
            const auto keyTimes = SplitList(animate.KeyTimes);
            const auto splines = SplitList(animate.KeySplines);
            const std::size_t n = values.size();
            // The place of value k as a fraction of the duration. Timed values take their key
            // time, or 1 where the list is too short; others are spread evenly, so three values
            // lie at 0, 0.5 and 1. With begin 4 and duration 8, a fraction of 0.25 is 6 s.
            auto t = [&](std::size_t k) -> double {
                if (kind == AnimationFunctions::ValuesTimed) {
                    return k < keyTimes.size() ? ValueOf(keyTimes[k]) : 1.0;
                }
                return n > 1 ? static_cast<double>(k) / static_cast<double>(n - 1) : 0.0;
            };
            // Written as k + 1 < n because n - 1 would wrap around for an empty unsigned count; a
            // single value draws no segment.
            for (std::size_t k = 0; k + 1 < n; ++k) {
                CurveSegment line =
                    segment(ValueOf(values[k]), ValueOf(values[k + 1]), begin + duration * t(k),
                            begin + duration * t(k + 1), static_cast<int>(k));
                if (curve) {
                    line.TargetAnimation = &animate;
                    // Segment k is eased by spline k, and this index picks the entry that
                    // UpdateAnimation rewrites.
                    line.KeyframeIndex = static_cast<int>(k);
                    ReadHandles(k < splines.size() ? splines[k] : std::string_view(), line);
                }
                _lines.push_back(line);
            }
            // Bridges the gap to the next element in the list with the last value held level, if
            // that element drives the same attribute. The join has neither markers nor an
            // animation to edit.
            if (i + 1 < elements.size() && elements[i + 1]->AttributeName == attribute && n > 0) {
                double next = 0.0;
                if (elements[i + 1]->TryGetAnimationBeginInSeconds(next)) {
                    CurveSegment flat;
                    flat.StartTime = begin + duration;
                    flat.EndTime = next;
                    flat.From = flat.To = ValueOf(values[n - 1]);
                    _lines.push_back(flat);
                } else {
                    core::Logger().LogError("Can't determine animation begin and duration");
                }
            }
            if (animate.CalcMode == CalcMode::Discrete || animate.CalcMode == CalcMode::Paced) {
                core::Logger().LogWarning(
                    "Discrete and Paced Calc Modes are not currently supported in Curve Editor");
            }
        } else {
            core::Logger().LogWarning("Animation function not supported");
        }
    }
    // Markers are made without their parameter and get it here, once all of them exist.
    for (auto& keyframe : _keyframes) {
        keyframe->Parameter = parameter;
    }
    _controller.Timeline().Changed = true;
    UpdateKeyframePositions();
    _controller.ReSetTime();
}

void AnimationCurveEditor::UpdateKeyframePositions() {
    const auto& timeline = _controller.Timeline();
    for (std::size_t i = 0; i < _keyframes.size(); ++i) {
        _keyframes[i]->Position = timeline.PositionByTime(FromSeconds(_keyframeTimes[i]));
    }
    _controller.Timeline().RepopulateTimestamps();
}

void AnimationCurveEditor::UpdateAnimation(std::size_t index, int handle, float x, float y) {
    if (index >= _lines.size() || (handle != 1 && handle != 2)) {
        return;
    }
    CurveSegment& line = _lines[index];
    float* stored = handle == 1 ? line.LeftHandle : line.RightHandle;
    // Keeping x within the unit square means the curve never runs backwards in time; y is free, so
    // an eased value may overshoot.
    stored[0] = std::clamp(x, 0.0F, 1.0F);
    stored[1] = y;
    if (line.TargetAnimation == nullptr) {
        return;  // a from/to curve only redraws
    }
    Animate& animate = *line.TargetAnimation;
    _controller.Edit([&] {
        std::vector<std::string> splines;
        for (const auto part : SplitList(animate.KeySplines)) {
            splines.emplace_back(part);
        }
        // A segment without a spline entry writes nothing. The return leaves only the edit
        // callback, and the handle stored above keeps its new place.
        if (line.KeyframeIndex < 0 || static_cast<std::size_t>(line.KeyframeIndex) >= splines.size()) {
            return;
        }
        std::vector<std::string> entries;
        for (const auto part : SplitList(splines[line.KeyframeIndex], ' ')) {
            entries.emplace_back(part);
        }
        // Short splines are filled with zeros, so the indices below exist: handle 1 writes entries
        // 0 and 1, handle 2 writes 2 and 3. The other handle keeps its text.
        entries.resize(std::max<std::size_t>(entries.size(), 4), "0");
        entries[2 * handle - 2] = math::ToInvariantString(stored[0]);
        entries[2 * handle - 1] = math::ToInvariantString(stored[1]);
        std::string joined;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            joined += (i > 0 ? " " : "") + entries[i];
        }
        splines[line.KeyframeIndex] = joined;
        std::string all;
        for (std::size_t i = 0; i < splines.size(); ++i) {
            all += (i > 0 ? ";" : "") + splines[i];
        }
        animate.KeySplines = all;
    });
    _controller.ReSetTime();
}

void AnimationCurveEditor::Scroll(float delta, float rx, float ry) {
    const float s = -delta * ScrollSensitivity;
    auto& timeline = _controller.Timeline();
    const double start = timeline.StartTime().TotalSeconds();
    const double window = timeline.EndTime().TotalSeconds() - start;
    // The time under the pointer, which must stay at fraction rx. With a window of 0 to 11 s, one
    // unit up and rx 0.5, it is 5.5; 10 s are then shown, from 0.5 to 10.5.
    const double at = start + window * rx;
    const double shown = window / (1.0 - s);
    timeline.SetStartTime(FromSeconds(at - shown * rx));
    timeline.SetEndTime(FromSeconds(at - shown * rx + shown));
    const float range = _maxValue - _minValue;
    const float value = _minValue + range * ry;
    const float values = range / (1.0F - s);
    // The value axis follows the same rule: the value at fraction ry keeps its place.
    _minValue = value - values * ry;
    _maxValue = _minValue + values;
    UpdateKeyframePositions();
}

void AnimationCurveEditor::Pan(float dx, float dy) {
    auto& timeline = _controller.Timeline();
    const double start = timeline.StartTime().TotalSeconds();
    const double window = timeline.EndTime().TotalSeconds() - start;
    // A positive dx shows earlier times, which moves the picture right: 0.1 of a 10 s window goes
    // back 1 s. Start and length were read before either setter ran, so the length is kept.
    timeline.SetStartTime(FromSeconds(start - window * dx));
    timeline.SetEndTime(FromSeconds(start - window * dx + window));
    const float range = _maxValue - _minValue;
    _minValue -= range * dy;
    _maxValue -= range * dy;
    UpdateKeyframePositions();
}

}  // namespace qzr::tools::animation
