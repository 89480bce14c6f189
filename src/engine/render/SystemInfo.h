#pragma once

// What the graphics device of this run can do, as the render code asks before it uses a facility. Before
// any device exists every capability reads as absent.

#include <cstdint>
#include <string>

namespace qzr::engine {

class SystemInfo {
public:
    static bool supportsComputeShaders();
    static bool supportsInstancing();
    static bool supportsIndirectDraw();
    // Storage buffers a program may use in each stage.
    static std::int32_t maxComputeBufferInputsCompute();
    static std::int32_t maxComputeBufferInputsVertex();
    static std::int32_t maxComputeBufferInputsFragment();
    static std::int32_t maxTextureSize();
    // The largest multisampling sample count of render textures.
    static std::int32_t maxRenderTextureSamples();
    static std::string graphicsDeviceName();
    static std::string graphicsDeviceVendor();
    static std::string graphicsDeviceVersion();
    // The operating system family the program runs on ("Linux").
    static std::string platform();
};

}  // namespace qzr::engine
