/*
 * Stands in for a GPU with plain memory. Create calls take a fresh handle from Make and Destroy
 * calls give it back through Release, which is what the live object count rests on. Buffers are
 * real byte arrays, while a picture is reduced to one colour per framebuffer: Clear stores it,
 * ResolveFramebuffer copies it and ReadPixels fills the caller's memory with it. Clear and
 * ReadPixels act on the framebuffer bound last.
 */
#include "engine/device/NullGraphicsDevice.h"

#include <algorithm>
#include <cstring>

#include "base/Errors.h"
#include "math/types/Color32.h"

namespace qzr::engine {

// The support flags keep their false defaults, so callers see no compute, instancing or indirect
// draws unless the flags are changed through mutableCapabilities.
NullGraphicsDevice::NullGraphicsDevice() {
    _capabilities.graphicsDeviceName = "Null Device";
    _capabilities.graphicsDeviceVendor = "none";
    _capabilities.graphicsDeviceVersion = "none";
    _capabilities.maxTextureSize = 16384;
    _capabilities.maxSamples = 1;
}

ProgramHandle NullGraphicsDevice::CreateProgram(const ProgramSource& source) {
    return Make<ProgramHandle>();
}

void NullGraphicsDevice::DestroyProgram(ProgramHandle program) {
    Release(program);
}

std::array<std::int32_t, 3> NullGraphicsDevice::ComputeWorkGroupSize(ProgramHandle program) {
    return {0, 0, 0};
}

BufferHandle NullGraphicsDevice::CreateBuffer(std::size_t bytes, BufferKind kind) {
    const auto handle = Make<BufferHandle>();
    // Contents start as zeros, so a read before the first write has a defined result.
    _buffers[handle].assign(bytes, 0);
    return handle;
}

void NullGraphicsDevice::WriteBuffer(BufferHandle buffer, std::size_t offset, const void* data,
                                     std::size_t bytes) {
    // For an unknown or destroyed handle, at() throws std::out_of_range instead of adding an empty
    // buffer as operator[] would.
    auto& contents = _buffers.at(buffer);
    // Comparing with the room left avoids a sum that could wrap around. In a buffer of 16 bytes, 8
    // bytes at offset 12 fail (8 > 4), while 0 bytes at offset 16 pass.
    if (offset > contents.size() || bytes > contents.size() - offset) {
        throw base::ArgumentOutOfRangeError("The write runs past the end of the buffer.");
    }
    if (bytes > 0) {
        std::memcpy(contents.data() + offset, data, bytes);
    }
}

void NullGraphicsDevice::ReadBuffer(BufferHandle buffer, std::size_t offset, void* data, std::size_t bytes) {
    const auto& contents = _buffers.at(buffer);
    if (offset > contents.size() || bytes > contents.size() - offset) {
        throw base::ArgumentOutOfRangeError("The read runs past the end of the buffer.");
    }
    if (bytes > 0) {
        std::memcpy(data, contents.data() + offset, bytes);
    }
}

void NullGraphicsDevice::DestroyBuffer(BufferHandle buffer) {
    _buffers.erase(buffer);
    Release(buffer);
}

VertexBindingHandle NullGraphicsDevice::CreateVertexBinding(
    BufferHandle vertexBuffer, const std::vector<VertexAttributeDescriptor>& layout,
    BufferHandle indexBuffer) {
    return Make<VertexBindingHandle>();
}

void NullGraphicsDevice::DestroyVertexBinding(VertexBindingHandle binding) {
    Release(binding);
}

TextureHandle NullGraphicsDevice::CreateTexture(const TextureDescription& description) {
    if (_recordTextures) {
        _createdTextures.push_back(description);
    }
    return Make<TextureHandle>();
}

void NullGraphicsDevice::DestroyTexture(TextureHandle texture) {
    Release(texture);
}

FramebufferHandle NullGraphicsDevice::CreateFramebuffer(TextureHandle colorTexture,
                                                        TextureHandle depthTexture) {
    return Make<FramebufferHandle>();
}

void NullGraphicsDevice::DestroyFramebuffer(FramebufferHandle framebuffer) {
    _cleared.erase(framebuffer);
    Release(framebuffer);
}

void NullGraphicsDevice::ResolveFramebuffer(FramebufferHandle source, FramebufferHandle target,
                                            std::int32_t width, std::int32_t height, bool depth) {
    // A source that was never cleared leaves the target's colour as it was; the size and the depth
    // flag play no part.
    if (auto found = _cleared.find(source); found != _cleared.end()) {
        _cleared[target] = found->second;
    }
}

void NullGraphicsDevice::Clear(bool color, bool depth, const math::types::Color& clearColor) {
    if (color) {
        _cleared[_framebuffer] = clearColor;
    }
}

void NullGraphicsDevice::ReadPixels(const IntRect& rect, std::uint8_t* rgba) {
    // A framebuffer without a recorded clear, the screen included, reads as transparent black.
    const auto found = _cleared.find(_framebuffer);
    const math::types::Color32 color =
        found == _cleared.end() ? math::types::Color32(0, 0, 0, 0) : math::types::Color32(found->second);
    // Negative sides count as 0, so nothing is written for them. A 4 x 2 rectangle gives 8 pixels,
    // for which rgba must hold 32 bytes.
    const std::size_t count = static_cast<std::size_t>(std::max(0, rect.width)) *
                              static_cast<std::size_t>(std::max(0, rect.height));
    for (std::size_t i = 0; i < count; ++i) {
        rgba[i * 4 + 0] = color.r;
        rgba[i * 4 + 1] = color.g;
        rgba[i * 4 + 2] = color.b;
        rgba[i * 4 + 3] = color.a;
    }
}

}  // namespace qzr::engine
