#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/device/GraphicsDevice.h"
#include "engine/device/NullGraphicsDevice.h"

namespace qzr::engine {
namespace {

// Each kind of device object is its own handle type: none stands in for another, nor for a bare number.
static_assert(!std::is_convertible_v<TextureHandle, BufferHandle>);
static_assert(!std::is_convertible_v<FramebufferHandle, TextureHandle>);
static_assert(!std::is_convertible_v<std::uint32_t, ProgramHandle>);
static_assert(!std::is_convertible_v<VertexBindingHandle, std::uint32_t>);

class DeviceObjectTest : public ::testing::Test {
protected:
    std::shared_ptr<NullGraphicsDevice> device = std::make_shared<NullGraphicsDevice>();
};

TEST_F(DeviceObjectTest, MovingOverAnObjectReleasesTheHandleItHeld) {
    DeviceObject<BufferHandle> kept;
    kept.Set(*device, device->CreateBuffer(16, BufferKind::Vertex));
    DeviceObject<BufferHandle> incoming;
    const BufferHandle incomingHandle = device->CreateBuffer(8, BufferKind::Index);
    incoming.Set(*device, incomingHandle);
    ASSERT_EQ(device->liveObjectCount(), 2U);

    kept = std::move(incoming);
    EXPECT_EQ(device->liveObjectCount(), 1U);
    EXPECT_EQ(kept.handle(), incomingHandle);
    EXPECT_TRUE(kept.MadeOn(*device));
    EXPECT_FALSE(incoming.handle());
    EXPECT_FALSE(incoming.MadeOn(*device));

    // Moving an empty object over a made one releases it as well; moving onto itself keeps the handle.
    DeviceObject<BufferHandle> empty;
    auto& self = kept;
    kept = std::move(self);
    EXPECT_EQ(device->liveObjectCount(), 1U);
    kept = std::move(empty);
    EXPECT_EQ(device->liveObjectCount(), 0U);
    EXPECT_FALSE(kept.handle());
}

TEST_F(DeviceObjectTest, ObjectsReleaseTheirHandleWhenTheyGoAndNotAfterTheyWereTaken) {
    {
        DeviceObject<TextureHandle> texture;
        texture.Set(*device, device->CreateTexture({}));
        DeviceObject<FramebufferHandle> framebuffer;
        framebuffer.Set(*device, device->CreateFramebuffer(texture.handle(), {}));
        DeviceObject<ProgramHandle> program;
        program.Set(*device, device->CreateProgram({}));
        ASSERT_EQ(device->liveObjectCount(), 3U);
    }
    EXPECT_EQ(device->liveObjectCount(), 0U);

    DeviceObject<VertexBindingHandle> binding;
    binding.Set(*device, device->CreateVertexBinding({}, {}, {}));
    VertexBindingHandle taken;
    EXPECT_EQ(binding.Take(taken), device);
    EXPECT_TRUE(taken);
    binding.Release();
    EXPECT_EQ(device->liveObjectCount(), 1U);  // the caller that took it releases it
    device->DestroyVertexBinding(taken);
    EXPECT_EQ(device->liveObjectCount(), 0U);
}

TEST_F(DeviceObjectTest, ContainersThatGrowMoveTheirObjectsWithoutReleasingThem) {
    std::vector<DeviceObject<BufferHandle>> objects;
    for (int i = 0; i < 20; ++i) {
        objects.emplace_back().Set(*device, device->CreateBuffer(4, BufferKind::Structured));
    }
    EXPECT_EQ(device->liveObjectCount(), 20U);
    objects.erase(objects.begin());
    EXPECT_EQ(device->liveObjectCount(), 19U);
    objects.clear();
    EXPECT_EQ(device->liveObjectCount(), 0U);
}

TEST_F(DeviceObjectTest, AnObjectWhoseDeviceIsGoneIsForgottenWithoutACall) {
    DeviceObject<BufferHandle> buffer;
    buffer.Set(*device, device->CreateBuffer(4, BufferKind::Vertex));
    device.reset();
    EXPECT_EQ(buffer.device(), nullptr);
    buffer.Release();
    EXPECT_FALSE(buffer.handle());
}

}  // namespace
}  // namespace qzr::engine
