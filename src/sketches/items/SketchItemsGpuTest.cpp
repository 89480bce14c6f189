/*
 * Draws sketch items on the GPU into an offscreen texture, reads the pixels back and judges the
 * items by colour. Each test builds its own scene, mesh cache and material storage, hands the last
 * two to a kit by pointer, creates its items, renders once and then maps item bounds to the screen
 * with the camera that drew them. Colours are compared by ratio or difference between channels, so
 * shading may darken them to some degree without failing a test.
 */
#include "sketches/items/SketchItemKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/mesh/PseudoMesh.h"
#include "math/shapes/PlyShapeDefinition.h"
#include "model/meshes/MeshCache.h"
#include "model/render/MaterialStorage.h"
#include "sketches/items/SketchItemMaterialBehaviour.h"
#include "testing/model/ShapeTestScene.h"

namespace qzr::sketches::items {
namespace {

using math::Vector3D;
using math::types::Color;
using math::types::Color32;
using math::types::Vector3;

// The picture is wide and low to hold items standing in a row from x = -9 to x = 9. The width is
// also the row stride of the pixels read back: x = 10, y = 2 is pixel 2 * 320 + 10 = 650.
constexpr int kWidth = 320;
constexpr int kHeight = 120;

// A flat square of the imported kind: two triangles upright in the engineering XZ plane, so facing the
// camera.
std::shared_ptr<const math::ShapeDefinition> ImportedSquare() {
    // Vertices 0 and 2 are the ends of the diagonal that both triangles share. Normals go by
    // vertex, so a further vertex needs a further normal.
    std::vector<Vector3D> vertices{{-0.5, 0, -0.5}, {0.5, 0, -0.5}, {0.5, 0, 0.5}, {-0.5, 0, 0.5}};
    std::vector<Vector3D> normals(4, Vector3D(0, -1, 0));
    auto mesh = std::make_shared<const math::PseudoMesh>(
        std::move(vertices), std::vector<std::int32_t>{0, 1, 2, 0, 2, 3}, std::move(normals));
    return std::make_shared<math::PlyShapeDefinition>(1, std::move(mesh));
}

// The items of every kind group in a row before the camera, each in its own colour; the pixel at the
// centre of each item's bounds shows its colour, and the corners of the picture the black background.
TEST(SketchItemsGpuTest, EveryKindGroupIsDrawnInItsColour) {
    QZR_REQUIRE_GPU();
    engine::Scene scene;
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache(storage);
    model::MaterialStorage materials;
    auto target = std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24);
    testing::OffscreenMainCamera eye(Vector3(0, 0, -14), 40.0F, target);
    auto* view = scene.CreateObject("View");
    auto* controller = view->AddComponent<SketchItemsController>();
    const SketchItemKit kit(SketchRenderServices{&cache, &materials}, controller);

    struct Case {
        std::string name;
        SketchItem* item;
        int dominant;  // 0 red, 1 green, 2 blue
    };
    // The folder is given no colour; the blue cube put into it supplies the blue that its case
    // expects.
    auto* folder = kit.CreateContainer(view, "Folder");
    folder->Add(
        *kit.CreateBox(view, SketchItemType::Cube, {1, 1, 1}, {{6, 0, 0}, {}}, Color(0.1F, 0.1F, 0.9F)));
    folder->transform().setPosition({0, 0, 0});
    auto* platform = kit.CreatePlatform(view, 2, 2, SteelProfiles::HEB300, {{9, 0, 0}, {}});
    // CreatePlatform is given no colour here, so the red is set afterwards, and before the picture
    // is rendered.
    platform->ChangeColor(Color(0.9F, 0.1F, 0.1F), false, true);
    const std::vector<Case> cases{
        {"cube",
         kit.CreateBox(view, SketchItemType::Cube, {1.5F, 1.5F, 1.5F}, {{-9, 0, 0}, {30, 30, 0}},
                       Color(0.9F, 0.1F, 0.1F)),
         0},
        {"equipment",
         kit.CreateEquipment(view, SketchItemType::EquipmentHorizontal, 1.2F, 2, {{-6, 0, 0}, {}},
                             Color(0.1F, 0.9F, 0.1F)),
         1},
        {"sphere", kit.CreateSphere(view, 1.5F, {{-3, -1.05F, 0}, {}}, Color(0.1F, 0.1F, 0.9F)), 2},
        {"imported",
         kit.CreateCustomObj(view, ImportedSquare(), "square.obj", {{0, 0, 0}, {}}, Color(0.9F, 0.1F, 0.1F)),
         0},
        {"column",
         kit.CreateSteel(view, SketchItemType::Column, 2.5F, SteelProfiles::HEB1000, {{3, 0, 0}, {}},
                         Color(0.1F, 0.9F, 0.1F)),
         1},
        {"container", folder, 2},
        {"platform", platform, 0},
    };
    // One picture serves all the cases, so every item has to exist and have its colour by now.
    eye.camera->Render();
    const auto pixels = engine::gputest::ReadTexture(*target);
    // Does no range check: x has to be within 0 to 319 and y within 0 to 119, which the loops
    // below ensure by clamping.
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * kWidth + x]; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Thin members may leave the very centre to their neighbour pixels: the item's colour is looked for
        // over the middle of its bounds as the camera sees them.
        const auto bounds = c.item->ItemBounds();
        // Takes half of the extents on each side of the centre: with a centre of 0 and extents of
        // 2, the search runs from -1 to 1.
        const Vector3 low = eye.camera->WorldToScreenPoint(bounds.center - bounds.extents * 0.5F);
        const Vector3 high = eye.camera->WorldToScreenPoint(bounds.center + bounds.extents * 0.5F);
        int found = 0;
        int drawn = 0;
        // The projected points may come in either order, so each axis takes its own minimum and
        // maximum: 50.7 and 40.2 give 40 to 50, both included.
        for (int y = std::max(0, int(std::min(low.y, high.y)));
             y <= std::min(kHeight - 1, int(std::max(low.y, high.y))); ++y) {
            for (int x = std::max(0, int(std::min(low.x, high.x)));
                 x <= std::min(kWidth - 1, int(std::max(low.x, high.x))); ++x) {
                const Color32 seen = at(x, y);
                const int channels[3] = {seen.r, seen.g, seen.b};
                // Near-black pixels count as not drawn: (15, 10, 10) sums to 35 and is passed
                // over, (30, 10, 10) sums to 50 and is judged.
                if (channels[0] + channels[1] + channels[2] <= 40) {
                    continue;
                }
                ++drawn;
                bool dominant = true;
                for (int other = 0; other < 3; ++other) {
                    // The expected channel has to be more than twice each of the others: (200, 60,
                    // 50) is red, as 200 > 120 and 200 > 100, while (90, 50, 20) is not, as 90 <
                    // 100. The channel is not compared with itself, since that could never hold.
                    dominant =
                        dominant && (other == c.dominant || channels[c.dominant] > 2 * channels[other]);
                }
                found += dominant ? 1 : 0;
            }
        }
        // Two checks tell the failures apart: an item that is missing from the picture, and one
        // drawn in a wrong colour. A single matching pixel is enough.
        EXPECT_GT(drawn, 0) << "nothing drawn";
        EXPECT_GT(found, 0) << drawn << " pixels drawn, none in the item's colour";
    }
    // Guards against a picture flooded with one colour, which could otherwise satisfy the cases
    // that expect that colour.
    for (const auto& corner :
         {at(0, 0), at(kWidth - 1, 0), at(0, kHeight - 1), at(kWidth - 1, kHeight - 1)}) {
        EXPECT_LT(corner.r + corner.g + corner.b, 10);
    }
}

// A cube given blue vertex colours is drawn blue; its twin of the same shape, drawn from the same cached
// mesh, stays white.
TEST(SketchItemsGpuTest, VertexColoursShowOnTheirOwnItemOnly) {
    QZR_REQUIRE_GPU();
    engine::Scene scene;
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache(storage);
    model::MaterialStorage materials;
    auto target = std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24);
    testing::OffscreenMainCamera eye(Vector3(0, 0, -14), 40.0F, target);
    auto* view = scene.CreateObject("View");
    auto* controller = view->AddComponent<SketchItemsController>();
    const SketchItemKit kit(SketchRenderServices{&cache, &materials}, controller);
    const Color white(1, 1, 1, 1);
    // Both cubes have the same size and the same white and differ only in place, so a difference
    // in colour comes from the vertex colours applied below.
    auto* painted = kit.CreateBox(view, SketchItemType::Cube, {2, 2, 2}, {{-3, 0, 0}, {}}, white);
    auto* twin = kit.CreateBox(view, SketchItemType::Cube, {2, 2, 2}, {{3, 0, 0}, {}}, white);
    painted->renderInformation()->materialBehaviour()->ApplyColorAsVertexColors(Color(0, 0, 1, 1));
    eye.camera->Render();
    const auto pixels = engine::gputest::ReadTexture(*target);
    // Reads the one pixel at the projected centre, dropping fractions (100.8 becomes 100). Nothing
    // is clamped, so the centre has to lie within the picture.
    const auto centre = [&](SketchItem& item) {
        const Vector3 p = eye.camera->WorldToScreenPoint(item.ItemBounds().center);
        return pixels[static_cast<std::size_t>(p.y) * kWidth + static_cast<std::size_t>(p.x)];
    };
    const Color32 blue = centre(*painted);
    EXPECT_GT(blue.b, 2 * blue.r) << int(blue.r) << " " << int(blue.g) << " " << int(blue.b);
    EXPECT_GT(blue.b, 2 * blue.g);
    const Color32 plain = centre(*twin);
    // The brightness is checked first because a black pixel also has equal channels and would pass
    // both comparisons below.
    EXPECT_GT(plain.r, 40) << int(plain.r) << " " << int(plain.g) << " " << int(plain.b);
    EXPECT_NEAR(plain.r, plain.b, 12) << "the twin stays white";
    EXPECT_NEAR(plain.g, plain.b, 12);
}

}  // namespace
}  // namespace qzr::sketches::items
