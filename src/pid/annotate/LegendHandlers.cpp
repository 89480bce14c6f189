/*
 * Builds, shows and hides the legend of a sheet for three kinds: display styles, layers and a
 * custom attribute. SorviPidLegendHandlers listens to the menu switches and messages and passes
 * them to one handler per kind; the handlers share one state, which holds the kind placed last and
 * a flag for switch changes made by the program. The layer and custom attribute handlers remember
 * their switches per drawing path and write them back when a sheet comes to the front. Placing one
 * kind first removes rows of another kind from the sheet.
 */
#include "pid/annotate/LegendHandlers.h"

#include <algorithm>

#include "core/state/GuiStateHandler.h"
#include "engine/scene/Ref.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::annotate {

// The two maps say which menu switches belong to a kind. Display style has no entry in either and
// layer none in the second, so ResetToggleButtonStatus writes nothing for those pairs.
GenericLegendHandler::GenericLegendHandler(LegendType type, LegendHandlerState& shared,
                                           CurrentViewProvider currentView)
    : _legendType(type),
      _shared(shared),
      _currentView(std::move(currentView)),
      _placeLegendConfigKeys{
          {LegendType::CustomAttribute, core::ConfigKey::SorviPidCustomAttributePlaceLegend},
          {LegendType::Layer, core::ConfigKey::SorviPidLayerPlaceLegend}},
      _showAllConfigKeys{
          {LegendType::CustomAttribute, core::ConfigKey::SorviPidCustomAttributeShowOnlyActive}} {}

// A view without a drawing gives the empty path, which then serves as its key in the remembered
// switches.
std::string GenericLegendHandler::PathOf(const SorviPidView& view) {
    return view.Drawing() != nullptr ? view.Drawing()->Path() : std::string();
}

SorviPidView* GenericLegendHandler::Current() const {
    return _currentView ? _currentView() : SorviPidView::Current();
}

// The fallback covers both a missing GUI state and a switch that has not been set; GetValue is
// reached with a value present.
bool GenericLegendHandler::GuiBool(core::ConfigKey key, bool fallback) const {
    const core::GuiStateHandler* state = _shared.GuiState;
    if (state == nullptr || state->Get(key).IsNone()) {
        return fallback;
    }
    return state->GetValue<bool>(key);
}

// Tells a switch that was not remembered from one remembered as off, which value_or and the
// Initialize methods rely on. It looks up with find, so asking adds no entry.
std::optional<bool> GenericLegendHandler::Remembered(
    const std::map<std::string, std::map<LegendType, bool>>& map, const std::string& path,
    LegendType type) const {
    const auto drawing = map.find(path);
    if (drawing == map.end()) {
        return std::nullopt;
    }
    const auto value = drawing->second.find(type);
    return value != drawing->second.end() ? std::optional<bool>(value->second) : std::nullopt;
}

// A drawing without an entry counts as not placed.
bool GenericLegendHandler::PlaceLegendToggleStatus(const SorviPidView& view, LegendType type) const {
    return Remembered(_placeLegendToggleStatus, PathOf(view), type).value_or(false);
}

// True narrows a custom attribute legend to the values in use, false lists its entries in full. A
// drawing without an entry counts as true.
bool GenericLegendHandler::ShowAllToggleStatus(const SorviPidView& view, LegendType type) const {
    return Remembered(_showAllToggleStatus, PathOf(view), type).value_or(true);
}

// Copies the remembered switches of a drawing into the menu. The fallbacks are those of the two
// status getters above, so the menu agrees with what the getters report.
void GenericLegendHandler::ResetToggleButtonStatus(const std::string& path, LegendType type) {
    core::GuiStateHandler* state = _shared.GuiState;
    if (state == nullptr) {
        return;
    }
    const auto writeBack = [&](const std::map<LegendType, core::ConfigKey>& keys,
                               const std::map<std::string, std::map<LegendType, bool>>& map, bool fallback) {
        const auto key = keys.find(type);
        if (key == keys.end()) {
            return;
        }
        const bool value = Remembered(map, path, type).value_or(fallback);
        // An unset switch is written too; an equal one is left alone, so no change event is raised
        // for it.
        if (state->Get(key->second).IsNone() || state->GetValue<bool>(key->second) != value) {
            // The flag makes the subscription in SorviPidLegendHandlers ignore this Set. Without
            // it, bringing a sheet to the front would act like a click and rebuild its legend.
            _shared.WritingBack = true;
            state->Set(key->second, value);
            _shared.WritingBack = false;
        }
    };
    writeBack(_placeLegendConfigKeys, _placeLegendToggleStatus, false);
    writeBack(_showAllConfigKeys, _showAllToggleStatus, true);
}

void GenericLegendHandler::SwitchTo() {
    SorviPidView* view = Current();
    if (view == nullptr) {
        return;
    }
    // The menu shows the drawing's own switches; writing them back builds nothing.
    const std::string path = PathOf(*view);
    // Must come before the reset: a drawing seen for the first time gets its entries here, and the
    // reset then puts them into the menu.
    InitializeToggleButtonStatus(path);
    ResetToggleButtonStatus(path, _legendType);
    const LegendType global = _shared.GlobalLegendType;
    // Each handler gets this far, but just the one whose kind was placed last goes on to build
    // rows.
    if (global != _legendType || global == LegendType::None) {
        return;
    }
    bool place = false;
    // Display style is not in the key map, so its switch is read directly. It is one switch for
    // the program and not remembered per drawing.
    if (global == LegendType::DisplayStyle) {
        place = GuiBool(core::ConfigKey::SorviPidDisplayStylePlaceLegend, false);
    } else if (const auto key = _placeLegendConfigKeys.find(global); key != _placeLegendConfigKeys.end()) {
        place = GuiBool(key->second, false);
    }
    // A sheet keeps the rows of this kind it already has (a restored sketch configuration's among them).
    SwitchTo(*view, place && !LegendManager().ExistsLegends(*view, global));
}

DisplayStyleLegendHandler::DisplayStyleLegendHandler(LegendHandlerState& shared,
                                                     CurrentViewProvider currentView)
    : GenericLegendHandler(LegendType::DisplayStyle, shared, std::move(currentView)) {}

// Both arguments are unused, as UpdateLegends reads the switch itself.
void DisplayStyleLegendHandler::OnGuiStateChanged(core::ConfigKey, bool) {
    if (SorviPidView* view = Current()) {
        UpdateLegends(*view);
    }
}

void DisplayStyleLegendHandler::SwitchTo(SorviPidView& view, bool isCreateLegends) {
    if (isCreateLegends) {
        UpdateLegends(view);
    }
}

// Brings the rows in line with the affected styles of the drawing and the switch. It also runs
// when new styles arrive through SetAffectedStyles, and each run makes display style the kind
// placed last.
void DisplayStyleLegendHandler::UpdateLegends(SorviPidView& view) {
    SorviPidLegendManager& legends = LegendManager();
    SetGlobalLegendType(LegendType::DisplayStyle);
    const bool visible = GuiBool(core::ConfigKey::SorviPidDisplayStylePlaceLegend, false);
    const std::vector<AffectedStyle>* styles = nullptr;
    for (const auto& [drawing, list] : _affectedColorDefinitions) {
        // Drawings are compared with Equals and not by pointer, so another object for the same
        // drawing is found too. The first match is taken.
        if (drawing != nullptr && view.Drawing() != nullptr && drawing->Equals(*view.Drawing())) {
            styles = &list;
            break;
        }
    }
    // A drawing without an entry has no styles to explain, so its legend goes even while the
    // switch is on. An entry with an empty list is different and continues below.
    if (styles == nullptr) {
        legends.RemoveLegends(view);
        return;
    }
    if (visible) {
        if (legends.ExistsOtherTypeLegends(view, LegendType::DisplayStyle)) {
            legends.RemoveLegends(view);
        }
        std::vector<LegendEntry> entries;
        for (const AffectedStyle& style : *styles) {
            entries.push_back(
                {SorviPidLegendManager::DisplayStyleText(style.ConditionQuery), style.Color, true});
        }
        // Existing rows are edited; the default position is used just for a legend that is new on
        // the sheet.
        if (legends.ExistsLegends(view, LegendType::DisplayStyle)) {
            legends.EditLegendItems(view, LegendType::DisplayStyle, entries, true);
        } else {
            legends.CreateLegendItems(view, LegendType::DisplayStyle, entries,
                                      legends.GetDefaultPosition(view), true);
        }
    }
    // Runs for both switch positions: turning the switch off hides the rows and keeps them on the
    // sheet.
    if (legends.ExistsLegends(view, LegendType::DisplayStyle)) {
        legends.Toggle(view, visible);
    }
}

void DisplayStyleLegendHandler::SetAffectedStyles(
    std::vector<std::pair<std::shared_ptr<const DrawingElement>, std::vector<AffectedStyle>>> map) {
    // The map is replaced as a whole, so drawings missing from the new one lose their styles. The
    // sheet in front is redrawn at once, others when they are next updated.
    _affectedColorDefinitions = std::move(map);
    if (SorviPidView* view = Current()) {
        UpdateLegends(*view);
    }
}

LayerLegendHandler::LayerLegendHandler(LegendHandlerState& shared, CurrentViewProvider currentView)
    : GenericLegendHandler(LegendType::Layer, shared, std::move(currentView)) {}

void LayerLegendHandler::InitializeToggleButtonStatus(const std::string& path) {
    // The first map decides for both: once a layer switch is remembered, neither value is touched.
    if (!Remembered(_placeLegendToggleStatus, path, LegendType::Layer)) {
        _placeLegendToggleStatus[path][LegendType::Layer] = false;
        _showAllToggleStatus[path][LegendType::Layer] = false;
    }
}

void LayerLegendHandler::OnGuiStateChanged(core::ConfigKey, bool visible) {
    SorviPidView* view = Current();
    if (view == nullptr) {
        return;
    }
    SorviPidLegendManager& legends = LegendManager();
    SetGlobalLegendType(LegendType::Layer);
    // Stored before UpdateLegends runs, because that method reads the visibility back from here.
    _placeLegendToggleStatus[PathOf(*view)][LegendType::Layer] = visible;
    if (visible) {
        // Rows of another kind are cleared before the layer rows are put in, so the two do not
        // mix.
        if (legends.ExistsOtherTypeLegends(*view, LegendType::Layer)) {
            legends.RemoveLegends(*view);
        }
        UpdateLegends(*view);
    }
    // Reached when turning off as well; the rows are then hidden, not deleted.
    if (legends.ExistsLegends(*view, LegendType::Layer)) {
        legends.Toggle(*view, visible);
    }
}

// Takes the visibility from the remembered status and not from the menu, so it can also be called
// for a layer change, when no switch has moved.
void LayerLegendHandler::UpdateLegends(SorviPidView& view) {
    const bool visible = PlaceLegendToggleStatus(view, LegendType::Layer);
    LegendManager().EditLegendItems(view, LegendType::Layer,
                                    SorviPidLegendManager::LayerEntries(view, visible), visible);
}

CustomAttributeLegendHandler::CustomAttributeLegendHandler(LegendHandlerState& shared,
                                                           CurrentViewProvider currentView,
                                                           core::OwnerToken alive)
    : GenericLegendHandler(LegendType::CustomAttribute, shared, std::move(currentView)),
      _alive(std::move(alive)) {}

void CustomAttributeLegendHandler::InitializeToggleButtonStatus(const std::string& path) {
    if (Remembered(_placeLegendToggleStatus, path, LegendType::CustomAttribute)) {
        return;
    }
    // A drawing seen for the first time takes the switches of the one that got them last, while this
    // legend is the one placed last.
    const bool inherit = GlobalLegendType() == LegendType::CustomAttribute;
    // If the legend was last switched on for one drawing, a new drawing starts with it on too. If
    // layers were placed last, it starts off, whatever _lastPlaced says.
    _placeLegendToggleStatus[path][LegendType::CustomAttribute] = inherit && _lastPlaced;
    // Asked separately because the show-only-active switch can be stored for a drawing before its
    // place switch is; that choice must not be overwritten.
    if (!Remembered(_showAllToggleStatus, path, LegendType::CustomAttribute)) {
        _showAllToggleStatus[path][LegendType::CustomAttribute] = inherit ? _lastShowOnlyActive : true;
    }
}

// Handles two switches: the place switch builds, shows or hides the legend, the other one changes
// which entries it lists.
void CustomAttributeLegendHandler::OnGuiStateChanged(core::ConfigKey key, bool visible) {
    SorviPidView* view = Current();
    if (view == nullptr) {
        return;
    }
    SorviPidLegendManager& legends = LegendManager();
    if (key == core::ConfigKey::SorviPidCustomAttributePlaceLegend) {
        SetGlobalLegendType(LegendType::CustomAttribute);
        // Stored before the update below, which reads the visibility from here. _lastPlaced is
        // what a drawing seen later inherits.
        _placeLegendToggleStatus[PathOf(*view)][LegendType::CustomAttribute] = visible;
        _lastPlaced = visible;
        if (visible) {
            if (legends.ExistsOtherTypeLegends(*view, LegendType::CustomAttribute)) {
                legends.RemoveLegends(*view);
            }
            UpdateCustomAttributeLegend(*view);
        }
        if (legends.ExistsLegends(*view, LegendType::CustomAttribute)) {
            legends.Toggle(*view, visible);
        }
        return;
    }
    _showAllToggleStatus[PathOf(*view)][LegendType::CustomAttribute] = visible;
    _lastShowOnlyActive = visible;
    // With another kind placed last the choice is just remembered, so that this switch does not
    // put attribute rows into its legend.
    if (GlobalLegendType() == LegendType::CustomAttribute) {
        UpdateCustomAttributeLegend(*view);
    }
}

void CustomAttributeLegendHandler::SwitchTo(SorviPidView& view, bool isCreateLegends) {
    if (isCreateLegends) {
        UpdateCustomAttributeLegend(view);
    }
}

void CustomAttributeLegendHandler::SetCustomAttributeSource(CustomAttributeProvider provider,
                                                            ActiveValuesLoader activeValues) {
    _customAttribute = std::move(provider);
    _activeValues = std::move(activeValues);
}

// Writes the rows of the current custom attribute, at once or after its values in use have been
// loaded. Without an attribute the sheet is left as it is; SelectedCustomAttributeChanged does the
// removing.
void CustomAttributeLegendHandler::UpdateCustomAttributeLegend(SorviPidView& view, bool isUpdateLegends) {
    const std::optional<CustomAttributeLegend> attribute =
        _customAttribute ? _customAttribute() : std::nullopt;
    if (!attribute) {
        return;
    }
    std::vector<LegendEntry> entries;
    for (const LegendEntry& entry : attribute->Entries) {
        // Entries without a text are left out in both ways of listing.
        if (!entry.Text.empty()) {
            entries.push_back(entry);
        }
    }
    const bool visible = PlaceLegendToggleStatus(view, LegendType::CustomAttribute);
    if (!isUpdateLegends) {
        return;
    }
    // The full list needs no values and is written at once. It is also what appears when no loader
    // was given.
    if (!ShowAllToggleStatus(view, LegendType::CustomAttribute) || !_activeValues) {
        LegendManager().EditLegendItems(view, LegendType::CustomAttribute, entries, visible);
        return;
    }
    // Values arrive later: the sheet may be gone, or the handlers with it.
    const engine::Ref<SorviPidView> target(&view);
    _activeValues(
        view, attribute->Name,
        [this, target, alive = _alive, entries = std::move(entries)](std::vector<std::string> active) {
            // alive is tested first, as this may be gone with the handlers; members are used after
            // both tests. The sheet can disappear on its own.
            if (!core::OwnerAlive(alive) || !target) {
                return;
            }
            std::vector<LegendEntry> used;
            for (const LegendEntry& entry : entries) {
                // An entry stays when its text equals a loaded value exactly, in the order of the
                // entries. With entries A, B, C and the values C, A the rows are A, C.
                if (std::find(active.begin(), active.end(), entry.Text) != active.end()) {
                    used.push_back(entry);
                }
            }
            SorviPidView& sheet = *target;
            // The visibility is read again here, since the switch may have moved while the values
            // were loading.
            LegendManager().EditLegendItems(sheet, LegendType::CustomAttribute, used,
                                            PlaceLegendToggleStatus(sheet, LegendType::CustomAttribute));
        });
}

// With a code list the legend is refreshed if it was placed last or has rows on the sheet. Without
// one there is nothing to list, so existing rows are removed.
void CustomAttributeLegendHandler::SelectedCustomAttributeChanged() {
    SorviPidView* view = Current();
    if (view == nullptr) {
        return;
    }
    SorviPidLegendManager& legends = LegendManager();
    const bool hasCodeList = _customAttribute && _customAttribute().has_value();
    if (hasCodeList) {
        if (GlobalLegendType() == LegendType::CustomAttribute ||
            legends.ExistsLegends(*view, LegendType::CustomAttribute)) {
            UpdateCustomAttributeLegend(*view);
        }
    } else if (legends.ExistsLegends(*view, LegendType::CustomAttribute)) {
        legends.RemoveLegends(*view);
    }
}

// The handlers work on _state itself and share it, so a flag or kind set by one of them is seen by
// the others and by the subscription below.
SorviPidLegendHandlers::SorviPidLegendHandlers(SorviPidLegendManager& legends,
                                               CurrentViewProvider currentView,
                                               core::MessageManager* messages,
                                               core::GuiStateHandler* guiState)
    : _state{LegendType::None, false, guiState, &legends},
      _displayStyle(std::make_unique<DisplayStyleLegendHandler>(_state, currentView)),
      _layer(std::make_unique<LayerLegendHandler>(_state, currentView)),
      _customAttribute(
          std::make_unique<CustomAttributeLegendHandler>(_state, currentView, _lifetime.Token())) {
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            // Leaves out changes that ResetToggleButtonStatus makes itself and events without a
            // value, which GetNewValue could not read.
            if (_state.WritingBack || !e.HasNewValue()) {
                return;
            }
            switch (e.Key) {
                case core::ConfigKey::SorviPidLayerPlaceLegend:
                    _layer->OnGuiStateChanged(e.Key, e.GetNewValue<bool>());
                    break;
                case core::ConfigKey::SorviPidDisplayStylePlaceLegend:
                    _displayStyle->OnGuiStateChanged(e.Key, e.GetNewValue<bool>());
                    break;
                case core::ConfigKey::SorviPidCustomAttributePlaceLegend:
                // Both keys go to one handler, which tells them apart by the key it is given.
                case core::ConfigKey::SorviPidCustomAttributeShowOnlyActive:
                    _customAttribute->OnGuiStateChanged(e.Key, e.GetNewValue<bool>());
                    break;
                default:
                    break;
            }
        },
        _lifetime.Token());
    // The listeners end with the lifetime.
    if (messages != nullptr) {
        messages->Register<bool>(core::MessageType::SorviPidLegendSwitchTo, _lifetime.Token(),
                                 [this](const bool&, const core::MessageInfo&) { SwitchTo(); });
        messages->Register<bool>(core::MessageType::SorviPidLayerChanged, _lifetime.Token(),
                                 [this, currentView](const bool&, const core::MessageInfo& info) {
                                     SorviPidView* view =
                                         currentView ? currentView() : SorviPidView::Current();
                                     // Rows are rewritten while layers are the kind placed last,
                                     // for a message without a sender or one sent as
                                     // ChangeVisible. Messages from other senders are ignored.
                                     if (view != nullptr && _state.GlobalLegendType == LegendType::Layer &&
                                         (info.Sender.IsNone() ||
                                          info.Sender.IsText(sketch::SorviPidLayerManager::ChangeVisible))) {
                                         _layer->UpdateLegends(*view);
                                     }
                                 });
    }
}

SorviPidLegendHandlers::~SorviPidLegendHandlers() {
    // Ended before the members are destroyed, so no event or late value reaches a handler that is
    // being taken down.
    _lifetime.End();
}

// Each handler restores its own switches, so the three calls are needed even though at most one
// goes on to build rows.
void SorviPidLegendHandlers::SwitchTo() {
    _layer->SwitchTo();
    _customAttribute->SwitchTo();
    _displayStyle->SwitchTo();
}

}  // namespace qzr::pid::annotate
