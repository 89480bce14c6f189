#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "shared/io/ChunkedStream.h"
#include "shared/io/Stream.h"

namespace qzr::model {

enum class LZ4StreamFlags : std::uint32_t {
    None = 0,
    // A read returns after the first chunk it touches.
    InteractiveRead = 1,
    HighCompression = 2,
    // Closing the container stream leaves the stream below open.
    IsolateInnerStream = 4,
};

constexpr LZ4StreamFlags operator|(LZ4StreamFlags a, LZ4StreamFlags b) {
    return static_cast<LZ4StreamFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(LZ4StreamFlags value, LZ4StreamFlags flag) {
    return (static_cast<std::uint32_t>(value) & static_cast<std::uint32_t>(flag)) != 0;
}

// The package files' chunk container: a bare sequence of chunks, each "flags, plain length[, compressed
// length], data", the data one LZ4 block or the plain bytes.
namespace LZ4Container {
constexpr std::uint64_t CompressedFlag = 1;
constexpr std::uint64_t HighCompressionFlag = 2;
constexpr int DefaultBlockSize = 1 << 20;
// Writers use 1 MiB blocks; a chunk claiming far more than that is a corrupt or hostile file, and
// must not make the reader allocate it.
constexpr std::uint64_t MaxChunkLength = 64u << 20;

// The container's unsigned varint: at most 10 bytes, least significant group first.
std::vector<std::uint8_t> EncodeVarint(std::uint64_t value);
void WriteVarint(shared::Stream& stream, std::uint64_t value);
// None when the stream ends before the first byte; an end inside the number is "Unexpected end of stream".
std::optional<std::uint64_t> ReadVarint(shared::Stream& stream);

// A container's whole plain content, its bytes left unset until they are decoded into it.
class PlainBytes {
public:
    PlainBytes() = default;
    explicit PlainBytes(std::size_t size);
    explicit PlainBytes(std::vector<std::uint8_t> bytes);
    std::span<const std::uint8_t> Span() const { return {_data, _size}; }
    std::uint8_t* Data() { return _data; }
    std::size_t Size() const { return _size; }

private:
    std::unique_ptr<std::uint8_t[]> _owned;
    std::vector<std::uint8_t> _vector;
    std::uint8_t* _data = nullptr;
    std::size_t _size = 0;
};

// The whole plain content of a container held in memory. Its chunk headers are read first; when every
// chunk's bytes are there and the plain lengths they claim are believable for the input's size, the
// chunks are decoded by up to `threads` threads at once, each straight into its place (the threads end
// before this returns). Otherwise, and for a container of one chunk, it is read chunk after chunk as
// LZ4DecoderStream reads it. Either way the result and the errors are the streaming decoder's.
PlainBytes DecodeAll(const shared::ChunkedData& container, unsigned threads);
// The threads DecodeAll is given by the package readers: half the cores, at most four.
unsigned DecodeThreads();
}  // namespace LZ4Container

// Reads the plain content of a container, one chunk at a time, reusing its two buffers.
class LZ4DecoderStream final : public shared::Stream {
public:
    explicit LZ4DecoderStream(std::shared_ptr<shared::Stream> inner,
                              LZ4StreamFlags flags = LZ4StreamFlags::None,
                              int blockSize = LZ4Container::DefaultBlockSize);
    ~LZ4DecoderStream() override;

    std::size_t Read(std::span<std::uint8_t> buffer) override;
    void Close() override;
    // Over a seekable input: the plain lengths its chunk headers give, summed, when every chunk's bytes
    // are there and the sum stays within a plain ratio of the input's size; the input is left where it
    // was. None otherwise.
    std::optional<std::size_t> RemainingLengthHint() override;

    // The bytes the two chunk buffers hold on to.
    std::size_t BufferCapacity() const { return _compressed.capacity() + _plain.capacity(); }

private:
    // False at the clean end of the container. With a target at least a chunk long, a compressed chunk
    // decodes straight into it and its length is returned through decodedInto; otherwise into _plain.
    bool AcquireNextChunk(std::span<std::uint8_t> target, std::size_t& decodedInto);

    std::shared_ptr<shared::Stream> _inner;
    LZ4StreamFlags _flags;
    std::vector<std::uint8_t> _compressed;
    std::vector<std::uint8_t> _plain;
    std::size_t _plainLength = 0;
    std::size_t _plainOffset = 0;
    bool _closed = false;
};

// Collects written bytes into blocks and writes each full block as one chunk; Flush and Close write
// the rest as a last chunk.
class LZ4EncoderStream final : public shared::Stream {
public:
    explicit LZ4EncoderStream(std::shared_ptr<shared::Stream> inner,
                              LZ4StreamFlags flags = LZ4StreamFlags::HighCompression,
                              int blockSize = LZ4Container::DefaultBlockSize);
    ~LZ4EncoderStream() override;

    bool CanRead() const override { return false; }
    bool CanWrite() const override { return true; }
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> buffer) override;
    void Flush() override;
    void Close() override;

private:
    void WriteChunk();

    std::shared_ptr<shared::Stream> _inner;
    LZ4StreamFlags _flags;
    std::size_t _blockSize;
    std::vector<std::uint8_t> _buffer;
    std::vector<std::uint8_t> _compressed;
    std::size_t _filled = 0;
    bool _closed = false;
};

}  // namespace qzr::model
