#pragma once

// A GPU buffer of fixed-size elements that compute and draw programs read and write as a storage block;
// also usable as the arguments of indirect draws. Writes go to the device at once; reads wait for the GPU.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/device/GraphicsDevice.h"

namespace qzr::engine {

enum class StructuredBufferType : std::int32_t { Structured = 0, IndirectArguments = 1 };

class StructuredBuffer {
public:
    // count and stride must be positive; the contents start zeroed.
    StructuredBuffer(std::size_t count, std::size_t stride,
                     StructuredBufferType type = StructuredBufferType::Structured);
    ~StructuredBuffer();
    StructuredBuffer(const StructuredBuffer&) = delete;
    StructuredBuffer& operator=(const StructuredBuffer&) = delete;

    std::size_t count() const { return _count; }
    std::size_t stride() const { return _stride; }
    StructuredBufferType type() const { return _type; }
    bool isValid() const { return !_released; }

    // Copies bytes into the buffer at a byte offset; a range past the end is an out-of-range error.
    void SetRawData(const void* data, std::size_t bytes, std::size_t byteOffset = 0);
    void GetRawData(void* data, std::size_t bytes, std::size_t byteOffset = 0);

    template <class T>
    void SetData(std::span<const T> values, std::size_t startElement = 0) {
        static_assert(std::is_trivially_copyable_v<T>);
        SetRawData(values.data(), values.size_bytes(), startElement * _stride);
    }
    template <class T>
    void SetData(const std::vector<T>& values, std::size_t startElement = 0) {
        SetData(std::span<const T>(values), startElement);
    }
    template <class T>
    void GetData(std::span<T> values, std::size_t startElement = 0) {
        static_assert(std::is_trivially_copyable_v<T>);
        GetRawData(values.data(), values.size_bytes(), startElement * _stride);
    }

    // Frees the device buffer; the object reads as invalid afterwards.
    void Release();

    BufferHandle Handle(GraphicsDevice& device);

private:
    void CheckRange(std::size_t bytes, std::size_t byteOffset) const;

    std::size_t _count;
    std::size_t _stride;
    StructuredBufferType _type;
    bool _released = false;
    DeviceObject<BufferHandle> _buffer;
};

}  // namespace qzr::engine
