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

    ProgramHandle CreateProgram(const ProgramSource& source) override;
    void DestroyProgram(ProgramHandle program) override;
    std::array<std::int32_t, 3> ComputeWorkGroupSize(ProgramHandle program) override;
    void UseProgram(ProgramHandle program) override { _program = program; }
    using GraphicsDevice::BindValue;
    void BindValue(PropertyId name, const ShaderValue& value) override {}
    bool Declares(PropertyId name) const override { return false; }
    void SetRenderState(const RenderState& state) override {}

    BufferHandle CreateBuffer(std::size_t bytes, BufferKind kind) override;
    void WriteBuffer(BufferHandle buffer, std::size_t offset, const void* data, std::size_t bytes) override;
    void ReadBuffer(BufferHandle buffer, std::size_t offset, void* data, std::size_t bytes) override;
    void DestroyBuffer(BufferHandle buffer) override;

    VertexBindingHandle CreateVertexBinding(BufferHandle vertexBuffer,
                                            const std::vector<VertexAttributeDescriptor>& layout,
                                            BufferHandle indexBuffer) override;
    void DestroyVertexBinding(VertexBindingHandle binding) override;

    TextureHandle CreateTexture(const TextureDescription& description) override;
    void WriteTexture(TextureHandle texture, std::int32_t level, const IntRect& rect,
                      const std::uint8_t* rgba) override {
        if (_recordTextures) {
            _textureWrites.push_back({texture, -1, level, rect});
        }
    }
    void WriteTextureLayer(TextureHandle texture, std::int32_t layer, std::int32_t level, const IntRect& rect,
                           const std::uint8_t* rgba) override {
        if (_recordTextures) {
            _textureWrites.push_back({texture, layer, level, rect});
        }
    }
    void GenerateMipmaps(TextureHandle texture) override { ++_generatedMipmaps; }
    void SetSampler(TextureHandle texture, FilterMode filter, TextureWrapMode wrap,
                    std::int32_t anisoLevel) override {}
    void DestroyTexture(TextureHandle texture) override;

    FramebufferHandle CreateFramebuffer(TextureHandle colorTexture, TextureHandle depthTexture) override;
    void DestroyFramebuffer(FramebufferHandle framebuffer) override;
    void BindFramebuffer(FramebufferHandle framebuffer) override { _framebuffer = framebuffer; }
    FramebufferHandle boundFramebuffer() const override { return _framebuffer; }
    void ResolveFramebuffer(FramebufferHandle source, FramebufferHandle target, std::int32_t width,
                            std::int32_t height, bool depth) override;
    void SetViewport(const IntRect& rect) override {}
    void Clear(bool color, bool depth, const math::types::Color& clearColor) override;
    // Every pixel reads as the colour the bound framebuffer was last cleared to.
    void ReadPixels(const IntRect& rect, std::uint8_t* rgba) override;

    void SetInstanceStream(VertexBindingHandle binding, BufferHandle buffer, std::size_t offset,
                           std::size_t stride,
                           const std::vector<InstanceAttributeDescriptor>& attributes) override {}
    void Draw(const DrawCommand& command) override { ++_drawCount; }
    void Dispatch(std::int32_t x, std::int32_t y, std::int32_t z) override { ++_dispatchCount; }
    void Finish() override {}

    // What textures were made and written, in order, once recording is on: a record for tests of what
    // reaches the device (off by default, so a long run keeps no history).
    void setRecordsTextures(bool on) { _recordTextures = on; }
    struct TextureWrite {
        TextureHandle texture;
        std::int32_t layer = -1;  // -1 for a 2D texture
        std::int32_t level = 0;
        IntRect rect;
    };
    const std::vector<TextureDescription>& createdTextures() const { return _createdTextures; }
    const std::vector<TextureWrite>& textureWrites() const { return _textureWrites; }
    std::int64_t generatedMipmaps() const { return _generatedMipmaps; }

    std::int64_t drawCount() const { return _drawCount; }
    std::int64_t dispatchCount() const { return _dispatchCount; }
    // Device objects not yet released: a leak check for tests.
    std::size_t liveObjectCount() const { return _live.size(); }

private:
    // Every kind of object counts from one number, so no two live objects share a value.
    template <typename Handle>
    Handle Make() {
        const Handle handle(++_next);
        _live[handle.value()] = true;
        return handle;
    }
    template <typename Handle>
    void Release(Handle handle) {
        _live.erase(handle.value());
    }

    DeviceCapabilities _capabilities;
    std::uint32_t _next = 0;
    ProgramHandle _program;
    FramebufferHandle _framebuffer;
    std::unordered_map<BufferHandle, std::vector<std::uint8_t>> _buffers;
    std::unordered_map<FramebufferHandle, math::types::Color> _cleared;
    std::unordered_map<std::uint32_t, bool> _live;
    bool _recordTextures = false;
    std::vector<TextureDescription> _createdTextures;
    std::vector<TextureWrite> _textureWrites;
    std::int64_t _generatedMipmaps = 0;
    std::int64_t _drawCount = 0;
    std::int64_t _dispatchCount = 0;
};

}  // namespace qzr::engine
