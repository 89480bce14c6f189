#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "shared/io/Stream.h"

namespace qzr::shared {

// A received body kept as a chain of blocks, so that large files are never copied into one block while
// they download, and a read-only, seekable stream over that chain, so that a file is decompressed and
// parsed straight from the blocks. The pieces a download receives are gathered into blocks of about
// 1 MiB (pieces of that size or more are blocks of their own), so that little of what is read from the
// chain lies across two blocks. Several streams may read one buffer, each with its own position.
class ChunkedStream final : public Stream {
public:
    // The shared chain with its total length. Every block but the last has the size of the first.
    struct Data {
        std::vector<std::vector<std::uint8_t>> Chunks;
        std::int64_t Length = 0;
        // Kept by AddChunk: the size of the first piece received, and whether a shorter one ended them.
        std::int64_t PieceSize = 0;
        bool LastPieceReceived = false;
        // All blocks joined into one new array.
        std::vector<std::uint8_t> ToArray() const;
    };

    ChunkedStream();
    explicit ChunkedStream(std::shared_ptr<Data> data);
    // A buffer that is complete: chunks can no longer be added through this stream.
    explicit ChunkedStream(std::shared_ptr<const Data> data);

    // Appends one received piece: the first is kept as it is; the later ones fill blocks of
    // BlockSizeFor(first piece's size), each block's room reserved when the pieces before it have filled
    // as much (the first block's grows with its pieces), so that the room never costs more than what
    // has arrived; a shorter last piece lets the last block go of the room it no longer needs when that
    // is more than it holds. An empty piece, or one larger than the first, is a
    // base::ArgumentOutOfRangeError; any piece after a shorter one (or through a stream over a complete
    // buffer) is a base::NotSupportedError.
    void AddChunk(std::vector<std::uint8_t> chunk);
    // The size of the blocks that pieces of that size fill: the largest multiple of it within 1 MiB,
    // or the piece's own size when it is larger.
    static std::int64_t BlockSizeFor(std::int64_t pieceSize);
    std::shared_ptr<const Data> GetData() const { return _data; }
    // A new stream over the same blocks, at position 0.
    std::unique_ptr<ChunkedStream> ToStream() const;

    static std::int64_t ChunkSize(const Data& data);
    static bool LastChunkReceived(const Data& data);

    bool CanSeek() const override { return true; }
    std::int64_t Length() const override { return _data->Length; }
    std::int64_t Position() const override { return _position; }
    void SetPosition(std::int64_t position) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    // The next bytes up to `count` within the block the position is in. A block's bytes move only while
    // pieces are still added: the first block's as it grows, the last one's when a shorter last piece
    // lets go of its unused room.
    std::span<const std::uint8_t> ReadInPlace(std::size_t count) override;
    void Write(std::span<const std::uint8_t> buffer) override;
    void SetLength(std::int64_t length);
    // Lets go of the buffer, which readers of the result may still share, and starts a new empty one.
    void Dispose();

private:
    std::shared_ptr<Data> _mutableData;
    std::shared_ptr<const Data> _data;
    std::int64_t _position = 0;
};

using ChunkedData = std::shared_ptr<const ChunkedStream::Data>;

}  // namespace qzr::shared
