#pragma once

// The OpenGL 4.5 core device. It works on whatever context is current when it is called: a headless EGL
// context, or the Qt widget's context in the window. Only this folder includes OpenGL headers.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/device/GraphicsDevice.h"

namespace qzr::engine::gl {

class GlGraphicsDevice final : public engine::GraphicsDevice {
public:
    // Reads the capabilities of the current context; fails with base::NotSupportedError when it offers
    // less than OpenGL 4.5.
    static std::shared_ptr<GlGraphicsDevice> Create();
    ~GlGraphicsDevice() override;

    const engine::DeviceCapabilities& capabilities() const override { return _capabilities; }

    // The framebuffer that stands for the screen (Qt draws a widget through a framebuffer of its own, and
    // makes a new one when the widget's size changes).
    void setScreenFramebuffer(std::uint32_t framebuffer) { _screenFramebuffer = framebuffer; }
    std::uint32_t screenFramebuffer() const { return _screenFramebuffer; }

    // Sets again the context state every draw relies on (tests, winding, pixel packing, the bound program
    // and framebuffer). A window host shares the context with the toolkit, which makes, clears and reads
    // its framebuffers with it between frames: call this when a frame starts.
    void RestoreContextState();

    // A window host makes its context current only around painting and frames, but objects are also made
    // and released from event handlers in between. With these hooks every call first makes sure the
    // device's context is the current one. Without them (a headless context) it always is.
    void SetContextHooks(std::function<bool()> isCurrent, std::function<void()> makeCurrent);

    engine::ProgramHandle CreateProgram(const engine::ProgramSource& source) override;
    void DestroyProgram(engine::ProgramHandle program) override;
    std::array<std::int32_t, 3> ComputeWorkGroupSize(engine::ProgramHandle program) override;
    void UseProgram(engine::ProgramHandle program) override;
    using engine::GraphicsDevice::BindValue;
    void BindValue(engine::PropertyId name, const engine::ShaderValue& value) override;
    bool Declares(engine::PropertyId name) const override {
        return _current != nullptr &&
               (Slot(_current->uniformById, name) >= 0 || Slot(_current->blockById, name) >= 0);
    }
    void SetRenderState(const engine::RenderState& state) override;

    engine::BufferHandle CreateBuffer(std::size_t bytes, engine::BufferKind kind) override;
    void WriteBuffer(engine::BufferHandle buffer, std::size_t offset, const void* data,
                     std::size_t bytes) override;
    void ReadBuffer(engine::BufferHandle buffer, std::size_t offset, void* data, std::size_t bytes) override;
    void DestroyBuffer(engine::BufferHandle buffer) override;

    engine::VertexBindingHandle CreateVertexBinding(
        engine::BufferHandle vertexBuffer, const std::vector<engine::VertexAttributeDescriptor>& layout,
        engine::BufferHandle indexBuffer) override;
    void DestroyVertexBinding(engine::VertexBindingHandle binding) override;

    engine::TextureHandle CreateTexture(const engine::TextureDescription& description) override;
    void WriteTexture(engine::TextureHandle texture, std::int32_t level, const engine::IntRect& rect,
                      const std::uint8_t* rgba) override;
    void WriteTextureLayer(engine::TextureHandle texture, std::int32_t layer, std::int32_t level,
                           const engine::IntRect& rect, const std::uint8_t* rgba) override;
    void GenerateMipmaps(engine::TextureHandle texture) override;
    void SetSampler(engine::TextureHandle texture, engine::FilterMode filter, engine::TextureWrapMode wrap,
                    std::int32_t anisoLevel) override;
    void DestroyTexture(engine::TextureHandle texture) override;

    engine::FramebufferHandle CreateFramebuffer(engine::TextureHandle colorTexture,
                                                engine::TextureHandle depthTexture) override;
    void DestroyFramebuffer(engine::FramebufferHandle framebuffer) override;
    void BindFramebuffer(engine::FramebufferHandle framebuffer) override;
    engine::FramebufferHandle boundFramebuffer() const override { return _boundFramebuffer; }
    void ResolveFramebuffer(engine::FramebufferHandle source, engine::FramebufferHandle target,
                            std::int32_t width, std::int32_t height, bool depth) override;
    void SetViewport(const engine::IntRect& rect) override;
    void Clear(bool color, bool depth, const math::types::Color& clearColor) override;
    void ReadPixels(const engine::IntRect& rect, std::uint8_t* rgba) override;

    void SetInstanceStream(engine::VertexBindingHandle binding, engine::BufferHandle buffer,
                           std::size_t offset, std::size_t stride,
                           const std::vector<engine::InstanceAttributeDescriptor>& attributes) override;
    void Draw(const engine::DrawCommand& command) override;
    void Dispatch(std::int32_t x, std::int32_t y, std::int32_t z) override;
    void Finish() override;
    void EndFrame() override;

private:
    struct Uniform {
        std::int32_t location = -1;
        std::uint32_t type = 0;
        std::int32_t size = 1;
        std::int32_t unit = -1;  // samplers: their fixed texture unit
        // The program use in which it was last given a value, and whether it holds one other than zero.
        std::uint64_t setIn = 0;
        bool holdsValue = false;
    };
    // Every uniform location and block binding, resolved once at link time: by name id, the index into
    // uniforms (or -1) and the storage binding point (or -1).
    struct Program {
        std::vector<Uniform> uniforms;
        std::vector<std::int32_t> uniformById;
        std::vector<std::int32_t> blockById;
    };
    static std::int32_t Slot(const std::vector<std::int32_t>& byId, engine::PropertyId id) {
        return id >= 0 && static_cast<std::size_t>(id) < byId.size() ? byId[static_cast<std::size_t>(id)]
                                                                     : -1;
    }
    // Program state outlives a draw: a value one renderer gave (an override, a texture) would show in the
    // next draw that does not give it. Values not given since UseProgram go back to zero before drawing.
    void ResetValuesNotGiven();

    GlGraphicsDevice() = default;
    std::uint32_t GlFramebuffer(engine::FramebufferHandle framebuffer) const;
    void Ensure() const;

    std::function<bool()> _isCurrent;
    std::function<void()> _makeCurrent;

    engine::DeviceCapabilities _capabilities;
    std::unordered_map<engine::ProgramHandle, Program> _programs;
    std::unordered_map<engine::TextureHandle, bool> _multisampledTextures;
    engine::ProgramHandle _program;
    Program* _current = nullptr;  // the entry of _program
    std::uint64_t _programUse = 0;
    engine::FramebufferHandle _boundFramebuffer;
    std::uint32_t _screenFramebuffer = 0;
    // The fences (GLsync) after the commands of the frame before the previous one and of the previous one,
    // waited for at the end of the frame two later; like the device's other objects they go with the
    // context when the device does.
    std::array<void*, 2> _frameFences{};
    // Within a frame: the fence after the last batch of draws (GLsync), and the triangles drawn since.
    // Each batch waits for the one before it, so that no more than about two batches are queued.
    void* _batchFence = nullptr;
    std::int64_t _trianglesSinceFence = 0;
    void EndBatch();
    // The resolve of a multisampled colour texture by a draw (false when the source is not one).
    bool ResolveColorByDraw(engine::FramebufferHandle source, engine::FramebufferHandle target,
                            std::int32_t width, std::int32_t height);
    std::uint32_t _resolveProgram = 0;
    std::uint32_t _resolveVertices = 0;
    std::int32_t _resolveUnit = 0;
};

}  // namespace qzr::engine::gl
