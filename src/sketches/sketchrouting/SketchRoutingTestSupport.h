/*
 * Stands in for a sketch view, so that routing code can run against in-memory state. RoutingView
 * implements both host interfaces, one for the item factories and one for the routing systems, and
 * answers both from the same scene, item controller, registry and facade. An edit flows from a
 * factory or the routing system back into the host. There SaveCreated and RecordRouting each
 * append a snapshot of the system to `recorded`. Public fields such as `mode`, `hovered`, `symbol`
 * and `environment` are what the host methods report, so setting a field changes what the code
 * under test sees.
 */
#pragma once

// One sketch view as the routing systems and the item factories see it: a scene with the view's items,
// the view's factory registry with the routing factories, and a facade whose piping system runs on the
// two-size test table of pipe sizes. Undo steps are kept as the snapshots recorded.

#include <memory>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/meshes/MeshCache.h"
#include "sketches/catalogue/SymbolDesignerDefinition.h"
#include "sketches/factories/SketchItemFactory.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/piping/PipingTestSupport.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/sketchrouting/RoutingFactories.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"

namespace qzr::sketches::sketchrouting::testing {

// Deletes without asking.
class DeleteContext final : public deleters::ISketchDeleteContext {
public:
    items::SketchEditMode EditMode() const override { return items::SketchEditMode::None; }
    void ActivateEditMode(items::SketchEditMode) override {}
    // The item's own DeleteItem runs at once; the removed set and the hidden items that a deletion
    // reports are dropped by the neighbouring overrides.
    void DeleteItem(items::SketchItem& item) override { item.DeleteItem(); }
    void RecordDeletion(const deleters::RemovedSet&) override {}
    void ShowHiddenItems(const std::vector<model::elements::ElementIdentifier>&) override {}
    platform::IMessageBoxService* MessageBoxes() const override { return nullptr; }
    // Returns the term key itself, so a text built through this context holds the key and not a
    // translation.
    std::string Localize(std::string_view term) const override { return std::string(term); }
};

// The members are built in the order they are declared, and later ones use earlier ones: `view`
// needs `scene`, `cache` needs `storage`, `controller` needs `view`. Moving a field can make an
// initialiser read one that is not built yet.
class RoutingView final : public factories::ISketchFactoryHost, public ISketchRoutingHost {
public:
    engine::Scene scene;
    std::shared_ptr<model::streaming::MeshStorage> storage =
        std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    engine::SceneObject* view = scene.CreateObject("View");
    items::SketchItemsController* controller = view->AddComponent<items::SketchItemsController>();
    // Receives the host while the fields below are still uninitialised, so its constructor must
    // not call back for `mode`, `counter` or `facade`.
    factories::SketchItemFactory registry{*this};
    items::SketchEditMode mode = items::SketchEditMode::None;
    // Both hover queries, HoveredSketchItem and HoveredRoutingItem, answer with this pointer.
    items::SketchItem* hovered = nullptr;
    std::vector<std::shared_ptr<descriptors::SketchSystemSnapshot>> recorded;
    std::int32_t counter = 1;
    SketchRoutingSystemFacade facade{*this, [] { return piping::testing::LargePipes(); }, [](const auto&) {}};

    // The body runs once the fields are built, which the registration needs because it takes both
    // the registry and the facade.
    RoutingView() { RegisterRoutingFactories(registry, facade); }

    SketchPipingSystem& Piping() { return facade.Piping(); }
    routing::RoutingContainer& Routes() { return Piping().Container(); }
    PipingNodeFactory& NodeFactory() {
        // The cast is unchecked. It relies on the constructor having registered a
        // PipingNodeFactory for this item type.
        return static_cast<PipingNodeFactory&>(registry.GetFactory(items::SketchItemType::PipingNode));
    }
    // The live items of the kind.
    template <typename Item>
    std::vector<Item*> ItemsOf() const {
        // The dynamic_cast also accepts types derived from Item, and the order is that of the
        // controller's list.
        std::vector<Item*> found;
        for (auto* item : controller->Items()) {
            if (auto* typed = dynamic_cast<Item*>(item); typed != nullptr && !item->Deleted()) {
                found.push_back(typed);
            }
        }
        return found;
    }
    // Returns the first node that matches within a tolerance of 0.001, or null when there is none.
    routing::RoutingNode* NodeAt(const math::types::Vector3& position) {
        for (const auto& node : Routes().Nodes()) {
            if (routing::ApproximatelyEqual(node->Position(), position, 0.001F)) {
                return node.get();
            }
        }
        return nullptr;
    }

    // factories::ISketchFactoryHost
    engine::SceneObject* CurrentViewObject() override { return view; }
    items::SketchItemsController* CurrentItems() override { return controller; }
    // Hands out the old value and then steps on: 1, 2, 3 and so forth.
    std::int32_t NextCreateCounter() override { return counter++; }
    items::SketchEditMode EditMode() const override { return mode; }
    void SetEditMode(items::SketchEditMode value) override { mode = value; }
    void SelectExclusive(items::SketchItem&) override {}
    // The created item is ignored; the step holds the piping system as a whole, as RecordRouting
    // stores it.
    void SaveCreated(items::SketchItem&) override { RecordRouting(Piping()); }
    items::SketchRenderServices RenderServices() const override {
        // The method is const but the services take a mutable cache pointer, hence the const_cast.
        return {const_cast<model::meshes::MeshCache*>(&cache), nullptr};
    }
    items::SketchItem* HoveredSketchItem() const override { return hovered; }
    void LoadSystemSnapshot(const descriptors::SketchSystemSnapshot& snapshot) override {
        facade.LoadSnapshot(snapshot);
    }

    // ISketchRoutingHost
    items::SketchItemsController* RoutingItems() override { return controller; }
    factories::SketchItemFactory* RoutingFactories() override { return &registry; }
    void DeleteRoutingItem(items::SketchItem& item) override { item.DeleteItem(); }
    ElementIdentifier RegisterSystem(const core::Guid& uid) override { return registry.LocalIdentifier(uid); }
    void RecordRouting(SketchRoutingSystem& system) override { recorded.push_back(system.GetSnapshot()); }
    items::SketchItem* HoveredRoutingItem() const override { return hovered; }
    // What the routing edits select, and the handles' sketch for the items made from now on.
    items::SketchItem* selected = nullptr;
    // Keeps the latest selection; nothing in this class resets it to null.
    void SelectRoutingItem(items::SketchItem& item) override { selected = &item; }
    modifiers::IModifierEnvironment* environment = nullptr;
    modifiers::IModifierEnvironment* ModifierEnvironment() override { return environment; }
    // The symbol workbook every parametric fitting of the view is drawn from.
    std::shared_ptr<catalogue::SymbolDesignerDefinition> symbol;
    // The path is ignored, and the result is null until `symbol` is set.
    std::shared_ptr<catalogue::SymbolDesignerDefinition> SymbolDefinition(const std::string&) const override {
        return symbol;
    }
};

}  // namespace qzr::sketches::sketchrouting::testing
