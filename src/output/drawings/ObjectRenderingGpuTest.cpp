#include "output/drawings/ObjectRendering.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "base/Errors.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Scene.h"
#include "output/drawings/DrawingsTestSupport.h"
#include "output/drawings/EdgeDetector.h"

namespace qzr::output::drawings {
namespace {

using math::types::Matrix4x4;
using math::types::Quaternion;
using math::types::Vector3;

using testing::Box;

// A camera at `position` looking along +z, clip planes at 0.5 m and 30 m.
DrawingCamera Looking(const Vector3& position, float height, int width, int pixelsHigh) {
    DrawingCamera camera;
    camera.Position = position;
    camera.OrthographicHeight = height;
    camera.NearClipPlane = 0.5F;
    camera.FarClipPlane = 30;
    camera.Width = width;
    camera.Height = pixelsHigh;
    camera.DistancePerPixel = height / static_cast<float>(pixelsHigh);
    return camera;
}

// Any pixel of the row between the columns (inclusive) holds the value.
bool AnyInRow(const Grid<std::uint32_t>& edges, int row, int fromColumn, int toColumn, std::uint32_t value) {
    for (int x = fromColumn; x <= toColumn; ++x) {
        if (edges(x, row) == value) {
            return true;
        }
    }
    return false;
}

TEST(ObjectRenderingGpuTest, EdgesOfAFoldedBoxAndOfAPlateInFrontOfIt) {
    QZR_REQUIRE_GPU();
    engine::Scene scene;
    // A cube turned by 45 degrees shows two faces meeting at x = 0; a thin plate in front covers its right.
    ObjectRendering rendering(
        {{{Box({2, 2, 2}), Matrix4x4::TRS({0, 0, 0}, Quaternion::Euler(0, 45, 0), {1, 1, 1})}},
         {{Box({1.25F, 1, 0.05F}), Matrix4x4::Translate({2.75F, 0, -5})}}});
    const DrawingCamera camera = Looking({0, 0, -10}, 10, 200, 100);
    const Grid<std::uint32_t> edges = rendering.RenderEdges(camera);
    ASSERT_EQ(edges.Width(), 200);
    ASSERT_EQ(edges.Height(), 100);
    constexpr std::uint32_t none = BackgroundColor;
    // 10 pixels a metre: column 100 + 10 x, row 50 - 10 y.
    // The fold of the cube (90 degrees) at x = 0, its silhouette at x = -2.83 m.
    EXPECT_TRUE(AnyInRow(edges, 35, 98, 101, 0));
    EXPECT_TRUE(AnyInRow(edges, 45, 70, 73, 0));
    // The plate's border is the plate's, also where it lies over the cube.
    EXPECT_TRUE(AnyInRow(edges, 50, 113, 116, 1));
    EXPECT_TRUE(AnyInRow(edges, 50, 138, 141, 1));
    // Inside the faces, inside the plate and off the objects: no edge.
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{10, 50}, {85, 50}, {110, 35}, {127, 50}, {190, 50}}) {
        EXPECT_EQ(edges(x, y), none) << x << "," << y;
    }
    // What the three pictures hold.
    const ObjectRendering::Shaders& shaders = ObjectRendering::DrawingShaders();
    const Grid<math::types::Color32> ids = rendering.RenderPass(shaders.ObjectId, camera);
    EXPECT_EQ(PixelInfo::ConvertColorToId(ids(127, 50)), 1u);
    EXPECT_EQ(PixelInfo::ConvertColorToId(ids(85, 50)), 0u);
    EXPECT_EQ(PixelInfo::ConvertColorToId(ids(5, 5)), std::nullopt);
    const Grid<float> depth = CreateDepthMap(rendering.RenderPass(shaders.Depth, camera), 0.5F, 30, false);
    EXPECT_NEAR(depth(127, 50), 10.0F - 5.05F, 0.01F);
    // The pixel centre lies 5 cm beside the fold.
    EXPECT_NEAR(depth(100, 50), 10.0F - 2.828F + 0.05F, 0.02F);
    EXPECT_NEAR(depth(5, 5), 30.0F, 0.01F);
    const Grid<Vector3> normals = CreateNormalMap(rendering.RenderPass(shaders.Normal, camera));
    EXPECT_NEAR(normals(127, 50).z, 1.0F, 0.02F);
    EXPECT_NEAR(std::abs(normals(85, 50).x), 0.7071F, 0.02F);
    EXPECT_NEAR(normals(85, 50).magnitude(), 1.0F, 0.02F);
}

TEST(ObjectRenderingGpuTest, NeedsObjectsAndHandsTheResultOnlyWhenNotCancelled) {
    EXPECT_THROW(ObjectRendering({}), base::ArgumentError);
    QZR_REQUIRE_GPU();
    engine::Scene scene;
    ObjectRendering rendering({{{Box({1, 1, 1}), Matrix4x4::identity}}});
    const DrawingCamera camera = Looking({0, 0, -5}, 4, 40, 40);
    const Grid<std::uint32_t> inOneFrame = rendering.RenderEdges(camera);
    for (const bool cancel : {false, true}) {
        auto token = std::make_shared<core::CancellationToken>();
        bool called = false;
        Grid<std::uint32_t> edges;
        core::Routine routine = rendering.Render(
            [&](Grid<std::uint32_t> image) {
                called = true;
                edges = std::move(image);
            },
            camera, token);
        int steps = 0;
        while (routine.Step()) {
            if (cancel && ++steps == 2) {
                token->Cancel = true;
            }
        }
        EXPECT_EQ(called, !cancel);
        if (!cancel) {
            // Found by the worker, the edges are those found within one frame.
            ASSERT_EQ(edges.Width(), inOneFrame.Width());
            ASSERT_EQ(edges.Height(), inOneFrame.Height());
            for (int y = 0; y < edges.Height(); ++y) {
                for (int x = 0; x < edges.Width(); ++x) {
                    ASSERT_EQ(edges(x, y), inOneFrame(x, y)) << x << "," << y;
                }
            }
        }
    }
}

}  // namespace
}  // namespace qzr::output::drawings
