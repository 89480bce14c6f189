#include "engine/render/SystemInfo.h"

#include <algorithm>

#include "engine/device/GraphicsDevice.h"

namespace qzr::engine {

namespace {

const DeviceCapabilities& Capabilities() {
    static const DeviceCapabilities none;
    const auto device = GraphicsDevice::Current();
    return device ? device->Capabilities() : none;
}

}  // namespace

bool SystemInfo::supportsComputeShaders() {
    return Capabilities().supportsComputeShaders;
}
bool SystemInfo::supportsInstancing() {
    return Capabilities().supportsInstancing;
}
bool SystemInfo::supportsIndirectDraw() {
    return Capabilities().supportsIndirectDraw;
}
std::int32_t SystemInfo::maxComputeBufferInputsCompute() {
    return Capabilities().maxComputeBufferInputsCompute;
}
std::int32_t SystemInfo::maxComputeBufferInputsVertex() {
    return Capabilities().maxComputeBufferInputsVertex;
}
std::int32_t SystemInfo::maxComputeBufferInputsFragment() {
    return Capabilities().maxComputeBufferInputsFragment;
}
std::int32_t SystemInfo::maxTextureSize() {
    return Capabilities().maxTextureSize;
}
std::int32_t SystemInfo::maxRenderTextureSamples() {
    return std::max(1, Capabilities().maxSamples);
}
std::string SystemInfo::graphicsDeviceName() {
    return Capabilities().graphicsDeviceName;
}
std::string SystemInfo::graphicsDeviceVendor() {
    return Capabilities().graphicsDeviceVendor;
}
std::string SystemInfo::graphicsDeviceVersion() {
    return Capabilities().graphicsDeviceVersion;
}
std::string SystemInfo::platform() {
    return Capabilities().platform;
}

}  // namespace qzr::engine
