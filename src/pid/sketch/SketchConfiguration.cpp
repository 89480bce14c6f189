#include "pid/sketch/SketchConfiguration.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/logging/IDebugLogger.h"

namespace qzr::pid::sketch {

using model::SerializationModel::DrawingElement;

int DescriptorType(const ItemDescriptor& descriptor) {
    static constexpr std::array<std::string_view, 13> names = {
        "None",  "Comment",      "BreakLine",     "TextMarker", "Routing",   "Rectangle", "Circle",
        "Valve", "CustomSymbol", "SorviPidLayer", "Text",       "Equipment", "Legend"};
    if (!descriptor.is_object()) {
        return -1;
    }
    const auto type = descriptor.find("Type");
    if (type == descriptor.end()) {
        return -1;
    }
    if (type->is_number_integer()) {
        const auto value = type->get<std::int64_t>();
        return value >= 0 && value < static_cast<std::int64_t>(names.size()) ? static_cast<int>(value) : -1;
    }
    if (type->is_string()) {
        const auto found = std::find(names.begin(), names.end(), type->get<std::string>());
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }
    return -1;
}

core::Guid DescriptorObjectId(const ItemDescriptor& descriptor) {
    if (!descriptor.is_object()) {
        return core::Guid();
    }
    const auto found = descriptor.find("ObjectId");
    if (found == descriptor.end() || !found->is_string()) {
        return core::Guid();
    }
    return core::Guid::TryParse(found->get<std::string>()).value_or(core::Guid());
}

void SorviPidSketchConfig::SetActive(bool isActive, SorviPidSketchController* controller) {
    if (isActive && controller != nullptr) {
        controller->DeactivateAllOtherSketchConfigs(this);
    }
    _isActive = isActive;
}

bool SorviPidSketchConfig::AddDescriptor(ItemDescriptor descriptor) {
    const core::Guid id = DescriptorObjectId(descriptor);
    if (std::any_of(Descriptors.begin(), Descriptors.end(),
                    [&](const ItemDescriptor& d) { return DescriptorObjectId(d) == id; })) {
        return false;
    }
    Descriptors.push_back(std::move(descriptor));
    return true;
}

void SorviPidSketchConfig::RemoveDescriptors(const core::Guid& objectId) {
    std::erase_if(Descriptors, [&](const ItemDescriptor& d) { return DescriptorObjectId(d) == objectId; });
}

std::size_t SorviPidSketchConfig::GetHashCode() const {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(Identifier.GetHashCode() + 1186239758));
}

SorviPidSketchController::Entry* SorviPidSketchController::Find(
    const SorviPidSketchConfig::Drawing& drawing) {
    for (Entry& entry : _sketchConfigs) {
        if (DrawingElement::Equals(entry.Drawing.get(), drawing.get())) {
            return &entry;
        }
    }
    return nullptr;
}

const SorviPidSketchController::Entry* SorviPidSketchController::Find(
    const SorviPidSketchConfig::Drawing& drawing) const {
    return const_cast<SorviPidSketchController*>(this)->Find(drawing);
}

void SorviPidSketchController::AddSketchConfig(const SketchConfigPtr& config) {
    if (!config || !config->DrawingElement) {
        core::Logger().LogError("Cant add sketch config when DrawingElement is null");
        return;
    }
    if (Entry* entry = Find(config->DrawingElement)) {
        entry->Configs.push_back(config);
    } else {
        _sketchConfigs.push_back(Entry{config->DrawingElement, {config}});
    }
}

void SorviPidSketchController::RemoveSketchConfig(const SketchConfigPtr& config) {
    if (!config || !config->DrawingElement) {
        core::Logger().LogError("Cant remove sketch config when DrawingElement is null");
        return;
    }
    if (Entry* entry = Find(config->DrawingElement)) {
        const auto found = std::find_if(entry->Configs.begin(), entry->Configs.end(),
                                        [&](const SketchConfigPtr& c) { return *c == *config; });
        if (found != entry->Configs.end()) {
            entry->Configs.erase(found);
        }
    }
}

const SorviPidSketchController::ConfigList& SorviPidSketchController::GetSketchConfigs(
    const SorviPidSketchConfig::Drawing& drawing) const {
    static const ConfigList none;
    const Entry* entry = Find(drawing);
    return entry != nullptr ? entry->Configs : none;
}

SorviPidSketchController::ConfigList SorviPidSketchController::GetAllSketchConfigs() const {
    ConfigList all;
    for (const Entry& entry : _sketchConfigs) {
        all.insert(all.end(), entry.Configs.begin(), entry.Configs.end());
    }
    return all;
}

void SorviPidSketchController::DeactivateAllSketchConfigs() {
    DeactivateAllOtherSketchConfigs(nullptr);
}

void SorviPidSketchController::DeactivateAllOtherSketchConfigs(const SorviPidSketchConfig* keep) {
    for (const auto& config : GetAllSketchConfigs()) {
        if (config.get() != keep) {
            config->_isActive = false;
            config->IsCurrentlyInEditMode = false;
        }
    }
}

void SorviPidSketchController::SetCurrentEditSketchConfig(const SketchConfigPtr& editModeConfig) {
    for (const auto& config : GetAllSketchConfigs()) {
        config->IsCurrentlyInEditMode = false;
    }
    if (editModeConfig) {
        editModeConfig->IsCurrentlyInEditMode = true;
    }
}

SketchConfigPtr SorviPidSketchController::GetCurrentEditSketchConfig() const {
    for (const auto& config : GetAllSketchConfigs()) {
        if (config->IsCurrentlyInEditMode) {
            return config;
        }
    }
    return nullptr;
}

void SorviPidSketchController::SnapshotCustomColorsOfPidObjects(const DrawingState& state) {
    for (const auto& config : GetSketchConfigs(state.Drawing())) {
        if (config->IsCurrentlyInEditMode) {
            config->CustomPidObjectColors = state.SerializeChangedColors();
            return;
        }
    }
}

}  // namespace qzr::pid::sketch
