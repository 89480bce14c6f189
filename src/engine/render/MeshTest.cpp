#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/Errors.h"
#include "engine/device/NullGraphicsDevice.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::engine {
namespace {

using math::types::Vector3;

class MeshTest : public ::testing::Test {
protected:
    void SetUp() override { GraphicsDevice::setCurrent(device); }
    void TearDown() override { GraphicsDevice::setCurrent(nullptr); }
    std::shared_ptr<NullGraphicsDevice> device = std::make_shared<NullGraphicsDevice>();
};

// The compact model vertex: float position, 8-bit signed normal with a padding component, 8-bit colour,
// and the textured variant with a float texture coordinate behind it.
TEST_F(MeshTest, VertexLayoutsPackAttributesInOrder) {
    using A = VertexAttribute;
    using F = VertexAttributeFormat;
    const std::vector<VertexAttributeDescriptor> compact = {
        {A::Position, F::Float32, 3, 0}, {A::Normal, F::SNorm8, 4, 0}, {A::Color, F::UNorm8, 4, 0}};
    auto textured = compact;
    textured.push_back({A::TexCoord0, F::Float32, 2, 0});
    EXPECT_EQ(DescribeLayout(compact).stride, 20U);
    EXPECT_EQ(DescribeLayout(compact).offsets, (std::vector<std::size_t>{0, 12, 16}));
    EXPECT_EQ(DescribeLayout(textured).stride, 28U);
    EXPECT_EQ(DescribeLayout(textured).offsets.back(), 20U);

    EXPECT_THROW(DescribeLayout({{A::Position}, {A::Position}}), base::ArgumentError);
    EXPECT_THROW(DescribeLayout({{A::Position, F::Float32, 5, 0}}), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DescribeLayout({{A::Position, F::Float32, 3, 1}}), base::NotSupportedError);
}

TEST_F(MeshTest, RawBuffersWithTwoSubMeshesKeepTheirRanges) {
    Mesh mesh;
    mesh.SetVertexBufferParams(4, {{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0}});
    const std::vector<Vector3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2}};
    mesh.SetVertexBufferData(std::span<const Vector3>(positions), 0, 0, 4);
    mesh.SetIndexBufferParams(6, IndexFormat::UInt16);
    const std::vector<std::uint16_t> indices = {0, 1, 2, 1, 3, 2};
    mesh.SetIndexBufferData(std::span<const std::uint16_t>(indices), 0, 0, 6);
    mesh.setSubMeshCount(2);
    mesh.SetSubMesh(0, SubMeshDescriptor{0, 3});
    mesh.SetSubMesh(1, SubMeshDescriptor{3, 3});

    EXPECT_EQ(mesh.GetIndices(1), (std::vector<std::int32_t>{1, 3, 2}));
    EXPECT_EQ(mesh.vertices()[3], Vector3(1, 1, 2));
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.bounds().max(), Vector3(1, 1, 2));
    EXPECT_THROW(mesh.SetSubMesh(1, SubMeshDescriptor{4, 3}), base::ArgumentOutOfRangeError);
    EXPECT_THROW(mesh.SetVertexBufferData(std::span<const Vector3>(positions), 0, 2, 4),
                 base::ArgumentOutOfRangeError);
    EXPECT_TRUE(mesh.Prepare(*device));
}

TEST_F(MeshTest, IndicesAreCheckedAgainstVerticesAndIndexWidth) {
    Mesh mesh;
    mesh.SetVertices(std::vector<Vector3>(70000));
    const std::int32_t outside[] = {0, 1, 70000};
    EXPECT_THROW(mesh.SetTriangles(outside), base::ArgumentError);
    const std::int32_t wide[] = {0, 1, 66000};
    EXPECT_THROW(mesh.SetTriangles(wide), base::ArgumentError);  // 16 bits by default
    mesh.setIndexFormat(IndexFormat::UInt32);
    mesh.SetTriangles(wide);
    EXPECT_EQ(mesh.GetIndices(0).back(), 66000);
    EXPECT_THROW(mesh.setIndexFormat(IndexFormat::UInt16), base::ArgumentError);

    // Replacing one sub-mesh's indices keeps the others.
    const std::int32_t second[] = {3, 4, 5};
    mesh.SetIndices(second, MeshTopology::Lines, 1);
    const std::int32_t first[] = {7, 8, 9, 9, 8, 7};
    mesh.SetTriangles(first, 0);
    EXPECT_EQ(mesh.GetIndices(1), (std::vector<std::int32_t>{3, 4, 5}));
    EXPECT_EQ(mesh.GetTopology(1), MeshTopology::Lines);
    EXPECT_EQ(mesh.GetSubMesh(1).indexStart, 6);
}

TEST_F(MeshTest, RawIndicesOutsideTheVerticesAreNotDrawnButLogged) {
    ::qzr::testing::ScopedLogCapture log;
    Mesh mesh("Broken");
    mesh.SetVertexBufferParams(3, {{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0}});
    mesh.SetIndexBufferParams(3, IndexFormat::UInt16);
    const std::vector<std::uint16_t> indices = {0, 1, 3};
    mesh.SetIndexBufferData(std::span<const std::uint16_t>(indices), 0, 0, 3);
    mesh.setSubMeshCount(1);
    mesh.SetSubMesh(0, SubMeshDescriptor{0, 3});
    EXPECT_FALSE(mesh.Prepare(*device));
    EXPECT_FALSE(mesh.Prepare(*device));
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Broken"), 1);  // once, not every frame
}

TEST_F(MeshTest, UploadCanDropTheCpuCopyAndDeviceObjectsAreReleased) {
    {
        Mesh mesh;
        mesh.SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        const std::int32_t triangle[] = {0, 1, 2};
        mesh.SetTriangles(triangle);
        mesh.UploadMeshData(true);
        EXPECT_FALSE(mesh.isReadable());
        EXPECT_THROW(mesh.vertices(), base::InvalidOperationError);
        EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 3);
        EXPECT_GT(device->liveObjectCount(), 0U);
    }
    EXPECT_EQ(device->liveObjectCount(), 0U);
}

// A range of the vertex buffer is rewritten in place: in the CPU copy while there is one, and on the device
// without new buffers also after the copy was dropped.
TEST_F(MeshTest, VertexBytesAreRewrittenInPlace) {
    Mesh mesh;
    mesh.SetVertexBufferParams(3, {{VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0}});
    const std::int32_t triangle[] = {0, 1, 2};
    mesh.SetTriangles(triangle);
    const float moved[3] = {5.0F, 6.0F, 7.0F};
    mesh.UpdateVertexBytes(std::span(reinterpret_cast<const std::uint8_t*>(moved), sizeof moved), 12);
    EXPECT_EQ(mesh.vertices()[1], Vector3(5, 6, 7));
    EXPECT_THROW(
        mesh.UpdateVertexBytes(std::span(reinterpret_cast<const std::uint8_t*>(moved), sizeof moved), 28),
        base::ArgumentOutOfRangeError);

    mesh.UploadMeshData(true);
    const std::size_t objects = device->liveObjectCount();
    mesh.UpdateVertexBytes(std::span(reinterpret_cast<const std::uint8_t*>(moved), sizeof moved), 24);
    EXPECT_EQ(device->liveObjectCount(), objects);
    EXPECT_TRUE(mesh.Prepare(*device));
}

// A mesh set whole from the caller's buffers: sent at once to a current device and no longer readable; kept
// for the first draw without one; an index past the vertices keeps it from being drawn.
TEST_F(MeshTest, BuffersSetWholeGoToTheDeviceOrWaitForIt) {
    const std::vector<VertexAttributeDescriptor> layout = {
        {VertexAttribute::Position, VertexAttributeFormat::Float32, 3, 0}};
    const std::vector<Vector3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 2}};
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(positions.data()),
                                              positions.size() * sizeof(Vector3));
    const std::vector<std::uint16_t> opaque = {0, 1, 2};
    const std::vector<std::uint16_t> transparent = {1, 3, 2};
    const std::span<const std::uint16_t> runs[] = {opaque, transparent};
    const std::vector<SubMeshDescriptor> subMeshes = {SubMeshDescriptor{0, 3}, SubMeshDescriptor{3, 3}};
    const math::types::Bounds bounds({0.5F, 0.5F, 1}, {1, 1, 2});

    {
        Mesh mesh;
        mesh.SetBuffersAndUpload(4, layout, bytes, runs, subMeshes, bounds);
        EXPECT_FALSE(mesh.isReadable());
        EXPECT_EQ(device->liveObjectCount(), 3U);  // vertices, indices, binding
        EXPECT_TRUE(mesh.Prepare(*device));
        EXPECT_EQ(mesh.GetSubMesh(1).indexStart, 3);
        EXPECT_EQ(mesh.bounds().max(), Vector3(1, 1, 2));
    }
    EXPECT_EQ(device->liveObjectCount(), 0U);

    GraphicsDevice::setCurrent(nullptr);
    Mesh waiting;
    waiting.SetBuffersAndUpload(4, layout, bytes, runs, subMeshes, bounds);
    EXPECT_TRUE(waiting.isReadable());
    EXPECT_EQ(waiting.GetIndices(1), (std::vector<std::int32_t>{1, 3, 2}));
    EXPECT_EQ(waiting.vertices()[3], Vector3(1, 1, 2));
    EXPECT_TRUE(waiting.Prepare(*device));
    EXPECT_FALSE(waiting.isReadable());
    GraphicsDevice::setCurrent(device);

    ::qzr::testing::ScopedLogCapture log;
    Mesh broken("Broken");
    const std::vector<std::uint16_t> outside = {0, 1, 4};
    const std::span<const std::uint16_t> badRuns[] = {outside};
    broken.SetBuffersAndUpload(4, layout, bytes, badRuns, {SubMeshDescriptor{0, 3}}, bounds);
    EXPECT_FALSE(broken.Prepare(*device));
    EXPECT_EQ(log->Count(core::LogLevel::Error, "Broken"), 1);

    // Without the bounds flag the bounds come from the positions, not from the caller.
    Mesh measured;
    measured.SetBuffersAndUpload(4, layout, bytes, runs, subMeshes, math::types::Bounds(),
                                 MeshUpdateFlags::DontValidateIndices);
    EXPECT_EQ(measured.bounds().min(), Vector3(0, 0, 0));
    EXPECT_EQ(measured.bounds().max(), Vector3(1, 1, 2));

    Mesh wrongSize;
    EXPECT_THROW(wrongSize.SetBuffersAndUpload(3, layout, bytes, runs, subMeshes, bounds),
                 base::ArgumentError);
    EXPECT_THROW(wrongSize.SetBuffersAndUpload(4, layout, bytes, runs, {SubMeshDescriptor{4, 3}}, bounds),
                 base::ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace qzr::engine
