/*
 * Runs the centre of gravity display: it reacts to GUI state changes, recalculates for the shown
 * elements and keeps the element groups and the two markers. Triggers set _needRefesh and call
 * ScheduleRefresh, which waits a frame before Update and Refresh start an attribute load. The
 * loaded texts come back through GetAttributes to ProcessElements, which parses, calculates, sorts
 * the elements into groups and places the cones. A generation number and a lifetime token guard
 * the way back, because the load may finish after the display was switched off or the controller
 * destroyed.
 */
#include "tools/cog/CenterOfGravityController.h"

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "math/conversions/CoordinateConversions.h"
#include "shell/localization/ScriptLocalization.h"

namespace qzr::tools {

using core::ConfigKey;
using math::types::Color;
using math::types::Vector3;

namespace {

using ControllerTerms =
    shell::ScriptLocalization::ControllerScripts_CenterOfGravity_CenterOfGravityController;
using SessionTerms = shell::ScriptLocalization::ControllerScripts_CenterOfGravity_SessionOffsetService;

}  // namespace

CenterOfGravityController::CenterOfGravityController(CenterOfGravityEnvironment environment)
    : _env(std::move(environment)), _defaultParserManager({COGAttributeConfig::Default()}) {
    _changingToken = core::GuiStateHandler::OnGuiStateChanging().Subscribe(
        [this](core::GuiStateChangingEventArgs& args) { OnStateChanging(args.Key, args.Abort); },
        _lifetime.Token());
    _changedToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler& store, const core::GuiStateChangedEventArgs& args) {
            // Matches the veto in OnStateChanging: while line tracking is active, a change of this
            // key has no effect here.
            if (args.Key == ConfigKey::CenterOfGravity &&
                core::GuiStateHandler::Is(ConfigKey::LineTrackingActivation)) {
                return;
            }
            (void)store;
            // The key is compared before the values are read as bool, since other keys may hold
            // values of other types.
            OnStateChanged(args.Key, args.Key == ConfigKey::CenterOfGravity && args.GetNewValue<bool>(),
                           args.Key == ConfigKey::CenterOfGravity &&
                               core::detail::ReadGuiStateValue<bool>(args.Key, args.OldValue));
        },
        _lifetime.Token());
}

CenterOfGravityController::~CenterOfGravityController() {
    // Unsubscribing stops new triggers, ending the lifetime makes outstanding load callbacks
    // return early, and the routine is stopped last. The callbacks hold a bare this and depend on
    // that token.
    core::GuiStateHandler::OnGuiStateChanging().Unsubscribe(_changingToken);
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_changedToken);
    _lifetime.End();
    core::ExecutionController::StopRoutine(_refreshRoutine);
}

void CenterOfGravityController::SetConfig(
    const std::optional<std::vector<COGAttributeConfig>>& configurations) {
    // An absent or empty list falls back to the default configuration. Nothing is recalculated
    // here; the caller has to trigger that.
    if (!configurations || configurations->empty()) {
        _parserManager.reset();
        return;
    }
    _parserManager = std::make_unique<COGAttributeParserManager>(*configurations);
}

const COGAttributeParserManager& CenterOfGravityController::ParserManager() const {
    return _parserManager != nullptr ? *_parserManager : _defaultParserManager;
}

Color CenterOfGravityController::GetColor(bool total, bool approximated, bool withoutData) {
    // The first match wins. UpdateComponentColors puts an element into one set at most, and an
    // element in none of them gets the opaque grey.
    if (total) {
        return {0.0F, 1.0F, 0.0F, 0.3F};
    }
    if (approximated) {
        return {1.0F, 0.92F, 0.016F, 0.3F};
    }
    if (withoutData) {
        return {1.0F, 0.0F, 0.0F, 0.3F};
    }
    return {0.5F, 0.5F, 0.5F, 1.0F};
}

Color CenterOfGravityController::GetCenterOfGravityColor(const ElementIdentifier& element) const {
    return GetColor(_totalItems.contains(element), _approximatedItems.contains(element),
                    _itemsWithoutData.contains(element));
}

void CenterOfGravityController::OnStateChanging(ConfigKey key, bool& abort) {
    if (key != ConfigKey::CenterOfGravity || !core::GuiStateHandler::Is(ConfigKey::LineTrackingActivation)) {
        return;
    }
    // The flag is only ever raised here, so an abort set by another subscriber is kept.
    abort = true;
    if (_env.ShowMessage) {
        _env.ShowMessage("Please deactivate LineTracking before activating this feature!", "Error");
    }
}

void CenterOfGravityController::OnStateChanged(ConfigKey key, bool newValue, bool oldValue) {
    if (key == ConfigKey::GlobalMeasureUnit) {
        // The marker texts are built with the unit already applied, so a new unit needs a new
        // calculation and not just a redraw.
        if (_showCOG) {
            _needRefesh = true;
            ScheduleRefresh();
        }
        return;
    }
    if (key != ConfigKey::CenterOfGravity) {
        return;
    }
    if (newValue) {
        // Only the step from off to on takes a backup; a repeated "on" would otherwise replace the
        // saved tree with the state changed since.
        if (!_showCOG && _env.BackupTreeStates) {
            _env.BackupTreeStates();
        }
        _showCOG = true;
        // Update calculates only if _needRefesh is set. The switch-off below sets it, so switching
        // on again leads to a new calculation.
        ScheduleRefresh();
        return;
    }
    const bool wasShown = _showCOG;
    _showCOG = false;
    ClearMarkers();
    _currentVisibleObjects.reset();
    _needRefesh = true;
    _calculating = false;
    // Makes a load still under way outdated. Without it, switching off and on again before the
    // next Refresh would let the old result pass as current, because _showCOG is true again by
    // then.
    ++_generation;
    _itemsWithoutData.clear();
    _approximatedItems.clear();
    _totalItems.clear();
    // Counterpart of the backup, restored only when the display was really on.
    if (oldValue && wasShown && _env.RestoreTreeStates) {
        _env.RestoreTreeStates();
    }
    // Comes after the sets are emptied, so a colour query made from here finds no element in them.
    if (_env.Recolour) {
        _env.Recolour();
    }
}

void CenterOfGravityController::MarkShownElementsChanged() {
    // The flag is set even while the display is off, so a change made in that time is picked up at
    // the next activation.
    _needRefesh = true;
    if (_showCOG) {
        ScheduleRefresh();
    }
}

void CenterOfGravityController::ScheduleRefresh() {
    const core::ExecutionController* executor = _env.Executor ? _env.Executor() : nullptr;
    // A routine already waiting will cover this request too. Without an executor nothing starts,
    // but _needRefesh stays set for a later attempt.
    if (executor == nullptr || executor->IsRunning(_refreshRoutine)) {
        return;
    }
    // Many changes in one frame (a whole branch hidden) make one calculation in the next.
    _refreshRoutine = core::ExecutionController::StartRoutine(
        [](CenterOfGravityController* self, core::OwnerToken alive) -> core::Routine {
            // The lambda captures nothing and takes its values as parameters, because those are
            // copied into the coroutine's frame while captures would die with the temporary
            // lambda. After the wait the token is tested before self is touched.
            co_yield nullptr;
            if (core::OwnerAlive(alive)) {
                self->Update();
            }
        }(this, _lifetime.Token()));
}

void CenterOfGravityController::Update() {
    // Tested again because the display may have been switched off during the waiting frame.
    if (_needRefesh && _showCOG) {
        Refresh();
    }
}

void CenterOfGravityController::Refresh() {
    // Cleared before the load begins, so that a change arriving during the load sets it again and
    // is not lost.
    _needRefesh = false;
    std::unordered_set<ElementIdentifier> shown;
    if (_env.ShownElements) {
        for (const ElementIdentifier& element : _env.ShownElements()) {
            shown.insert(element);
        }
    }
    _currentVisibleObjects = std::move(shown);
    _calculating = true;
    GetAttributes(ParserManager().UsedAttributes(),
                  [this, generation = ++_generation](const ElementAttributeTexts& elements) {
                      // Drops results that were overtaken: if load 4 is still running when another
                      // Refresh starts load 5, the answer to 4 no longer matches and is ignored.
                      if (generation != _generation || !_showCOG) {
                          return;
                      }
                      ProcessElements(elements);
                  });
}

void CenterOfGravityController::GetAttributes(std::vector<std::string> names,
                                              std::function<void(ElementAttributeTexts)> done) {
    if (!_env.LoadAttributes) {
        return;
    }
    _env.LoadAttributes(std::move(names), [this, alive = _lifetime.Token(),
                                           done = std::move(done)](ElementAttributeTexts loaded) {
        // Tested before any member is used. It also covers done, whose own lambda holds this
        // without a token.
        if (!core::OwnerAlive(alive)) {
            return;
        }
        ElementAttributeTexts kept;
        for (auto& [element, values] : loaded) {
            // The load is asked for by attribute names alone, so elements that are not shown are
            // filtered out here, against the set current at arrival.
            if (_currentVisibleObjects && _currentVisibleObjects->contains(element)) {
                kept.insert({element, std::move(values)});
            }
        }
        done(std::move(kept));
    });
}

void CenterOfGravityController::ProcessElements(const ElementAttributeTexts& elements) {
    _calculating = false;
    COGAttributeParserManager& manager = _parserManager != nullptr ? *_parserManager : _defaultParserManager;
    if (manager.Config.empty()) {
        return;
    }
    // Service and items stay local until the calculation has succeeded; if it throws, the previous
    // results remain in place.
    auto service =
        std::make_shared<CenterOfGravityService>(_env.Bounds, _env.Sessions ? _env.Sessions() : std::nullopt,
                                                 SessionTerms::TXT_OnlySessionsWithSameTranslation());
    COGItems items = manager.Parse(elements);
    if ((manager.FallbackUnitsUsed > 0 || manager.UnknownUnitsUsed > 0) && _env.ShowMessage) {
        std::string text;
        if (manager.FallbackUnitsUsed > 0) {
            text = std::to_string(manager.FallbackUnitsUsed) + " " +
                   ControllerTerms::TXT_AttributeValuesMissUnit();
        }
        if (manager.UnknownUnitsUsed > 0) {
            text += (text.empty() ? "" : "\n") + std::to_string(manager.UnknownUnitsUsed) + " " +
                    ControllerTerms::TXT_AttributeValuesWithUnknownUnit();
        }
        _env.ShowMessage(text, "Warning");
    }
    std::vector<MomentOfForce*> moments;
    moments.reserve(items.size());
    for (const auto& item : items) {
        // The pointers reach into items owned by shared pointers, so moving the vector later
        // leaves them, and each moment's link to its item, valid.
        if (MomentOfForce* current = item->Current()) {
            moments.push_back(current);
        }
    }
    try {
        service->CalculateCOG(moments);
    } catch (const base::InvalidOperationError& failure) {
        if (_env.ShowMessage) {
            _env.ShowMessage(failure.what(), "Error");
        }
        return;
    }
    _currentItems = std::move(items);
    _centerOfGravityService = std::move(service);
    // Has to follow CalculateCOG, which clears centres outside their boxes; the sets filled here
    // also decide below which cones appear.
    UpdateComponentColors();
    // The results are in the session frame, and this offset takes them back to the scene.
    // CalculateCOG has already thrown if listed sessions have different offsets.
    const math::Vector3D offset =
        _currentItems.empty() || _currentItems.front()->Current() == nullptr
            ? math::Vector3D()
            : _centerOfGravityService->Sessions()->GetSessionOffset(*_currentItems.front()->Current());
    const std::string state = UsedConfig().StateName;
    if (!_totalItems.empty()) {
        PlaceCone(_centerOfGravityService->Total, _totalMarker, offset,
                  {{0.0F, 1.0F, 0.0F, 0.5F}, {0.0F, 0.0F, 0.0F, 1.0F}, "Center Of Gravity (" + state + ")"});
    } else {
        _totalMarker.reset();
    }
    // With complete data both cones appear at the same place, since both sums then use the same
    // weights and torques.
    if (!_approximatedItems.empty() || !_totalItems.empty()) {
        PlaceCone(_centerOfGravityService->Approximated, _approximatedMarker, offset,
                  {{1.0F, 0.92F, 0.016F, 0.5F},
                   {0.16F, 0.16F, 0.44F, 1.0F},
                   "Approximated Center Of Gravity (" + state + ")"});
    } else {
        _approximatedMarker.reset();
    }
    ++_revision;
    if (_env.FitCamera) {
        _env.FitCamera();
    }
}

void CenterOfGravityController::UpdateComponentColors() {
    _itemsWithoutData.clear();
    _approximatedItems.clear();
    _totalItems.clear();
    for (const auto& item : _currentItems) {
        const MomentOfForce* moment = item->Current();
        if (moment == nullptr) {
            core::Logger().LogError("MomentOfForce not found in calculated values");
            // Items of one run pass through the same parsers, so if one has no moment the others
            // have none either.
            break;
        }
        // Weight decides first: an element with a centre but no weight counts as without data. One
        // whose centre was cleared by the bounds check falls into the approximated set.
        if (!moment->Weight) {
            _itemsWithoutData.insert(item->Identifier);
        } else if (moment->Force) {
            _totalItems.insert(item->Identifier);
        } else {
            _approximatedItems.insert(item->Identifier);
        }
    }
    if (_env.Recolour) {
        _env.Recolour();
    }
}

void CenterOfGravityController::PlaceCone(const MomentOfForce& moment, std::optional<Marker>& marker,
                                          const math::Vector3D& offset, const ConeConfig& config) {
    if (!moment.Force) {
        marker.reset();
        return;
    }
    const Vector3 shift = math::Extensions::ToSmallCoordinates(offset);
    // The shift applies to the marker's position only; the text gives the coordinates in the
    // session's own frame.
    marker = Marker{*moment.Force + shift, config,
                    config.CommentHeadline + ":" + moment.GetEngineeringLocation() + "\n"};
}

void CenterOfGravityController::ClearMarkers() {
    // The revision moves only if a marker was really there, so clearing twice does not count as a
    // change.
    if (_totalMarker || _approximatedMarker) {
        ++_revision;
    }
    _totalMarker.reset();
    _approximatedMarker.reset();
}

}  // namespace qzr::tools
