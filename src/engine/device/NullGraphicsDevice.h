#pragma once

// A device without a GPU: it hands out handles, keeps buffer contents so that read-backs return what was
// written, and counts draws and dispatches. Logic tests and servers without any graphics run on it.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/device/GraphicsDevice.h"

namespace qzr::engine {

class NullGraphicsDevice final : public GraphicsDevice {
public:
    NullGraphicsDevice();

    const DeviceCapabilities& capabilities() const override { return _capabilities; }
    DeviceCapabilities& mutableCapabilities() { return _capabilities; }

    GpuHandle CreateProgram(const ProgramSource& source) override;
    void DestroyProgram(GpuHandle program) override;
    std::array<std::int32_t, 3> ComputeWorkGroupSize(GpuHandle program) override;
    void UseProgram(GpuHandle program) override { _program = program; }
    using GraphicsDevice::BindValue;
    void BindValue(PropertyId name, const ShaderValue& value) override {}
    bool Declares(PropertyId name) const override { return false; }
    void SetRenderState(const RenderState& state) override {}

    GpuHandle CreateBuffer(std::size_t bytes, BufferKind kind) override;
    void WriteBuffer(GpuHandle buffer, std::size_t offset, const void* data, std::size_t bytes) override;
    void ReadBuffer(GpuHandle buffer, std::size_t offset, void* data, std::size_t bytes) override;
    void DestroyBuffer(GpuHandle buffer) override;

    GpuHandle CreateVertexBinding(GpuHandle vertexBuffer,
                                  const std::vector<VertexAttributeDescriptor>& layout,
                                  GpuHandle indexBuffer) override;
    void DestroyVertexBinding(GpuHandle binding) override;

    GpuHandle CreateTexture(const TextureDescription& description) override;
    void WriteTexture(GpuHandle texture, std::int32_t level, const IntRect& rect,
                      const std::uint8_t* rgba) override {}
    void WriteTextureLayer(GpuHandle texture, std::int32_t layer, std::int32_t level, const IntRect& rect,
                           const std::uint8_t* rgba) override {}
    void GenerateMipmaps(GpuHandle texture) override {}
    void SetSampler(GpuHandle texture, FilterMode filter, TextureWrapMode wrap,
                    std::int32_t anisoLevel) override {}
    void DestroyTexture(GpuHandle texture) override;

    GpuHandle CreateFramebuffer(GpuHandle colorTexture, GpuHandle depthTexture) override;
    void DestroyFramebuffer(GpuHandle framebuffer) override;
    void BindFramebuffer(GpuHandle framebuffer) override { _framebuffer = framebuffer; }
    GpuHandle boundFramebuffer() const override { return _framebuffer; }
    void ResolveFramebuffer(GpuHandle source, GpuHandle target, std::int32_t width, std::int32_t height,
                            bool depth) override;
    void SetViewport(const IntRect& rect) override {}
    void Clear(bool color, bool depth, const math::types::Color& clearColor) override;
    // Every pixel reads as the colour the bound framebuffer was last cleared to.
    void ReadPixels(const IntRect& rect, std::uint8_t* rgba) override;

    void Draw(const DrawCommand& command) override { ++_drawCount; }
    void Dispatch(std::int32_t x, std::int32_t y, std::int32_t z) override { ++_dispatchCount; }
    void Finish() override {}

    std::int64_t drawCount() const { return _drawCount; }
    std::int64_t dispatchCount() const { return _dispatchCount; }
    // Device objects not yet released: a leak check for tests.
    std::size_t liveObjectCount() const { return _live.size(); }

private:
    GpuHandle Make();
    void Release(GpuHandle handle);

    DeviceCapabilities _capabilities;
    GpuHandle _next = 0;
    GpuHandle _program = 0;
    GpuHandle _framebuffer = 0;
    std::unordered_map<GpuHandle, std::vector<std::uint8_t>> _buffers;
    std::unordered_map<GpuHandle, math::types::Color> _cleared;
    std::unordered_map<GpuHandle, bool> _live;
    std::int64_t _drawCount = 0;
    std::int64_t _dispatchCount = 0;
};

}  // namespace qzr::engine
