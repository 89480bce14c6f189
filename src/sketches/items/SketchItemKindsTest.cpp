/*
 * Checks the item kinds that SketchItemKit makes: their shapes, placement, meshes, colours,
 * deletion and handles. Each test builds items under one view object and reads the results back
 * from the item, its render information and its scene transforms. Many tests run a table of cases
 * whose factory lambdas make the item when the case's turn comes, with SCOPED_TRACE naming the
 * failing row. Two conventions recur in the expected numbers: an item's size sits in the scale of
 * its solid, and shape definitions have z up where the scene has y up.
 */
#include "sketches/items/SketchItemKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "model/meshes/MeshCache.h"
#include "sketches/items/SketchItemHandleBehaviour.h"
#include "sketches/items/SketchItemMaterialBehaviour.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/items/SketchUtils.h"

namespace qzr::sketches::items {
namespace {

using math::Vector3D;
using math::types::Color32;
using math::types::Color;
using math::types::Quaternion;
using math::types::Vector3;

constexpr double kPi = 3.14159265358979323846;

// Compares component by component, so a failure names the axis. This overload is for scene vectors
// in float.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4F) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The same for the double vectors of shape definitions, with a tighter tolerance.
void ExpectNear(const Vector3D& actual, const Vector3D& expected, double tolerance = 1e-5) {
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

// GoogleTest builds a new fixture for each test, so no items or cached meshes carry over. The
// order of the members matters: the cache is built from the storage, the controller sits on the
// view, and the kit takes the address of the cache and the controller, so each must be declared
// after what it uses.
class SketchItemKindsTest : public ::testing::Test {
protected:
    engine::Scene scene;
    std::shared_ptr<model::streaming::MeshStorage> storage =
        std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    engine::SceneObject* view = scene.CreateObject("View");
    SketchItemsController* controller = view->AddComponent<SketchItemsController>();
    SketchItemKit kit{SketchRenderServices{&cache, nullptr}, controller};
    const Color red{1, 0, 0, 1};
};

// What each kind of item is, as shape and placement, straight after it is made.
TEST_F(SketchItemKindsTest, EachKindIsDrawnAsItsShapeWithTheSizeInTheScaleOfItsSolid) {
    // One row holds how to make the item, what its solid and the item itself must look like in the
    // scene, and a check of the shape definition behind it.
    struct Case {
        std::string name;
        std::function<GenericSketchItem*()> make;
        math::ShapeType shapeType;
        Vector3 solidScale;
        Vector3 solidPosition;
        Vector3 itemPosition;
        std::function<void(const math::ShapeDefinition&)> check;
    };
    // All cases share this placement, so an item position other than {1, 2, 3} comes from the kind
    // itself.
    const ItemPlacement at{{1, 2, 3}, {}};
    // The solid is shifted back by half its length along its own long side: the cube of length 2
    // sits at x -1, the lying cylinder of length 4 at x -2, and the standing cylinder and the
    // column of length 3 at y -2 and y -1.5. The brace has no such shift. The sphere of diameter 2
    // is raised instead: 2 + 1 for the radius + 0.05 gives y 3.05.
    const Case cases[] = {
        {"cube",
         [&] {
             return kit.CreateBox(view, SketchItemType::Cube, {2, 0.5F, 3}, at, red);
         },
         math::ShapeType::Box,
         {2, 0.5F, 3},
         {-1, 0, 0},
         {1, 2, 3},
         [](const math::ShapeDefinition& shape) {
             // The cast is to a reference, so a wrong shape type throws and fails the test instead
             // of reading a null pointer.
             const auto& box = dynamic_cast<const math::BoxShapeDefinition&>(shape);
             EXPECT_DOUBLE_EQ(box.Length1, 2);
             EXPECT_DOUBLE_EQ(box.Length2, 0.5);
             EXPECT_DOUBLE_EQ(box.Length3, 3);
             ExpectNear(box.Translation(), {-1, 0, 0});
         }},
        {"lying equipment",
         [&] { return kit.CreateEquipment(view, SketchItemType::EquipmentHorizontal, 1, 4, at, red); },
         math::ShapeType::Cylinder,
         {4, 1, 1},
         {-2, 0, 0},
         {1, 2, 3},
         [](const math::ShapeDefinition& shape) {
             const auto& cylinder = dynamic_cast<const math::CylinderShapeDefinition&>(shape);
             EXPECT_DOUBLE_EQ(cylinder.Diameter, 1);
             EXPECT_DOUBLE_EQ(cylinder.Length, 4);
             // A lying cylinder needs no turn, since its length already runs along x.
             ExpectNear(cylinder.Rotation(), {0, 0, 0});
         }},
        {"standing equipment",
         [&] { return kit.CreateEquipment(view, SketchItemType::EquipmentVertical, 1, 4, at, red); },
         math::ShapeType::Cylinder,
         {4, 1, 1},
         {0, -2, 0},
         {1, 2, 3},
         [](const math::ShapeDefinition& shape) {
             // Turned about the vertical's neighbour so that its length runs up: engineering Z-up is scene y.
             ExpectNear(shape.Translation(), {0, 0, -2});
             // A quarter turn either way lays the length along the vertical, so the sign is left
             // open.
             EXPECT_NEAR(std::abs(shape.Rotation().Y), kPi / 2, 1e-5);
         }},
        {"sphere, standing on its point",
         [&] { return kit.CreateSphere(view, 2, at, red); },
         math::ShapeType::Sphere,
         {2, 2, 2},
         {0, 0, 0},
         {1, 3.05F, 3},
         [](const math::ShapeDefinition& shape) {
             EXPECT_DOUBLE_EQ(dynamic_cast<const math::SphereShapeDefinition&>(shape).Diameter, 2);
             EXPECT_EQ(shape.Aspect, 1);
         }},
        {"column",
         [&] { return kit.CreateSteel(view, SketchItemType::Column, 3, SteelProfiles::HEB200, at, red); },
         math::ShapeType::ExtrudedSolid,
         {3, 0.2F, 0.2F},
         {0, -1.5F, 0},
         {1, 2, 3},
         [](const math::ShapeDefinition& shape) {
             const auto& solid = dynamic_cast<const math::ExtrudedSolidShapeDefinition&>(shape);
             EXPECT_DOUBLE_EQ(solid.Length, 3);
             SteelHEB heb;
             // The expected outline comes from the profile class itself, so this checks that the
             // solid takes it over point by point, while the measures have a test of their own.
             const auto outline = heb.GetVerticesByProfile(SteelProfiles::HEB200);
             ASSERT_EQ(solid.Vertices.size(), outline.size());
             for (std::size_t i = 0; i < outline.size(); ++i) {
                 EXPECT_DOUBLE_EQ(solid.Vertices[i].X, outline[i].X);
                 EXPECT_DOUBLE_EQ(solid.Vertices[i].Y, outline[i].Y);
             }
         }},
        {"brace",
         [&] { return kit.CreateSteel(view, SketchItemType::Brace, 2, SteelProfiles::HEB100, at, red); },
         math::ShapeType::ExtrudedSolid,
         {2, 0.1F, 0.1F},
         {0, 0, 0},
         {1, 2, 3},
         [](const math::ShapeDefinition& shape) {
             EXPECT_DOUBLE_EQ(dynamic_cast<const math::ExtrudedSolidShapeDefinition&>(shape).Length, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item is made here and not when the table is built, so a failure while making it is
        // reported under the case's name.
        auto* item = c.make();
        auto* solid = item->renderInformation();
        // ASSERT stops the test at a null, because the lines after it dereference the pointer.
        ASSERT_NE(solid, nullptr);
        ASSERT_NE(solid->shapeDefinition(), nullptr);
        EXPECT_EQ(solid->shapeDefinition()->ShapeType(), c.shapeType);
        ASSERT_NE(solid->mesh(), nullptr);
        // The mesh filter must draw the very mesh the render information holds, not an equal one.
        EXPECT_EQ(solid->GetComponent<engine::MeshFilter>()->sharedMesh(), solid->mesh());
        // The extruded solids' cross scale is the profile's extent as the cache normalises it.
        if (c.shapeType == math::ShapeType::ExtrudedSolid) {
            EXPECT_NEAR(solid->transform().localScale().x, c.solidScale.x, 1e-4F);
        } else {
            ExpectNear(solid->transform().localScale(), c.solidScale);
        }
        ExpectNear(solid->transform().localPosition(), c.solidPosition);
        // The item carries the placement and its solid the offset, so the two local positions are
        // checked separately.
        ExpectNear(item->transform().localPosition(), c.itemPosition);
        EXPECT_EQ(item->GetColor(), red);
        c.check(*solid->shapeDefinition());
    }
}

// The cached mesh is independent of size, because the size lives in the scale: boxes of 1 x 1 x 1
// and 5 x 2 x 7 must end up with the same mesh object, and the same one in the storage.
TEST_F(SketchItemKindsTest, EqualShapesOfOtherSizesShareOneCachedMesh) {
    auto* a = kit.CreateBox(view, SketchItemType::Cube, {1, 1, 1}, {}, red);
    auto* b = kit.CreateBox(view, SketchItemType::Cube, {5, 2, 7}, {}, red);
    EXPECT_EQ(a->renderInformation()->mesh(), b->renderInformation()->mesh());
    EXPECT_EQ(a->renderInformation()->meshStorageMesh(), b->renderInformation()->meshStorageMesh());
}

// Vertex colours go into a copy of the shared mesh that only that item draws: its twin of the same shape,
// and the cached mesh itself, stay as they were. A change of size keeps the copy; a new shape is coloured
// too.
TEST_F(SketchItemKindsTest, VertexColoursColourOnlyTheirOwnItem) {
    auto* painted = kit.CreateBox(view, SketchItemType::Cube, {1, 1, 1}, {}, red);
    auto* twin = kit.CreateBox(view, SketchItemType::Cube, {2, 3, 4}, {{3, 0, 0}, {}}, red);
    auto* solid = painted->renderInformation();
    // Kept for the whole test: the later comparisons by pointer tell the shared mesh from the
    // copy.
    const auto shared = solid->mesh();
    ASSERT_EQ(shared, twin->renderInformation()->mesh());
    // Reads the mesh that is really drawn, from the mesh filter. After painting it differs from
    // the render information's mesh(), which stays the cached one.
    const auto drawn = [](SketchItem& item) {
        return item.GetComponentInChildren<engine::MeshFilter>(true)->sharedMesh();
    };
    const Color32 blue(0, 0, 255, 255);
    const auto allBlue = [&](const engine::Mesh& mesh) {
        // The count is checked first because all_of is true for an empty range, so a mesh without
        // vertices or colours would otherwise pass as blue.
        return mesh.vertexCount() > 0 && mesh.colors32().size() == static_cast<std::size_t>(mesh.vertexCount()) &&
               std::all_of(mesh.colors32().begin(), mesh.colors32().end(),
                           [&](const Color32& c) { return c == blue; });
    };
    // The colour is given in floats and stored in bytes: (0, 0, 1, 1) becomes the (0, 0, 255, 255)
    // compared against.
    solid->materialBehaviour()->ApplyColorAsVertexColors(Color(0, 0, 1, 1));
    const auto copy = drawn(*painted);
    ASSERT_NE(copy, shared) << "the painted item draws a copy";
    EXPECT_TRUE(allBlue(*copy));
    // Vertices and indices are equal by value although the meshes are two objects, so the copy
    // differs from its source in its colours.
    EXPECT_EQ(copy->vertices(), shared->vertices());
    EXPECT_EQ(copy->GetIndices(0), shared->GetIndices(0));
    EXPECT_EQ(drawn(*twin), shared) << "its twin draws the shared mesh";
    EXPECT_TRUE(shared->colors32().empty()) << "which has no colours";
    EXPECT_EQ(solid->mesh(), shared) << "the shape's mesh is still the cached one";

    // Still a box at the same translation, just with lengths 4, 5 and 6, which needs no new mesh
    // and so no new copy.
    solid->setShapeDefinition(std::make_shared<math::BoxShapeDefinition>(
        0, 4, 5, 6, Vector3D(), solid->shapeDefinition()->Translation()));
    EXPECT_EQ(drawn(*painted), copy) << "a change of size keeps the copy";
    // A sphere needs another mesh, so the old copy no longer fits and a new one must be made and
    // painted.
    solid->setShapeDefinition(std::make_shared<math::SphereShapeDefinition>(1, 2, Vector3D(), Vector3D()));
    ASSERT_NE(drawn(*painted), solid->mesh());
    EXPECT_TRUE(allBlue(*drawn(*painted))) << "the new shape is coloured as well";
    // The same vertex count as the sphere's cached mesh shows that the new copy was taken from it
    // and not from the box.
    EXPECT_EQ(drawn(*painted)->vertexCount(), solid->mesh()->vertexCount());
    EXPECT_EQ(drawn(*twin), shared);
}

TEST_F(SketchItemKindsTest, AChangeOfSizeAloneOnlyRescales) {
    // Made a quarter opaque, so that the default colour below can be told from the initial one.
    auto* item = kit.CreateBox(view, SketchItemType::Cube, {1, 1, 1}, {}, Color(0, 1, 0, 0.25F));
    auto* solid = item->renderInformation();
    // The first mesh adds the material behaviour, whose default colour is the initial one made opaque.
    auto* behaviour = solid->materialBehaviour();
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->DefaultColor(), Color(0, 1, 0, 1));
    // A colour and opacity unlike the default, so a behaviour reset by the shape changes below
    // would show.
    behaviour->SetColor(Color(0, 0, 1, 0.5F), false);
    const auto mesh = solid->mesh();
    // The cache entry is compared along with the mesh, to show that a resize does not go back to
    // the cache for another one.
    const auto entry = solid->cacheEntry();

    solid->setShapeDefinition(std::make_shared<math::BoxShapeDefinition>(
        0, 4, 5, 6, Vector3D(), solid->shapeDefinition()->Translation()));
    EXPECT_EQ(solid->mesh(), mesh);
    EXPECT_EQ(solid->cacheEntry(), entry);
    EXPECT_EQ(behaviour->CurrentColor(), Color(0, 0, 1, 0.5F));
    // The three lengths of the new box arrive unchanged as the scale of the solid.
    ExpectNear(solid->transform().localScale(), {4, 5, 6});

    // Another shape kind is a new mesh that keeps the colour and opacity shown.
    solid->setShapeDefinition(std::make_shared<math::SphereShapeDefinition>(1, 2, Vector3D(), Vector3D()));
    // The counterpart of the resize: both mesh and entry change with the kind of shape, while the
    // behaviour's colour must survive.
    EXPECT_NE(solid->mesh(), mesh);
    EXPECT_NE(solid->cacheEntry(), entry);
    EXPECT_EQ(behaviour->CurrentColor(), Color(0, 0, 1, 0.5F));
}

TEST_F(SketchItemKindsTest, SizesAreReadBackFromTheScaleOfTheSolid) {
    // One row holds an item, the scale a drag would leave on its solid, and the sizes the shape
    // must then report.
    struct Case {
        const char* name;
        std::function<GenericSketchItem*()> make;
        Vector3 scale;
        std::function<void(const math::ShapeDefinition&)> check;
    };
    // Each scale differs from the one the item starts with, so a shape that was not updated fails.
    // For the cylinder made with diameter 2 and length 2, the scale {4, 1, 1} must read back as
    // length 4 from x and diameter 1 from the other axes.
    const Case cases[] = {
        {"box",
         [&] {
             return kit.CreateBox(view, SketchItemType::Cube, {1, 1, 1}, {}, red);
         },
         {2, 0.5F, 3},
         [](const math::ShapeDefinition& s) {
             const auto& box = dynamic_cast<const math::BoxShapeDefinition&>(s);
             EXPECT_NEAR(box.Length1, 2, 1e-6);
             EXPECT_NEAR(box.Length2, 0.5, 1e-6);
             EXPECT_NEAR(box.Length3, 3, 1e-6);
         }},
        {"cylinder",
         [&] { return kit.CreateEquipment(view, SketchItemType::EquipmentHorizontal, 2, 2, {}, red); },
         {4, 1, 1},
         [](const math::ShapeDefinition& s) {
             const auto& cylinder = dynamic_cast<const math::CylinderShapeDefinition&>(s);
             EXPECT_NEAR(cylinder.Length, 4, 1e-6);
             EXPECT_NEAR(cylinder.Diameter, 1, 1e-6);
         }},
        {"sphere",
         [&] { return kit.CreateSphere(view, 1, {}, red); },
         {3, 3, 3},
         [](const math::ShapeDefinition& s) {
             EXPECT_NEAR(dynamic_cast<const math::SphereShapeDefinition&>(s).Diameter, 3, 1e-6);
             EXPECT_EQ(s.Aspect, 1);
         }},
        {"steel",
         [&] { return kit.CreateSteel(view, SketchItemType::Brace, 1, SteelProfiles::HEB300, {}, red); },
         {5, 1, 1},
         [](const math::ShapeDefinition& s) {
             const auto& solid = dynamic_cast<const math::ExtrudedSolidShapeDefinition&>(s);
             EXPECT_NEAR(solid.Length, 5, 1e-6);
             // Reading the scale back changes the length and keeps the outline with its 13 points.
             EXPECT_EQ(solid.Vertices.size(), 13U);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* solid = c.make()->renderInformation();
        // Has to come before the scale is touched, since CancelTransformation returns to the state
        // held at this point.
        solid->StartTransformation();
        const auto before = solid->shapeDefinition();
        const auto scaleBefore = solid->transform().localScale();
        solid->transform().setLocalScale(c.scale);
        // Setting the transform's scale does not by itself change the definition that is checked
        // next; this call carries the scale over into it.
        solid->SetShapeFromSketchItem();
        c.check(*solid->shapeDefinition());
        // A cancelled drag brings back the shape and the scale of its start.
        solid->CancelTransformation();
        // Compares pointers: cancelling puts back the same definition object, not a rebuilt equal
        // one.
        EXPECT_EQ(solid->shapeDefinition(), before);
        ExpectNear(solid->transform().localScale(), scaleBefore);
    }
}

// Shape definitions and the scene swap y and z, so the translation (1, 3, 2) of a shape is the
// position (1, 2, 3) in the scene, and the other way round.
TEST_F(SketchItemKindsTest, ShapesAndTheSceneExchangeTheirAxes) {
    auto* object = scene.CreateObject("Solid", view);
    // The solid is put together by hand here, without the kit, so the test has to add the mesh
    // filter and hand over the services itself.
    object->AddComponent<engine::MeshFilter>();
    auto* solid = object->AddComponent<BoxRenderInformation>();
    solid->setServices({&cache, nullptr});
    // Must be set before Initialize, which places the object by it.
    solid->InitialShapeDefinition =
        std::make_shared<math::BoxShapeDefinition>(0, 1, 1, 1, Vector3D(0, 0, kPi / 2), Vector3D(1, 3, 2));
    solid->Initialize();
    ExpectNear(object->transform().localPosition(), {1, 2, 3});
    // Swapping two axes mirrors the space, so the sign of a turn flips: +90 degrees about the
    // shape's z is -90 degrees about the scene's up.
    const Vector3 turned = object->transform().localRotation() * Vector3::right;
    // Compares a turned vector and not the quaternions, because a quaternion and its negative
    // stand for the same turn.
    ExpectNear(turned, Quaternion::AngleAxis(-90, Vector3::up) * Vector3::right);

    // Clears the turn so that the way back is checked for the position alone.
    object->transform().setLocalRotation(Quaternion::identity);
    solid->SetShapeFromSketchItem();
    ExpectNear(solid->shapeDefinition()->Translation(), {1, 3, 2});
    // The view has not been moved, so the engineering definition has the same translation as the
    // local one.
    const auto engineering = solid->GetEngineeringShapeDefinition();
    ExpectNear(engineering->Translation(), {1, 3, 2});
}

TEST_F(SketchItemKindsTest, TheMapKnowsExactShapeTypesOnly) {
    // Adds nothing to the box; it differs in its dynamic type alone, which is what the map must
    // notice.
    struct DerivedBox final : math::BoxShapeDefinition {
        using math::BoxShapeDefinition::BoxShapeDefinition;
    };
    const math::BoxShapeDefinition box(0, 1, 1, 1, Vector3D(), Vector3D());
    const DerivedBox derived(0, 1, 1, 1, Vector3D(), Vector3D());
    EXPECT_TRUE(ShapeRenderMap::Contains(box));
    // A lookup by exact type does not fall back to the base class, so a new shape type needs an
    // entry of its own even when it derives from a known one.
    EXPECT_FALSE(ShapeRenderMap::Contains(derived));
    auto* object = scene.CreateObject("Symbol part", view);
    auto* information = ShapeRenderMap::GetRenderInformationFromShapeDefinition(box, *object, kit.services());
    EXPECT_NE(dynamic_cast<BoxRenderInformation*>(information), nullptr);
    // The smallest outline with an area, a triangle, serves for a solid that is no steel profile.
    const math::ExtrudedSolidShapeDefinition extruded(0, 1, 1, {{0, 0}, {1, 0}, {0, 1}}, Vector3D(),
                                                      Vector3D());
    auto* plain = ShapeRenderMap::GetRenderInformationFromShapeDefinition(extruded, *object, kit.services());
    // typeid demands the exact class, where a dynamic_cast would accept a derived one as well.
    EXPECT_EQ(typeid(*plain), typeid(ExtrudedSolidRenderInformation));
    // An unlisted type throws and does not return null, so callers that cannot be sure should ask
    // Contains first.
    EXPECT_THROW(ShapeRenderMap::GetRenderInformationFromShapeDefinition(derived, *object, kit.services()),
                 base::KeyNotFoundError);
    // The unknown kind has an add function of its own that no shape leads to.
    auto* unknown = ShapeRenderMap::AddUnknownRenderInformation(*object);
    EXPECT_EQ(typeid(*unknown), typeid(UnknownRenderInformation));
    auto* hexagonal = ShapeRenderMap::AddHexagonalSolidRenderInformation(*object);
    EXPECT_EQ(typeid(*hexagonal), typeid(HexagonRenderInformation));
}

TEST_F(SketchItemKindsTest, HebProfilesHaveTheirMeasuresAndAClosedOutline) {
    // The profile is an int so that the table can also hold numbers that stand for no listed
    // measures.
    struct Case {
        int profile;
        double height, width, web, flange;
    };
    // Measures are in millimetres, while SteelHEB reports metres: the height 260 of profile 3 must
    // come back as 0.26. The last two rows, 12 and -1, show that such values get the same measures
    // as profile 0.
    const Case cases[] = {{0, 100, 100, 6, 10},   {3, 260, 260, 10, 17.5}, {5, 400, 300, 13.5, 24},
                          {9, 1000, 300, 19, 36}, {12, 100, 100, 6, 10},   {-1, 100, 100, 6, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        SteelHEB heb;
        const auto outline = heb.GetVerticesByProfile(static_cast<SteelProfiles>(c.profile));
        EXPECT_DOUBLE_EQ(heb.Height(), c.height / 1000);
        EXPECT_DOUBLE_EQ(heb.Width(), c.width / 1000);
        EXPECT_DOUBLE_EQ(heb.Web(), c.web / 1000);
        EXPECT_DOUBLE_EQ(heb.Flange(), c.flange / 1000);
        // Twelve corners and the first one again, which closes the outline; the two checks after
        // this compare the ends.
        ASSERT_EQ(outline.size(), 13U);
        EXPECT_DOUBLE_EQ(outline.front().X, outline.back().X);
        EXPECT_DOUBLE_EQ(outline.front().Y, outline.back().Y);
        // Starts far outside any profile, so the first point replaces all four bounds.
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const auto& p : outline) {
            minX = std::min(minX, p.X);
            maxX = std::max(maxX, p.X);
            minY = std::min(minY, p.Y);
            maxY = std::max(maxY, p.Y);
        }
        // x runs across the flange width, y along the height.
        EXPECT_NEAR(maxX - minX, heb.Width(), 1e-12);
        EXPECT_NEAR(maxY - minY, heb.Height(), 1e-12);
    }
}

TEST_F(SketchItemKindsTest, APlatformKeepsAGridOfColumnsAndSlabsInStepWithItsCounts) {
    // 3 by 4 columns make 12, and the slabs fill the cells between them: (3 - 1) x (4 - 1) = 6.
    auto* platform = kit.CreatePlatform(view, 3, 4, SteelProfiles::HEB160, {{10, 0, 0}, {}});
    EXPECT_EQ(platform->ContainedColumns().size(), 12U);
    EXPECT_EQ(platform->ContainedSlabs().size(), 6U);
    EXPECT_TRUE(platform->ItemsLocked);
    for (auto* column : platform->ContainedColumns()) {
        EXPECT_EQ(column->SteelProfile(), SteelProfiles::HEB160);
        // The columns belong to the platform twice over, as contained items and as children in the
        // scene. The first drives the handle rules, the second makes them move along.
        EXPECT_EQ(column->Container(), platform);
        EXPECT_EQ(column->sceneObject().parent(), &platform->sceneObject());
    }
    // Columns one metre apart (grid lengths 2 × 3), slabs filling the cells on top of the columns.
    ExpectNear(platform->ContainedColumns()[0]->transform().localPosition(), {-1, 0, -1.5F});
    // The grid is centred on the platform, so the first and the last column lie at opposite
    // corners: x runs from -1 to 1 and z from -1.5 to 1.5.
    ExpectNear(platform->ContainedColumns()[11]->transform().localPosition(), {1, 0, 1.5F});
    auto* slab = platform->ContainedSlabs()[5];
    // The last slab covers the cell from x 0 to 1 and z 0.5 to 1.5, whose middle is (0.5, 1).
    ExpectNear(slab->transform().localPosition(), {0.5F, 1.5F, 1});
    const auto lengths = slab->Lengths();
    EXPECT_NEAR(lengths.X, 1, 1e-6);
    EXPECT_NEAR(lengths.Y, 0.1, 1e-6);
    EXPECT_NEAR(lengths.Z, 1, 1e-6);
    // The grid moves with the platform.
    platform->transform().setPosition({0, 5, 0});
    // World position this time: the platform's y of 5 is added to the unchanged local place of the
    // column.
    ExpectNear(platform->ContainedColumns()[0]->transform().position(), {-1, 5, -1.5F});

    // A deleted column only hides; more columns bring it back before new ones are made.
    auto* hidden = platform->ContainedColumns()[11];
    // DeleteItem reports success although the column stays in the grid and is merely deactivated.
    EXPECT_TRUE(hidden->DeleteItem());
    EXPECT_TRUE(hidden->Deactivated());
    EXPECT_FALSE(hidden->Deleted());
    // Fewer rows drop whole lines of the grid: 3 x 2 = 6 columns remain, with 2 x 1 = 2 slabs
    // between them.
    platform->setRows(2);
    EXPECT_EQ(platform->ContainedColumns().size(), 6U);
    EXPECT_EQ(platform->ContainedSlabs().size(), 2U);
    // Counts below 2 are raised to 2, leaving 2 x 2 = 4 columns.
    platform->setColumns(1);
    EXPECT_EQ(platform->Columns(), 2);
    EXPECT_EQ(platform->ContainedColumns().size(), 4U);
    // Too large a count is cut to the maximum and not refused.
    platform->setColumns(1000);
    EXPECT_EQ(platform->Columns(), SketchPlatform::kMaxCount);
    // Back to 3 by 4, the size the platform started with, so the counts can be compared with those
    // at the top.
    platform->setColumns(3);
    platform->setRows(4);
    EXPECT_EQ(platform->ContainedColumns().size(), 12U);
    // The column deleted above must not leave a gap: after the grid has grown again, no column in
    // it is hidden.
    for (auto* column : platform->ContainedColumns()) {
        EXPECT_FALSE(column->Deactivated());
    }
    // Carries out pending destruction first, so that objects given up while the grid shrank are
    // not counted. What remains is the platform itself, its 12 columns and its 6 slabs.
    scene.ProcessDestroyed();
    EXPECT_EQ(controller->Items().size(), 1U + 12U + 6U);
}

// DeleteItem returns true in both cases, so its result does not tell a slab that is gone from one
// that is just hidden; Deleted and Deactivated do.
TEST_F(SketchItemKindsTest, ASlabIsDeletedOnlyOutsideAPlatform) {
    auto* free = kit.CreateBox(view, SketchItemType::Slab, {1, 0.1F, 1}, {}, red);
    EXPECT_TRUE(free->DeleteItem());
    EXPECT_TRUE(free->Deleted());
    auto* platform = kit.CreatePlatform(view, 2, 2, SteelProfiles::HEB100, {});
    auto* inside = platform->ContainedSlabs().front();
    EXPECT_TRUE(inside->DeleteItem());
    EXPECT_FALSE(inside->Deleted());
    EXPECT_TRUE(inside->Deactivated());
    // Hiding works through the renderers, and each one below the slab has to be off.
    for (auto* renderer : inside->GetComponentsInChildren<engine::Renderer>(true)) {
        EXPECT_FALSE(renderer->enabled());
    }
}

// Records the handles a behaviour asks for, and makes none.
class RecordingHandleMaker final : public IHandleMaker {
public:
    // One entry for each InstantiateHandle call, in call order. Requests for parametric handles
    // are not recorded.
    std::vector<std::pair<std::string, HandleKind>> Made;
    engine::Component* InstantiateHandle(const std::string& templatePath, HandleKind kind) override {
        Made.emplace_back(templatePath, kind);
        return nullptr;
    }
    engine::Component* InstantiateParametricHandle(const std::string& /*templatePath*/, const std::string& /*name*/,
                                                   SketchItem& /*item*/, const Vector3& /*direction*/,
                                                   std::shared_ptr<const math::ShapeDefinition> /*shape*/) override {
        return nullptr;
    }
};

TEST_F(SketchItemKindsTest, EachKindShowsTheHandlesOfItsBehaviour) {
    // The six directions in the order left, right, up, down, forward, back, which gives the place
    // of each digit in the masks.
    const auto& d = SketchUtils::DefaultDirections();
    // Which directions get a handle, each made from the mode's template as the mode's kind.
    auto mask = [&](const SketchItem& item, SketchEditMode mode) {
        static const std::map<SketchEditMode, std::pair<std::string, HandleKind>> made{
            {SketchEditMode::Move, {"Prefabs/Sketch/MoveHandle", HandleKind::Positioner}},
            {SketchEditMode::Scale, {"Prefabs/Sketch/ScaleHandle", HandleKind::Scaler}},
            {SketchEditMode::Rotate, {"Prefabs/Sketch/RotateHandle", HandleKind::Rotator}},
        };
        // One digit per direction, 1 where a handle is wanted: "000100" means a handle pointing
        // down and no other.
        std::string bits;
        for (const auto& direction : d) {
            // A new maker for each direction, so its list holds one entry at most and nothing from
            // the direction before.
            RecordingHandleMaker maker;
            // Set before asking, because the equipment behaviour puts its scale template and kind
            // back to the standard ones in this call.
            item.HandleBehaviour()->setCurrentModifierBuildDirection(direction);
            // Null here tells nothing about whether a handle is wanted, as this maker returns null
            // for each request; the record decides that.
            EXPECT_EQ(item.HandleBehaviour()->InstantiateHandle(mode, direction, maker), nullptr);
            const bool wanted = item.HandleBehaviour()->WantsHandle(mode, direction);
            EXPECT_EQ(maker.Made.size(), wanted ? 1U : 0U);
            if (!maker.Made.empty()) {
                // The lookup throws for a mode without an entry, but is not reached for Select,
                // which asks for no handle and leaves the record empty.
                EXPECT_EQ(maker.Made.front(), made.at(mode));
            }
            bits += wanted ? '1' : '0';
        }
        return bits;
    };
    // Made ahead of the table, because two rows use the platform: one for itself and one for a
    // column inside it.
    auto* platform = kit.CreatePlatform(view, 2, 2, SteelProfiles::HEB100, {});
    auto* folder = kit.CreateContainer(view, "Folder");
    struct Case {
        const char* name;
        SketchItem* item;
        const char* move;  // left, right, up, down, forward, back
        const char* scale;
        const char* rotate;
    };
    // Rows that differ by one fact show the rule behind it: lying equipment turns and standing
    // equipment does not, and a free column scales and turns up and down while the same column in
    // a platform does neither. The beam shows steel that has no rule of its own.
    const Case cases[] = {
        {"cube", kit.CreateBox(view, SketchItemType::Cube, {1, 1, 1}, {}, red), "111111", "111111", "000100"},
        {"lying equipment", kit.CreateEquipment(view, SketchItemType::EquipmentHorizontal, 1, 1, {}, red),
         "111111", "111100", "000100"},
        {"standing equipment", kit.CreateEquipment(view, SketchItemType::EquipmentVertical, 1, 1, {}, red),
         "111111", "111100", "000000"},
        {"sphere", kit.CreateSphere(view, 1, {}, red), "111111", "001000", "000000"},
        {"free column", kit.CreateSteel(view, SketchItemType::Column, 1, SteelProfiles::HEB100, {}, red),
         "111111", "001100", "001100"},
        {"column of a platform", platform->ContainedColumns().front(), "111111", "000000", "000000"},
        {"brace", kit.CreateSteel(view, SketchItemType::Brace, 1, SteelProfiles::HEB100, {}, red), "111111",
         "110000", "100000"},
        {"beam", kit.CreateSteel(view, SketchItemType::Beam, 1, SteelProfiles::HEB100, {}, red), "111111",
         "000000", "000000"},
        {"empty folder", folder, "111111", "000000", "000100"},
        {"platform", platform, "111111", "111111", "000100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mask(*c.item, SketchEditMode::Move), c.move);
        EXPECT_EQ(mask(*c.item, SketchEditMode::Scale), c.scale);
        EXPECT_EQ(mask(*c.item, SketchEditMode::Rotate), c.rotate);
        // Select draws no directional handle for any of these kinds.
        EXPECT_EQ(mask(*c.item, SketchEditMode::Select), "000000");
    }
    // The empty folder allows each move direction in the table above and is still not movable as a
    // whole, since a container answers that by its contents.
    EXPECT_FALSE(folder->HandleBehaviour()->Movable());
    folder->Add(*kit.CreateSphere(view, 1, {}, red));
    // One item inside is enough, and the answer changes without the behaviour being told. Scaling
    // stays off whatever the folder holds.
    EXPECT_TRUE(folder->HandleBehaviour()->Movable());
    EXPECT_FALSE(folder->HandleBehaviour()->Scalable());
}

TEST_F(SketchItemKindsTest, ItemColoursReachEveryMaterialBehaviour) {
    auto* item = kit.CreateBox(view, SketchItemType::Cube, {1, 1, 1}, {}, red);
    EXPECT_FALSE(item->ColorChanged);
    // Setting the colour the item already has does not count as a change.
    item->ChangeColor(red, false, true);
    EXPECT_FALSE(item->ColorChanged);
    item->ChangeColor(Color(0, 1, 0, 1), false, true);
    EXPECT_TRUE(item->ColorChanged);
    EXPECT_EQ(item->GetColor(), Color(0, 1, 0, 1));
    // Replaces the alpha and leaves red, green and blue as they were.
    item->ChangeOpacity(0.5F, true);
    EXPECT_EQ(item->GetColor(), Color(0, 1, 0, 0.5F));
    // No colour means back to the default one. Red returns fully opaque, so the opacity of 0.5 set
    // just before is dropped too.
    item->ChangeColor(std::nullopt, false, false);
    EXPECT_EQ(item->GetColor(), red);

    auto* folder = kit.CreateContainer(view, "Folder");
    folder->Add(*item);
    // The folder passes the colour on to the items it contains, so it is read back from the box
    // and not from the folder.
    folder->ChangeColor(Color(0, 0, 1, 1), false, true);
    EXPECT_EQ(item->GetColor(), Color(0, 0, 1, 1));
}

}  // namespace
}  // namespace qzr::sketches::items
