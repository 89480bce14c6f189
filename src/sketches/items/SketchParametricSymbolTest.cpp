/*
 * Checks which shapes of a parametric symbol become drawn solids, which are kept as handles and
 * which are left out, and what colour each drawn one gets. Both tests build a symbol through the
 * item kit under a plain scene object and then read the symbol's list of solids. That list follows
 * the order of the shapes handed in, so solids are matched to shapes by position. The second test
 * makes its shapes from symbol bodies, which a template helper prepares with one value in every
 * cell it finds.
 */
#include "sketches/items/SketchParametricSymbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConnectorMarkers.h"
#include "math/shapes/ExtrudedTextShapeDefinition.h"
#include "math/shapes/HandleMarkers.h"
#include "math/shapes/HvacConnectorShapeDefinition.h"
#include "math/shapes/PipingConnectorShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/VesselEndShapeDefinition.h"
#include "math/text/NumberText.h"
#include "model/meshes/MeshCache.h"
#include "sketches/items/SketchItemHandleBehaviour.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemMaterialBehaviour.h"

namespace qzr::sketches::items {
namespace {

using math::Vector3D;
using math::types::Color;

// Builds the handle shape both tests use: its A1 cells span 0 to 1, and it is tied to the
// parameter "Opening", whose present value of 0.5 lies in the middle of that range. The tests rely
// only on its kind, which puts it among the handle shapes instead of the solids.
std::shared_ptr<const math::ShapeDefinition> AngularHandle() {
    math::connectors::Port body;
    body.GlobalScale = 1.0;
    body.TransformationMatrix = math::Helper::GetTransformationMatrix(Vector3D(), Vector3D());
    body.A1Min->SetNumericValue(math::ToInvariantString(0.0));
    body.A1Max->SetNumericValue(math::ToInvariantString(1.0));
    body.UsesParameter->Formula = "Opening";
    body.UsesParameter->SetNumericValue(math::ToInvariantString(0.5));
    return std::make_shared<math::AngularHandleShapeDefinition>(body);
}

TEST(SketchParametricSymbolTest, SolidsAreDrawnForTheDrawableShapesAndHandleShapesAreKept) {
    engine::Scene scene;
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache(storage);
    const SketchItemKit kit(SketchRenderServices{&cache, nullptr});
    auto* view = scene.CreateObject("View");

    // Two shapes that must be passed over: this sphere has an allowed aspect of 0 and fails on
    // visibility alone, while the box after it is visible and fails on its aspect of 2, the first
    // value past the limit.
    auto hidden = std::make_shared<math::SphereShapeDefinition>(0, 1, Vector3D(), Vector3D());
    hidden->Visible = false;
    auto otherAspect = std::make_shared<math::BoxShapeDefinition>(2, 1, 1, 1, Vector3D(), Vector3D());
    // Of the five shapes, 0 and 4 are drawn, 1 is kept as a handle, and 2 and 3 are skipped. The
    // drawn ones have aspects 0 and 1, just under the limit.
    const SketchParametricSymbol::Shapes shapes{
        std::make_shared<math::BoxShapeDefinition>(0, 1, 2, 3, Vector3D(), Vector3D(1, 0, 0)),
        AngularHandle(),
        hidden,
        otherAspect,
        std::make_shared<math::SphereShapeDefinition>(1, 0.5, Vector3D(), Vector3D(0, 0, 1)),
    };
    const Color blue(0, 0, 1, 1);
    auto* symbol = kit.CreateParametricSymbol(view, "Valve.xlsx", "A", shapes, {}, blue);
    ASSERT_EQ(symbol->RenderInformations().size(), 2U);
    EXPECT_EQ(symbol->RenderInformations()[0]->shapeDefinition(), shapes[0]);
    EXPECT_EQ(symbol->RenderInformations()[1]->shapeDefinition(), shapes[4]);
    EXPECT_EQ(symbol->sceneObject().childCount(), 2U);
    ASSERT_EQ(symbol->ParametricHandleShapes.size(), 1U);
    EXPECT_EQ(symbol->ParametricHandleShapes[0], shapes[1]);
    EXPECT_EQ(symbol->GetColor(), blue);
    EXPECT_FALSE(symbol->HandleBehaviour()->Scalable());

    // Drawing again replaces the solids, it does not add to them.
    symbol->RecalculateShapesFromProperties({shapes[4]}, blue);
    // The new set has one drawable shape and no handle, so the two old solids, their child objects
    // and the kept handle must be gone as soon as the call returns.
    EXPECT_EQ(symbol->RenderInformations().size(), 1U);
    EXPECT_EQ(symbol->sceneObject().childCount(), 1U);
    EXPECT_TRUE(symbol->ParametricHandleShapes.empty());
}

// A symbol's body of kind `Item`, placed at `at`, of aspect `aspect`, with every cell it has set to `value`
// (port sizes, lengths, diameters) and the symbol's colour for the item.
template <class Item>
std::unique_ptr<Item> BodyAt(const Vector3D& at, int aspect = 0, const char* value = "0.2") {
    auto body = std::make_unique<Item>();
    body->GlobalScale = 0.5;
    body->Aspect = aspect;
    body->SetColor(255, 255, 0, 255);
    body->TransformationMatrix = math::Helper::GetTransformationMatrix(Vector3D(), at);
    // The cells are taken as pointers because a body may hold null for one of them; such a cell is
    // skipped below. The same value also goes into cells such as EndType and CrossSectionShape, so
    // a test that needs a particular value there has to set it after this call, not before.
    for (math::TreeCell* cell : {body->TerminationClass,
                                 body->FlangeOrHubThickness,
                                 body->PipingInsideDiameter,
                                 body->FlangeProjectionOrSocketOffset,
                                 body->FlangeOrHubOutsideDiameter,
                                 body->PipingOutsideDiameter,
                                 body->RaisedFaceOrSocketDiameter,
                                 body->SeatingOrGrooveOrSocketDepth,
                                 body->L1,
                                 body->L2,
                                 body->D1,
                                 body->EndType,
                                 body->Width,
                                 body->Depth,
                                 body->CornerRadius,
                                 body->FlangeWidth,
                                 body->Thickness,
                                 body->CrossSectionShape,
                                 body->DimensionBaseOuter,
                                 body->EndPrep,
                                 body->FlowDirection,
                                 body->PortDepth,
                                 body->PortIndex,
                                 body->PortStatus,
                                 body->SymbolDefinition,
                                 body->V}) {
        if (cell != nullptr) {
            cell->SetNumericValue(value);
        }
    }
    return body;
}

// Every port and marked place of a symbol is drawn, whatever its aspect, beside its solids: vessel heads,
// lettering, piping (also smart) and duct ends in the item's colour, the markers of cables, trays, points
// and operators in their own colour, which a new item colour leaves alone. Handles stay the modifier's.
TEST(SketchParametricSymbolTest, PortsMarkersVesselEndsAndLetteringAreDrawnWithTheSolids) {
    engine::Scene scene;
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache(storage);
    const SketchItemKit kit(SketchRenderServices{&cache, nullptr});
    auto* view = scene.CreateObject("View");

    auto end = BodyAt<math::items::VesselEnd>(Vector3D(1, 0, 0), 0, "1");
    end->EndType->SetNumericValue("0");
    auto text = BodyAt<math::items::ExtrudedText>(Vector3D(2, 0, 0));
    text->T1->SetNumericValue("AB");
    // Aspect 3 is past the limit that applies to solids. This end and the duct, cable, tray,
    // point, datum and operator bodies below, with aspects 2 to 5, show that the limit does not
    // hold for ports and markers.
    auto smart = BodyAt<math::connectors::SmartPipingConnector>(Vector3D(3, 0, 0), 3);
    smart->TerminationClass->SetNumericValue("10");
    auto duct = BodyAt<math::connectors::HvacConnector>(Vector3D(4, 0, 0), 3);
    duct->CrossSectionShape->SetNumericValue("4");
    auto cable = BodyAt<math::connectors::CableConnector>(Vector3D(5, 0, 0), 4);
    auto tray = BodyAt<math::connectors::CableTrayConnector>(Vector3D(6, 0, 0), 4);
    auto point = BodyAt<math::items::Point>(Vector3D(7, 0, 0), 2);
    auto datum = BodyAt<math::connectors::DatumPoint>(Vector3D(8, 0, 0), 2);
    auto operatorBody = BodyAt<math::connectors::OperatorC>(Vector3D(9, 0, 0), 5);
    auto circle = BodyAt<math::items::Circle>(Vector3D(10, 0, 0));

    const Color blue(0, 0, 1, 1);
    // Yellow is the colour BodyAt gives each body, 255, 255, 0 scaled to 1, 1, 0, so the markers
    // expected in it show their body's own colour. The operator is expected in red although its
    // body was set to yellow as well.
    const Color yellow(1, 1, 0, 1);
    const Color red(1, 0, 0, 1);
    struct Case {
        std::shared_ptr<const math::ShapeDefinition> shape;
        std::optional<Color> colour;  // none: drawn in the item's colour; also none for what is not drawn
        bool drawn = true;
    };
    // The nine drawn cases come first and the two undrawn ones last. The colour check at the end
    // pairs solid i with case i and needs this order; an undrawn case placed earlier would shift
    // the pairs after it.
    const std::vector<Case> cases{
        {std::make_shared<math::VesselEndShapeDefinition>(*end), std::nullopt},
        {std::make_shared<math::ExtrudedTextShapeDefinition>(*text), std::nullopt},
        {std::make_shared<math::SmartPipingConnectorShapeDefinition>(*smart), std::nullopt},
        {std::make_shared<math::HvacConnectorShapeDefinition>(*duct), std::nullopt},
        {std::make_shared<math::CableConnectorShapeDefinition>(*cable), yellow},
        {std::make_shared<math::CableTrayConnectorShapeDefinition>(*tray), yellow},
        {std::make_shared<math::PointShapeDefinition>(*point), yellow},
        {std::make_shared<math::DatumPointShapeDefinition>(*datum), yellow},
        {std::make_shared<math::OperatorShapeDefinition>(*operatorBody), red},
        {std::make_shared<math::CircleShapeDefinition>(*circle), std::nullopt, false},
        {AngularHandle(), std::nullopt, false},
    };
    SketchParametricSymbol::Shapes shapes;
    for (const Case& c : cases) {
        shapes.push_back(c.shape);
    }
    auto* symbol = kit.CreateParametricSymbol(view, "Vessel.xlsx", "A", shapes, {}, blue);
    const auto& drawn = symbol->RenderInformations();
    std::size_t next = 0;
    for (const Case& c : cases) {
        const std::string kind = std::to_string(static_cast<int>(c.shape->ShapeType()));
        if (!c.drawn) {
            // The circle and the handle are reached with all nine solids matched, so next is 9 and
            // the first half of the condition holds. The second half serves an undrawn case placed
            // between drawn ones.
            EXPECT_TRUE(next >= drawn.size() || drawn[next]->shapeDefinition() != c.shape) << kind;
            continue;
        }
        ASSERT_LT(next, drawn.size()) << "kind " << kind << " is not drawn";
        RenderInformation* information = drawn[next++];
        EXPECT_EQ(information->shapeDefinition(), c.shape) << kind;
        EXPECT_NE(information->mesh(), nullptr) << kind;
        auto* behaviour = information->GetComponent<SketchItemMaterialBehaviour>();
        ASSERT_NE(behaviour, nullptr) << kind;
        EXPECT_EQ(behaviour->CurrentColor(), c.colour.value_or(blue)) << kind;
    }
    EXPECT_EQ(next, drawn.size());
    EXPECT_EQ(symbol->ParametricHandleShapes.size(), 1U);

    // A new colour of the item reaches its solids and ends, not its markers.
    const Color green(0, 1, 0, 1);
    symbol->ChangeColor(green);
    // The list is a reference to the symbol's own, so it is read here as it stands after the
    // colour change. Cases without a colour of their own, such as the vessel end, must now be
    // green, while the cable must still be yellow.
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        auto* behaviour = drawn[i]->GetComponent<SketchItemMaterialBehaviour>();
        EXPECT_EQ(behaviour->CurrentColor(), cases[i].colour.value_or(green)) << i;
    }
}

}  // namespace
}  // namespace qzr::sketches::items
