#include "sketches/modifiers/SketchParametricSymbolModifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/HandleMarkers.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/text/NumberText.h"
#include "model/meshes/MeshCache.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchParametricSymbol.h"
#include "sketches/modifiers/IModifierEnvironment.h"
#include "sketches/modifiers/ModifierTargets.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"
#include "sketches/modifiers/SketchModifierTarget.h"
#include "sketches/modifiers/StillModifierEnvironmentTestSupport.h"

namespace qzr::sketches::modifiers {
namespace {

using math::Vector3D;
using math::types::Ray;
constexpr double kPi = std::numbers::pi;
constexpr double kDegree = kPi / 180.0;

// A camera looking along the engineering x axis (scene right): the screen point (u, v) is the engineering
// point (y, z) = (u, v) of the plane x = 0, so a pointer is written in metres of the symbol's y-z plane.
// For the linear handle a camera looking down the engineering y axis (scene forward): (u, v) is (x, z).
class HandleEnvironment final : public StillModifierEnvironment {
public:
    bool AlongX = true;
    std::vector<items::SketchItem*> Recorded;

    std::optional<Ray> PointerRay(const Vector2& p) const override {
        return AlongX ? Ray({-10.0F, p.y, p.x}, Vector3::right) : Ray({p.x, p.y, -10.0F}, Vector3::forward);
    }
    Vector3 WorldToScreenPoint(const Vector3& p) const override {
        return AlongX ? Vector3{p.z, p.y, 0.0F} * 100.0F : Vector3{p.x, p.y, 0.0F} * 100.0F;
    }
    float IgnoreSnappingDistancePixels() const override { return 1.0F; }
    void RecordChange(items::SketchItem& item) override { Recorded.push_back(&item); }
};

// The number at the start of a parameter's text ("1.235 m", "44 deg").
double Leading(const descriptors::DynamicPropertyMap& properties, const std::string& key, double fallback) {
    if (!properties.contains(key) || !properties.at(key)) {
        return fallback;
    }
    const std::string& text = *properties.at(key);
    return math::Helper::DoubleParseInvariant(text.substr(0, text.find(' ')));
}

math::Body& HandleBody(math::Body& body, double value, double minimum, double maximum, bool angular) {
    body.GlobalScale = 1.0;
    body.TransformationMatrix = math::Helper::GetTransformationMatrix(Vector3D(), Vector3D());
    (angular ? body.A1Min : body.L1Min)->SetNumericValue(math::ToInvariantString(minimum));
    (angular ? body.A1Max : body.L1Max)->SetNumericValue(math::ToInvariantString(maximum));
    body.UsesParameter->Formula = angular ? "Opening" : "Length";
    body.UsesParameter->SetNumericValue(math::ToInvariantString(value));
    return body;
}

// A symbol as its definition draws it: a box as long as its "Length", a linear handle for the length
// (0.1 to 5 m) and an angular handle for its "Opening" (0 to 90 degrees).
constexpr std::size_t kHandles = 2;
items::SketchParametricSymbol::Shapes SymbolShapes(const descriptors::DynamicPropertyMap& properties) {
    const double length = Leading(properties, "Symbol Attributes/Length", 1.0);
    const double opening = Leading(properties, "Symbol Attributes/Opening", 30.0) * kDegree;
    math::connectors::Port linearBody;
    math::connectors::Port angularBody;
    return {
        std::make_shared<math::BoxShapeDefinition>(0, length, 0.2, 0.2, Vector3D(), Vector3D()),
        std::make_shared<math::LinearHandleShapeDefinition>(HandleBody(linearBody, length, 0.1, 5, false)),
        std::make_shared<math::AngularHandleShapeDefinition>(
            HandleBody(angularBody, opening, 0, 90 * kDegree, true)),
    };
}

class SketchParametricSymbolModifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        symbol = kit.CreateParametricSymbol(view, "Valve.xlsx", "A", {}, {}, math::types::Color(1, 0, 0, 1));
        symbol->ShapesForProperties = SymbolShapes;
        symbol->RecalculateShapesFromProperties(symbol->GetColor());
        drawer.CreateHandles(*symbol, items::SketchEditMode::Move,
                             CreateModifierTarget(*symbol, &environment));
    }
    template <typename Kind>
    Kind* Handle() const {
        for (auto* handle : drawer.Handles()) {
            if (auto* kind = dynamic_cast<Kind*>(handle)) {
                return kind;
            }
        }
        return nullptr;
    }
    // A drag from the handle's place to each pointer in turn.
    static void Drag(SketchItemModifier& handle, const std::vector<Vector2>& pointers) {
        handle.OnBeginDrag({{0, 0}});
        for (const Vector2& pointer : pointers) {
            handle.OnDrag({pointer});
        }
        handle.OnEndDrag({pointers.back()});
    }
    std::string Parameter(const std::string& name) const {
        const auto& value = symbol->DynamicProperties.at("Symbol Attributes/" + name);
        return value.value_or("(none)");
    }

    engine::Scene scene;
    std::shared_ptr<model::streaming::MeshStorage> storage =
        std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    items::SketchItemKit kit{items::SketchRenderServices{&cache, nullptr}};
    engine::SceneObject* view = scene.CreateObject("View");
    HandleEnvironment environment;
    SketchItemHandleDrawer drawer{*view, items::SketchRenderServices{&cache, nullptr}, environment};
    items::SketchParametricSymbol* symbol = nullptr;
};

TEST_F(SketchParametricSymbolModifierTest, EveryHandleShapeOfTheSymbolGetsAHandleOfItsKindAtItsValue) {
    ASSERT_EQ(symbol->ParametricHandleShapes.size(), kHandles);
    auto* linear = Handle<LinearHandleModifier>();
    auto* angular = Handle<AngularHandleModifier>();
    ASSERT_NE(linear, nullptr);
    ASSERT_NE(angular, nullptr);
    EXPECT_EQ(linear->HandleShape, symbol->ParametricHandleShapes[0]);
    EXPECT_EQ(angular->HandleShape, symbol->ParametricHandleShapes[1]);
    EXPECT_EQ(linear->sceneObject().name(), "PARAMETRICHANDLEOBJECT");
    // The linear handle stands on its axis (engineering and scene x) at the length, the angular one a unit
    // from the origin turned by the opening from the engineering y axis towards z (scene z towards y).
    const Vector3 atLength = linear->transform().position();
    EXPECT_NEAR(atLength.x, 1.0F, 1e-5F);
    EXPECT_NEAR(atLength.y, 0.0F, 1e-5F);
    const Vector3 onArc = angular->transform().position();
    EXPECT_NEAR(onArc.z, std::cos(30 * kDegree), 1e-5);
    EXPECT_NEAR(onArc.y, std::sin(30 * kDegree), 1e-5);
    // The angular handle shows its opening as an arc below the symbol; the linear one has none.
    ASSERT_EQ(angular->HandleDimensionComponents.size(), 1U);
    EXPECT_EQ(angular->HandleDimensionComponents[0].first->parent(), &symbol->sceneObject());
    const auto* arc = dynamic_cast<const math::RectangularTorusShapeDefinition*>(
        angular->HandleDimensionComponents[0].second.get());
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->Angle, 30 * kDegree, 1e-9);
    EXPECT_TRUE(linear->HandleDimensionComponents.empty());

    // Drawn again for parameters typed elsewhere (the properties), the handles follow when placed again.
    symbol->DynamicProperties.insert_or_assign("Symbol Attributes/Length", std::string("3 m"));
    symbol->DynamicProperties.insert_or_assign("Symbol Attributes/Opening", std::string("60 deg"));
    symbol->RecalculateShapesFromProperties(symbol->GetColor());
    drawer.RepositionHandles(*symbol);
    EXPECT_NEAR(linear->transform().position().x, 3.0F, 1e-5F);
    EXPECT_NEAR(angular->transform().position().y, std::sin(60 * kDegree), 1e-5);
    ASSERT_EQ(angular->HandleDimensionComponents.size(), 1U);
    EXPECT_NEAR(dynamic_cast<const math::RectangularTorusShapeDefinition&>(
                    *angular->HandleDimensionComponents[0].second)
                    .Angle,
                60 * kDegree, 1e-9);
}

TEST_F(SketchParametricSymbolModifierTest,
       ALinearDragWritesTheLengthInStepsOfFiveMillimetresWithinItsLimits) {
    environment.AlongX = false;
    struct Case {
        float pointer;
        std::string written;
    };
    for (const Case& c : {Case{1.2374F, "1.235 m"}, Case{0.5F, "0.5 m"}, Case{2.0026F, "2.005 m"},
                          Case{-0.3F, "0.1 m"}, Case{7.0F, "5 m"}}) {
        SCOPED_TRACE(c.written);
        auto* linear = Handle<LinearHandleModifier>();
        ASSERT_NE(linear, nullptr);
        const std::size_t recorded = environment.Recorded.size();
        Drag(*linear, {{c.pointer / 2, 0.3F}, {c.pointer, 0.3F}});
        EXPECT_EQ(Parameter("Length"), c.written);
        // One undo step per drag; the symbol was drawn again for the new length, and the handle followed.
        EXPECT_EQ(environment.Recorded.size(), recorded + 1);
        const double length = Leading(symbol->DynamicProperties, "Symbol Attributes/Length", 0);
        const auto* box = dynamic_cast<const math::BoxShapeDefinition*>(
            symbol->RenderInformations().at(0)->shapeDefinition().get());
        ASSERT_NE(box, nullptr);
        EXPECT_DOUBLE_EQ(box->Length1, length);
        EXPECT_EQ(linear->HandleShape, symbol->ParametricHandleShapes[0]);
        EXPECT_NEAR(linear->transform().position().x, length, 1e-5);
    }
}

TEST_F(SketchParametricSymbolModifierTest, AnAngularDragWritesWholeDegreesAndTakesTheNearerLimitBeyondThem) {
    struct Case {
        double pointerDegrees;
        std::string written;
    };
    for (const Case& c :
         {Case{44.4, "44 deg"}, Case{45.6, "46 deg"}, Case{12.0, "12 deg"}, Case{100.0, "90 deg"},
          Case{170.0, "90 deg"}, Case{300.0, "0 deg"}, Case{-10.0, "0 deg"}}) {
        SCOPED_TRACE(c.written);
        auto* angular = Handle<AngularHandleModifier>();
        ASSERT_NE(angular, nullptr);
        // Two metres out on the symbol's y-z plane at that angle from y towards z.
        const auto at = [](double degrees) {
            return Vector2{static_cast<float>(2 * std::cos(degrees * kDegree)),
                           static_cast<float>(2 * std::sin(degrees * kDegree))};
        };
        Drag(*angular, {at(c.pointerDegrees / 2), at(c.pointerDegrees)});
        EXPECT_EQ(Parameter("Opening"), c.written);
        const double opening = Leading(symbol->DynamicProperties, "Symbol Attributes/Opening", 0) * kDegree;
        EXPECT_EQ(angular->HandleShape, symbol->ParametricHandleShapes[1]);
        // The arc is made again for the new opening at the end of the drag, and the handle stands on it.
        ASSERT_EQ(angular->HandleDimensionComponents.size(), 1U);
        const auto* arc = dynamic_cast<const math::RectangularTorusShapeDefinition*>(
            angular->HandleDimensionComponents[0].second.get());
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(arc->Angle, opening, 1e-9);
        EXPECT_NEAR(angular->transform().position().z, std::cos(opening), 1e-5);
        EXPECT_NEAR(angular->transform().position().y, std::sin(opening), 1e-5);
    }
}

TEST_F(SketchParametricSymbolModifierTest, HandlesOfATurnedSymbolWorkInItsFrame) {
    // Turned a quarter about the vertical, the symbol's own x axis runs along the scene's z axis: the handle
    // stands on the turned axis, and a pointer along it sets the length.
    symbol->transform().setPosition({1, 0, 2});
    symbol->transform().setLocalEulerAngles({0, 90, 0});
    drawer.CreateHandles(*symbol, items::SketchEditMode::Move, CreateModifierTarget(*symbol, &environment));
    auto* linear = Handle<LinearHandleModifier>();
    ASSERT_NE(linear, nullptr);
    const Vector3 start = linear->transform().position();
    const Vector3 axis = (start - Vector3{1, 0, 2}).normalized();
    // One metre from the symbol along its axis.
    EXPECT_NEAR((start - Vector3{1, 0, 2}).magnitude(), 1.0F, 1e-5F);
    EXPECT_NEAR(std::fabs(axis.z), 1.0F, 1e-5F);
    // Looking down the scene's x axis, the screen's u is the scene's z.
    const float u = 2.0F + axis.z * 2.5F;
    Drag(*linear, {{u, 0.0F}});
    EXPECT_EQ(Parameter("Length"), "2.5 m");
    EXPECT_NEAR((linear->transform().position() - Vector3{1, 0, 2}).magnitude(), 2.5F, 1e-4F);
}

}  // namespace
}  // namespace qzr::sketches::modifiers

namespace qzr::sketches::modifiers {
namespace {

TEST_F(SketchParametricSymbolModifierTest, ASymbolThatGoesBeforeItsHandlesLeavesThemNothingToTouch) {
    auto* angular = Handle<AngularHandleModifier>();
    ASSERT_NE(angular, nullptr);
    ASSERT_EQ(angular->HandleDimensionComponents.size(), 1U);
    // The symbol and its arc go in one frame, its handles in the next.
    scene.Destroy(&symbol->sceneObject());
    scene.ProcessDestroyed();
    EXPECT_EQ(angular->HandleDimensionComponents[0].first.Get(), nullptr);
    drawer.DestroyHandles();
    scene.ProcessDestroyed();
    EXPECT_TRUE(drawer.Handles().empty());
}

}  // namespace
}  // namespace qzr::sketches::modifiers
