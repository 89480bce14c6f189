#include "sketches/items/SketchParametricSymbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/HandleMarkers.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/text/NumberText.h"
#include "model/meshes/MeshCache.h"
#include "sketches/items/SketchItemHandleBehaviour.h"
#include "sketches/items/SketchItemKit.h"

namespace qzr::sketches::items {
namespace {

using math::Vector3D;
using math::types::Color;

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

    auto hidden = std::make_shared<math::SphereShapeDefinition>(0, 1, Vector3D(), Vector3D());
    hidden->Visible = false;
    auto otherAspect = std::make_shared<math::BoxShapeDefinition>(2, 1, 1, 1, Vector3D(), Vector3D());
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
    EXPECT_EQ(symbol->RenderInformations().size(), 1U);
    EXPECT_EQ(symbol->sceneObject().childCount(), 1U);
    EXPECT_TRUE(symbol->ParametricHandleShapes.empty());
}

}  // namespace
}  // namespace qzr::sketches::items
