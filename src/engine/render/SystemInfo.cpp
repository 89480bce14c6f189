/*
 * Answers capability queries from the current graphics device, looked up afresh on each call, so
 * answers follow a change of device. The methods read their field through capabilities(), which
 * falls back to a default-constructed set when no device is current, so a query made too early
 * gets those defaults instead of an error.
 */
#include "engine/render/SystemInfo.h"

#include <algorithm>

#include "engine/device/GraphicsDevice.h"

namespace qzr::engine {

namespace {

const DeviceCapabilities& capabilities() {
    // Static so that the reference returned without a device outlives the call.
    static const DeviceCapabilities none;
    const auto device = GraphicsDevice::current();
    return device ? device->capabilities() : none;
}

}  // namespace

bool SystemInfo::supportsComputeShaders() {
    return capabilities().supportsComputeShaders;
}
bool SystemInfo::supportsInstancing() {
    return capabilities().supportsInstancing;
}
bool SystemInfo::supportsIndirectDraw() {
    return capabilities().supportsIndirectDraw;
}
std::int32_t SystemInfo::maxComputeBufferInputsCompute() {
    return capabilities().maxComputeBufferInputsCompute;
}
std::int32_t SystemInfo::maxComputeBufferInputsVertex() {
    return capabilities().maxComputeBufferInputsVertex;
}
std::int32_t SystemInfo::maxComputeBufferInputsFragment() {
    return capabilities().maxComputeBufferInputsFragment;
}
std::int32_t SystemInfo::maxTextureSize() {
    return capabilities().maxTextureSize;
}
std::int32_t SystemInfo::maxRenderTextureSamples() {
    // At least one sample is reported: 0 becomes 1, while 8 stays 8.
    return std::max(1, capabilities().maxSamples);
}
std::string SystemInfo::graphicsDeviceName() {
    return capabilities().graphicsDeviceName;
}
std::string SystemInfo::graphicsDeviceVendor() {
    return capabilities().graphicsDeviceVendor;
}
std::string SystemInfo::graphicsDeviceVersion() {
    return capabilities().graphicsDeviceVersion;
}
std::string SystemInfo::platform() {
    return capabilities().platform;
}

}  // namespace qzr::engine
