/*
 * Gathers the piping, HVAC and cableways routing systems of one sketch view behind a single owner
 * and passes each request to the system concerned. Calls are routed by a snapshot's type, a
 * system's identifier or the class of a sketch item. Each routing system underneath comes from a
 * maker that is told the discipline and runs on first use. The one item kept here is the piping
 * container, which is created on demand and watched through a lifetime token because it can
 * disappear independently.
 */
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sketches/factories/SketchItemFactory.h"
#include "sketches/sketchrouting/PipingItemProperties.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"

namespace qzr::sketches::sketchrouting {

using items::SketchItemType;
using math::types::Vector3;

// Despite the name, the list also holds the HVAC and cableways node and section types. The system
// types themselves are absent, so `IsRoutingType` answers true for `PipingSystemContainer` but
// false for `PipingSystem`.
const std::vector<SketchItemType>& SketchRoutingSystemFacade::PipingTypes() {
    using T = SketchItemType;
    static const std::vector<T> types{T::PipingSection,
                                      T::PipingNode,
                                      T::Valve,
                                      T::BallValve,
                                      T::Filter,
                                      T::Flange,
                                      T::HvacNode,
                                      T::HvacSection,
                                      T::PipeReducer,
                                      T::CablewaysSection,
                                      T::CablewaysNode,
                                      T::PipingParametricSymbol,
                                      T::PipingSystemContainer,
                                      T::PipingGroup};
    return types;
}

bool SketchRoutingSystemFacade::IsRoutingType(SketchItemType type) {
    const auto& types = PipingTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Each system gets its own copy of `create` with the discipline fixed, so constructing the facade
// makes no routing system yet. `destroy` is shared by all three and must therefore accept every
// discipline.
SketchRoutingSystemFacade::SketchRoutingSystemFacade(
    ISketchRoutingHost& host, SystemMaker create,
    std::function<void(const routing::BaseRoutingSystem&)> destroy)
    : _host(host),
      _piping(std::make_unique<SketchPipingSystem>(
          host, *this, [create] { return create(Discipline::Piping); }, destroy)),
      _hvac(std::make_unique<SketchHvacSystem>(
          host, [create] { return create(Discipline::Hvac); }, destroy)),
      _cableways(std::make_unique<SketchCablewaysSystem>(
          host, [create] { return create(Discipline::Cableways); }, destroy)) {}

// Only piping comes from the caller's function; HVAC and cableways systems are made directly here,
// yet they are handed to the same `destroy`.
SketchRoutingSystemFacade::SketchRoutingSystemFacade(
    ISketchRoutingHost& host, std::function<std::shared_ptr<routing::BaseRoutingSystem>()> createPiping,
    std::function<void(const routing::BaseRoutingSystem&)> destroy)
    : SketchRoutingSystemFacade(
          host,
          [createPiping =
               std::move(createPiping)](Discipline kind) -> std::shared_ptr<routing::BaseRoutingSystem> {
              switch (kind) {
                  case Discipline::Hvac:
                      return std::make_shared<routing::HvacSystem>();
                  case Discipline::Cableways:
                      return std::make_shared<routing::CablewaysSystem>();
                  default:
                      // Calling an empty `std::function` throws, so a missing piping maker gives a
                      // null system instead.
                      return createPiping ? createPiping() : nullptr;
              }
          },
          std::move(destroy)) {}

// The systems are given back before any member is destroyed, so the piping system's reference to
// this facade still holds meanwhile.
SketchRoutingSystemFacade::~SketchRoutingSystemFacade() {
    _piping->Destroy();
    _hvac->Destroy();
    _cableways->Destroy();
}

// The order matters: the token is tested before `Deleted()` reads the item, since the raw pointer
// may outlive it.
bool SketchRoutingSystemFacade::HasPipingSystemContainer() const {
    return _pipingContainer != nullptr && !_pipingContainerLifetime.expired() && !_pipingContainer->Deleted();
}

PipingSystemContainer* SketchRoutingSystemFacade::GetPipingSystemContainer() {
    if (HasPipingSystemContainer()) {
        return _pipingContainer;
    }
    // Drops the stale pointer first, so if creation fails the next call finds none and tries
    // again.
    _pipingContainer = nullptr;
    return CreatePipingContainer();
}

// Returns null when the view has no factories or the factory's item is not a
// `PipingSystemContainer`; nothing is remembered then.
PipingSystemContainer* SketchRoutingSystemFacade::CreatePipingContainer() {
    factories::SketchItemFactory* registry = _host.RoutingFactories();
    if (registry == nullptr) {
        return nullptr;
    }
    descriptors::ContainerDescriptor descriptor;
    descriptor.Name = _piping->Name();
    descriptor.Type = SketchItemType::PipingSystemContainer;
    auto* container = dynamic_cast<PipingSystemContainer*>(
        registry->CreateSketchItem(descriptors::SketchItemClass::PipingSystemContainer, descriptor));
    if (container == nullptr) {
        return nullptr;
    }
    container->ItemsLocked = false;
    // A non-owning link, set before the refresh and the property setup so that both work on a
    // container that knows its system.
    container->System = _piping.get();
    container->Refresh();
    InitialisePipingProperties(*container);
    _pipingContainer = container;
    _pipingContainerLifetime = container->lifetimeToken();
    return container;
}

bool SketchRoutingSystemFacade::IsEmpty() const {
    return _piping->IsEmpty() && _hvac->IsEmpty() && _cableways->IsEmpty();
}

std::vector<std::shared_ptr<descriptors::SketchSystemSnapshot>> SketchRoutingSystemFacade::GetSnapshots() {
    std::vector<std::shared_ptr<descriptors::SketchSystemSnapshot>> snapshots;
    for (SketchRoutingSystem* system :
         {static_cast<SketchRoutingSystem*>(_hvac.get()), static_cast<SketchRoutingSystem*>(_piping.get()),
          static_cast<SketchRoutingSystem*>(_cableways.get())}) {
        if (!system->IsEmpty()) {
            // An empty system adds no entry, nor does one whose state cannot be written, so the
            // result holds zero to three non-null snapshots.
            if (auto snapshot = system->GetSnapshot()) {
                snapshots.push_back(std::move(snapshot));
            }
        }
    }
    return snapshots;
}

std::optional<std::string> SketchRoutingSystemFacade::LoadSnapshot(
    const descriptors::SketchSystemSnapshot& snapshot, const std::optional<Vector3>& origin) {
    if (snapshot.Type == SketchItemType::PipingSystem) {
        return _piping->LoadSnapshot(snapshot, origin);
    }
    if (snapshot.Type == SketchItemType::HvacSystem) {
        return _hvac->LoadSnapshot(snapshot, origin);
    }
    if (snapshot.Type == SketchItemType::CablewaysSystem) {
        return _cableways->LoadSnapshot(snapshot, origin);
    }
    // An unknown type comes back as an error text, and none of the three systems is touched.
    return "No routing system of the type " + items::ToString(snapshot.Type) + " in this sketch";
}

SketchRoutingSystem* SketchRoutingSystemFacade::SystemOf(const ElementIdentifier& id) {
    for (SketchRoutingSystem* system :
         {static_cast<SketchRoutingSystem*>(_piping.get()), static_cast<SketchRoutingSystem*>(_hvac.get()),
          static_cast<SketchRoutingSystem*>(_cableways.get())}) {
        if (id == system->Id()) {
            return system;
        }
    }
    return nullptr;
}

// Tries nodes and sections first, then groups, then the container; any other item gives null, so
// callers must test the result.
SketchRoutingSystem* SketchRoutingSystemFacade::SystemOf(const items::SketchItem& item) {
    if (const auto* element = dynamic_cast<const SketchRoutingElementBase*>(&item)) {
        return element->RoutingSystem();
    }
    if (const auto* group = dynamic_cast<const SketchPipingGroup*>(&item)) {
        return group->System();
    }
    if (const auto* container = dynamic_cast<const PipingSystemContainer*>(&item)) {
        return container->System;
    }
    return nullptr;
}

}  // namespace qzr::sketches::sketchrouting
