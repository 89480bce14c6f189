// One drag step of each handle of a sketch item (a move step, a rotate step, a scale step and the end of a
// scale, which writes the new size into the box's shape), one drag step of a valve symbol's length handle
// (the parameter written, the symbol's tree of a few hundred nodes evaluated, its shapes rendered and its
// solids meshed and drawn again; the frame's budget is 16 ms), and what a routing handle asks at every
// drag step on a route of 500 elements (a staircase of 251 nodes and 250 sections): the allowed move
// directions of a node with the plan of its move, and of a section with the plan of its move. The medians
// are printed in µs, the valve's step in ms.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FixedGeometryTranslation.h"
#include "MedianTime.h"
#include "SymbolXml.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "model/meshes/MeshCache.h"
#include "sketches/catalogue/SymbolDesignerDefinition.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchParametricSymbol.h"
#include "sketches/modifiers/IModifierEnvironment.h"
#include "sketches/modifiers/ModifierTargets.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/modifiers/SketchItemHandles.h"
#include "sketches/modifiers/SketchModifierTarget.h"
#include "sketches/modifiers/SketchParametricSymbolModifier.h"
#include "sketches/modifiers/StillModifierEnvironmentTestSupport.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/routing/RoutingValidator.h"
#include "symbols/Symbol.h"

namespace {

using namespace qzr::sketches;
using namespace qzr::sketches::modifiers;
using qzr::benchsupport::MedianMicroseconds;
using qzr::math::types::Ray;

// A camera looking straight down; a screen point is the world's x and z.
class TopView final : public StillModifierEnvironment {
public:
    // The ray starts at height 10 and points down, so one screen unit is one world unit: dragging
    // the pointer from (1, 0) to (1.5, 0) moves the point below it by 0.5 along x.
    std::optional<Ray> PointerRay(const Vector2& p) const override {
        return Ray({p.x, 10, p.y}, Vector3::down);
    }
    // The counterpart of PointerRay. The height is dropped, so points above one another share a
    // screen point.
    Vector3 WorldToScreenPoint(const Vector3& p) const override { return {p.x, p.z, 0}; }
};

// Joins each node to the one before it. The steps alternate between x and y, so every section has
// length 1 and the route turns at every inner node.
std::unique_ptr<routing::RoutingContainer> Staircase() {
    auto container =
        std::make_unique<routing::RoutingContainer>(std::make_unique<routing::RoutingContainerStrategy>());
    routing::RoutingNode* previous = nullptr;
    for (int i = 0; i < 251; ++i) {
        // Integer division lets the height rise at every second node: nodes 0 to 3 lie at (0, 0),
        // (1, 0), (1, 1) and (2, 1), and the last, node 250, at (125, 125).
        const float step = static_cast<float>(i / 2);
        routing::RoutingNode* node =
            container->CreateNode(Vector3(step + static_cast<float>(i % 2), step, 0)).get();
        // The first node has nothing to join, which is why 251 nodes give 250 sections.
        if (previous != nullptr) {
            container->CreateSection(previous, node);
        }
        previous = node;
    }
    return container;
}

using qzr::benchsupport::Group;
using qzr::benchsupport::Param;

// The coordinates are formula texts, not numbers. A position such as "-L / 2" is worked out when
// the tree is evaluated, so it follows L when the handle changes it.
std::string At(const std::string& x, const std::string& y, const std::string& z) {
    return Group("Translation", "Translation", Param("X", x) + Param("Y", y) + Param("Z", z));
}

// A flanged gate valve along x: face to face L (the length handle's parameter), nominal size DN, stem
// height H; two body cones, two flanges with eight bolts each, the bonnet, the stem, the hand wheel and its
// four spokes; 27 items, some 250 nodes.
std::string ValveXml() {
    std::string geometry;
    int item = 0;
    // Appends one item and numbers it across all types, giving Cone1, Cone2, Cylinder3 and so on,
    // so no two items share a name.
    const auto add = [&](const std::string& type, const std::string& cells) {
        geometry += Group(type + std::to_string(++item), type, cells, "1");
    };
    // With L 0.3 and DN 0.1 this cone is placed at -0.15 with L1 0.15, D1 0.14 and D2 0.1. The
    // next one is placed at 0 with D1 and D2 exchanged, which makes the body symmetrical about its
    // middle.
    add("Cone",
        Group("Geometry", "Geometry", Param("L1", "L / 2") + Param("D1", "DN * 1.4") + Param("D2", "DN")) +
            At("-L / 2", "0", "0"));
    add("Cone",
        Group("Geometry", "Geometry", Param("L1", "L / 2") + Param("D1", "DN") + Param("D2", "DN * 1.4")) +
            At("0", "0", "0"));
    // The second position subtracts the flange's thickness of 0.03, so the flange ends at the face
    // and not beyond it: with L 0.3 it runs from 0.12 to 0.15.
    for (const char* face : {"-L / 2", "L / 2 - 0.03"}) {
        add("Cylinder",
            Group("Geometry", "Geometry", Param("L1", "0.03") + Param("D1", "DN * 2")) + At(face, "0", "0"));
        for (int bolt = 0; bolt < 8; ++bolt) {
            // An eighth of a full turn in radians for each bolt. With DN 0.1 the bolts lie on a
            // circle of radius 0.08; bolt 2 gets the offsets 0 and 0.08.
            const double turn = bolt * 0.7853981633974483;
            // The bolt is 0.05 long and starts 0.01 before the flange, so it stands out by 0.01 on
            // both sides of the 0.03 plate. The cosine and sine are written as text with six
            // decimals and may be negative, so the formula can read "DN * 0.8 * -0.707107".
            add("Cylinder",
                Group("Geometry", "Geometry", Param("L1", "0.05") + Param("D1", "0.016")) +
                    At(std::string(face) + " - 0.01", "DN * 0.8 * " + std::to_string(std::cos(turn)),
                       "DN * 0.8 * " + std::to_string(std::sin(turn))));
        }
    }
    add("Box", Group("Geometry", "Geometry", Param("L1", "DN") + Param("L2", "DN") + Param("L3", "H / 2")) +
                   At("-DN / 2", "0", "DN / 2"));
    // With DN 0.1 and H 0.25 the stem starts at 0.1 and ends at 0.35, which is DN + H, the height
    // at which the wheel and the spokes are placed.
    add("Box", Group("Geometry", "Geometry", Param("L1", "0.02") + Param("L2", "0.02") + Param("L3", "H")) +
                   At("-0.01", "0", "DN"));
    add("Cylinder", Group("Geometry", "Geometry", Param("L1", "0.02") + Param("D1", "H * 0.6")) +
                        At("-0.01", "0", "DN + H"));
    for (int spoke = 0; spoke < 4; ++spoke) {
        add("Box", Group("Geometry", "Geometry",
                         Param("L1", "H * 0.3") + Param("L2", "0.01") + Param("L3", "0.01")) +
                       At("0", std::to_string(spoke), "DN + H"));
    }
    // UsesParameter ties the handle to L, the parameter most of the lengthwise formulas above use.
    // One drag step therefore changes the body, the flanges and the bolts together.
    geometry += Group("Handle", "LinearHandle",
                      Group("Length", "Length",
                            Param("Minimum", "0.1") + Param("Maximum", "1") + Param("UsesParameter", "L")) +
                          At("0", "0", "0"),
                      "1");
    // The nesting gives the paths used further down: RenderShapes asks for Project.Symbol.Geometry
    // and main reads Project.Symbol.Parameters.L. Renaming a group here means changing those texts
    // as well.
    return Group(
        "Project", "Project",
        Group("Settings", "Settings",
              Group("Description", "Description", "<node Name=\"Name\" Type=\"Text\" Value=\"'valve\"/>")) +
            Group("Symbol", "Symbol",
                  Group("Parameters", "Parameters",
                        Param("L", "0.3") + Param("DN", "0.1") + Param("H", "0.25")) +
                      Group("Geometry", "Geometry", geometry)));
}

// The valve's definition as the symbol's factory hands it to the item: for the item's parameters (each
// "Symbol Attributes/" and the name; a dragged value in metres) the symbol's tree is evaluated and its shapes
// rendered.
class Valve {
public:
    qzr::symbols::Symbol Definition;
    // The number of shapes the latest ShapesFor call rendered; each call overwrites it.
    std::size_t Shapes = 0;

    // The parameters are set before the tree is evaluated from its root, so the first evaluation
    // already uses them. The root is looked up by name and dereferenced at once, so the text
    // loaded must contain a Project node.
    Valve() {
        Definition.LoadXml(ValveXml(), false);
        Definition.SetTreeParameter("L", "0.3");
        Definition.SetTreeParameter("DN", "0.1");
        Definition.SetTreeParameter("H", "0.25");
        Definition.CheckChildNodes(*Definition.GetNode("Project"), false);
    }
    // Parameters stay in Definition between calls: a name that is missing from the map keeps its
    // last value, and an empty map renders the symbol as it stands.
    items::SketchParametricSymbol::Shapes ShapesFor(const descriptors::DynamicPropertyMap& values) {
        for (const auto& [key, value] : values.Items()) {
            // Keeps what follows the last slash: "Symbol Attributes/L" becomes "L". Without a
            // slash rfind returns npos, adding 1 wraps to 0, and the whole key is the name.
            const std::string name = key.substr(key.rfind('/') + 1);
            // If the text does not convert to a base value, it is passed on unchanged. An entry
            // without a value counts as empty text.
            const auto base = catalogue::SymbolDesignerDefinition::HandleValueInBase(value.value_or(""));
            Definition.SetTreeParameter(name, base.value_or(value.value_or("")));
        }
        // Evaluated once after all parameters are written, not after each one, and before the
        // shapes are rendered from the results.
        Definition.CheckChildNodes(*Definition.GetNode("Project"), false);
        items::SketchParametricSymbol::Shapes shapes;
        for (auto& shape :
             Definition.RenderShapes("Project.Symbol.Geometry", qzr::math::Matrix4D::Identity, "0")) {
            shapes.push_back(std::move(shape));
        }
        Shapes = shapes.size();
        return shapes;
    }
};

// Makes a handle of any of the three kinds used below, ready to drag. It is initialised with its
// item and direction first, then attached to the view and target, and placed last. The place is
// the bounds' centre plus the extents scaled by the direction: with extents (1, 0.5, 0.5) and
// Vector3::right the offset is (1, 0, 0), the middle of that side.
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
    // The handles work in the model's coordinates, as they would in a loaded plant.
    const qzr::bench::ScopedGeometryTranslation translation;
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
                                               // The pointer goes from 1 to just past 3 in steps of
                                               // 0.01 and then jumps back to 1. Each run thus sees
                                               // a new position, and the item stays in a small
                                               // range however many runs are made.
                                               x = x > 3 ? 1 : x + 0.01F;
                                               mover->OnDrag({{x, 0}, PointerButton::Left});
                                               // The queue is run inside the timed function, so
                                               // work that a drag step puts off counts towards that
                                               // step.
                                               view.Queue.Run();
                                           },
                                           1001);
    // The drag is ended where the pointer last was and the queue emptied, so nothing of the move
    // is left over when the next handle starts on the same box.
    mover->OnEndDrag({{x, 0}, PointerButton::Left});
    view.Queue.Run();

    auto* rotator = MakeHandle<SketchItemRotator>(scene, *box, Vector3::down, view);
    rotator->OnBeginDrag({{2, 0}, PointerButton::Left});
    float z = 0;
    const double rotate = MedianMicroseconds([] {},
                                             [&] {
                                                 // The pointer travels along z at a fixed x of 2, so
                                                 // each run asks for a different angle, except for
                                                 // the jump back to 0 after z passes 2.
                                                 z = z > 2 ? 0 : z + 0.01F;
                                                 rotator->OnDrag({{2, z}, PointerButton::Left});
                                             },
                                             1001);
    rotator->OnEndDrag({{2, z}, PointerButton::Left});

    auto* scaler = MakeHandle<SketchItemScaler>(scene, *box, Vector3::right, view);
    // Declared outside the block because they are printed after it, while the pointer values of
    // the two measurements end with it.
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
        // The first function carries out a whole drag, and the second, the one measured, runs only
        // what OnEndDrag left in the queue. The queue is also run before OnEndDrag; otherwise the
        // work of the drag step itself would fall into this figure.
        finish = MedianMicroseconds(
            [&] {
                // The size differs from one drag to the next, so each end of a scale has a new
                // size to write. The pointer is let go at 1 + size, for example at 2.013 after the
                // first step.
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

    // A valve symbol's length handle, dragged along the valve's axis in steps of its parameter.
    Valve valve;
    // The empty map leaves the parameters set in Valve's constructor, so the symbol starts with L
    // at 0.3.
    auto* symbol = kit.CreateParametricSymbol(parent, "Valve.xlsx", "A", valve.ShapesFor({}), {},
                                              qzr::math::types::Color::white);
    // From here on the item can get new shapes for changed parameters. The lambda refers to the
    // local valve, which must therefore live as long as the symbol may call it.
    symbol->ShapesForProperties = [&valve](const descriptors::DynamicPropertyMap& values) {
        return valve.ShapesFor(values);
    };
    // Copied now because later ShapesFor calls overwrite the count, and both the check and the
    // printed line mean the symbol before dragging.
    const std::size_t valveShapes = valve.Shapes;
    SketchItemHandleDrawer drawer(*parent, items::SketchRenderServices{&cache, nullptr}, view);
    drawer.CreateHandles(*symbol, items::SketchEditMode::Move, CreateModifierTarget(*symbol, &view));
    LinearHandleModifier* length = nullptr;
    // The drawer may make handles of several kinds, so the length handle is picked out by its
    // type. If there were more than one, the last would be used.
    for (SketchItemModifier* handle : drawer.Handles()) {
        if (auto* found = dynamic_cast<LinearHandleModifier*>(handle)) {
            length = found;
        }
    }
    // The definition holds 27 items, so fewer than 25 shapes means that parts were not rendered
    // and the time would describe a smaller symbol. The check also guards the pointer used right
    // after it.
    if (length == nullptr || valveShapes < 25) {
        std::fprintf(stderr,
                     "the valve symbol has no length handle or lost shapes (%zu shapes, %zu handles)\n",
                     valveShapes, drawer.Handles().size());
        return 1;
    }
    // The drag begins at x 0.3, the number L starts with.
    length->OnBeginDrag({{0.3F, 0}, PointerButton::Left});
    float reach = 0.3F;
    const double valveStep = MedianMicroseconds([] {},
                                                [&] {
                                                    // The pointer runs to just past 0.9 and starts again
                                                    // at 0.2, which keeps it inside the handle's limits
                                                    // of 0.1 and 1. A pointer beyond a limit could
                                                    // repeat the same length and leave nothing new to
                                                    // evaluate.
                                                    reach = reach > 0.9F ? 0.2F : reach + 0.0051F;
                                                    length->OnDrag({{reach, 0.2F}, PointerButton::Left});
                                                },
                                                201);
    length->OnEndDrag({{reach, 0.2F}, PointerButton::Left});
    // Read from the symbol's own tree and not from the item, so the printed length shows that the
    // drags reached the definition.
    const std::string faceToFace = valve.Definition.CalculateExpression("Project.Symbol.Parameters.L");
    std::printf(
        "valve symbol (%zu shapes), one drag step of its length handle (evaluation plus render): "
        "%.2f ms (goal 16 ms); face to face at the end %s m\n",
        valveShapes, valveStep / 1000.0, faceToFace.c_str());

    auto route = Staircase();
    const auto& validator = route->Validator();
    // The last node lies at (125, 125, 0) and ends a section that comes from (125, 124, 0). The
    // move of 0.25 along y planned below would stretch that section from 1 to 1.25.
    routing::RoutingNode* end = route->Nodes().back().get();
    // In the order of creation this section joins node 100 at (50, 50, 0) to node 101 at (51, 50,
    // 0). Its planned move along z leaves the plane of the staircase.
    const routing::RoutingSection* section = route->Sections()[100].get();
    const double node = MedianMicroseconds([] {},
                                           [&] {
                                               // Directions and plan are asked for together, as one
                                               // drag step needs both. The plan is dropped and not
                                               // applied here, so the next run asks about the same
                                               // route.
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
