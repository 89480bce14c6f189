#pragma once

// Creates and forgets the routing systems of the run; the sketch routing systems each create theirs
// through it on first use and delete it when they go. The manager and the asker share each system, so a
// deleted system stays whole for the one that still holds it.

#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "sketches/routing/RoutingSystem.h"

namespace qzr::core {
class IDebugLogger;
}

namespace qzr::sketches::routing {

class RoutingSystemManager {
public:
    enum class RoutingSystem { Piping = 0, Hvac = 1, Cableways = 2 };

    // How piping systems are made (the piping discipline lives above the routing core); without it piping
    // gives none.
    struct PipingDiscipline {
        std::type_index Type = std::type_index(typeid(void));
        std::function<std::shared_ptr<BaseRoutingSystem>()> Create;
    };

    explicit RoutingSystemManager(core::IDebugLogger& log);
    RoutingSystemManager(core::IDebugLogger& log, PipingDiscipline piping);
    ~RoutingSystemManager();

    // None for a kind without a discipline here.
    std::shared_ptr<BaseRoutingSystem> CreateSystem(RoutingSystem type);
    std::shared_ptr<BaseRoutingSystem> CreateSystem(int type);
    std::shared_ptr<BaseRoutingSystem> CreateSystem(std::type_index systemType);
    std::shared_ptr<HvacSystem> CreateHvacSystem();
    std::shared_ptr<CablewaysSystem> CreateCablewaysSystem();
    std::shared_ptr<BaseRoutingSystem> CreatePipingSystem();
    // Forgets a system held here and returns true; otherwise logs "Routing system not found: "
    // and returns false.
    bool DeleteSystem(const BaseRoutingSystem* system);

    const std::vector<std::shared_ptr<HvacSystem>>& HvacSystems() const { return _hvacSystems; }
    const std::vector<std::shared_ptr<CablewaysSystem>>& CablewaysSystems() const {
        return _cablewaysSystems;
    }
    const std::vector<std::shared_ptr<BaseRoutingSystem>>& PipingSystems() const { return _pipingSystems; }

private:
    core::IDebugLogger& _log;
    PipingDiscipline _piping;
    std::vector<std::shared_ptr<BaseRoutingSystem>> _pipingSystems;
    std::vector<std::shared_ptr<HvacSystem>> _hvacSystems;
    std::vector<std::shared_ptr<CablewaysSystem>> _cablewaysSystems;
};

}  // namespace qzr::sketches::routing
