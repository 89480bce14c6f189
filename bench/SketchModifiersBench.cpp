// One drag step of each handle of a sketch item (a move step, a rotate step, a scale step and the end of a
// scale, which writes the new size into the box's shape), and what a routing handle asks at every
// drag step on a route of 500 elements (a staircase of 251 nodes and 250 sections): the allowed move
// directions of a node with the plan of its move, and of a section with the plan of its move. The medians
// are printed in µs.

#include <cstdio>
#include <memory>
#include <optional>

#include "MedianTime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "model/meshes/MeshCache.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/modifiers/IModifierEnvironment.h"
#include "sketches/modifiers/ModifierTargets.h"
#include "sketches/modifiers/SketchItemModifier.h"
#include "sketches/modifiers/SketchModifierTarget.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/routing/RoutingValidator.h"

namespace {

using namespace qzr::sketches;
using namespace qzr::sketches::modifiers;
using qzr::benchsupport::MedianMicroseconds;
using qzr::math::types::Ray;

// A camera looking straight down; a screen point is the world's x and z.
class TopView final : public IModifierEnvironment {
public:
    std::optional<Ray> PointerRay(const Vector2& p) const override {
        return Ray({p.x, 10, p.y}, Vector3::down);
    }
    Vector3 WorldToScreenPoint(const Vector3& p) const override { return {p.x, p.z, 0}; }
    float IgnoreSnappingDistancePixels() const override { return 0.5F; }
    bool CursorVisible() const override { return false; }
    Vector3 SnapPosition() const override { return {}; }
    void SetCurrentPositioner(SketchItemModifier* /*modifier*/) override {}
    ModifierOperations& Operations() override { return Queue; }
    bool EscapeHeld() const override { return false; }
    bool HasRenderInformation(const items::SketchItem& /*item*/) const override { return true; }
    void SetHandlesVisible(bool /*visible*/) override {}
    void RepositionHandles(items::SketchItem& /*item*/) override {}
    void HideMinimap() override {}
    void RestoreMinimap() override {}
    void RecordChange(items::SketchItem& /*item*/) override {}
    void RequestResponsiveUpdate() override {}
    ModifierOperations Queue;
};

std::unique_ptr<routing::RoutingContainer> Staircase() {
    auto container =
        std::make_unique<routing::RoutingContainer>(std::make_unique<routing::RoutingContainerStrategy>());
    routing::RoutingNode* previous = nullptr;
    for (int i = 0; i < 251; ++i) {
        const float step = static_cast<float>(i / 2);
        routing::RoutingNode* node =
            container->CreateNode(Vector3(step + static_cast<float>(i % 2), step, 0)).get();
        if (previous != nullptr) {
            container->CreateSection(previous, node);
        }
        previous = node;
    }
    return container;
}

template <typename Handle>
Handle* MakeHandle(qzr::engine::Scene& scene, items::SketchItem& item, const Vector3& direction,
                   TopView& view) {
    auto* handle = scene.CreateObject("handle")->AddComponent<Handle>();
    handle->Initialise(item, direction);
    handle->Attach(view, CreateModifierTarget(item, &view));
    const auto bounds = item.ItemBounds();
    handle->transform().setPosition(bounds.center + Vector3::Scale(bounds.extents, direction));
    return handle;
}

}  // namespace

int main() {
    qzr::engine::Scene scene;
    auto storage = std::make_shared<qzr::model::streaming::MeshStorage>();
    qzr::model::meshes::MeshCache cache{storage};
    const items::SketchItemKit kit{items::SketchRenderServices{&cache, nullptr}};
    TopView view;
    auto* parent = scene.CreateObject("View");
    auto* box =
        kit.CreateBox(parent, items::SketchItemType::Cube, {2, 1, 1}, {}, qzr::math::types::Color::white);

    auto* mover = MakeHandle<SketchItemPositioner>(scene, *box, Vector3::right, view);
    mover->OnBeginDrag({{1, 0}, PointerButton::Left});
    float x = 1;
    const double move = MedianMicroseconds([] {},
                                           [&] {
                                               x = x > 3 ? 1 : x + 0.01F;
                                               mover->OnDrag({{x, 0}, PointerButton::Left});
                                               view.Queue.Run();
                                           },
                                           1001);
    mover->OnEndDrag({{x, 0}, PointerButton::Left});
    view.Queue.Run();

    auto* rotator = MakeHandle<SketchItemRotator>(scene, *box, Vector3::down, view);
    rotator->OnBeginDrag({{2, 0}, PointerButton::Left});
    float z = 0;
    const double rotate = MedianMicroseconds([] {},
                                             [&] {
                                                 z = z > 2 ? 0 : z + 0.01F;
                                                 rotator->OnDrag({{2, z}, PointerButton::Left});
                                             },
                                             1001);
    rotator->OnEndDrag({{2, z}, PointerButton::Left});

    auto* scaler = MakeHandle<SketchItemScaler>(scene, *box, Vector3::right, view);
    double scale = 0;
    double finish = 0;
    {
        scaler->OnBeginDrag({{1, 0}, PointerButton::Left});
        float pull = 1;
        scale = MedianMicroseconds([] {},
                                   [&] {
                                       pull = pull > 3 ? 1 : pull + 0.01F;
                                       scaler->OnDrag({{pull, 0}, PointerButton::Left});
                                       view.Queue.Run();
                                   },
                                   1001);
        scaler->OnEndDrag({{pull, 0}, PointerButton::Left});
        view.Queue.Run();
        float size = 1;
        finish = MedianMicroseconds(
            [&] {
                size = size > 3 ? 1 : size + 0.013F;
                scaler->OnBeginDrag({{1, 0}, PointerButton::Left});
                scaler->OnDrag({{1 + size, 0}, PointerButton::Left});
                view.Queue.Run();
                scaler->OnEndDrag({{1 + size, 0}, PointerButton::Left});
            },
            [&] { view.Queue.Run(); }, 301);
    }
    std::printf(
        "sketch handles, one box: move step %.2f us, rotate step %.2f us, scale step %.2f us, "
        "end of a scale (size into the shape) %.1f us\n",
        move, rotate, scale, finish);

    auto route = Staircase();
    const auto& validator = route->Validator();
    routing::RoutingNode* end = route->Nodes().back().get();
    const routing::RoutingSection* section = route->Sections()[100].get();
    const double node = MedianMicroseconds([] {},
                                           [&] {
                                               auto directions = validator.GetAllowedMoveDirections(end);
                                               auto plan =
                                                   validator.EvaluateMoveNode(end, Vector3(0, 0.25F, 0));
                                               (void)directions;
                                               (void)plan;
                                           },
                                           201);
    const double sectionStep =
        MedianMicroseconds([] {},
                           [&] {
                               auto directions = validator.GetAllowedMoveDirections(section);
                               auto plan = validator.EvaluateMoveSection(section, Vector3(0, 0, 0.5F));
                               (void)directions;
                               (void)plan;
                           },
                           201);
    std::printf(
        "routing handles, %zu elements: node directions and move plan %.1f us, section directions "
        "and move plan %.1f us\n",
        route->Nodes().size() + route->Sections().size(), node, sectionStep);
    return 0;
}
