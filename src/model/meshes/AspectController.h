#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/collections/OrderedMap.h"
#include "shared/collections/StringComparer.h"

namespace qzr::core {
class MessageManager;
}

namespace qzr::model {
class OctreeRepository;
}

namespace qzr::model::meshes {

// The aspects of the model (the named groups every part belongs to) and one on/off switch each. Parts
// of a switched-off aspect are not loaded; every change is announced with the message
// ActiveAspectsChanged carrying the controller. Switches are set on the main thread and read without
// a lock by the load order on a worker, which may see a change one selection late.
class AspectController {
public:
    // The switches cover the aspect numbers 0 to the largest in the table, at most this many; a number
    // outside them (which a consistent file never holds) follows the last SetAllAspectStates.
    static constexpr std::int32_t MaxSwitchCount = 1 << 16;

    // Every change is announced through `messages` (none: not announced); it outlives the controller.
    AspectController(const OctreeRepository& octreeRepository, core::MessageManager* messages);
    AspectController(const AspectController&) = delete;
    AspectController& operator=(const AspectController&) = delete;

    // An unknown number is a KeyNotFoundError.
    const std::string& GetAspectName(std::int32_t aspect) const;
    // Sends the message also when the switch keeps its value.
    void SetAspectState(std::int32_t aspect, bool enabled);
    void SetAllAspectStates(bool enabled);
    bool IsAspectEnabled(std::int32_t aspect) const;
    std::vector<std::int32_t> GetAllAspects() const;
    // Names are compared ignoring case.
    bool IsValidAspectName(const std::string& name) const;
    std::int32_t GetAspectValue(const std::string& name) const;
    bool TryGetAspectValue(const std::string& name, std::int32_t& value) const;

private:
    void SendChanged();

    core::OrderedMap<std::int32_t, std::string> _aspects;
    core::OrderedMap<std::string, std::int32_t, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> _nameToValue;
    std::unique_ptr<std::atomic<bool>[]> _activeAspects;
    std::int32_t _switchCount = 0;
    std::atomic<bool> _otherAspects{true};
    core::MessageManager* _messageManager = nullptr;
};

}  // namespace qzr::model::meshes
