/*
 * Keeps the positions of the sheets' legends in an object of the tree, so that they are saved and
 * loaded with it, and defines the tree node of a P&ID drawing. Registration connects three paths:
 * a factory for new objects, a reader for containers, and a store provider through which the
 * legend persistence code reaches the tree object's positions. A tree is meant to hold one legend
 * object, so reading a container replaces the earlier one. Registration and its counterpart belong
 * together, as the provider keeps a plain pointer to the tree.
 */
#include "annotations/sheets/SorviPIDLegendPositionObject.h"

#include "base/Errors.h"
#include "model/render/RenderController.h"
#include "pid/annotate/LegendManager.h"
#include "pid/controller/SorviPidController.h"
#include "pid/view/SorviPidView.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

using pid::annotate::LegendPositionStore;
using pid::annotate::SorviPidLegendManager;
using pid::annotate::SorviPidLegendPersistenceManager;

SorviPIDLegendPositionObject::SorviPIDLegendPositionObject() {
    SetDefaultName(DefaultObjectName);
    SetName(DefaultObjectName);
}

// Clears only the map of positions; the default position and the name stay.
void SorviPIDLegendPositionObject::Dispose() {
    _positions.Positions.Clear();
}

core::Routine SorviPIDLegendPositionObject::ToContainer(trees::ContainerCallback callback) {
    // Gives control back once before any work, so the container shows the positions as they are
    // when the routine is resumed.
    co_yield nullptr;
    auto container = SorviPidLegendPersistenceManager::ToContainer(
        _positions.Positions, Name(), _identifier, _positions.DefaultLegendPosition, _positions.Kept);
    if (callback) {
        callback(container);
    }
}

bool SorviPIDLegendPositionObject::IsAvailable(trees::ObjectTypes) {
    return model::render::RenderController::CurrentTab() == model::render::RenderController::SorviPidTab;
}

std::shared_ptr<SorviPIDLegendPositionObject> SorviPIDLegendPositionObject::GetLegendPositionObject(
    const trees::TreeManager& tree) {
    // Any object of this type will do, as there is meant to be only one.
    return tree.FindObject<SorviPIDLegendPositionObject>(
        [](const SorviPIDLegendPositionObject&) { return true; });
}

std::shared_ptr<SorviPIDLegendPositionObject>
SorviPIDLegendPositionObject::GetOrCreateSorviPIDLegendPositionObject(trees::TreeManager& tree) {
    if (auto existing = GetLegendPositionObject(tree)) {
        return existing;
    }
    auto made = trees::Make<SorviPIDLegendPositionObject>();
    tree.LoadAtRoot(made);
    return made;
}

trees::ObjectPtr SorviPIDLegendPositionObject::FromContainer(const shared::SerializationContainer& container,
                                                             const LegendPositionServices& services) {
    // Parsing into a local store comes before the tree is touched: if it throws, the earlier
    // object is still in place.
    LegendPositionStore read;
    SorviPidLegendPersistenceManager::ParseContainer(&container, read, services.Drawings);
    trees::TreeManager* tree = services.Tree;
    // A new object takes the earlier one's place: the earlier one, out of the tree, is disposed (its map
    // cleared) once the loader empties the undo history.
    if (auto earlier = tree != nullptr ? GetLegendPositionObject(*tree) : nullptr) {
        tree->RemoveObject(earlier);
    }
    auto object = trees::Make<SorviPIDLegendPositionObject>();
    // The store moves as a whole, so the default position and Kept come along and ToContainer can
    // write them out again.
    object->_positions = std::move(read);
    // Without Info the object keeps the default name set by its constructor and its initial
    // identifier.
    if (container.Info) {
        object->_identifier = container.Info->Identifier;
        object->SetName(container.Info->Name);
    }
    // Open sheets show their legends where the file puts them; closed ones get them when they open.
    pid::SorviPidController* controller = services.Viewer ? services.Viewer() : nullptr;
    if (controller != nullptr && services.Legends != nullptr) {
        SorviPidLegendManager& legends = *services.Legends;
        // One drawing can be open in several views, so the inner loop runs on after a match.
        // Drawings are matched with Equals and not by address, as the file's drawing and the
        // view's may be different objects.
        for (const auto& [drawing, anchor] : object->_positions.Positions.Entries()) {
            for (pid::SorviPidView* view : controller->GetLoadedViews()) {
                if (view == nullptr || view->Drawing() == nullptr || !view->Drawing()->Equals(*drawing)) {
                    continue;
                }
                // A view may have no legend rows, and front() needs at least one. The first row
                // alone is passed on with the anchor.
                if (const auto rows = legends.GetLegendItems(*view); !rows.empty()) {
                    legends.MoveLegends(*rows.front(), anchor, *view, false);
                }
            }
        }
    }
    // The object is returned without being put into the tree; that is left to the caller of the
    // reader.
    return object;
}

// The reader holds its own copy of the services, so the caller's need not outlive this call.
void SorviPIDLegendPositionObject::RegisterObjectType(trees::ObjectTypeRegistry& registry,
                                                      LegendPositionServices services) {
    registry.RegisterFactory(trees::ObjectTypes::SorviPIDLegendPosition,
                             [] { return trees::Make<SorviPIDLegendPositionObject>(); });
    registry.RegisterReader(
        shared::FeatureTypes::SorviPidLegendPositions,
        [services](const shared::SerializationContainer& container, const trees::ObjectPtr&) {
            return FromContainer(container, services);
        });
    // Legend positions live in the tree's object from now on.
    SorviPidLegendPersistenceManager::SetStoreProvider([tree = services.Tree]() -> LegendPositionStore& {
        static LegendPositionStore detached;
        // The object is looked up at each request, so the provider follows a replacement made by
        // FromContainer, and it creates an object when the tree has none. Without a tree, requests
        // share one static store, which lasts until the program ends.
        return tree != nullptr ? GetOrCreateSorviPIDLegendPositionObject(*tree)->Positions() : detached;
    });
}

void SorviPIDLegendPositionObject::UnregisterObjectType(trees::ObjectTypeRegistry& registry) {
    // Takes the provider away, and with it the captured tree pointer, so later requests no longer
    // reach into the tree.
    SorviPidLegendPersistenceManager::SetStoreProvider({});
    registry.UnregisterFactory(trees::ObjectTypes::SorviPIDLegendPosition);
    registry.UnregisterReader(shared::FeatureTypes::SorviPidLegendPositions);
}

// The drawing node.

SorviPIDObject::SorviPIDObject() {
    SetDefaultName(DefaultObjectName);
    SetName(DefaultObjectName);
}

void SorviPIDObject::SetQuickActionTypes() {
    AddQuickAction(trees::ActionTypes::View);
}

void SorviPIDObject::View() {
    throw base::NotImplementedError("A P&ID drawing node cannot be viewed");
}

trees::ObjectPtr SorviPIDObject::CreateCopy() {
    throw base::NotImplementedError("A P&ID drawing node cannot be copied");
}

// Has no co_yield and so is no coroutine: the error comes at the call itself, not when the routine
// is first resumed.
core::Routine SorviPIDObject::ToContainer(trees::ContainerCallback) {
    throw base::NotImplementedError("A P&ID drawing node cannot be saved");
}

// Only a factory is registered and no reader, in keeping with a node that refuses to be saved.
void SorviPIDObject::RegisterObjectType(trees::ObjectTypeRegistry& registry) {
    registry.RegisterFactory(trees::ObjectTypes::SorviPID, [] { return trees::Make<SorviPIDObject>(); });
}

void SorviPIDObject::UnregisterObjectType(trees::ObjectTypeRegistry& registry) {
    registry.UnregisterFactory(trees::ObjectTypes::SorviPID);
}

}  // namespace qzr::annotations
