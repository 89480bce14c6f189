/*
 * Keeps the animation rows, the timeline or curve view, the scene items and the player of the
 * persistence manager at one common time. Moving the playhead arrives in SetTime, which pauses
 * playback, positions the manager and writes the animated values into the items; progress reports
 * from the manager take the path through PlayProgress instead. Changes to the configuration run
 * inside Edit, which snapshots it first, and Undo and Redo put such snapshots back and rebuild the
 * views. Highlighted keyframes are held as raw pointers, so they must be dropped before the
 * keyframes go away.
 */
#include "tools/animation/AnimationEditorController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "attributes/changeable/ElementAttributeStore.h"
#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/TimeExtensions.h"
#include "math/algebra/Helper.h"
#include "math/text/NumberText.h"
#include "tools/animation/AnimationEditorSupport.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/animation/ParametricSymbolAnimation.h"

namespace qzr::tools::animation {

using editing::RawValue;
using editing::Times;

AnimationEditorController::AnimationEditorController(AnimationPersistenceManager& manager,
                                                     IAnimationScene& scene)
    : _manager(manager),
      _scene(scene),
      _configuration(std::make_shared<AnimationConfiguration>()),
      _timeline(*this) {
    _reportToken = _manager.ReportCallback.Subscribe([this](core::TimeSpan t) { PlayProgress(t); });
    _endToken = _manager.AnimationsEnded.Subscribe([this] { AnimationsEnded(); });
    // A playhead move from the timeline passes update as true, which marks it as a seek and not as
    // playback progress.
    _timeToken = _timeline.OnSetTime.Subscribe([this](float position) { SetTime(position, true); });
}

AnimationEditorController::~AnimationEditorController() {
    *_alive = false;
    // The callbacks capture this, so they must leave the manager before the controller is gone.
    // The same holds for the providers below, where token 0 means nothing was subscribed.
    _manager.ReportCallback.Unsubscribe(_reportToken);
    _manager.AnimationsEnded.Unsubscribe(_endToken);
    for (auto& parameter : _parameters) {
        if (parameter->AttributeProvider && parameter->ProviderToken != 0) {
            parameter->AttributeProvider->UpdateInputfieldValue().Unsubscribe(parameter->ProviderToken);
        }
    }
}

// Adopts the configuration the manager already has, or creates and loads a new one, so Configure
// always receives one that came from the manager.
void AnimationEditorController::Start() {
    auto configuration = _manager.CurrentConfiguration();
    if (!configuration) {
        configuration = _manager.CreateNew();
        _manager.Load(configuration);
    }
    Configure(std::move(configuration));
}

void AnimationEditorController::Configure(std::shared_ptr<AnimationConfiguration> configuration) {
    _configuration = std::move(configuration);
    // The snapshots hold contents of the previous configuration; restoring one into the new
    // configuration would mix the two.
    _undo.clear();
    _redo.clear();
    // Must come before the FindItem calls below, which look up items by the uids stored in the
    // configuration.
    _scene.RestoreItems(*_configuration);
    auto& animations = _configuration->ResolvedAnimations.Animations;
    // The names are copied so that no iterator into the map is held while rows are being added.
    std::vector<std::string> names;
    for (const auto& [name, list] : animations) {
        names.push_back(name);
    }
    for (const std::string& name : names) {
        IAnimatableItem* item = nullptr;
        const SketchDependency* dependency = nullptr;
        // Looks for the sketch that maps a uid to this animation name. If the scene does not have
        // that item, the search goes on with the next sketch, and the animation is skipped when
        // none yields an item.
        for (const auto& sketch : _configuration->Sketches) {
            for (const auto& [uid, value] : sketch.Configuration) {
                if (value == name) {
                    item = _scene.FindItem(uid);
                    dependency = &sketch;
                    break;
                }
            }
            if (item != nullptr) {
                break;
            }
        }
        if (item == nullptr) {
            core::Logger().LogWarning("Can't find sketch item for animation:" + name +
                                      ", skipping animation.");
            continue;
        }
        const std::string sketchName =
            dependency != nullptr ? dependency->SketchName() : _scene.SketchDisplayName();
        if (CleanSketchName(item->Name()) == AnimatedCameraSketchName) {
            _cameraItem = item;
        }
        const std::string label = item->Label();
        // One row is made per attribute, in order of first appearance: elements for Height, Width,
        // Height give the two rows Height and Width.
        std::vector<std::string> groups;
        for (const auto& element : animations.find(name)->second.Elements()) {
            if (std::find(groups.begin(), groups.end(), element->AttributeName) == groups.end()) {
                groups.push_back(element->AttributeName);
            }
        }
        for (const std::string& attribute : groups) {
            const auto& providers = item->Attributes().Attributes();
            const auto found = providers.find(attribute);
            // An attribute the item does not have gets no row; its elements stay in the
            // configuration.
            if (found == providers.end()) {
                continue;
            }
            const auto provider = found->second;
            const std::string value = RawValue(*provider);
            // A row counts as boolean by its current text, in any letter case, while colour is
            // decided by the attribute's definition.
            const bool isBoolean =
                base::Ascii::EqualsIgnoreCase(value, "True") || base::Ascii::EqualsIgnoreCase(value, "False");
            const bool isColor = provider->Definition().Mode == attributes::CustomAttributeDataType::Color;
            auto parameter = std::make_unique<AnimationParameter>();
            parameter->SketchName = sketchName;
            parameter->ElementName = item->Name();
            parameter->ElementUid = item->Uid().ToString();
            parameter->AttributeProvider = provider;
            parameter->Configuration = _configuration.get();
            const std::string parameterName = provider->DisplayName().value_or(provider->AttributeKey());
            AnimationParameter* made = ViewAddParameter(sketchName, *item, label, parameterName,
                                                        std::move(parameter), isBoolean, isColor);
            if (made != nullptr) {
                BindInputField(*made);
            }
        }
    }
    UpdateTree();
    UpdateSummaries();
    _timeline.Fit();
    _timeline.RepopulateTimestamps();
    // Forces the next SetTime through its early return, which would otherwise skip the refresh if
    // the playhead was already at position 0.
    _timeline.Changed = true;
    _timeline.SnapAndSetTime(0.0F);
    RowsChanged.Invoke();
    Notify();
}

core::TimeSpan AnimationEditorController::CurrentTime() const {
    // A negative previous position is read as position 0.
    return _timeline.TimeByPosition(std::max(_previousPosition, 0.0F));
}

void AnimationEditorController::SetCurrentTime(core::TimeSpan t) {
    _timeline.SnapAndSetTime(_timeline.PositionByTime(t), true, true);
}

// With update true this is a seek: it stops playback, moves the manager and shows the values at
// the new time. With update false the caller has already applied the values, and just the
// highlights and the stored position change.
void AnimationEditorController::SetTime(float position, bool update) {
    // An unchanged position is skipped unless the timeline is marked Changed, which callers set
    // when rows or mode changed under a resting playhead.
    if (position == _previousPosition && !_timeline.Changed) {
        return;
    }
    if (_isPlaying && update) {
        PlayPause();
    }
    const core::TimeSpan t = _timeline.TimeByPosition(position);
    // Writes through the stored pointers, so each one must still refer to a living keyframe.
    for (Keyframe* keyframe : _highlightedKeyframes) {
        keyframe->Selected = false;
    }
    _highlightedKeyframes.clear();
    if (update) {
        // The manager is moved only while it holds this configuration. Otherwise it is left alone,
        // and the items still show the state at t through the call below.
        if (_manager.CurrentConfiguration() == _configuration) {
            _manager.SetAnimation(t, 1.0F, false);
        }
        ApplyAnimationState(t);
    }
    const float sensitivity = AnimationTimeline::SnapSensitivity;
    for (const auto& parameter : _parameters) {
        bool found = false;
        if (_timeline.Mode() == EditorModes::Timeline) {
            if (parameter->Entry != nullptr && !parameter->Entry->isSummary) {
                for (const auto& keyframe : parameter->Entry->Keyframes) {
                    // The distance must be strictly below the sensitivity; a keyframe exactly that
                    // far away is not selected.
                    keyframe->Selected = std::fabs(keyframe->Position - position) < sensitivity;
                    if (keyframe->Selected) {
                        _highlightedKeyframes.push_back(keyframe.get());
                        found = true;
                    }
                }
            }
        } else if (parameter.get() == _selected) {
            // In curve mode the keyframes come from the curve editor, and just the selected row
            // can light up; for the others found stays false, which clears their input highlight.
            for (Keyframe* keyframe : _curves.Keyframes()) {
                keyframe->Selected = std::fabs(keyframe->Position - position) < sensitivity;
                if (keyframe->Selected) {
                    _highlightedKeyframes.push_back(keyframe);
                    found = true;
                }
            }
        }
        if (parameter->Input != nullptr) {
            parameter->Input->SetHighlighted(found);
        }
    }
    // Summary keyframes are matched in both modes, after the rows, so they do not influence the
    // highlight of the input fields.
    for (TimelineEntry* entry : _timeline.SummaryEntries()) {
        for (const auto& keyframe : entry->Keyframes) {
            keyframe->Selected = sensitivity > std::fabs(keyframe->Position - position);
            if (keyframe->Selected) {
                _highlightedKeyframes.push_back(keyframe.get());
            }
        }
    }
    _previousPosition = position;
    _timeline.Changed = false;
    Notify();
}

bool AnimationEditorController::IsKeyframeHighlighted(const Keyframe* keyframe) const {
    return std::find(_highlightedKeyframes.begin(), _highlightedKeyframes.end(), keyframe) !=
           _highlightedKeyframes.end();
}

// Compares addresses and does not touch the keyframes. Call it when keyframes are removed, before
// SetTime or ReconfigureAll next writes through the stored pointers.
void AnimationEditorController::RemoveKeyframes(const std::vector<Keyframe*>& keyframes) {
    std::erase_if(_highlightedKeyframes, [&keyframes](Keyframe* keyframe) {
        return std::find(keyframes.begin(), keyframes.end(), keyframe) != keyframes.end();
    });
}

void AnimationEditorController::SetMode(EditorModes mode) {
    // Set first because ReconfigureAll ends in UpdateCurveEditor, which reads _mode to decide
    // whether to fill the curves again.
    _mode = mode;
    _timeline.SetMode(mode);
    if (mode == EditorModes::Timeline) {
        _curves.Clear();
        ReconfigureAll();
    } else {
        _curves.Configure(_selected);
    }
    _timeline.Changed = true;
    ReSetTime();
}

// Boolean and colour texts are returned as stored. Other values are evaluated as expressions, and
// a result containing "Error:" becomes "0", so callers get a usable number text.
std::string AnimationEditorController::GetValue(const attributes::IAttributeValueProvider& provider,
                                                ValueTypes type) {
    const std::string value = RawValue(provider);
    if (type == ValueTypes::Boolean || type == ValueTypes::Color) {
        return value;
    }
    const std::string result = EvaluateExpression(value);
    return result.find("Error:") != std::string::npos ? "0" : result;
}

// Writes the value each row has at t into its attribute provider. The items are flagged as
// animating for the duration, and the flags are taken back at the end, so the writes can be told
// from user edits.
void AnimationEditorController::ApplyAnimationState(core::TimeSpan t) {
    _applying = true;
    // The items shown at t are animated, not edited.
    std::vector<IAnimatableItem*> items;
    // An item with several rows, such as Height and Width, is collected once.
    for (const auto& parameter : _parameters) {
        for (IAnimatableItem* item : parameter->SketchItems) {
            if (std::find(items.begin(), items.end(), item) == items.end()) {
                items.push_back(item);
            }
        }
    }
    for (IAnimatableItem* item : items) {
        item->SetAnimating(true);
    }
    for (const auto& parameter : _parameters) {
        if (!parameter->AttributeProvider) {
            continue;
        }
        const auto elements = parameter->TargetAnimations();
        if (elements.empty()) {
            continue;
        }
        // The element running at t, else the last one begun before it (it holds its end), else the first.
        const AnimateBase* shown = nullptr;
        // Starts below zero so that an element beginning at 0 s can win the comparison.
        double latest = -1.0;
        for (const AnimateBase* element : elements) {
            core::TimeSpan begin;
            core::TimeSpan duration;
            if (!Times(*element, begin, duration)) {
                continue;
            }
            // Both ends count as running, and the first match in list order wins. With elements at
            // 0 to 2 s and 5 to 6 s, t = 3 matches neither, so the first one is shown, holding its
            // end.
            if (begin <= t && t <= begin + duration) {
                shown = element;
                break;
            }
            if (begin <= t && begin.TotalSeconds() > latest) {
                latest = begin.TotalSeconds();
                shown = element;
            }
        }
        if (shown == nullptr) {
            shown = elements.front();
        }
        core::TimeSpan begin;
        shown->TryGetAnimationBeginValue(begin);
        const auto& provider = *parameter->AttributeProvider;
        try {
            // The time is raised to the element's begin: if the first element begins at 5 s and t
            // is 1 s, the row shows the value at 5 s.
            const auto value = Animates::GetValue(std::max(t, begin), *shown, IsAngleAttribute(provider),
                                                  AttributeUnits(provider));
            // Writing only a differing value spares the provider a needless set; an empty result
            // leaves the attribute as it is.
            if (value && provider.Value() != value) {
                parameter->AttributeProvider->SetValue(value);
            }
        } catch (const std::exception& error) {
            // An element whose texts do not read shows nothing; the other rows go on.
            core::Logger().LogError(std::string("Can't show animation of ") + parameter->AttributeName() +
                                    ": " + error.what());
        }
    }
    for (IAnimatableItem* item : items) {
        item->SetAnimating(false);
    }
    _applying = false;
}

// Toggles playback. Pausing hands the manager the last reported progress, while starting uses the
// playhead.
void AnimationEditorController::PlayPause() {
    const bool wasPlaying = _isPlaying;
    _isPlaying = !_isPlaying;
    if (_manager.CurrentConfiguration() != _configuration) {
        // The manager may hold another configuration by now, and SetAnimation below must act on
        // this one.
        _manager.Load(_configuration);
    }
    core::TimeSpan from = wasPlaying ? _playProgress : CurrentTime();
    // Play with the playhead at or past the last change starts from the beginning, as a player does
    // (from there nothing would move).
    if (!wasPlaying && from >= LastAnimationEnd()) {
        // If the last element ends at 4 s, starting at 4 s or later begins at the start of the
        // window, while starting at 3 s continues from there.
        from = _timeline.StartTime();
    }
    _manager.SetAnimation(from, 1.0F, _isPlaying);
    Notify();
}

// Returns the latest begin plus duration over all rows: elements at 1 s for 2 s and at 0 s for 5 s
// give 5 s. Elements whose times do not read are skipped, and without elements the result is the
// start time, so Play starts there.
core::TimeSpan AnimationEditorController::LastAnimationEnd() const {
    core::TimeSpan last = _timeline.StartTime();
    for (const auto& parameter : _parameters) {
        for (const ITimedAnimation* element : parameter->TargetAnimations()) {
            core::TimeSpan begin;
            core::TimeSpan duration;
            if (Times(*element, begin, duration) && begin + duration > last) {
                last = begin + duration;
            }
        }
    }
    return last;
}

void AnimationEditorController::PlayProgress(core::TimeSpan t) {
    // A report that arrives after a pause is dropped; it would otherwise move the playhead away
    // from where it stopped.
    if (!_isPlaying) {
        return;
    }
    _playProgress = t;
    const float position = FindPositionByTime(t);
    ApplyAnimationState(t);
    // Passing false is essential: with true, SetTime would see _isPlaying and pause the playback
    // that sent this report. It also stores the position before the timeline is moved to it.
    SetTime(position, false);
    _timeline.SnapAndSetTime(position, false, false);
}

void AnimationEditorController::AnimationsEnded() {
    _isPlaying = false;
    Notify();
}

// An empty name counts as not free, so CreateTimestamp ignores it just as it ignores a taken one.
bool AnimationEditorController::IsTimestampNameFree(const std::string& name) const {
    return !name.empty() && !_configuration->Timestamps.contains(name);
}

void AnimationEditorController::CreateTimestamp(const std::string& description, float position) {
    if (!IsTimestampNameFree(description)) {
        return;
    }
    Edit([&] { _configuration->Timestamps[description] = FindTimeByPosition(position); });
    _timeline.HidePositionHighlight();
    _timeline.RepopulateTimestamps();
    Notify();
}

void AnimationEditorController::DeleteTimestamp(const std::string& description) {
    // Going through Edit lets Undo bring the timestamp back with its position.
    Edit([&] { _configuration->Timestamps.erase(description); });
    _timeline.HidePositionHighlight();
    _timeline.RepopulateTimestamps();
    Notify();
}

void AnimationEditorController::UpdateTimestamp(const std::string& description, float position) {
    // Returns before Edit, so an unknown name neither creates a timestamp nor leaves an undo step.
    if (!_configuration->Timestamps.contains(description)) {
        return;
    }
    Edit([&] { _configuration->Timestamps[description] = FindTimeByPosition(position); });
    _timeline.HidePositionHighlight();
    _timeline.RepopulateTimestamps();
    Notify();
}

void AnimationEditorController::AddCamera() {
    // One camera item is kept per editor; a second call does nothing.
    if (_cameraItem != nullptr) {
        return;
    }
    IAnimatableItem* item = _scene.CreateCameraItem();
    if (item == nullptr) {
        return;
    }
    // CamToHere works on _cameraItem, so it must be set first. The row is then added with the
    // camera already at its place.
    _cameraItem = item;
    CamToHere();
    AddSketchItem(item);
    ReSetTime();
}

void AnimationEditorController::CamToHere() {
    if (_cameraItem == nullptr) {
        return;
    }
    const auto place = _scene.MainCameraPlace();
    auto& providers = _cameraItem->Attributes().Attributes();
    // Index i pairs the key with the place value, so both arrays must keep the same order. Keys
    // the item does not have are skipped.
    for (std::size_t i = 0; i < 6; ++i) {
        const auto it = providers.find(CameraAttributeKeys[i]);
        if (it != providers.end()) {
            it->second->SetValue(math::FormatDouble(place[i]));
        }
    }
    _scene.StartFlyAnimation();
    Notify();
}

// Runs a change as one undo step. Nested calls join the outermost one: an Edit that calls Edit
// twice leaves a single snapshot, taken before anything changed, and sends one notification.
void AnimationEditorController::Edit(const std::function<void()>& change) {
    if (_editDepth == 0) {
        _undo.push_back(Take());
        // Past the limit the oldest step is given up.
        if (_undo.size() > UndoLimit) {
            _undo.pop_front();
        }
        // A new change starts a new branch, so the undone states can no longer be reached.
        _redo.clear();
    }
    ++_editDepth;
    try {
        change();
    } catch (...) {
        // Without this the depth would stay above zero after a throw, and later edits would record
        // no snapshot.
        --_editDepth;
        throw;
    }
    --_editDepth;
    if (_editDepth == 0) {
        Notify();
    }
}

// Covers the animation definition and the timestamps; playhead, mode and selected row are not part
// of an undo step.
AnimationEditorController::Snapshot AnimationEditorController::Take() const {
    return Snapshot{_configuration->ResolvedAnimations, _configuration->Timestamps};
}

// Assigns into the existing configuration object instead of replacing it, so the rows' pointers to
// it and the identity check against the manager stay valid. The views are rebuilt afterwards from
// the restored contents.
void AnimationEditorController::Restore(const Snapshot& snapshot) {
    _configuration->ResolvedAnimations = snapshot.Definition;
    _configuration->Timestamps = snapshot.Timestamps;
    ReconfigureAll();
    _timeline.RepopulateTimestamps();
    _timeline.Changed = true;
    ReSetTime();
    Notify();
}

void AnimationEditorController::Undo() {
    if (_undo.empty()) {
        return;
    }
    // The current state is saved before it is overwritten. After changes from A to B to C, Undo
    // puts C on the redo list and restores B.
    _redo.push_back(Take());
    // Moved out first because pop_back destroys the stored snapshot.
    const Snapshot snapshot = std::move(_undo.back());
    _undo.pop_back();
    Restore(snapshot);
}

void AnimationEditorController::Redo() {
    if (_redo.empty()) {
        return;
    }
    // Pushed directly and not through Edit, which would clear the redo list this method is about
    // to read.
    _undo.push_back(Take());
    const Snapshot snapshot = std::move(_redo.back());
    _redo.pop_back();
    Restore(snapshot);
}

// Rebuilds everything derived from the elements. The highlights are released first, while their
// keyframes still exist, then curves and cached functions are cleared before the rows are
// configured anew.
void AnimationEditorController::ReconfigureAll() {
    for (Keyframe* keyframe : _highlightedKeyframes) {
        keyframe->Selected = false;
    }
    _highlightedKeyframes.clear();
    _curves.Clear();
    for (const auto& parameter : _parameters) {
        parameter->Function.clear();
    }
    _timeline.ReconfigureRows();
    UpdateCurveEditor();
}

void AnimationEditorController::UpdateCurveEditor() {
    if (_mode == EditorModes::Curves) {
        _curves.Configure(_selected);
    }
}

void AnimationEditorController::CloseAnimation() {
    // Playback is paused first, so progress reports still arriving during the close are ignored.
    if (_isPlaying) {
        PlayPause();
    }
    _manager.CloseAnimation();
}

}  // namespace qzr::tools::animation
