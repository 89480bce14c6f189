/*
 * Checks sizes and byte ranges before the device is involved and creates the device buffer only
 * when Handle is first asked for it. SetRawData and GetRawData check the range, take the current
 * device and go through Handle, so even a first read creates and zeroes the buffer. Release is
 * final: afterwards both accesses and Handle throw.
 */
#include "engine/render/StructuredBuffer.h"

#include <string>

#include "base/Errors.h"

namespace qzr::engine {

StructuredBuffer::StructuredBuffer(std::size_t count, std::size_t stride, StructuredBufferType type)
    : _count(count), _stride(stride), _type(type) {
    if (count == 0) {
        throw base::ArgumentError("Attempting to create a zero length compute buffer");
    }
    if (stride == 0 || stride % 4 != 0) {
        throw base::ArgumentError("The stride of a structured buffer must be a positive multiple of 4.");
    }
}

StructuredBuffer::~StructuredBuffer() {
    Release();
}

void StructuredBuffer::CheckRange(std::size_t bytes, std::size_t byteOffset) const {
    const std::size_t size = _count * _stride;
    if (_released) {
        throw base::InvalidOperationError("The structured buffer has been released.");
    }
    // Subtracting after the offset check avoids a sum that could wrap. With 64 bytes, 8 bytes at
    // offset 60 fail because 8 > 4.
    if (byteOffset > size || bytes > size - byteOffset) {
        throw base::ArgumentOutOfRangeError(
            "Bad indices/count arguments (buffer size " + std::to_string(size) + " bytes, access of " +
            std::to_string(bytes) + " bytes at " + std::to_string(byteOffset) + ").");
    }
}

BufferHandle StructuredBuffer::Handle(GraphicsDevice& device) {
    if (_released) {
        throw base::InvalidOperationError("The structured buffer has been released.");
    }
    // A buffer made on another device does not count, so a new one is made here, and it starts
    // from zeros.
    if (!_buffer.MadeOn(device)) {
        const std::size_t size = _count * _stride;
        const BufferHandle handle = device.CreateBuffer(size, _type == StructuredBufferType::IndirectArguments
                                                                  ? BufferKind::IndirectArguments
                                                                  : BufferKind::Structured);
        const std::vector<std::uint8_t> zeros(size, 0);
        device.WriteBuffer(handle, 0, zeros.data(), size);
        _buffer.Set(device, handle);
    }
    return _buffer.handle();
}

void StructuredBuffer::SetRawData(const void* data, std::size_t bytes, std::size_t byteOffset) {
    CheckRange(bytes, byteOffset);
    GraphicsDevice& device = GraphicsDevice::RequireCurrent();
    device.WriteBuffer(Handle(device), byteOffset, data, bytes);
}

void StructuredBuffer::GetRawData(void* data, std::size_t bytes, std::size_t byteOffset) {
    CheckRange(bytes, byteOffset);
    GraphicsDevice& device = GraphicsDevice::RequireCurrent();
    device.ReadBuffer(Handle(device), byteOffset, data, bytes);
}

// The destructor calls this too, so it may run twice on one object.
void StructuredBuffer::Release() {
    _buffer.Release();
    _released = true;
}

}  // namespace qzr::engine
