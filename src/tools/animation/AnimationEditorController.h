#pragma once

// The animation editor without widgets: the rows of the edited animation (a tree of sketches, items and
// attributes, each attribute row with its value field and timeline row), the current time and the keys
// at it, the scene following the time, playback, named time stamps, the animated camera, and the edits of
// animations and keys with undo and redo. The configuration edited is the persistence manager's current
// one.

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "tools/animation/AnimationCurveEditor.h"
#include "tools/animation/AnimationFiles.h"
#include "tools/animation/AnimationTimeline.h"
#include "tools/animation/AnimationValueInput.h"

namespace qzr::tools::animation {

class AnimatedCameraController;
class AnimationPersistenceManager;

// One item of the parameter tree: a sketch (top), an item, or an attribute.
struct ItemTree {
    std::string Name;
    int Depth = 0;
    bool IsExpanded = true;
    // Hidden under a collapsed row.
    bool IsVisible = true;
    ItemTree* Stem = nullptr;
    std::vector<std::unique_ptr<ItemTree>> Branches;
    ValueInput* Input = nullptr;
    TimelineEntry* Entry = nullptr;
    AnimationParameter* Parameter = nullptr;
    IAnimatableItem* SketchItem = nullptr;
    int Index = 0;
};

// The sketch the items belong to, and the items the user has selected.
class IAnimationScene {
public:
    virtual ~IAnimationScene() = default;
    virtual core::Guid SketchIdentifier() const = 0;
    virtual std::string SketchDisplayName() const = 0;
    virtual std::vector<IAnimatableItem*> Selection() const = 0;
    virtual void Select(const std::vector<IAnimatableItem*>& items) = 0;
    virtual IAnimatableItem* FindItem(const core::Guid& uid) const = 0;
    // The camera item of an animation (named "AnimatedCamera"); made at the main camera's place.
    virtual IAnimatableItem* CreateCameraItem() = 0;
    virtual void DeleteItem(IAnimatableItem* item) = 0;
    // The main camera's place: engineering position and camera rotation (degrees).
    virtual std::array<double, 6> MainCameraPlace() const = 0;
    // The sketch an item belongs to (its dependency in the configuration); the scene's own by default.
    virtual core::Guid SketchOf(const IAnimatableItem& /*item*/) const { return SketchIdentifier(); }
    virtual std::string SketchNameOf(const IAnimatableItem& /*item*/) const { return SketchDisplayName(); }
    // Makes the items of the configuration that the scene keeps itself (a saved camera comes back under
    // its identifier), so that FindItem finds them.
    virtual void RestoreItems(const AnimationConfiguration& /*configuration*/) {}
    // The view pulls back from the camera item and looks at it (after the camera was put somewhere).
    virtual void StartFlyAnimation() {}
    // The camera items, their fly and preview; none where the scene has no view.
    virtual AnimatedCameraController* CameraControl() { return nullptr; }
    // Whether the items of that sketch dependency are there (its sketch is open).
    virtual bool SketchOpen(const core::Guid& /*sketch*/) const { return true; }
    // `handler` is called whenever a sketch is being closed (none: no longer).
    virtual void SetSketchClosedHandler(std::function<void()> /*handler*/) {}
};

class AnimationEditorController {
public:
    static constexpr const char* DefaultKeyspline = ".5 0 .5 1";
    static constexpr const char* AnimatedCameraSketchName = "AnimatedCamera";
    static constexpr std::size_t UndoLimit = 100;

    // `manager` and `scene` outlive the controller.
    AnimationEditorController(AnimationPersistenceManager& manager, IAnimationScene& scene);
    ~AnimationEditorController();
    AnimationEditorController(const AnimationEditorController&) = delete;
    AnimationEditorController& operator=(const AnimationEditorController&) = delete;

    // Raised whenever rows, keys, the time or the playing state changed (the view redraws).
    core::Event<> Changed;
    // Raised when the rows themselves changed (the view rebuilds its tree).
    core::Event<> RowsChanged;

    // Builds the rows of the manager's current configuration; none makes a new one current.
    void Start();
    void Configure(std::shared_ptr<AnimationConfiguration> configuration);
    AnimationConfiguration& Configuration() { return *_configuration; }
    const std::vector<std::unique_ptr<AnimationParameter>>& Parameters() const { return _parameters; }
    AnimationTimeline& Timeline() { return _timeline; }
    const std::vector<std::unique_ptr<ItemTree>>& Root() const { return _root; }
    // The tree flattened depth-first (Index order).
    const std::vector<ItemTree*>& Data() const { return _data; }

    // Rows.
    void AddSketchItem(IAnimatableItem* item = nullptr);
    AnimationParameter* AddParameter(IAnimatableItem& item,
                                     std::shared_ptr<attributes::IAttributeValueProvider> provider,
                                     bool setInitialValues, bool isBoolean, bool isColor);
    void RemoveSelectedParameter() { RemoveParameter(SelectedParameter()); }
    void RemoveParameter(AnimationParameter* parameter);
    static std::string CleanSketchName(const std::string& text);
    void NodeToggle(ItemTree& item, bool expanded);

    // Selection.
    AnimationParameter* SelectedParameter() const { return _selected; }
    void SelectParameter(AnimationParameter* parameter);
    void SelectParameter(const ValueInput& field);
    // The scene selected these items: the first one's row is selected.
    void SceneSelectionChanged(const std::vector<IAnimatableItem*>& items);
    // The user selected this row in the tree: the row is selected, and the items an item or sketch row
    // stands for become the scene's selection.
    void ItemSelected(AnimationParameter* parameter);

    // Time.
    core::TimeSpan CurrentTime() const;
    void SetCurrentTime(core::TimeSpan t);
    void ReSetTime() { SetCurrentTime(CurrentTime()); }
    core::TimeSpan FindTimeByPosition(float position) const { return _timeline.TimeByPosition(position); }
    float FindPositionByTime(core::TimeSpan t) const { return _timeline.PositionByTime(t); }
    void SetTime(float position, bool update = true);
    const std::vector<Keyframe*>& HighlightedKeyframes() const { return _highlightedKeyframes; }
    bool IsKeyframeHighlighted(const Keyframe* keyframe) const;
    void RemoveKeyframes(const std::vector<Keyframe*>& keyframes);
    EditorModes Mode() const { return _mode; }
    void SetMode(EditorModes mode);
    // What a row's attribute shows: a truth value or colour as it is, anything else computed ("0" when
    // it does not compute).
    static std::string GetValue(const attributes::IAttributeValueProvider& provider, ValueTypes type);

    // Playback.
    void PlayPause();
    bool IsPlaying() const { return _isPlaying; }
    void PlayProgress(core::TimeSpan t);
    void AnimationsEnded();

    // Time stamps. A time stamp dragged from the bar's trigger or along the header: its drag snaps to
    // every row's keys (CreateHighlightSnapPoints), shows the timeline (SetTimelineMode) and is told by
    // TimestampDragged; a drag that ends off the timeline hides its highlight (CancelCreateTimestamp).
    void CreateHighlightSnapPoints() { _timeline.PopulateSnapPoints(nullptr); }
    void SetTimelineMode() { SetMode(EditorModes::Timeline); }
    void CancelCreateTimestamp() { _timeline.HidePositionHighlight(); }
    bool TimestampDragged() const { return _timestampDragged; }
    void SetTimestampDragged(bool dragged) { _timestampDragged = dragged; }
    void CreateTimestamp(const std::string& description, float position);
    void DeleteTimestamp(const std::string& description);
    void UpdateTimestamp(const std::string& description, float position);
    bool IsTimestampNameFree(const std::string& name) const;

    // The animated camera.
    void AddCamera();
    void CamToHere();
    bool CameraPresent() const { return _cameraItem != nullptr; }

    // Editing animations and keys.
    AnimateBase* AddAnimation(AnimationParameter* parameter, std::optional<core::TimeSpan> time = {});
    void AddAnimation() {
        AddAnimation(nullptr);
        ReSetTime();
    }
    void RemoveAnimation(AnimationParameter* parameter = nullptr);
    AnimateBase* FindCurrentAnimation(const AnimationParameter& parameter, core::TimeSpan t) const;
    static float FindPositionInAnimation(core::TimeSpan t, const AnimateBase& element);
    void AddKeyframe(AnimationParameter* parameter, std::optional<core::TimeSpan> time = {});
    void RemoveKeyframe(AnimationParameter* parameter, const Keyframe* target);
    void RemoveKeyframe() {
        Edit([this] { RemoveKeyframe(nullptr, nullptr); });
    }
    void AddKeyframeOrAnimation(AnimationParameter* parameter = nullptr);
    void RemoveKeyframeOrAnimation();
    void AddInitialKeyframes(IAnimatableItem& item);
    void ConvertToValues(InterpolatedAnimate& element, AnimationParameter& parameter);
    void ConvertToValuesTimed(AnimateBase& element, AnimationParameter& parameter);
    void ConvertToSpline(InterpolatedAnimate& element, AnimationParameter& parameter);
    // The calc-mode choice of the user (0 Linear, any other Spline).
    void CalcModeChanged(int index);
    void AddMagic();
    void AddMagicKeyframe();
    ValueSlider MagicKeyframeDelay;

    // A key moved on the timeline, or a curve handle set: recorded for undo.
    void Edit(const std::function<void()>& change);
    bool CanUndo() const { return !_undo.empty(); }
    bool CanRedo() const { return !_redo.empty(); }
    void Undo();
    void Redo();

    // Whether the calc-mode choice can be used now, and what it shows (0 Linear, 1 Spline).
    bool CalcModeAvailable() const;
    std::optional<int> CalcModeShown() const;

    // The scene follows the animation at t: the attributes of the rows and the manager's objects.
    void ApplyAnimationState(core::TimeSpan t);

    void CloseAnimation();

    // What the timeline asks of its editor.
    void UpdateSummariesFromTimeline() { UpdateSummaries(); }
    // The end points of the curve editor's segments (the playhead snaps to them in Curves mode).
    std::vector<Keyframe*> CurveKeyframes() const { return _curves.Keyframes(); }
    AnimationCurveEditor& CurveEditor() { return _curves; }
    // Draws the selected row's curves while the curve editor is shown.
    void UpdateCurveEditor();

private:
    bool _timestampDragged = false;
    // The end of the latest animation of the rows (the timeline's start without any).
    core::TimeSpan LastAnimationEnd() const;
    struct Snapshot {
        AnimationDefinition Definition;
        core::OrderedMap<std::string, core::TimeSpan> Timestamps;
    };
    Snapshot Take() const;
    void Restore(const Snapshot& snapshot);
    void ReconfigureAll();
    void UpdateTree();
    void UpdateSummaries();
    void UpdateTimeline(AnimationParameter& parameter);
    void Notify() { Changed.Invoke(); }
    void BindInputField(AnimationParameter& parameter);
    void ValueListInputChanged(AnimationParameter& parameter);
    void SetAnimationValue(const ValueInput& field);
    AnimationParameter* ViewAddParameter(const std::string& sketchName, IAnimatableItem& item,
                                         const std::string& elementName, const std::string& parameterName,
                                         std::unique_ptr<AnimationParameter> parameter, bool isBoolean,
                                         bool isColor);
    void ViewRemoveParameter(AnimationParameter& parameter);
    void RemoveTreeItem(ItemTree& item);
    AnimationParameter& NewGroup(ItemTree& item);
    void DropParameter(AnimationParameter* parameter);
    SketchDependency& DependencyFor(const core::Guid& sketch, const std::string& source);

    AnimationPersistenceManager& _manager;
    IAnimationScene& _scene;
    std::shared_ptr<AnimationConfiguration> _configuration;
    AnimationTimeline _timeline;
    AnimationCurveEditor _curves{*this};
    std::vector<std::unique_ptr<AnimationParameter>> _parameters;
    std::vector<std::unique_ptr<ValueInput>> _values;
    std::vector<std::unique_ptr<ItemTree>> _root;
    std::vector<ItemTree*> _data;
    std::vector<Keyframe*> _highlightedKeyframes;
    AnimationParameter* _selected = nullptr;
    bool _valueChangedBackwards = false;
    // Set while the editor's selection goes to the scene, and while the scene's comes to the editor, so
    // that neither echoes the other.
    bool _selectionFromEditor = false;
    bool _selectionFromScene = false;
    bool _valueChangedForwards = false;
    bool _applying = false;
    float _previousPosition = -1.0F;
    EditorModes _mode = EditorModes::Timeline;
    bool _isPlaying = false;
    core::TimeSpan _playProgress;
    IAnimatableItem* _cameraItem = nullptr;
    std::deque<Snapshot> _undo;
    std::deque<Snapshot> _redo;
    int _editDepth = 0;
    int _removeDepth = 0;
    core::Event<core::TimeSpan>::Token _reportToken = 0;
    core::Event<>::Token _endToken = 0;
    core::Event<float>::Token _timeToken = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::tools::animation
