// One node added to a pipe of about 500 elements (a staircase of 250 pipes and 251 nodes, every inner node
// an elbow) in a sketch view: the drag step (the validator's extrusion plan and the preview drawn) and the
// drop (the extrusion, its change record applied to the sketch items with the integrity check and the
// fitting check, every item refreshed and the new pipe drawn through the mesh cache). The baseline is the
// routing model alone doing the same extrusion and integrity check without sketch items. Medians in ms.

#include <cstdio>
#include <functional>
#include <memory>

#include "FixedGeometryTranslation.h"
#include "MedianTime.h"
#include "core/logging/IDebugLogger.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/meshes/MeshCache.h"
#include "sketches/factories/SketchItemFactory.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/piping/PipingSpecificationRepository.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/sketchrouting/RoutingFactories.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"

namespace {

using namespace qzr::sketches;
using qzr::math::types::Vector3;

constexpr int kPipes = 250;
constexpr int kRuns = 21;

std::shared_ptr<const piping::PipingSpecification> Specification() {
    static const piping::PipingSpecificationRepository repository(qzr::core::Logger());
    return repository.Specification();
}

// One sketch view with its items, its factories and its piping system.
struct View final : factories::ISketchFactoryHost, sketchrouting::ISketchRoutingHost {
    qzr::engine::Scene scene;
    std::shared_ptr<qzr::model::streaming::MeshStorage> storage =
        std::make_shared<qzr::model::streaming::MeshStorage>();
    qzr::model::meshes::MeshCache cache{storage};
    qzr::engine::SceneObject* view = scene.CreateObject("View");
    items::SketchItemsController* controller = view->AddComponent<items::SketchItemsController>();
    factories::SketchItemFactory registry{*this};
    std::int32_t counter = 1;
    items::SketchEditMode mode = items::SketchEditMode::None;
    sketchrouting::SketchRoutingSystemFacade facade{
        *this, [] { return std::make_shared<piping::PipingSystem>(Specification(), 0.1F); },
        [](const auto&) {}};

    View() { sketchrouting::RegisterRoutingFactories(registry, facade); }

    qzr::engine::SceneObject* CurrentViewObject() override { return view; }
    items::SketchItemsController* CurrentItems() override { return controller; }
    std::int32_t NextCreateCounter() override { return counter++; }
    items::SketchEditMode EditMode() const override { return mode; }
    void SetEditMode(items::SketchEditMode value) override { mode = value; }
    void SelectExclusive(items::SketchItem&) override {}
    void SaveCreated(items::SketchItem&) override {}
    items::SketchRenderServices RenderServices() const override {
        return {const_cast<qzr::model::meshes::MeshCache*>(&cache), nullptr};
    }
    items::SketchItemsController* RoutingItems() override { return controller; }
    factories::SketchItemFactory* RoutingFactories() override { return &registry; }
    void DeleteRoutingItem(items::SketchItem& item) override { item.DeleteItem(); }
    qzr::model::elements::ElementIdentifier RegisterSystem(const qzr::core::Guid& uid) override {
        return registry.LocalIdentifier(uid);
    }
    void RecordRouting(sketchrouting::SketchRoutingSystem&) override {}
};

// The staircase: up, across, up, across, ...; the free end it ends in.
routing::RoutingNode* Staircase(routing::RoutingContainer& routes,
                                const std::function<void(const routing::RoutingContainerChanges&)>& apply) {
    routing::RoutingNode* end = nullptr;
    for (int i = 0; i < kPipes; ++i) {
        if (end == nullptr) {
            auto a = routes.CreateNode({0, 0, 0});
            auto b = routes.CreateNode({0, 1, 0});
            auto section = routes.CreateSection(a.get(), b.get());
            routing::RoutingContainerChanges changes;
            changes.AddNew(a);
            changes.AddNew(b);
            changes.AddNew(section);
            apply(changes);
            end = b.get();
            continue;
        }
        const auto changes = routes.ExtrudeNode(end, i % 2 == 0 ? Vector3(0, 1, 0) : Vector3(1, 0, 0));
        apply(changes);
        end = changes.NewNodes().back().get();
    }
    return end;
}

}  // namespace

int main() {
    // Without a model the conversions warn on every call; a zero translation is what they use anyway.
    const qzr::bench::ScopedGeometryTranslation translation;
    View sketch;
    auto& system = sketch.facade.Piping();
    auto& routes = system.Container();
    routing::RoutingNode* end = Staircase(routes, [&](const auto& changes) { system.ApplyChanges(changes); });
    const std::size_t elements = routes.Nodes().size() + routes.Sections().size();

    // Each run adds one node at the free end; the preparation takes the one added before away again.
    routing::RoutingNode* added = nullptr;
    const auto takeBack = [&] {
        if (added != nullptr) {
            system.ApplyChanges(routes.DeleteNode(added));
            added = nullptr;
        }
    };
    const Vector3 delta(0, 0, 0.8F);
    const double drag = qzr::benchsupport::MedianMicroseconds(
        [&] {
            takeBack();
            system.ResetPreview(false);
        },
        [&] { system.PreviewExtrude(system.Validator().EvaluateExtrudeNode(end, delta)); }, kRuns);
    system.ResetPreview(false);
    const double drop = qzr::benchsupport::MedianMicroseconds(
        takeBack,
        [&] {
            system.BeginEdit();
            const auto changes = routes.ExtrudeNode(end, delta);
            const auto info = system.ApplyChanges(changes);
            system.CheckSystem(info.get());
            added = changes.NewNodes().front().get();
        },
        kRuns);
    takeBack();

    // The baseline: the same route and extrusion in the routing model alone.
    piping::PipingSystem model(Specification(), 0.1F);
    auto& modelRoutes = model.Container();
    routing::RoutingNode* modelEnd = Staircase(modelRoutes, [](const auto&) {});
    routing::RoutingNode* modelAdded = nullptr;
    const double baseline = qzr::benchsupport::MedianMicroseconds(
        [&] {
            if (modelAdded != nullptr) {
                modelRoutes.DeleteNode(modelAdded);
                modelAdded = nullptr;
            }
        },
        [&] {
            const auto changes = modelRoutes.ExtrudeNode(modelEnd, delta);
            model.PipeValidator().CheckIntegrity(&changes, true);
            modelAdded = changes.NewNodes().front().get();
        },
        kRuns);

    std::printf(
        "one node added to a pipe of %zu elements (%zu sketch items): drag step (validation and preview) "
        "%.3f ms, drop (extrusion, items applied, integrity and fitting checks, shapes drawn) %.3f ms, "
        "together %.3f ms; the routing model alone (extrusion and integrity check) %.3f ms\n",
        elements, sketch.controller->Items().size(), drag / 1000.0, drop / 1000.0, (drag + drop) / 1000.0,
        baseline / 1000.0);
    return 0;
}
