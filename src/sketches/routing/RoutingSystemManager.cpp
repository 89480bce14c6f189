/*
 * Makes routing systems on request and keeps a shared pointer to each in the list for its
 * discipline until DeleteSystem drops it. The CreateSystem overloads turn a kind, a number or a
 * runtime type into a call of one of the three discipline methods, which do the storing. Piping
 * systems come from the function in the PipingDiscipline, so without that function a piping
 * request gives null.
 */
#include "sketches/routing/RoutingSystemManager.h"

#include <algorithm>

#include "core/logging/IDebugLogger.h"

namespace qzr::sketches::routing {

namespace {

template <typename T>
bool RemoveFrom(std::vector<std::shared_ptr<T>>& list, const BaseRoutingSystem* system) {
    const auto found =
        std::find_if(list.begin(), list.end(), [system](const auto& each) { return each.get() == system; });
    if (found == list.end()) {
        return false;
    }
    // If the list held the last reference, this destroys the system, and the caller's raw pointer
    // must not be used afterwards.
    list.erase(found);
    return true;
}

}  // namespace

RoutingSystemManager::RoutingSystemManager(core::IDebugLogger& log) : _log(log) {}

RoutingSystemManager::RoutingSystemManager(core::IDebugLogger& log, PipingDiscipline piping)
    : _log(log), _piping(std::move(piping)) {}

RoutingSystemManager::~RoutingSystemManager() = default;

std::shared_ptr<BaseRoutingSystem> RoutingSystemManager::CreateSystem(RoutingSystem type) {
    switch (type) {
        case RoutingSystem::Hvac:
            return CreateHvacSystem();
        case RoutingSystem::Cableways:
            return CreateCablewaysSystem();
        case RoutingSystem::Piping:
            return CreatePipingSystem();
    }
    return nullptr;
}

std::shared_ptr<BaseRoutingSystem> RoutingSystemManager::CreateSystem(int type) {
    // The bounds mirror the enum's values 0 to 2 and have to move with them; 3 or -1 gives null.
    if (type < 0 || type > 2) {
        return nullptr;
    }
    return CreateSystem(static_cast<RoutingSystem>(type));
}

std::shared_ptr<BaseRoutingSystem> RoutingSystemManager::CreateSystem(std::type_index systemType) {
    // Types match exactly: a class derived from HvacSystem is not taken for one.
    if (systemType == std::type_index(typeid(HvacSystem))) {
        return CreateHvacSystem();
    }
    if (systemType == std::type_index(typeid(CablewaysSystem))) {
        return CreateCablewaysSystem();
    }
    if (_piping.Create && systemType == _piping.Type) {
        return CreatePipingSystem();
    }
    return nullptr;
}

std::shared_ptr<HvacSystem> RoutingSystemManager::CreateHvacSystem() {
    return _hvacSystems.emplace_back(std::make_shared<HvacSystem>());
}

std::shared_ptr<CablewaysSystem> RoutingSystemManager::CreateCablewaysSystem() {
    return _cablewaysSystems.emplace_back(std::make_shared<CablewaysSystem>());
}

std::shared_ptr<BaseRoutingSystem> RoutingSystemManager::CreatePipingSystem() {
    if (!_piping.Create) {
        return nullptr;
    }
    auto system = _piping.Create();
    // A null from the function is passed on but not stored, so the piping list holds no nulls.
    if (system) {
        _pipingSystems.push_back(system);
    }
    return system;
}

bool RoutingSystemManager::DeleteSystem(const BaseRoutingSystem* system) {
    if (system != nullptr && (RemoveFrom(_hvacSystems, system) || RemoveFrom(_cablewaysSystems, system) ||
                              RemoveFrom(_pipingSystems, system))) {
        return true;
    }
    // The name is read through the pointer, so even a system not held here must still be alive;
    // null leaves the name empty.
    _log.LogWarning("Routing system not found: " + (system != nullptr ? system->ToString() : std::string()));
    return false;
}

}  // namespace qzr::sketches::routing
