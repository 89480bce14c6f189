#pragma once

// The one interface between the render objects and a graphics API. Every call runs on the thread that owns
// the device's context (the main thread). Render objects create their device objects on first use on the
// current device and release them on the device that made them, if it still exists.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/device/GraphicsTypes.h"
#include "math/types/Color.h"

namespace qzr::engine {

class GraphicsDevice : public std::enable_shared_from_this<GraphicsDevice> {
public:
    virtual ~GraphicsDevice() = default;

    virtual const DeviceCapabilities& capabilities() const = 0;

    // Programs. Compiling fails with base::ArgumentError carrying the compiler's log.
    virtual GpuHandle CreateProgram(const ProgramSource& source) = 0;
    virtual void DestroyProgram(GpuHandle program) = 0;
    // The work group size a compute program declares.
    virtual std::array<std::int32_t, 3> ComputeWorkGroupSize(GpuHandle program) = 0;
    // Makes a program current; the values bound after it apply to it until the next UseProgram.
    virtual void UseProgram(GpuHandle program) = 0;
    // Sets a uniform, sampler or storage block of the current program; names the program lacks are ignored.
    virtual void BindValue(PropertyId name, const ShaderValue& value) = 0;
    // Whether the current program declares a uniform or block of that name: a value it lacks need not be
    // worked out.
    virtual bool Declares(PropertyId name) const = 0;
    // The same by text, for calls off the per-draw path.
    void BindValue(std::string_view name, const ShaderValue& value) {
        BindValue(ShaderPropertyId(name), value);
    }
    virtual void SetRenderState(const RenderState& state) = 0;

    // Buffers.
    virtual GpuHandle CreateBuffer(std::size_t bytes, BufferKind kind) = 0;
    virtual void WriteBuffer(GpuHandle buffer, std::size_t offset, const void* data, std::size_t bytes) = 0;
    // Waits for the GPU's writes to the buffer before copying.
    virtual void ReadBuffer(GpuHandle buffer, std::size_t offset, void* data, std::size_t bytes) = 0;
    virtual void DestroyBuffer(GpuHandle buffer) = 0;

    // A binding of an interleaved vertex buffer (stream 0) and an index buffer for drawing.
    virtual GpuHandle CreateVertexBinding(GpuHandle vertexBuffer,
                                          const std::vector<VertexAttributeDescriptor>& layout,
                                          GpuHandle indexBuffer) = 0;
    virtual void DestroyVertexBinding(GpuHandle binding) = 0;

    // Textures. Data is RGBA with 8 bits a channel, rows from the bottom up.
    virtual GpuHandle CreateTexture(const TextureDescription& description) = 0;
    virtual void WriteTexture(GpuHandle texture, std::int32_t level, const IntRect& rect,
                              const std::uint8_t* rgba) = 0;
    // The same for one face of a cube map (0 to 5: +X, -X, +Y, -Y, +Z, -Z).
    virtual void WriteTextureLayer(GpuHandle texture, std::int32_t layer, std::int32_t level,
                                   const IntRect& rect, const std::uint8_t* rgba) = 0;
    virtual void GenerateMipmaps(GpuHandle texture) = 0;
    // Anisotropic filtering of `anisoLevel` samples, within what the device offers (1: none).
    virtual void SetSampler(GpuHandle texture, FilterMode filter, TextureWrapMode wrap,
                            std::int32_t anisoLevel) = 0;
    virtual void DestroyTexture(GpuHandle texture) = 0;

    // Framebuffers of a colour and an optional depth texture of the same size and sample count.
    virtual GpuHandle CreateFramebuffer(GpuHandle colorTexture, GpuHandle depthTexture) = 0;
    virtual void DestroyFramebuffer(GpuHandle framebuffer) = 0;
    // 0 is the screen: the context's default framebuffer (the window, or nothing when headless).
    virtual void BindFramebuffer(GpuHandle framebuffer) = 0;
    virtual GpuHandle boundFramebuffer() const = 0;
    // Copies colour (and depth) between framebuffers of the same size; resolves multisampling.
    virtual void ResolveFramebuffer(GpuHandle source, GpuHandle target, std::int32_t width,
                                    std::int32_t height, bool depth) = 0;
    virtual void SetViewport(const IntRect& rect) = 0;
    virtual void Clear(bool color, bool depth, const math::types::Color& clearColor) = 0;
    // Reads RGBA bytes of the bound single-sampled framebuffer, rows from the bottom up.
    virtual void ReadPixels(const IntRect& rect, std::uint8_t* rgba) = 0;

    // Draws with the current program and render state.
    virtual void Draw(const DrawCommand& command) = 0;
    // Runs the current compute program; later draws and reads see its writes.
    virtual void Dispatch(std::int32_t x, std::int32_t y, std::int32_t z) = 0;
    // Waits until every command issued so far has been carried out.
    virtual void Finish() = 0;
    // Marks the end of a frame's commands. A device whose commands run behind the caller keeps at most
    // one earlier frame in flight here, so that the wait for the work queued is spread over the frames
    // instead of falling on whichever later call has to wait for all of it.
    virtual void EndFrame() {}

    // The device that render objects use from now on; null when none. Held by its owner (a context).
    static std::shared_ptr<GraphicsDevice> current();
    static void setCurrent(std::shared_ptr<GraphicsDevice> device);
    // The current device, or base::InvalidOperationError "No graphics device is current." when none is set.
    static GraphicsDevice& RequireCurrent();
};

// A device object remembered with the device that made it, released on that device when it still exists.
class DeviceObject {
public:
    DeviceObject() = default;
    DeviceObject(const DeviceObject&) = delete;
    DeviceObject& operator=(const DeviceObject&) = delete;
    // Moving hands the handle over; only moves of objects not yet made are expected (containers growing).
    DeviceObject(DeviceObject&& other) noexcept : _device(std::move(other._device)), _handle(other._handle) {
        other._handle = 0;
    }
    DeviceObject& operator=(DeviceObject&& other) noexcept {
        _device = std::move(other._device);
        _handle = other._handle;
        other._handle = 0;
        return *this;
    }

    // The handle on the current device; empty (0) when made on another device or not yet made.
    GpuHandle On(const GraphicsDevice& device) const;
    bool MadeOn(const GraphicsDevice& device) const {
        return _handle != 0 && _device.lock().get() == &device;
    }
    void Set(GraphicsDevice& device, GpuHandle handle);
    std::shared_ptr<GraphicsDevice> device() const { return _device.lock(); }
    GpuHandle handle() const { return _handle; }
    // Forgets the handle; returns the device it belonged to (null when gone) for the caller to release it.
    std::shared_ptr<GraphicsDevice> Take(GpuHandle& handle);

private:
    std::weak_ptr<GraphicsDevice> _device;
    GpuHandle _handle = 0;
};

}  // namespace qzr::engine
