#pragma once

// The animation editor's rows and timeline without widgets: one parameter per animated attribute (and one
// per item and per sketch above them), the keyframe markers and bars of each row, the visible time window
// with its labels, the playhead with snapping, and dragging keys in time. Positions are fractions of the
// visible window: 0 is its left edge, 1 its right edge.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "core/messages/Event.h"
#include "core/time/TimeSpan.h"
#include "tools/animation/AnimationElements.h"

namespace qzr::attributes {
class IAttributeValueProvider;
class IElementAttributeProvider;
}  // namespace qzr::attributes

namespace qzr::tools::animation {

class Animates;
class AnimationConfiguration;
class AnimationEditorController;
class ValueInput;
struct ItemTree;

// The kind of a row's value field.
enum class ValueTypes : std::int32_t { Placeholder = 0, Numeric = 1, Boolean = 2, Color = 3, Angle = 4 };
enum class EditorModes : std::int32_t { Timeline = 0, Curves = 1 };
// How an element gives its values: from/to texts, a value list with evenly spaced keys, or a value list
// with key times. FromBy, By and To are never assigned.
enum class AnimationFunctions : std::int32_t {
    FromTo = 0,
    FromBy = 1,
    By = 2,
    To = 3,
    Values = 4,
    ValuesTimed = 5
};
// A Normal key has its own time and can be dragged; a Symbolic key is an inner key of an evenly spaced list.
enum class KeyframeTypes : std::int32_t { Normal = 0, Symbolic = 1 };
enum class KeyframePlacements : std::int32_t { Start = 0, During = 1, End = 2 };

// An item of the open sketch that an animation drives: its identity, its name inside the animation and
// its attributes.
class IAnimatableItem {
public:
    virtual ~IAnimatableItem() = default;
    virtual core::Guid Uid() const = 0;
    virtual std::string Name() const = 0;
    virtual void SetName(const std::string& name) = 0;
    // The row label: a symbol's variant, else the name.
    virtual std::string Label() const { return Name(); }
    virtual attributes::IElementAttributeProvider& Attributes() = 0;
    // Shows or hides the item (an animated "Visible" that the item keeps no attribute for).
    virtual void SetActive(bool /*active*/) {}
    // Between true and false the item's values come from an animation: no edit of the item's own (no
    // undo step).
    virtual void SetAnimating(bool /*animating*/) {}
    // A parametric symbol draws itself again from its parameters, once a frame has written them.
    virtual void RecalculateShapesFromProperties() {}
};

// The attributes of the animated camera: engineering position and camera rotation in degrees.
inline constexpr const char* CameraAttributeKeys[6] = {"Position X", "Position Y", "Position Z",
                                                       "Rotation X", "Rotation Y", "Rotation Z"};

class TimelineEntry;

// One marker of a key (or, on a summary row, of several keys of the rows below).
struct Keyframe {
    KeyframeTypes Type = KeyframeTypes::Normal;
    KeyframePlacements Placement = KeyframePlacements::Start;
    // None for summary keys.
    AnimateBase* Animate = nullptr;
    struct AnimationParameter* Parameter = nullptr;
    int ValueIndex = -1;
    float Position = 0.0F;
    bool Selected = false;
    // False for the end points of the curve editor.
    bool Interactable = true;
};

// A bar between two positions.
struct TimelineBar {
    float Min = 0.0F;
    float Max = 0.0F;
};

// One row of the editor.
struct AnimationParameter {
    ItemTree* TreeViewItem = nullptr;
    ValueInput* Input = nullptr;
    TimelineEntry* Entry = nullptr;
    // None for the item and sketch rows.
    std::shared_ptr<attributes::IAttributeValueProvider> AttributeProvider;
    std::string ElementName;
    std::string ElementUid;
    std::string SketchName;
    // The configuration whose elements under ElementName the row edits; none for group rows.
    AnimationConfiguration* Configuration = nullptr;
    std::map<const AnimateBase*, AnimationFunctions> Function;
    std::vector<IAnimatableItem*> SketchItems;
    std::vector<AnimationParameter*> ChildParameters;
    // The editor's subscription to the provider's value changes.
    std::uint64_t ProviderToken = 0;

    // The element list of the row's item; none when the configuration has none under ElementName.
    Animates* Animations() const;
    // The provider's key; empty for group rows.
    std::string AttributeName() const;
    // The elements of this attribute (names compared ignoring case), in AnimateBaseComparer order.
    std::vector<AnimateBase*> TargetAnimations() const;
    ValueTypes Type() const;
    // The tree item's name.
    std::string ToString() const;
};

class TimelineEntry {
public:
    AnimationParameter* Parameter = nullptr;
    ValueTypes Type = ValueTypes::Numeric;
    std::vector<std::unique_ptr<Keyframe>> Keyframes;
    std::vector<TimelineBar> MainBars;
    std::optional<TimelineBar> ExtendedBar;
    bool isSummary = false;
    bool Selected = false;
    // Hidden under a collapsed tree row.
    bool Visible = true;

    void SetFrame(const AnimationParameter& parameter, core::TimeSpan start, core::TimeSpan end);
    void SetSummaryFrame(const std::vector<AnimationParameter*>& parameters, core::TimeSpan start,
                         core::TimeSpan end);
    core::TimeSpan FindExtendedEnd(const AnimationParameter& parameter) const;
    void ClearKeyframes() { Keyframes.clear(); }
    void ClearBars() { MainBars.clear(); }
    Keyframe& AddKeyframe(std::unique_ptr<Keyframe> keyframe);
};

class AnimationTimeline {
public:
    explicit AnimationTimeline(AnimationEditorController& controller);

    static constexpr float SnapSensitivity = 0.01F;
    static constexpr float ZoomFactor = 2.0F;
    static constexpr float SummaryKeyframeSensitivity = 0.001F;

    // Raised with the playhead position when the time is set.
    core::Event<float> OnSetTime;
    bool Changed = false;
    bool SnapEnabled = true;
    bool LiveUpdate = true;

    EditorModes Mode() const { return _mode; }
    void SetMode(EditorModes mode) { _mode = mode; }
    core::TimeSpan StartTime() const { return _startTime; }
    core::TimeSpan EndTime() const { return _endTime; }
    void SetStartTime(core::TimeSpan value) { _startTime = value; }
    void SetEndTime(core::TimeSpan value) { _endTime = value; }
    // "-" for a negative span, then [d.][hh:]mm:ss[.f].
    static std::string WindowLabel(core::TimeSpan value);
    // "-" for a negative time, then mm:ss.
    static std::string IndicatorLabel(core::TimeSpan value);
    std::string StartTimeDisplay() const { return WindowLabel(_startTime); }
    std::string EndTimeDisplay() const { return WindowLabel(_endTime); }

    // The window mapping: (t - start) / window and start + window * p.
    float PositionByTime(core::TimeSpan t) const;
    core::TimeSpan TimeByPosition(float position) const;

    void Fit();
    void ZoomIn();
    void ZoomOut();
    void ReframeTimeline(core::TimeSpan start, core::TimeSpan end);
    void ReframeTimelineFromRange(double seconds);

    TimelineEntry& AddEntry(AnimationParameter* parameter, ValueTypes type, int siblingIndex);
    void RemoveEntry(TimelineEntry* entry);
    const std::vector<std::unique_ptr<TimelineEntry>>& Entries() const { return _entries; }
    bool Contains(const TimelineEntry* entry) const;
    void ConfigureEntry(TimelineEntry& entry, AnimationParameter& parameter);
    // Every attribute row made again, then every summary.
    void ReconfigureRows();
    void ConfigureSummary(TimelineEntry& entry, const std::vector<AnimationParameter*>& children);
    std::vector<TimelineEntry*> SummaryEntries() const;
    void RecursiveUpdateSummary(const AnimationParameter& parameter);

    // Snaps the position to the nearest key (with snap), raises OnSetTime (with update, when live update
    // or a forced update asks for it) and moves the playhead; returns the final position.
    float SnapAndSetTime(float position, bool update = true, bool snap = true);
    // The scrub area: x and y fractions of the area.
    void SetIndicator(float x, float y);
    void SetForceUpdate() { _forceUpdate = true; }
    float IndicatorPosition() const { return _indicator; }
    std::string IndicatorText() const { return IndicatorLabel(TimeByPosition(_indicator)); }

    // Dragging a key: begin, pointer at a position (fraction of the viewport), end.
    void SetKeyframeBounds(Keyframe& keyframe);
    float HighlightPosition(float pointer, bool alwaysShow);
    void HidePositionHighlight() { _snapIndicator.reset(); }
    std::optional<float> SnapIndicator() const { return _snapIndicator; }
    void CommitKeyframePosition();
    void PopulateSnapPoints(const AnimationParameter* excluded);
    void MoveKeyframe(Keyframe& keyframe, core::TimeSpan delta, bool movedSummary);
    static std::vector<std::string> RecalculateKeyTimes(const std::vector<std::string>& keyTimes,
                                                        core::TimeSpan oldStart, core::TimeSpan oldDuration,
                                                        core::TimeSpan newStart, core::TimeSpan newDuration);
    std::pair<float, float> KeyframeDragBounds() const { return _keyframeDragBounds; }
    Keyframe* TargetKeyframe() const { return _targetKeyframe; }
    float KeyframeDragPosition() const { return _keyframeDragPosition; }

    // Time stamps: markers at the positions of the configuration's named times.
    struct TimestampMarker {
        std::string Description;
        float Position = 0.0F;
        core::TimeSpan Time;
    };
    void RepopulateTimestamps();
    const std::vector<TimestampMarker>& Timestamps() const { return _timestamps; }

private:
    void RecursiveCommitKeyframePosition(const AnimationParameter& parameter, core::TimeSpan delta);
    // The controller and the drag forget the row's markers before they go.
    void ForgetMarkers(const TimelineEntry& entry);
    Keyframe& CreateKeyframe(TimelineEntry& entry, KeyframeTypes type, float position);

    AnimationEditorController& _controller;
    EditorModes _mode = EditorModes::Timeline;
    core::TimeSpan _startTime;
    core::TimeSpan _endTime = core::TimeSpan::FromTicks(core::TimeSpan::TicksPerMinute);
    std::vector<std::unique_ptr<TimelineEntry>> _entries;
    std::vector<TimestampMarker> _timestamps;
    std::pair<float, float> _keyframeDragBounds{0.0F, 1.0F};
    float _keyframeDragPosition = 0.0F;
    float _dragStartPosition = 0.0F;
    Keyframe* _targetKeyframe = nullptr;
    std::vector<float> _snapPoints;
    bool _forceUpdate = false;
    bool _deferSummaries = false;
    float _indicator = 0.0F;
    std::optional<float> _snapIndicator;
};

}  // namespace qzr::tools::animation
