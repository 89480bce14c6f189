#pragma once

// The one interface between the render objects and a graphics API. Every call runs on the thread that owns
// the device's context (the main thread). Render objects create their device objects on first use on the
// current device and release them on the device that made them, if it still exists.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/device/GraphicsTypes.h"
#include "math/types/Color.h"

namespace qzr::engine {

class GraphicsDevice : public std::enable_shared_from_this<GraphicsDevice> {
public:
    virtual ~GraphicsDevice() = default;

    virtual const DeviceCapabilities& capabilities() const = 0;

    // Programs. Compiling fails with base::ArgumentError carrying the compiler's log.
    virtual ProgramHandle CreateProgram(const ProgramSource& source) = 0;
    virtual void DestroyProgram(ProgramHandle program) = 0;
    // The work group size a compute program declares.
    virtual std::array<std::int32_t, 3> ComputeWorkGroupSize(ProgramHandle program) = 0;
    // Makes a program current; the values bound after it apply to it until the next UseProgram.
    virtual void UseProgram(ProgramHandle program) = 0;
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
    virtual BufferHandle CreateBuffer(std::size_t bytes, BufferKind kind) = 0;
    virtual void WriteBuffer(BufferHandle buffer, std::size_t offset, const void* data,
                             std::size_t bytes) = 0;
    // Waits for the GPU's writes to the buffer before copying.
    virtual void ReadBuffer(BufferHandle buffer, std::size_t offset, void* data, std::size_t bytes) = 0;
    virtual void DestroyBuffer(BufferHandle buffer) = 0;

    // A binding of an interleaved vertex buffer (stream 0) and an index buffer for drawing.
    virtual VertexBindingHandle CreateVertexBinding(BufferHandle vertexBuffer,
                                                    const std::vector<VertexAttributeDescriptor>& layout,
                                                    BufferHandle indexBuffer) = 0;
    virtual void DestroyVertexBinding(VertexBindingHandle binding) = 0;
    // Adds (or replaces) a second stream to the binding: records of `stride` bytes from `offset` bytes into
    // the buffer, one record an instance; the first instance of a draw is its record 0.
    virtual void SetInstanceStream(VertexBindingHandle binding, BufferHandle buffer, std::size_t offset,
                                   std::size_t stride,
                                   const std::vector<InstanceAttributeDescriptor>& attributes) = 0;

    // Textures. Data is RGBA with 8 bits a channel, rows from the bottom up.
    virtual TextureHandle CreateTexture(const TextureDescription& description) = 0;
    virtual void WriteTexture(TextureHandle texture, std::int32_t level, const IntRect& rect,
                              const std::uint8_t* rgba) = 0;
    // The same for one face of a cube map (0 to 5: +X, -X, +Y, -Y, +Z, -Z).
    virtual void WriteTextureLayer(TextureHandle texture, std::int32_t layer, std::int32_t level,
                                   const IntRect& rect, const std::uint8_t* rgba) = 0;
    virtual void GenerateMipmaps(TextureHandle texture) = 0;
    // Anisotropic filtering of `anisoLevel` samples, within what the device offers (1: none).
    virtual void SetSampler(TextureHandle texture, FilterMode filter, TextureWrapMode wrap,
                            std::int32_t anisoLevel) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;

    // Framebuffers of a colour and an optional depth texture of the same size and sample count.
    virtual FramebufferHandle CreateFramebuffer(TextureHandle colorTexture, TextureHandle depthTexture) = 0;
    virtual void DestroyFramebuffer(FramebufferHandle framebuffer) = 0;
    // The empty handle is the screen: the context's default framebuffer (the window, or nothing when
    // headless).
    virtual void BindFramebuffer(FramebufferHandle framebuffer) = 0;
    virtual FramebufferHandle boundFramebuffer() const = 0;
    // Copies colour (and depth) between framebuffers of the same size; resolves multisampling.
    virtual void ResolveFramebuffer(FramebufferHandle source, FramebufferHandle target, std::int32_t width,
                                    std::int32_t height, bool depth) = 0;
    virtual void SetViewport(const IntRect& rect) = 0;
    virtual void Clear(bool color, bool depth, const math::types::Color& clearColor) = 0;
    // Reads RGBA bytes of the bound single-sampled framebuffer, rows from the bottom up.
    virtual void ReadPixels(const IntRect& rect, std::uint8_t* rgba) = 0;

    // Draws with the current program and render state.
    virtual void Draw(const DrawCommand& command) = 0;
    // About how many triangles a device whose commands run behind the caller queues before it waits for
    // the batch before: a renderer that draws on the processor holds every queued triangle, sorted into
    // the screen's tiles, until it is drawn. An indirect draw counts the triangles its caller says it
    // knows it to draw (DrawCommand::argumentsTriangles): a caller that wants a large indirect draw to
    // wait its turn splits it into draws of about this many.
    static constexpr std::int64_t BatchTriangles = 32'768;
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

// Releases a device object on the device that made it, by kind.
inline void Destroy(GraphicsDevice& device, ProgramHandle handle) {
    device.DestroyProgram(handle);
}
inline void Destroy(GraphicsDevice& device, BufferHandle handle) {
    device.DestroyBuffer(handle);
}
inline void Destroy(GraphicsDevice& device, VertexBindingHandle handle) {
    device.DestroyVertexBinding(handle);
}
inline void Destroy(GraphicsDevice& device, TextureHandle handle) {
    device.DestroyTexture(handle);
}
inline void Destroy(GraphicsDevice& device, FramebufferHandle handle) {
    device.DestroyFramebuffer(handle);
}

// A device object remembered with the device that made it, released on that device when it still exists:
// when it goes, when another is moved over it, and on Release.
template <typename Handle>
class DeviceObject {
public:
    DeviceObject() = default;
    DeviceObject(const DeviceObject&) = delete;
    DeviceObject& operator=(const DeviceObject&) = delete;
    DeviceObject(DeviceObject&& other) noexcept
        : _device(std::move(other._device)), _handle(std::exchange(other._handle, Handle{})) {}
    DeviceObject& operator=(DeviceObject&& other) noexcept {
        if (this != &other) {
            Release();
            _device = std::move(other._device);
            _handle = std::exchange(other._handle, Handle{});
        }
        return *this;
    }
    ~DeviceObject() { Release(); }

    // The handle on the given device; empty when made on another device or not yet made.
    Handle On(const GraphicsDevice& device) const { return MadeOn(device) ? _handle : Handle{}; }
    bool MadeOn(const GraphicsDevice& device) const {
        return static_cast<bool>(_handle) && _device.lock().get() == &device;
    }
    void Set(GraphicsDevice& device, Handle handle) {
        _device = device.weak_from_this();
        _handle = handle;
    }
    std::shared_ptr<GraphicsDevice> device() const { return _device.lock(); }
    Handle handle() const { return _handle; }
    // Forgets the handle; returns the device it belonged to (null when gone) for the caller to release it.
    std::shared_ptr<GraphicsDevice> Take(Handle& handle) {
        handle = std::exchange(_handle, Handle{});
        auto device = _device.lock();
        _device.reset();
        return device;
    }
    // Releases the handle on the device that made it (nothing when that device is gone) and forgets it.
    void Release() noexcept {
        Handle handle;
        if (auto device = Take(handle); device && handle) {
            Destroy(*device, handle);
        }
    }

private:
    std::weak_ptr<GraphicsDevice> _device;
    Handle _handle;
};

}  // namespace qzr::engine
