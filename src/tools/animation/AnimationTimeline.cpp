/*
 * Lays animations out as rows of bars and keyframe markers, with places given as fractions of the
 * window from _startTime to _endTime. ReframeTimeline sets that window and then rebuilds
 * everything that depends on it: rows, indicator and time stamps. ConfigureEntry makes a row from
 * its elements, and ConfigureSummary makes a parent's row from the markers below it. A drag runs
 * through SetKeyframeBounds, HighlightPosition and CommitKeyframePosition, and only the last
 * writes begin, duration and key times back to the elements. Rebuilding a row destroys its
 * markers, so ForgetMarkers has to run before that.
 */
#include "tools/animation/AnimationTimeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "attributes/changeable/ElementAttributeStore.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/TimeExtensions.h"
#include "math/algebra/Helper.h"
#include "math/text/NumberText.h"
#include "tools/animation/AnimationEditorController.h"
#include "tools/animation/AnimationFiles.h"

namespace qzr::tools::animation {

namespace {

// Both reads run even when the first fails. The outputs may be used only when the result is true.
bool BeginAndDuration(const AnimateBase& element, core::TimeSpan& begin, core::TimeSpan& duration) {
    const bool hasBegin = element.TryGetAnimationBeginValue(begin);
    const bool hasDuration = element.TryGetAnimationDurationValue(duration);
    return hasBegin && hasDuration;
}

double Seconds(core::TimeSpan t) {
    return t.TotalSeconds();
}

// Saturates at the ends of the time span's range, so a window zoomed out very far is cut off there
// and does not throw.
core::TimeSpan FromSeconds(double seconds) {
    try {
        return core::Extensions::ToTimeSpan(seconds);
    } catch (const base::OverflowError&) {
        return seconds < 0 ? core::TimeSpan::MinValue : core::TimeSpan::MaxValue;
    }
}

float Clamp01(double value) {
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}

}  // namespace

// The pointer leads into the configuration's own map and is not owned by the caller. Null means no
// configuration, or no animations for ElementName.
Animates* AnimationParameter::Animations() const {
    if (Configuration == nullptr) {
        return nullptr;
    }
    auto& map = Configuration->ResolvedAnimations.Animations;
    const auto it = map.find(ElementName);
    return it == map.end() ? nullptr : &it->second;
}

std::string AnimationParameter::AttributeName() const {
    return AttributeProvider ? AttributeProvider->AttributeKey() : std::string();
}

// Matches attribute names without regard to case and sorts by the comparer, with ties left in list
// order. The vector is new on each call, but its pointers lead to the configuration's own
// elements, so changes made through them are changes to the configuration.
std::vector<AnimateBase*> AnimationParameter::TargetAnimations() const {
    std::vector<AnimateBase*> result;
    const Animates* list = Animations();
    if (list == nullptr || !AttributeProvider) {
        return result;
    }
    const std::string name = AttributeName();
    for (const auto& element : list->Elements()) {
        if (base::Ascii::EqualsIgnoreCase(element->AttributeName, name)) {
            result.push_back(element.get());
        }
    }
    std::stable_sort(result.begin(), result.end(), [](const AnimateBase* a, const AnimateBase* b) {
        return AnimateBaseComparer::Compare(*a, *b) < 0;
    });
    return result;
}

ValueTypes AnimationParameter::Type() const {
    return Input != nullptr ? Input->Type : ValueTypes::Placeholder;
}

std::string AnimationParameter::ToString() const {
    return TreeViewItem != nullptr ? TreeViewItem->Name : std::string();
}

// The reference survives later additions, because a growing vector moves only the owning pointers.
// It ends when the keyframe is removed.
Keyframe& TimelineEntry::AddKeyframe(std::unique_ptr<Keyframe> keyframe) {
    Keyframes.push_back(std::move(keyframe));
    return *Keyframes.back();
}

// Works out the row's bars as fractions of the window, so start and end must differ. In a window
// of 10 to 30 s, an element from 5 to 20 s gives -0.25 and 0.5, which is cut to a bar from 0 to
// 0.5.
void TimelineEntry::SetFrame(const AnimationParameter& parameter, core::TimeSpan start, core::TimeSpan end) {
    ClearBars();
    core::TimeSpan earliest = core::TimeSpan::MaxValue;
    const double window = Seconds(end) - Seconds(start);
    for (const AnimateBase* element : parameter.TargetAnimations()) {
        core::TimeSpan begin;
        core::TimeSpan duration;
        if (!BeginAndDuration(*element, begin, duration)) {
            core::Logger().LogError("Can't determine animation begin and duration.");
            continue;
        }
        // Taken before the visibility test, so an element outside the window still counts for the
        // extended bar.
        earliest = std::min(earliest, begin);
        // An element that merely touches an edge of the window gets no bar.
        if (begin < end && begin + duration > start) {
            MainBars.push_back(
                {std::max(0.0F, static_cast<float>((Seconds(begin) - Seconds(start)) / window)),
                 std::min(1.0F, static_cast<float>((Seconds(begin + duration) - Seconds(start)) / window))});
        }
    }
    // Runs to the right edge from the earliest begin, or from the window's left edge when that is
    // later.
    ExtendedBar =
        TimelineBar{static_cast<float>((Seconds(std::max(earliest, start)) - Seconds(start)) / window), 1.0F};
    // MaxValue still standing means that no element had a readable begin and duration.
    if (earliest == core::TimeSpan::MaxValue) {
        ExtendedBar.reset();
    }
}

// Draws one bar from the earliest begin to the latest end in the whole subtree, gaps included.
// With children at 2 to 6 s and 10 to 30 s, a window of 0 to 20 s shows a bar from 0.1 to 1.
void TimelineEntry::SetSummaryFrame(const std::vector<AnimationParameter*>& parameters, core::TimeSpan start,
                                    core::TimeSpan end) {
    ClearBars();
    double earliest = std::numeric_limits<double>::max();
    double latest = std::numeric_limits<double>::lowest();
    // A std::function, because the lambda has to call itself by name for the levels below. It ends
    // only if the hierarchy is free of cycles.
    std::function<void(const std::vector<AnimationParameter*>&)> collect =
        [&](const std::vector<AnimationParameter*>& list) {
            for (const AnimationParameter* parameter : list) {
                for (const AnimateBase* element : parameter->TargetAnimations()) {
                    core::TimeSpan begin;
                    core::TimeSpan duration;
                    if (!BeginAndDuration(*element, begin, duration)) {
                        core::Logger().LogError("Can't determine animation begin and duration.");
                        continue;
                    }
                    earliest = std::min(earliest, Seconds(begin));
                    latest = std::max(latest, Seconds(begin + duration));
                }
                collect(parameter->ChildParameters);
            }
        };
    collect(parameters);
    // No readable element was found, so the summary stays without a bar.
    if (earliest == std::numeric_limits<double>::max()) {
        return;
    }
    const double window = Seconds(end) - Seconds(start);
    MainBars.push_back(
        {Clamp01((earliest - Seconds(start)) / window), Clamp01((latest - Seconds(start)) / window)});
}

// Takes the latest end over the elements, repeats included: begin 2 s, duration 3 s and a count of
// 4 end at 14 s. A count of -1 has no end and settles the answer at once. An element without a
// count enters with its begin, and no elements at all give zero.
core::TimeSpan TimelineEntry::FindExtendedEnd(const AnimationParameter& parameter) const {
    core::TimeSpan result;
    for (const AnimateBase* element : parameter.TargetAnimations()) {
        core::TimeSpan begin;
        core::TimeSpan duration;
        if (!BeginAndDuration(*element, begin, duration)) {
            core::Logger().LogError("Can't determine animation begin and duration.");
            continue;
        }
        if (element->RepeatCount == "-1") {
            return core::TimeSpan::MaxValue;
        }
        core::TimeSpan candidate = begin;
        if (!element->RepeatCount.empty()) {
            const auto end = FromSeconds(
                Seconds(begin) + Seconds(duration) * math::Helper::IntParseInvariant(element->RepeatCount));
            // Falling back to zero leaves the maximum below unchanged, as result starts at zero
            // and only grows.
            candidate = end > result ? end : core::TimeSpan();
        }
        result = std::max(result, candidate);
    }
    return result;
}

AnimationTimeline::AnimationTimeline(AnimationEditorController& controller) : _controller(controller) {}

// Formats the absolute value and puts the sign in front, so -90 s reads -01:30. Hours also appear
// whenever there are days, as in 1.00:00:00.
std::string AnimationTimeline::WindowLabel(core::TimeSpan value) {
    std::string format;
    const core::TimeSpan span = value < core::TimeSpan() ? value.Negate() : value;
    if (span.Days() >= 1) {
        format += "d'.'";
    }
    if (span.Days() > 0 || span.Hours() > 0) {
        format += "hh':'";
    }
    format += "mm':'ss";
    if (span.Milliseconds() >= 100 && span.Milliseconds() <= 998) {
        format += "'.'f";
    }
    return (value < core::TimeSpan() ? "-" : "") + span.ToString(format);
}

std::string AnimationTimeline::IndicatorLabel(core::TimeSpan value) {
    const core::TimeSpan span = value < core::TimeSpan() ? value.Negate() : value;
    return (value < core::TimeSpan() ? "-" : "") + span.ToString("mm':'ss");
}

// Linear in the window and not clamped: with 10 to 30 s, 15 s lies at 0.25 and 40 s at 1.5.
// TimeByPosition is the inverse, up to float rounding.
float AnimationTimeline::PositionByTime(core::TimeSpan t) const {
    return static_cast<float>((Seconds(t) - Seconds(_startTime)) / (Seconds(_endTime) - Seconds(_startTime)));
}

core::TimeSpan AnimationTimeline::TimeByPosition(float position) const {
    return FromSeconds(Seconds(_startTime) + (Seconds(_endTime) - Seconds(_startTime)) * position);
}

// Frames all animations of the configuration together. When there are none, the window stays as it
// is.
void AnimationTimeline::Fit() {
    const auto& animations = _controller.Configuration().ResolvedAnimations.Animations;
    if (animations.empty()) {
        return;
    }
    double begin = std::numeric_limits<double>::max();
    double end = 0.0;
    for (const auto& [name, list] : animations) {
        begin = std::min(begin, list.GetBeginTimeInSeconds());
        end = std::max(end, list.GetEndTimeInSeconds());
    }
    // The largest double means that no list reported a begin. Converted as it is, it would
    // saturate at MaxValue.
    if (begin == std::numeric_limits<double>::max()) {
        begin = 0.0;
    }
    ReframeTimeline(FromSeconds(begin), FromSeconds(end));
}

void AnimationTimeline::ZoomIn() {
    ReframeTimelineFromRange((Seconds(_endTime) - Seconds(_startTime)) / ZoomFactor);
}

void AnimationTimeline::ZoomOut() {
    ReframeTimelineFromRange((Seconds(_endTime) - Seconds(_startTime)) * ZoomFactor);
}

// Centres the window on the current time unless it would then begin at or before zero: a range of
// 8 s gives 6 to 14 s at 10 s, but 0 to 8 s at 3 s.
void AnimationTimeline::ReframeTimelineFromRange(double seconds) {
    const double current = Seconds(_controller.CurrentTime());
    const double half = seconds * 0.5;
    if (current - half > 0.0) {
        ReframeTimeline(FromSeconds(current - half), FromSeconds(current + half));
    } else {
        ReframeTimeline(core::TimeSpan(), FromSeconds(seconds));
    }
}

// The bounds are set first because the later steps convert times with them. The rows come before
// the indicator, since SnapAndSetTime compares it with marker positions that would otherwise still
// belong to the old window.
void AnimationTimeline::ReframeTimeline(core::TimeSpan start, core::TimeSpan end) {
    const core::TimeSpan current = _controller.CurrentTime();
    _startTime = start;
    _endTime = end;
    if (_startTime == _endTime) {
        _endTime = core::TimeSpan::FromTicks(core::TimeSpan::TicksPerMinute);
    }
    ReconfigureRows();
    SnapAndSetTime(PositionByTime(current), true, true);
    RepopulateTimestamps();
}

void AnimationTimeline::ReconfigureRows() {
    // The summaries once at the end, not once per row below them.
    _deferSummaries = true;
    for (const auto& parameter : _controller.Parameters()) {
        // Without an attribute provider, TargetAnimations is empty and the row has no elements of
        // its own to show.
        if (parameter->Entry != nullptr && parameter->AttributeProvider) {
            ConfigureEntry(*parameter->Entry, *parameter);
        }
    }
    _deferSummaries = false;
    _controller.UpdateSummariesFromTimeline();
}

// Only an index from 1 up to that of the last row inserts; zero, negative and larger ones append.
// The returned reference stays valid while other rows come and go, because the list holds owning
// pointers.
TimelineEntry& AnimationTimeline::AddEntry(AnimationParameter* parameter, ValueTypes type, int siblingIndex) {
    auto entry = std::make_unique<TimelineEntry>();
    entry->Parameter = parameter;
    entry->Type = type == ValueTypes::Numeric ? ValueTypes::Numeric : ValueTypes::Placeholder;
    TimelineEntry& made = *entry;
    if (siblingIndex > 0 && static_cast<std::size_t>(siblingIndex) < _entries.size()) {
        _entries.insert(_entries.begin() + siblingIndex, std::move(entry));
    } else {
        _entries.push_back(std::move(entry));
    }
    // Tests the argument, not the stored type: a type that is neither Numeric nor Placeholder is
    // stored as Placeholder, yet its row still gets markers.
    if (parameter != nullptr && type != ValueTypes::Placeholder) {
        ConfigureEntry(made, *parameter);
    }
    return made;
}

void AnimationTimeline::RemoveEntry(TimelineEntry* entry) {
    if (entry == nullptr) {
        return;
    }
    // Has to run while the entry still owns its keyframes, because the next statement destroys
    // them.
    ForgetMarkers(*entry);
    std::erase_if(_entries, [entry](const auto& owned) { return owned.get() == entry; });
}

// Compares addresses without following them, so the question may also be asked about a row that is
// already gone.
bool AnimationTimeline::Contains(const TimelineEntry* entry) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [entry](const auto& owned) { return owned.get() == entry; });
}

// Withdraws the row's markers from the controller and from an unfinished drag, which hold plain
// pointers to them. Without this step, clearing the row would leave those pointers dangling.
void AnimationTimeline::ForgetMarkers(const TimelineEntry& entry) {
    std::vector<Keyframe*> markers;
    for (const auto& keyframe : entry.Keyframes) {
        markers.push_back(keyframe.get());
    }
    _controller.RemoveKeyframes(markers);
    if (_targetKeyframe != nullptr &&
        std::find(markers.begin(), markers.end(), _targetKeyframe) != markers.end()) {
        _targetKeyframe = nullptr;
    }
}

Keyframe& AnimationTimeline::CreateKeyframe(TimelineEntry& entry, KeyframeTypes type, float position) {
    auto keyframe = std::make_unique<Keyframe>();
    keyframe->Type = type;
    keyframe->Position = position;
    return entry.AddKeyframe(std::move(keyframe));
}

// Rebuilds the row from its elements. Markers are discarded and made anew, so no reference to an
// old one may be used afterwards. Along the way, parameter.Function records for each readable
// element how its values are given.
void AnimationTimeline::ConfigureEntry(TimelineEntry& entry, AnimationParameter& parameter) {
    ForgetMarkers(entry);
    parameter.Function.clear();
    entry.ClearKeyframes();
    entry.SetFrame(parameter, _startTime, _endTime);
    const double start = Seconds(_startTime);
    const double window = Seconds(_endTime) - start;
    for (AnimateBase* element : parameter.TargetAnimations()) {
        core::TimeSpan begin;
        core::TimeSpan duration;
        if (!BeginAndDuration(*element, begin, duration)) {
            core::Logger().LogError("Can't determine begin and duration");
            continue;
        }
        auto* interpolated =
            element->Type == AnimationType::Animate ? static_cast<Animate*>(element) : nullptr;
        // An animation given by From, To or By has just its two ends as markers, with ValueIndex 0
        // and 1, and skips the list handling below.
        if (interpolated != nullptr &&
            (!interpolated->From.empty() || !interpolated->To.empty() || !interpolated->By.empty())) {
            const double xs = (Seconds(begin) - start) / window;
            const double xe = (Seconds(begin + duration) - start) / window;
            if (xs >= 0.0 && xs <= 1.0) {
                Keyframe& key = CreateKeyframe(entry, KeyframeTypes::Normal, static_cast<float>(xs));
                key.Animate = element;
                key.Parameter = &parameter;
                key.ValueIndex = 0;
                key.Placement = KeyframePlacements::Start;
            }
            if (xs <= 1.0 && xe >= 0.0) {
                Keyframe& key = CreateKeyframe(entry, KeyframeTypes::Normal, static_cast<float>(xe));
                key.Animate = element;
                key.Parameter = &parameter;
                key.ValueIndex = 1;
                key.Placement = KeyframePlacements::End;
            }
            parameter.Function[element] = AnimationFunctions::FromTo;
            continue;
        }
        const auto values = SplitList(element->Values);
        const bool timed = !element->KeyTimes.empty();
        const auto keyTimes = SplitList(element->KeyTimes);
        parameter.Function[element] = timed ? AnimationFunctions::ValuesTimed : AnimationFunctions::Values;
        const std::size_t n = values.size();
        for (std::size_t j = 0; j < n; ++j) {
            // Seconds after the element's begin. Four untimed values over 6 s fall at 0, 2, 4 and
            // 6 s, whereas a key time of 0.25 over 6 s gives 1.5 s.
            double offset = 0.0;
            if (!timed) {
                // A single value sits at the element's begin.
                offset =
                    n > 1 ? Seconds(duration) * static_cast<double>(j) / static_cast<double>(n - 1) : 0.0;
            } else if (j < keyTimes.size()) {
                offset = Seconds(duration) * math::Helper::FloatParseInvariant(keyTimes[j]);
            }
            const float position = static_cast<float>((offset + (Seconds(begin) - start)) / window);
            // Inner markers of an untimed list are symbolic: their places follow from even spacing
            // and are not stored in the element.
            const bool inner = j > 0 && j + 1 < n;
            Keyframe& key = CreateKeyframe(
                entry, inner && !timed ? KeyframeTypes::Symbolic : KeyframeTypes::Normal, position);
            key.Animate = element;
            key.Parameter = &parameter;
            key.ValueIndex = static_cast<int>(j);
            // The first test wins for a single value, which therefore counts as a start and not as
            // an end.
            key.Placement = j == 0 ? KeyframePlacements::Start
                                   : (j + 1 == n ? KeyframePlacements::End : KeyframePlacements::During);
        }
    }
    if (!_deferSummaries) {
        RecursiveUpdateSummary(parameter);
    }
}

// Merges the markers of all rows below into one row. Positions closer than
// SummaryKeyframeSensitivity count as one and the first one met is kept, so the outcome depends on
// the order of the children. No Animate is assigned to the new markers: a drag of one reaches the
// elements through RecursiveCommitKeyframePosition.
void AnimationTimeline::ConfigureSummary(TimelineEntry& entry,
                                         const std::vector<AnimationParameter*>& children) {
    ForgetMarkers(entry);
    entry.ClearKeyframes();
    entry.SetSummaryFrame(children, _startTime, _endTime);
    entry.isSummary = true;
    std::vector<float> kept;
    std::function<void(const std::vector<AnimationParameter*>&)> collect =
        [&](const std::vector<AnimationParameter*>& list) {
            for (const AnimationParameter* parameter : list) {
                if (parameter->Entry != nullptr) {
                    for (const auto& keyframe : parameter->Entry->Keyframes) {
                        const float position = keyframe->Position;
                        const bool near = std::any_of(kept.begin(), kept.end(), [position](float other) {
                            return std::fabs(other - position) < SummaryKeyframeSensitivity;
                        });
                        if (!near) {
                            kept.push_back(position);
                        }
                    }
                }
                collect(parameter->ChildParameters);
            }
        };
    collect(children);
    for (const float position : kept) {
        Keyframe& key = CreateKeyframe(entry, KeyframeTypes::Normal, position);
        key.Parameter = entry.Parameter;
    }
}

std::vector<TimelineEntry*> AnimationTimeline::SummaryEntries() const {
    std::vector<TimelineEntry*> result;
    for (const auto& entry : _entries) {
        if (entry->isSummary) {
            result.push_back(entry.get());
        }
    }
    return result;
}

// Climbs towards the root by searching for parameters that list this one as a child. The nearest
// summary is rebuilt before those above it, because they collect its markers too. Pointers to
// markers in those ancestor rows are invalid afterwards.
void AnimationTimeline::RecursiveUpdateSummary(const AnimationParameter& parameter) {
    for (const auto& other : _controller.Parameters()) {
        const auto& children = other->ChildParameters;
        if (other->Entry != nullptr &&
            std::find(children.begin(), children.end(), &parameter) != children.end()) {
            ConfigureSummary(*other->Entry, children);
            RecursiveUpdateSummary(*other);
        }
    }
}

// Places the indicator, first pulling it to the nearest marker if that is closer than
// SnapSensitivity. The position is announced through OnSetTime only when update is set and either
// LiveUpdate or a pending _forceUpdate allows it; the indicator itself moves in any case.
float AnimationTimeline::SnapAndSetTime(float position, bool update, bool snap) {
    if (!_entries.empty() && snap) {
        const Keyframe* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        auto consider = [&](const Keyframe& keyframe) {
            const float distance = std::fabs(keyframe.Position - position);
            if (nearest == nullptr || distance < best) {
                nearest = &keyframe;
                best = distance;
            }
        };
        // Timeline mode considers the markers of all rows, summaries included; the other modes use
        // the controller's curve keyframes.
        if (_mode == EditorModes::Timeline) {
            for (const auto& entry : _entries) {
                for (const auto& keyframe : entry->Keyframes) {
                    consider(*keyframe);
                }
            }
        } else {
            for (const Keyframe* keyframe : _controller.CurveKeyframes()) {
                consider(*keyframe);
            }
        }
        if (nearest != nullptr && best < SnapSensitivity) {
            position = nearest->Position;
        }
    }
    if (update && (LiveUpdate || _forceUpdate)) {
        // Cleared before the handlers run, so that one request forces one update even if a handler
        // comes back here.
        _forceUpdate = false;
        OnSetTime.Invoke(position);
    }
    _indicator = position;
    return position;
}

void AnimationTimeline::SetIndicator(float x, float /*y*/) {
    SnapAndSetTime(std::clamp(x, 0.0F, 1.0F), true, true);
}

// Starts a drag and limits the marker to the gap between its neighbours, which keeps the order
// within the row: with markers at 0.2, 0.5 and 0.9, the middle one may go from 0.2 to 0.9. Other
// markers at the very same position set no limit. HighlightPosition and CommitKeyframePosition
// work from the values stored here.
void AnimationTimeline::SetKeyframeBounds(Keyframe& keyframe) {
    _dragStartPosition = keyframe.Position;
    float lower = 0.0F;
    float upper = 1.0F;
    bool hasLower = false;
    bool hasUpper = false;
    if (keyframe.Parameter != nullptr && keyframe.Parameter->Entry != nullptr) {
        for (const auto& other : keyframe.Parameter->Entry->Keyframes) {
            if (other.get() == &keyframe) {
                continue;
            }
            if (other->Position < keyframe.Position && (!hasLower || other->Position > lower)) {
                lower = other->Position;
                hasLower = true;
            }
            if (other->Position > keyframe.Position && (!hasUpper || other->Position < upper)) {
                upper = other->Position;
                hasUpper = true;
            }
        }
    }
    // On a row with children, the later markers below move along with the dragged one, so they do
    // not limit it on the right.
    if (!hasUpper || (keyframe.Parameter != nullptr && !keyframe.Parameter->ChildParameters.empty())) {
        upper = 1.0F;
    }
    if (!hasLower) {
        lower = 0.0F;
    }
    if (SnapEnabled) {
        PopulateSnapPoints(keyframe.Parameter);
    }
    _keyframeDragBounds = {lower, upper};
    _targetKeyframe = &keyframe;
    _keyframeDragPosition = keyframe.Position;
}

// Collects the marker positions of all rows but the excluded one, each value once. It adds to the
// list and does not replace it; MoveKeyframe empties it.
void AnimationTimeline::PopulateSnapPoints(const AnimationParameter* excluded) {
    for (const auto& parameter : _controller.Parameters()) {
        if (parameter.get() == excluded || parameter->Entry == nullptr) {
            continue;
        }
        for (const auto& keyframe : parameter->Entry->Keyframes) {
            if (std::find(_snapPoints.begin(), _snapPoints.end(), keyframe->Position) == _snapPoints.end()) {
                _snapPoints.push_back(keyframe->Position);
            }
        }
    }
}

// Limits the pointer to the drag bounds, then looks for the nearest snap point within
// SnapSensitivity. The result is stored as well as returned, because CommitKeyframePosition takes
// the final place from _keyframeDragPosition.
float AnimationTimeline::HighlightPosition(float pointer, bool alwaysShow) {
    float p = std::clamp(pointer, _keyframeDragBounds.first, _keyframeDragBounds.second);
    _keyframeDragPosition = p;
    if (!SnapEnabled) {
        return p;
    }
    const float* nearest = nullptr;
    for (const float& point : _snapPoints) {
        if (nearest == nullptr || std::fabs(point - p) < std::fabs(*nearest - p)) {
            nearest = &point;
        }
    }
    bool snapped = false;
    if (nearest != nullptr && std::fabs(*nearest - p) < SnapSensitivity) {
        _keyframeDragPosition = *nearest;
        snapped = true;
    }
    if (snapped || alwaysShow) {
        _snapIndicator = _keyframeDragPosition;
    } else {
        _snapIndicator.reset();
    }
    return _keyframeDragPosition;
}

void AnimationTimeline::CommitKeyframePosition() {
    if (_targetKeyframe != nullptr) {
        Keyframe& target = *_targetKeyframe;
        // Read before anything moves: on a summary row, committing to the children rebuilds the
        // row and destroys the target marker.
        AnimationParameter* parameter = target.Parameter;
        // The shift is kept as a time, so that the same amount can be applied to elements in the
        // rows below.
        const core::TimeSpan delta =
            TimeByPosition(_keyframeDragPosition) - TimeByPosition(_dragStartPosition);
        MoveKeyframe(target, delta, false);
        if (parameter != nullptr) {
            RecursiveCommitKeyframePosition(*parameter, delta);
        }
    }
    _targetKeyframe = nullptr;
    _keyframeDragBounds = {0.0F, 1.0F};
}

// Shifts the markers below that lie at or after the drag's starting position, so the stretch to
// the right moves as a block and what lies before it stays.
void AnimationTimeline::RecursiveCommitKeyframePosition(const AnimationParameter& parameter,
                                                        core::TimeSpan delta) {
    for (AnimationParameter* child : parameter.ChildParameters) {
        const bool leaf = child->ChildParameters.empty();
        if (child->Entry != nullptr) {
            // Chosen by their old positions, before any of them moves.
            std::vector<Keyframe*> moving;
            for (const auto& keyframe : child->Entry->Keyframes) {
                if (keyframe->Position >= _dragStartPosition) {
                    moving.push_back(keyframe.get());
                }
            }
            for (Keyframe* keyframe : moving) {
                // A leaf passes true and so skips the summary update for each single marker.
                // ConfigureEntry below then rebuilds the row and its summaries once, after all
                // have moved.
                MoveKeyframe(*keyframe, delta, leaf);
            }
        }
        if (leaf) {
            if (child->Entry != nullptr) {
                ConfigureEntry(*child->Entry, *child);
            }
        } else {
            RecursiveCommitKeyframePosition(*child, delta);
        }
    }
}

// Applies a shift in time to the element behind the marker, then to the marker itself. When a
// start and an end both move, the two calls add up to a plain shift: begin 2 s with duration 4 s,
// moved by 1 s, becomes 3 s with 3 s and then 3 s with 4 s. With movedSummary set, updating the
// summaries is left to the caller.
void AnimationTimeline::MoveKeyframe(Keyframe& keyframe, core::TimeSpan delta, bool movedSummary) {
    _snapIndicator.reset();
    _snapPoints.clear();
    if (keyframe.Animate != nullptr) {
        AnimateBase& element = *keyframe.Animate;
        core::TimeSpan begin;
        core::TimeSpan duration;
        if (!BeginAndDuration(element, begin, duration)) {
            core::Logger().LogError("Can't determine animation begin and duration times.");
            begin = core::TimeSpan();
            duration = core::TimeSpan();
        }
        std::vector<std::string> keyTimes;
        // Own copies, independent of element.KeyTimes, which is overwritten below.
        for (const auto part : SplitList(element.KeyTimes)) {
            keyTimes.emplace_back(part);
        }
        switch (keyframe.Placement) {
            case KeyframePlacements::Start:
                // The end stays fixed: what the begin gains, the duration loses.
                keyTimes = RecalculateKeyTimes(keyTimes, begin, duration, begin + delta, duration - delta);
                element.SetDuration(duration - delta);
                element.SetBegin(begin + delta);
                break;
            case KeyframePlacements::End:
                // The begin stays fixed and the duration takes up the whole shift.
                keyTimes = RecalculateKeyTimes(keyTimes, begin, duration, begin, duration + delta);
                element.SetDuration(duration + delta);
                break;
            case KeyframePlacements::During:
                // An untimed list has no key times, so moving one of its inner markers leaves the
                // element's timing unchanged.
                if (keyframe.ValueIndex >= 0 &&
                    static_cast<std::size_t>(keyframe.ValueIndex) < keyTimes.size()) {
                    keyTimes[keyframe.ValueIndex] =
                        math::ToInvariantString(AnimationEditorController::FindPositionInAnimation(
                            TimeByPosition(keyframe.Position) + delta, element));
                }
                break;
        }
        std::string joined;
        for (std::size_t i = 0; i < keyTimes.size(); ++i) {
            joined += (i > 0 ? ";" : "") + keyTimes[i];
        }
        // With no key times the string stays empty, which keeps the list untimed for
        // ConfigureEntry.
        element.KeyTimes = joined;
        if (keyframe.Placement != KeyframePlacements::During && keyframe.Parameter != nullptr &&
            keyframe.Parameter->Entry != nullptr) {
            // Refreshes only the bars. ConfigureEntry would discard the marker, which is still
            // used below.
            keyframe.Parameter->Entry->SetFrame(*keyframe.Parameter, _startTime, _endTime);
        }
    }
    keyframe.Position = PositionByTime(TimeByPosition(keyframe.Position) + delta);
    Changed = true;
    _controller.ReSetTime();
    if (!movedSummary && keyframe.Parameter != nullptr) {
        RecursiveUpdateSummary(*keyframe.Parameter);
    }
}

// Key times are fractions of the duration, so they are recomputed to keep the inner values at
// their absolute times. Going from 0 s with 10 s to 2 s with 8 s, a key time of 0.5 stands for 5 s
// and becomes (5 - 2) / 8 = 0.375. The first and last entries are left as they are.
std::vector<std::string> AnimationTimeline::RecalculateKeyTimes(const std::vector<std::string>& keyTimes,
                                                                core::TimeSpan oldStart,
                                                                core::TimeSpan oldDuration,
                                                                core::TimeSpan newStart,
                                                                core::TimeSpan newDuration) {
    std::vector<std::string> result = keyTimes;
    // Adding to i instead of subtracting from the size keeps an empty list from wrapping the
    // unsigned count.
    for (std::size_t i = 1; i + 1 < keyTimes.size(); ++i) {
        const double value = math::Helper::DoubleParseInvariant(keyTimes[i]);
        const double absolute = Seconds(oldStart) + Seconds(oldDuration) * value;
        // A new duration of zero would divide by zero, so the inner key times become 0.
        const double newValue =
            Seconds(newDuration) == 0.0 ? 0.0 : (absolute - Seconds(newStart)) / Seconds(newDuration);
        result[i] = math::FormatDouble(newValue);
    }
    return result;
}

// The positions depend on the window, so ReframeTimeline calls this after setting the bounds. A
// stamp outside the window is kept, with a position below 0 or above 1.
void AnimationTimeline::RepopulateTimestamps() {
    _timestamps.clear();
    for (const auto& [name, time] : _controller.Configuration().Timestamps) {
        _timestamps.push_back({name, PositionByTime(time), time});
    }
}

}  // namespace qzr::tools::animation
