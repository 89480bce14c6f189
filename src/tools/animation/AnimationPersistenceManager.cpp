/*
 * Holds the player's current animation, reads and writes it as a container, and plays it through
 * routines of the execution controller. Files, bytes and ready configurations end in MakeCurrent,
 * which raises CurrentChanged. SetAnimation then starts one routine for each animated sketch item,
 * or a single one for model objects; StartListed enters them in _runningAnimations, and they
 * report back through ReportCallback and CheckRunningAnimations. Callbacks that may outlive the
 * manager hold _self, a shared pointer to its address which the destructor sets to null, and test
 * it before use.
 */
#include "tools/animation/AnimationPersistenceManager.h"

#include "tools/animation/AnimationEditorController.h"
#include "tools/animation/ParametricSymbolAnimation.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "core/time/Time.h"
#include "core/time/TimeExtensions.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "platform/files/ReplaceFile.h"
#include "shared/containers/ContainerFileTypes.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::tools::animation {

namespace {

// Paints elements of the 3D model for the player. The storage is asked for at each call and not
// kept, so it may appear or vanish while an animation plays; without it Find returns none and
// SetFillColor does nothing.
class ModelColorTarget final : public IObjectColorTarget {
public:
    explicit ModelColorTarget(std::function<model::elements::MasterElementStorage*()> elements)
        : _elements(std::move(elements)) {}

    std::optional<std::int64_t> Find(const core::Guid& uid) const override {
        const auto* registry = Registry();
        model::elements::ElementIdentifier identifier;
        if (registry == nullptr ||
            !registry->GetThreeDElementStorage().TryGetElementStorageIdentifier(uid, identifier)) {
            return std::nullopt;
        }
        return identifier.Id();
    }

    void SetFillColor(std::int64_t object, const std::optional<math::types::Color32>& color) override {
        if (const auto* registry = Registry()) {
            // The number comes from Find, which looks in the 3D storage, so the identifier is
            // rebuilt with the ThreeD source and narrowed back to its 32 bits.
            registry->SetFilledColor(
                model::elements::ElementIdentifier(static_cast<std::int32_t>(object),
                                                   model::elements::ElementSource::ThreeD),
                color);
        }
    }

private:
    model::elements::MasterElementStorage* Registry() const { return _elements ? _elements() : nullptr; }

    std::function<model::elements::MasterElementStorage*()> _elements;
};

// "RRGGBB" or "RRGGBBAA"; none for anything else.
std::optional<math::types::Color32> ParseHexColor(std::string_view text) {
    // The length check also guarantees that the digits come in pairs, so text[i + 1] below stays
    // in range. A leading "#" makes seven characters and gives none.
    if (text.size() != 6 && text.size() != 8) {
        return std::nullopt;
    }
    // Alpha starts opaque and is overwritten when eight digits are given: "FF0000" gives 255, 0,
    // 0, 255 and "0000FF80" gives 0, 0, 255, 128.
    std::uint8_t channels[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = base::Ascii::HexValue(text[i]);
        const int low = base::Ascii::HexValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        channels[i / 2] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return math::types::Color32(channels[0], channels[1], channels[2], channels[3]);
}

// A number of seconds that ToTimeSpan refuses becomes none, so no exception leaves the playing
// routine.
std::optional<core::TimeSpan> SecondsToSpan(double seconds) {
    try {
        return core::Extensions::ToTimeSpan(seconds);
    } catch (const base::Error&) {
        return std::nullopt;
    }
}

}  // namespace

std::shared_ptr<IObjectColorTarget> MakeModelColorTarget(
    std::function<model::elements::MasterElementStorage*()> elements) {
    return std::make_shared<ModelColorTarget>(std::move(elements));
}

// Paints the state at one instant. Entries whose key yields no target, or whose object is not
// found, are skipped, and the rest go on. Elements of one entry are applied in order, so a later
// colour replaces an earlier one.
void ObjectAnimationsPlayer::ApplyFrame(core::TimeSpan t, const AnimationMap& animations,
                                        IObjectColorTarget& objects) {
    for (const auto& [key, list] : animations) {
        const auto uid = list.TargetId(key);
        if (!uid) {
            continue;
        }
        const auto object = objects.Find(*uid);
        if (!object) {
            continue;
        }
        for (const auto& element : list.Elements()) {
            if (element->Type != AnimationType::AnimateColor) {
                // This is logged at each applied frame for each such element, not once per
                // animation.
                core::Logger().LogWarning("For 3d objects, only color can be animated.");
                continue;
            }
            const auto value = Animates::GetValue(t, *element, false, DefaultUnits::SI);
            // No value takes the animated fill away, whereas text that is no colour leaves the
            // fill as it is.
            if (!value || value->empty()) {
                objects.SetFillColor(*object, std::nullopt);
                continue;
            }
            const auto color = ParseHexColor(*value);
            if (!color) {
                continue;
            }
            // The reset colour is a marker and is not painted: it removes the fill as an empty
            // value does.
            if (*color == PredefinedResetColor) {
                objects.SetFillColor(*object, std::nullopt);
            } else {
                objects.SetFillColor(*object, color);
            }
        }
    }
}

// Plays the animation, or shows one instant of it when isPlaying is false. The routine owns its
// share of the configuration, so closing the animation does not pull it away. `objects` is a plain
// reference and must outlive the routine; the manager ensures this by owning the targets and
// stopping its routines in its destructor.
core::Routine ObjectAnimationsPlayer::ExecuteAnimation(
    core::TimeSpan start, std::shared_ptr<const AnimationConfiguration> animation, float speed,
    bool isPlaying, std::function<void(core::TimeSpan)> report, std::function<void(bool)> complete,
    IObjectColorTarget& objects) {
    const AnimationMap& animations = animation->ResolvedAnimations.Animations;
    double time = start.TotalSeconds();
    double end = 0.0;
    for (const auto& [key, list] : animations) {
        // The longest entry sets the length: ends at 4 and 10 seconds give 10. Without entries the
        // end stays 0, and playing from 0 finishes in the first step.
        end = std::max(end, list.GetEndTimeInSeconds());
    }
    while (true) {
        const auto t = SecondsToSpan(time);
        if (!t) {
            co_return;
        }
        // The frame is painted before the end is tested, so the closing colours are shown even
        // when a step jumps past the end.
        ApplyFrame(*t, animations, objects);
        // A still picture reports its time but does not call `complete`, so it does not count as
        // an animation that ended.
        if (!isPlaying) {
            if (report) {
                report(*t);
            }
            co_return;
        }
        if (time >= end) {
            if (report) {
                // The last step may overshoot, so the end is reported in its place: with an end of
                // 10, a time of 10.01 is painted but 10 is reported.
                report(SecondsToSpan(end).value_or(*t));
            }
            if (complete) {
                complete(true);
            }
            co_return;
        }
        if (report) {
            report(*t);
        }
        // Time grows by the frame's duration times the speed: 0.02 seconds at speed 2 add 0.04. At
        // speed 0 it stands still, and the same frame is painted until the routine is stopped.
        time += static_cast<double>(static_cast<float>(core::Time::DeltaTime()) * speed);
        co_yield nullptr;
    }
}

namespace {

// What a sketch animation paints of the 3D model: nothing.
class NoObjects final : public IObjectColorTarget {
public:
    std::optional<std::int64_t> Find(const core::Guid&) const override { return std::nullopt; }
    void SetFillColor(std::int64_t, const std::optional<math::types::Color32>&) override {}
};

}  // namespace

// `objects` must not be null, since SetAnimation dereferences it unchecked for animations of model
// objects.
AnimationPersistenceManager::AnimationPersistenceManager(std::shared_ptr<IObjectColorTarget> objects)
    : _objects(std::move(objects)),
      _noObjects(std::make_shared<NoObjects>()),
      _extension(shared::ContainerFileTypes::Shared()[shared::FeatureTypes::AnimationConfiguration]),
      _self(std::make_shared<AnimationPersistenceManager*>(this)) {}

AnimationPersistenceManager::~AnimationPersistenceManager() {
    *_self = nullptr;
    // _self is already null here, so a callback that still fires finds no manager.
    StopRunningAnimations();
    core::ExecutionController::StopRoutine(_loading);
    core::ExecutionController::StopRoutine(_checkingSketches);
    if (_scene) {
        // The scene is shared and may live on, so it gets its handler taken away.
        _scene->SetSketchClosedHandler({});
    }
}

void AnimationPersistenceManager::Load(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        throw base::IOError("Can't open the animation file " + path + ": it cannot be read.");
    }
    // Open calls the function before it returns, so capturing the local stream by reference is
    // enough.
    Open(path, [&stream] { return shared::SerializationContainer::Parse(stream); });
}

void AnimationPersistenceManager::LoadBytes(const std::string& name, std::span<const std::uint8_t> bytes) {
    // The bytes are viewed, not copied; they need to last just for this call.
    Open(name, [bytes] { return shared::SerializationContainer::Parse(bytes); });
}

// Reads and parses completely before anything changes, so a broken file leaves the current
// animation and its playing untouched. Unlike the Load of a configuration, it makes the new one
// current within the call.
void AnimationPersistenceManager::Open(const std::string& name,
                                       const std::function<shared::SerializationContainer()>& read) {
    std::shared_ptr<AnimationConfiguration> configuration;
    try {
        auto container = read();
        configuration = std::make_shared<AnimationConfiguration>(AnimationConfiguration::Parse(&container));
    } catch (const std::exception& error) {
        // Whatever exception reading raises comes out as one error kind, with the file's name and
        // the cause.
        throw base::IOError("Can't open the animation file " + name + ": " + error.what());
    }
    // Routines of the old animation stop first, then the scene restores the new one's items, and
    // listeners hear of the change last.
    StopRunningAnimations();
    WarnMissingSketches(*configuration);
    MakeCurrent(std::move(configuration));
}

// Makes a ready configuration, which must not be null, current one frame later.
void AnimationPersistenceManager::Load(std::shared_ptr<AnimationConfiguration> configuration,
                                       std::function<void(bool)> complete) {
    // A load still waiting is given up, and its `complete` is not called; of several loads in one
    // frame the last wins.
    core::ExecutionController::StopRoutine(_loading);
    // The lambda captures nothing on purpose: its values are parameters, which the routine keeps,
    // while captures would die with the temporary lambda after this statement.
    _loading = core::ExecutionController::StartRoutine([](std::shared_ptr<AnimationPersistenceManager*> self,
                                                          std::shared_ptr<AnimationConfiguration> loaded,
                                                          std::function<void(bool)> done) -> core::Routine {
        co_yield nullptr;
        // The manager may have been destroyed during the wait.
        if (*self == nullptr) {
            co_return;
        }
        (*self)->_loading = {};
        // Other kinds refer to no sketches, so there is nothing to restore or warn about.
        if (loaded->GetAnimationTargetType() == AnimationTargetType::Sketch) {
            (*self)->StopRunningAnimations();
            (*self)->WarnMissingSketches(*loaded);
        }
        (*self)->MakeCurrent(std::move(loaded));
        if (done) {
            // Called after CurrentChanged, so the callback finds the new configuration current.
            done(true);
        }
    }(_self, std::move(configuration), std::move(complete)));
}

// Raises CurrentChanged even when the same configuration is set again. The value is stored first
// because listeners read it through CurrentConfiguration.
void AnimationPersistenceManager::MakeCurrent(std::shared_ptr<AnimationConfiguration> configuration) {
    _current = std::move(configuration);
    CurrentChanged();
}

void AnimationPersistenceManager::Save(const std::string& path) const {
    if (!_current) {
        throw base::InvalidOperationError("There is no animation to save.");
    }
    // Beside the old file first: a failed write keeps it and names the cause.
    platform::ReplaceFileContent(path, shared::PersistenceUtils::GetBytes(*_current->ToContainer()));
}

// Gives the same content that Save writes to a file.
std::vector<std::uint8_t> AnimationPersistenceManager::SaveToBytes() const {
    if (!_current) {
        throw base::InvalidOperationError("There is no animation to save.");
    }
    return shared::PersistenceUtils::GetBytes(*_current->ToContainer());
}

// Stops what is playing but leaves the current animation in place; the new configuration becomes
// current when it is passed to Load.
std::shared_ptr<AnimationConfiguration> AnimationPersistenceManager::CreateNew() {
    StopRunningAnimations();
    return std::make_shared<AnimationConfiguration>();
}

// Raises CurrentChanged just when there was something to close. Running routines are not stopped
// here; CheckOpenSketches does that before it calls this.
void AnimationPersistenceManager::CloseAnimation() {
    if (_current) {
        _current.reset();
        CurrentChanged();
    }
}

void AnimationPersistenceManager::SetScene(std::shared_ptr<IAnimationScene> scene) {
    // Routines started for the old scene look up their items there, so they end before it is
    // exchanged.
    StopRunningAnimations();
    if (_scene) {
        _scene->SetSketchClosedHandler({});
    }
    _scene = std::move(scene);
    if (_scene) {
        // The handler holds _self and not this, so a scene that outlives the manager can still
        // call it.
        _scene->SetSketchClosedHandler([self = _self] {
            if (*self != nullptr) {
                (*self)->CheckOpenSketches();
            }
        });
    }
}

// Closes the current animation once none of its sketches is open any more.
void AnimationPersistenceManager::CheckOpenSketches() {
    if (!_current) {
        return;
    }
    // Several sketches closed in one frame lead to one check, as the newer request replaces the
    // waiting one.
    core::ExecutionController::StopRoutine(_checkingSketches);
    // One frame later: the closing sketch is gone by then.
    _checkingSketches = core::ExecutionController::StartRoutine(
        [](std::shared_ptr<AnimationPersistenceManager*> self) -> core::Routine {
            co_yield nullptr;
            AnimationPersistenceManager* manager = *self;
            if (manager == nullptr) {
                co_return;
            }
            // The wait is over and no further one follows, so the handle is forgotten and the
            // manager pointer holds for the rest of the routine.
            manager->_checkingSketches = {};
            const auto& current = manager->_current;
            // Everything is tested again, since the animation or the scene may have changed during
            // the waited frame.
            if (!current || current->GetAnimationTargetType() != AnimationTargetType::Sketch ||
                !manager->_scene) {
                co_return;
            }
            for (const auto& sketch : current->Sketches) {
                // One open sketch is enough to keep the animation.
                if (manager->_scene->SketchOpen(sketch.SketchIdentifier)) {
                    co_return;
                }
            }
            manager->StopRunningAnimations();
            // `current` refers to _current itself, which is empty after this call, so it must not
            // be used below.
            manager->CloseAnimation();
            if (core::GuiStateHandler* state = core::GuiStateHandler::Instance();
                state != nullptr && state->GetValue<bool>(core::ConfigKey::AnimationActive)) {
                state->Set(core::ConfigKey::AnimationActive, false);
            }
        }(_self));
}

// Tells the log which sketches are absent but does not prevent the load. The scene restores its
// items first, so those it brings back count as found.
void AnimationPersistenceManager::WarnMissingSketches(const AnimationConfiguration& configuration) const {
    if (_scene) {
        _scene->RestoreItems(configuration);
    }
    for (const auto& sketch : configuration.Sketches) {
        bool found = false;
        for (const auto& [uid, key] : sketch.Configuration) {
            // One item that can be found is enough for its sketch. A sketch without items gets the
            // warning, and without a scene each sketch does.
            if (_scene && _scene->FindItem(uid) != nullptr) {
                found = true;
                break;
            }
        }
        if (!found) {
            core::Logger().LogWarning("Can not find sketch: " + sketch.SketchName());
        }
    }
}

// Starts a routine and keeps its handle as long as it runs. Returns true just when it is still
// playing after its first step.
bool AnimationPersistenceManager::StartListed(
    const std::function<core::Routine(std::function<void(core::TimeSpan)>, std::function<void(bool)>)>&
        routine,
    bool isPlaying) {
    // SetAnimation empties the list beforehand, so numbers count up from 1: with two routines
    // listed the next gets 3.
    const int id = static_cast<int>(_runningAnimations.size()) + 1;
    const auto self = _self;
    // Listed before it starts: a routine may reach its end within its first step.
    _runningAnimations[id] = {};
    auto handle = core::ExecutionController::StartRoutine(routine(
        [self](core::TimeSpan t) {
            if (*self != nullptr) {
                (*self)->ReportCallback(t);
            }
        },
        [self, id](bool end) {
            if (*self != nullptr) {
                (*self)->CheckRunningAnimations(id, end);
            }
        }));
    // The entry is looked up afresh because the first step may have ended the routine, and
    // CheckRunningAnimations has then erased it.
    const auto listed = _runningAnimations.find(id);
    if (listed == _runningAnimations.end()) {
        return false;
    }
    if (handle && isPlaying) {
        listed->second = handle;
        return true;
    }
    // Showing one instant ends within the first step.
    _runningAnimations.erase(listed);
    return false;
}

// Returns whether at least one item had an animation to show, even if its routine has already
// ended. On false SetAnimation lets the time run without a picture.
bool AnimationPersistenceManager::StartSketchItems(core::TimeSpan start, float speed, bool isPlaying) {
    if (!_scene) {
        return false;
    }
    // Items have to be restored before FindItem looks for them below.
    _scene->RestoreItems(*_current);
    const auto& animations = _current->ResolvedAnimations.Animations;
    bool started = false;
    for (const auto& [uid, key] : CurrentAnimationMapping()) {
        if (_scene->FindItem(uid) == nullptr) {
            core::Logger().LogWarning("Can't play animation. Referenced sketch [" + key +
                                      "] not found or closed.");
            continue;
        }
        // An item that no animation refers to is simply left out, without a warning.
        if (!animations.contains(key)) {
            continue;
        }
        // The item is found again each frame: one deleted meanwhile ends its routine.
        std::weak_ptr<IAnimationScene> scene = _scene;
        // The weak pointer keeps a running routine from holding the scene alive; once the scene is
        // gone the lookup gives null, as for a deleted item.
        auto find = [scene, uid = uid]() -> IAnimatableItem* {
            const auto alive = scene.lock();
            return alive ? alive->FindItem(uid) : nullptr;
        };
        // The routine gets its own share, so the configuration lasts while it plays, even if
        // another one becomes current.
        std::shared_ptr<const AnimationConfiguration> animation = _current;
        started = true;
        StartListed(
            [&](std::function<void(core::TimeSpan)> report, std::function<void(bool)> complete) {
                return ParametricSymbolAnimation::ExecuteAnimation(
                    start, animation, key, find, speed, isPlaying, std::move(report), std::move(complete));
            },
            isPlaying);
    }
    return started;
}

// Flattens the items of the sketches into one list in stored order: two sketches with 2 and 3
// items give 5 pairs. It is empty without a current animation.
std::vector<std::pair<core::Guid, std::string>> AnimationPersistenceManager::CurrentAnimationMapping() const {
    std::vector<std::pair<core::Guid, std::string>> mapping;
    if (_current) {
        for (const auto& sketch : _current->Sketches) {
            for (const auto& [uid, key] : sketch.Configuration) {
                mapping.emplace_back(uid, key);
            }
        }
    }
    return mapping;
}

// Shows the current animation from `start`, playing on or as a still picture. Whatever ran before
// is stopped first, even if there is nothing new to show.
void AnimationPersistenceManager::SetAnimation(core::TimeSpan start, float speed, bool isPlaying) {
    StopRunningAnimations();
    if (!_current) {
        return;
    }
    switch (_current->GetAnimationTargetType()) {
        case AnimationTargetType::Undefined:
            return;
        case AnimationTargetType::Sketch:
            if (StartSketchItems(start, speed, isPlaying)) {
                return;
            }
            // Nothing of it is open: the routine keeps the time alone.
            [[fallthrough]];
        case AnimationTargetType::Object: {
            // A sketch animation can arrive here from the case above; it gets the target that
            // finds nothing, so the routine keeps time without painting the model.
            IObjectColorTarget& objects =
                _current->GetAnimationTargetType() == AnimationTargetType::Object ? *_objects : *_noObjects;
            std::shared_ptr<const AnimationConfiguration> animation = _current;
            StartListed(
                [&](std::function<void(core::TimeSpan)> report, std::function<void(bool)> complete) {
                    return ObjectAnimationsPlayer::ExecuteAnimation(
                        start, animation, speed, isPlaying, std::move(report), std::move(complete), objects);
                },
                isPlaying);
            return;
        }
        default:
            throw base::ArgumentOutOfRangeError("The animation target type is out of range.");
    }
}

// Stopped routines do not call `complete`, so AnimationsEnded is not raised by this.
void AnimationPersistenceManager::StopRunningAnimations() {
    for (const auto& [id, handle] : _runningAnimations) {
        core::ExecutionController::StopRoutine(handle);
    }
    _runningAnimations.clear();
}

// Raises AnimationsEnded when the last listed routine finishes: three items that end at 4, 6 and
// 10 seconds raise it once, at 10. The entry is erased first so that the finished routine does not
// count itself.
void AnimationPersistenceManager::CheckRunningAnimations(int id, bool end) {
    _runningAnimations.erase(id);
    if (_runningAnimations.empty() && end) {
        AnimationsEnded();
    }
}

}  // namespace qzr::tools::animation
