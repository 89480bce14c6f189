#pragma once

// What ties the routing systems into a sketch view: the facade owns the view's piping, HVAC and cable tray
// systems and the container item that groups the piping items, knows the item types that belong to routing,
// and gives the snapshots that sketch files and undo keep (one per non-empty system). A snapshot loaded from
// a file or an undo step rebuilds its system and every item of it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sketches/descriptors/SketchDescriptors.h"
#include "sketches/items/SketchItemType.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/sketchrouting/SketchDuctSystems.h"
#include "sketches/sketchrouting/SketchRoutingSystem.h"

namespace qzr::sketches::sketchrouting {

class PipingSystemContainer;

class SketchRoutingSystemFacade {
public:
    // The item types handled by routing, in the order the handles, the sketch tree and undo read them.
    static const std::vector<items::SketchItemType>& PipingTypes();
    static bool IsRoutingType(items::SketchItemType type);

    enum class Discipline { Piping = 0, Hvac = 1, Cableways = 2 };
    using SystemMaker = std::function<std::shared_ptr<routing::BaseRoutingSystem>(Discipline)>;

    // Each system is made by `create` on first use and given back to `destroy`.
    SketchRoutingSystemFacade(ISketchRoutingHost& host, SystemMaker create,
                              std::function<void(const routing::BaseRoutingSystem&)> destroy);
    // Piping from `createPiping`; the HVAC and tray systems are made here.
    SketchRoutingSystemFacade(ISketchRoutingHost& host,
                              std::function<std::shared_ptr<routing::BaseRoutingSystem>()> createPiping,
                              std::function<void(const routing::BaseRoutingSystem&)> destroy);
    ~SketchRoutingSystemFacade();
    SketchRoutingSystemFacade(const SketchRoutingSystemFacade&) = delete;
    SketchRoutingSystemFacade& operator=(const SketchRoutingSystemFacade&) = delete;

    SketchPipingSystem& Piping() { return *_piping; }
    SketchHvacSystem& Hvac() { return *_hvac; }
    SketchCablewaysSystem& Cableways() { return *_cableways; }
    // The container item of the piping items, made when there is none yet (or it was destroyed).
    PipingSystemContainer* GetPipingSystemContainer();
    bool HasPipingSystemContainer() const;
    bool IsEmpty() const;
    // The snapshot of each non-empty system: HVAC, piping, cable trays.
    std::vector<std::shared_ptr<descriptors::SketchSystemSnapshot>> GetSnapshots();
    // Loads a snapshot into the system of its kind; the error when it cannot be read or has no system here.
    std::optional<std::string> LoadSnapshot(const descriptors::SketchSystemSnapshot& snapshot,
                                            const std::optional<math::types::Vector3>& origin = std::nullopt);
    // The system undo keeps under the identifier; none for any other identifier.
    SketchRoutingSystem* SystemOf(const ElementIdentifier& id);
    // The system an item of routing belongs to; none for other items.
    SketchRoutingSystem* SystemOf(const items::SketchItem& item);

private:
    // A new container item named after the piping system, its items unlocked and its system the piping
    // one; none without item factories.
    PipingSystemContainer* CreatePipingContainer();

    ISketchRoutingHost& _host;
    std::unique_ptr<SketchPipingSystem> _piping;
    std::unique_ptr<SketchHvacSystem> _hvac;
    std::unique_ptr<SketchCablewaysSystem> _cableways;
    PipingSystemContainer* _pipingContainer = nullptr;
    core::OwnerToken _pipingContainerLifetime;
};

// Where a routing item's handle goes (the handle drawer places them so).
using modifiers::CalculateHandleOffset;

}  // namespace qzr::sketches::sketchrouting
