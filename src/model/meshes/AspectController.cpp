/*
 * Keeps one on/off switch per aspect number and a reverse map from name to number. The constructor
 * fills the name tables once; afterwards the setters change just the switches and the fallback for
 * numbers outside them. A setter stores first and sends the message last, so a listener that calls
 * IsAspectEnabled from the message finds the new state.
 */
#include "model/meshes/AspectController.h"

#include <algorithm>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "model/files/OctreeRepository.h"

namespace qzr::model::meshes {

AspectController::AspectController(const OctreeRepository& octreeRepository, core::MessageManager* messages)
    : _messageManager(messages) {
    if (auto table = octreeRepository.GetAspects()) {
        _aspects = std::move(*table);
    }
    std::int32_t largest = -1;
    for (const auto& [number, name] : _aspects) {
        largest = std::max(largest, number);
        // try_emplace leaves an existing entry alone: of two names equal but for case, the number
        // met first stays and the later one is just logged.
        if (!_nameToValue.try_emplace(name, number).second) {
            core::Logger().LogWarning("Duplicate aspect name '" + name + "'");
        }
    }
    // A largest number of 7 gives 8 switches, gaps in the numbering included; 70000 gives 65536.
    // An empty table leaves largest at -1 and gives none, though the array still gets one entry.
    _switchCount = std::min(largest + 1, MaxSwitchCount);
    _activeAspects =
        std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(std::max(_switchCount, 1)));
    for (std::int32_t i = 0; i < _switchCount; ++i) {
        _activeAspects[static_cast<std::size_t>(i)] = true;
    }
    // The switches as they start, for whoever listens already.
    SendChanged();
}

void AspectController::SendChanged() {
    if (core::MessageManager* manager = _messageManager) {
        manager->Send<AspectController*>(core::MessageType::ActiveAspectsChanged, this);
    }
}

// The reference stays valid as long as the controller, since the table is not changed after
// construction.
const std::string& AspectController::GetAspectName(std::int32_t aspect) const {
    return _aspects.at(aspect);
}

void AspectController::SetAspectState(std::int32_t aspect, bool enabled) {
    if (aspect >= 0 && aspect < _switchCount) {
        _activeAspects[static_cast<std::size_t>(aspect)] = enabled;
    } else {
        core::Logger().LogWarning("Aspect " + std::to_string(aspect) + " is not an aspect of this model");
    }
    SendChanged();
}

void AspectController::SetAllAspectStates(bool enabled) {
    // Stored one by one without a lock, so a concurrent reader can meet old and new switches side
    // by side.
    for (std::int32_t i = 0; i < _switchCount; ++i) {
        _activeAspects[static_cast<std::size_t>(i)] = enabled;
    }
    _otherAspects = enabled;
    SendChanged();
}

bool AspectController::IsAspectEnabled(std::int32_t aspect) const {
    if (aspect >= 0 && aspect < _switchCount) {
        return _activeAspects[static_cast<std::size_t>(aspect)];
    }
    return _otherAspects;
}

std::vector<std::int32_t> AspectController::GetAllAspects() const {
    std::vector<std::int32_t> numbers;
    for (const auto& [number, name] : _aspects) {
        numbers.push_back(number);
    }
    return numbers;
}

bool AspectController::IsValidAspectName(const std::string& name) const {
    return _nameToValue.contains(name);
}

std::int32_t AspectController::GetAspectValue(const std::string& name) const {
    return _nameToValue.at(name);
}

bool AspectController::TryGetAspectValue(const std::string& name, std::int32_t& value) const {
    auto it = _nameToValue.find(name);
    if (it == _nameToValue.end()) {
        return false;
    }
    // Written on success alone: after a false return the caller's value is what it was.
    value = it->second;
    return true;
}

}  // namespace qzr::model::meshes
