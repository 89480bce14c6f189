#include "pid/annotate/LegendHandlers.h"

#include <algorithm>

#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Ref.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::annotate {

namespace {

std::string PathOf(const SorviPidView& view) {
    return view.Drawing() != nullptr ? view.Drawing()->Path() : std::string();
}

}  // namespace

SorviPidLegendHandlers::SorviPidLegendHandlers(CurrentViewProvider currentView,
                                               core::MessageManager* messages)
    : _currentView(std::move(currentView)) {
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            if (_writingBack || !e.HasNewValue()) {
                return;
            }
            if (e.Key == core::ConfigKey::SorviPidLayerPlaceLegend ||
                e.Key == core::ConfigKey::SorviPidDisplayStylePlaceLegend ||
                e.Key == core::ConfigKey::SorviPidCustomAttributePlaceLegend ||
                e.Key == core::ConfigKey::SorviPidCustomAttributeShowOnlyActive) {
                OnGuiStateChanged(e.Key, e.GetNewValue<bool>());
            }
        },
        _lifetime.Token());
    if (messages == nullptr) {
        messages = core::InstanceLocator::Resolve<core::MessageManager>();
    }
    // The listeners end with the lifetime.
    if (messages != nullptr) {
        messages->Register<bool>(core::MessageType::SorviPidLegendSwitchTo, _lifetime.Token(),
                                 [this](const bool&, const core::MessageInfo&) { SwitchTo(); });
        messages->Register<bool>(core::MessageType::SorviPidLayerChanged, _lifetime.Token(),
                                 [this](const bool&, const core::MessageInfo& info) {
                                     SorviPidView* view = Current();
                                     if (view != nullptr && _globalLegendType == LegendType::Layer &&
                                         (info.Sender.IsNone() ||
                                          info.Sender.IsText(sketch::SorviPidLayerManager::ChangeVisible))) {
                                         UpdateLayerLegend(*view);
                                     }
                                 });
    }
}

SorviPidLegendHandlers::~SorviPidLegendHandlers() {
    _lifetime.End();
}

SorviPidView* SorviPidLegendHandlers::Current() const {
    return _currentView ? _currentView() : SorviPidView::Current();
}

bool SorviPidLegendHandlers::GuiBool(core::ConfigKey key, bool fallback) {
    const auto* state = core::GuiStateHandler::Instance();
    if (state == nullptr || state->Get(key).IsNone()) {
        return fallback;
    }
    return state->GetValue<bool>(key);
}

bool SorviPidLegendHandlers::Remembered(const SorviPidView& view) const {
    const auto it = _layerPlaced.find(PathOf(view));
    return it != _layerPlaced.end() && it->second;
}

void SorviPidLegendHandlers::OnGuiStateChanged(core::ConfigKey key, bool visible) {
    SorviPidView* view = Current();
    if (view == nullptr) {
        return;
    }
    SorviPidLegendManager& legends = SorviPidLegendManager::Instance();
    if (key == core::ConfigKey::SorviPidCustomAttributePlaceLegend) {
        _globalLegendType = LegendType::CustomAttribute;
        _customPlaced[PathOf(*view)] = visible;
        _lastCustomPlaced = visible;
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
    if (key == core::ConfigKey::SorviPidCustomAttributeShowOnlyActive) {
        _customShowOnlyActive[PathOf(*view)] = visible;
        _lastCustomShowOnlyActive = visible;
        if (_globalLegendType == LegendType::CustomAttribute) {
            UpdateCustomAttributeLegend(*view);
        }
        return;
    }
    if (key == core::ConfigKey::SorviPidLayerPlaceLegend) {
        _globalLegendType = LegendType::Layer;
        _layerPlaced[PathOf(*view)] = visible;
        if (visible) {
            if (legends.ExistsOtherTypeLegends(*view, LegendType::Layer)) {
                legends.RemoveLegends(*view);
            }
            UpdateLayerLegend(*view);
        }
        if (legends.ExistsLegends(*view, LegendType::Layer)) {
            legends.Toggle(*view, visible);
        }
        return;
    }
    UpdateDisplayStyleLegend(*view);
}

void SorviPidLegendHandlers::UpdateLayerLegend(SorviPidView& view) {
    const bool visible = Remembered(view);
    SorviPidLegendManager::Instance().EditLegendItems(
        view, LegendType::Layer, SorviPidLegendManager::LayerEntries(view, visible), visible);
}

void SorviPidLegendHandlers::UpdateDisplayStyleLegend(SorviPidView& view) {
    SorviPidLegendManager& legends = SorviPidLegendManager::Instance();
    _globalLegendType = LegendType::DisplayStyle;
    const bool visible = GuiBool(core::ConfigKey::SorviPidDisplayStylePlaceLegend, false);
    const std::vector<AffectedStyle>* styles = nullptr;
    for (const auto& [drawing, list] : _affectedStyles) {
        if (drawing != nullptr && view.Drawing() != nullptr && drawing->Equals(*view.Drawing())) {
            styles = &list;
            break;
        }
    }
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
        if (legends.ExistsLegends(view, LegendType::DisplayStyle)) {
            legends.EditLegendItems(view, LegendType::DisplayStyle, entries, true);
        } else {
            legends.CreateLegendItems(view, LegendType::DisplayStyle, entries,
                                      legends.GetDefaultPosition(view), true);
        }
    }
    if (legends.ExistsLegends(view, LegendType::DisplayStyle)) {
        legends.Toggle(view, visible);
    }
}

void SorviPidLegendHandlers::SetAffectedStyles(
    std::vector<std::pair<std::shared_ptr<const DrawingElement>, std::vector<AffectedStyle>>> map) {
    _affectedStyles = std::move(map);
    if (SorviPidView* view = Current()) {
        UpdateDisplayStyleLegend(*view);
    }
}

bool SorviPidLegendHandlers::Remembered(const std::map<std::string, bool>& map, const SorviPidView& view,
                                        bool fallback) const {
    const auto it = map.find(PathOf(view));
    return it != map.end() ? it->second : fallback;
}

void SorviPidLegendHandlers::WriteBack(core::ConfigKey key, bool value) {
    auto* state = core::GuiStateHandler::Instance();
    if (state != nullptr && (state->Get(key).IsNone() || state->GetValue<bool>(key) != value)) {
        _writingBack = true;
        state->Set(key, value);
        _writingBack = false;
    }
}

void SorviPidLegendHandlers::SwitchTo() {
    SorviPidView* view = Current();
    if (view == nullptr) {
        return;
    }
    // The menu shows the drawing's own switches; writing them back builds nothing.
    const bool placed = Remembered(*view);
    _layerPlaced.try_emplace(PathOf(*view), false);
    WriteBack(core::ConfigKey::SorviPidLayerPlaceLegend, placed);
    // A drawing seen for the first time takes the custom-attribute switches of the one that got them last,
    // while that legend is the one placed last.
    const bool inherit = _globalLegendType == LegendType::CustomAttribute;
    const bool customPlaced =
        _customPlaced.try_emplace(PathOf(*view), inherit && _lastCustomPlaced).first->second;
    const bool onlyActive =
        _customShowOnlyActive.try_emplace(PathOf(*view), inherit ? _lastCustomShowOnlyActive : true)
            .first->second;
    WriteBack(core::ConfigKey::SorviPidCustomAttributePlaceLegend, customPlaced);
    WriteBack(core::ConfigKey::SorviPidCustomAttributeShowOnlyActive, onlyActive);
    SorviPidLegendManager& legends = SorviPidLegendManager::Instance();
    if (_globalLegendType == LegendType::DisplayStyle &&
        !legends.ExistsLegends(*view, LegendType::DisplayStyle) &&
        GuiBool(core::ConfigKey::SorviPidDisplayStylePlaceLegend, false)) {
        UpdateDisplayStyleLegend(*view);
    }
    if (_globalLegendType == LegendType::CustomAttribute && customPlaced &&
        !legends.ExistsLegends(*view, LegendType::CustomAttribute)) {
        UpdateCustomAttributeLegend(*view);
    }
}

void SorviPidLegendHandlers::SetCustomAttributeSource(CustomAttributeProvider provider,
                                                      ActiveValuesLoader activeValues) {
    _customAttribute = std::move(provider);
    _activeValues = std::move(activeValues);
}

void SorviPidLegendHandlers::UpdateCustomAttributeLegend(SorviPidView& view, bool isUpdateLegends) {
    const std::optional<CustomAttributeLegend> attribute =
        _customAttribute ? _customAttribute() : std::nullopt;
    if (!attribute) {
        return;
    }
    std::vector<LegendEntry> entries;
    for (const LegendEntry& entry : attribute->Entries) {
        if (!entry.Text.empty()) {
            entries.push_back(entry);
        }
    }
    const bool visible = Remembered(_customPlaced, view, false);
    if (!isUpdateLegends) {
        return;
    }
    if (!Remembered(_customShowOnlyActive, view, true) || !_activeValues) {
        SorviPidLegendManager::Instance().EditLegendItems(view, LegendType::CustomAttribute, entries,
                                                          visible);
        return;
    }
    // Values arrive later: the sheet may be gone, or the handlers with it.
    const engine::Ref<SorviPidView> target(&view);
    const core::OwnerToken alive = _lifetime.Token();
    _activeValues(view, attribute->Name,
                  [this, target, alive, entries = std::move(entries)](std::vector<std::string> active) {
                      if (!core::OwnerAlive(alive) || !target) {
                          return;
                      }
                      std::vector<LegendEntry> used;
                      for (const LegendEntry& entry : entries) {
                          if (std::find(active.begin(), active.end(), entry.Text) != active.end()) {
                              used.push_back(entry);
                          }
                      }
                      SorviPidView& sheet = *target;
                      SorviPidLegendManager::Instance().EditLegendItems(
                          sheet, LegendType::CustomAttribute, used, Remembered(_customPlaced, sheet, false));
                  });
}

void SorviPidLegendHandlers::SelectedCustomAttributeChanged() {
    SorviPidView* view = Current();
    if (view == nullptr) {
        return;
    }
    SorviPidLegendManager& legends = SorviPidLegendManager::Instance();
    const bool hasCodeList = _customAttribute && _customAttribute().has_value();
    if (hasCodeList) {
        if (_globalLegendType == LegendType::CustomAttribute ||
            legends.ExistsLegends(*view, LegendType::CustomAttribute)) {
            UpdateCustomAttributeLegend(*view);
        }
    } else if (legends.ExistsLegends(*view, LegendType::CustomAttribute)) {
        legends.RemoveLegends(*view);
    }
}

}  // namespace qzr::pid::annotate
