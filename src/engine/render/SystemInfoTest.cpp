#include "engine/render/SystemInfo.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/Errors.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/StructuredBuffer.h"

namespace qzr::engine {
namespace {

TEST(SystemInfoTest, CapabilitiesFollowTheCurrentDeviceAndGateComputeAndIndirectDraws) {
    GraphicsDevice::setCurrent(nullptr);
    EXPECT_FALSE(SystemInfo::supportsComputeShaders());
    EXPECT_EQ(SystemInfo::maxComputeBufferInputsVertex(), 0);

    auto device = std::make_shared<NullGraphicsDevice>();
    GraphicsDevice::setCurrent(device);
    EXPECT_EQ(SystemInfo::platform(), "Linux");
    EXPECT_FALSE(SystemInfo::supportsIndirectDraw());
    auto mesh = std::make_shared<Mesh>();
    auto material = std::make_shared<Material>("Unlit/Color");
    auto arguments = std::make_shared<StructuredBuffer>(5, 4, StructuredBufferType::IndirectArguments);
    EXPECT_THROW(Graphics::DrawMeshInstancedIndirect(mesh, 0, material, {}, arguments),
                 base::NotSupportedError);

    device->mutableCapabilities().supportsIndirectDraw = true;
    device->mutableCapabilities().maxComputeBufferInputsFragment = 4;
    EXPECT_EQ(SystemInfo::maxComputeBufferInputsFragment(), 4);
    Graphics::DrawMeshInstancedIndirect(mesh, 0, material, {}, arguments);
    EXPECT_EQ(Graphics::queuedDrawCount(), 1U);
    Graphics::ClearQueuedDraws();

    // Buffers read back what was written, also without a GPU.
    const std::vector<std::uint32_t> values = {6, 3, 0, 0, 0};
    arguments->SetData(values);
    std::vector<std::uint32_t> back(5);
    arguments->GetData(std::span<std::uint32_t>(back));
    EXPECT_EQ(back, values);
    EXPECT_THROW(StructuredBuffer(0, 4), base::ArgumentError);
    GraphicsDevice::setCurrent(nullptr);
}

TEST(SystemInfoTest, QualitySettingsKeepSupportedValues) {
    struct Case {
        std::int32_t given;
        std::int32_t kept;
    };
    for (const Case c : {Case{-1, 0}, Case{1, 0}, Case{2, 2}, Case{3, 2}, Case{4, 4}, Case{16, 8}}) {
        QualitySettings::setAntiAliasing(c.given);
        EXPECT_EQ(QualitySettings::antiAliasing(), c.kept) << c.given;
    }
    QualitySettings::setAntiAliasing(0);
}

}  // namespace
}  // namespace qzr::engine
