#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "model/io/Stream.h"
#include "platform/access/ChunkedStream.h"

namespace qzr::model {

// A read-only, seekable stream over a download buffer kept as the blocks it arrived in, so that a file
// is decompressed and parsed straight from the blocks. Several streams may read one buffer, each with
// its own position.
class ChunkedStream final : public Stream {
public:
    using Data = platform::ChunkedStream::Data;

    ChunkedStream();
    explicit ChunkedStream(std::shared_ptr<Data> data);
    // A buffer that is complete: chunks can no longer be added through this stream.
    explicit ChunkedStream(std::shared_ptr<const Data> data);

    // Appends one received block; every block but the last must have the size of the first.
    void AddChunk(std::vector<std::uint8_t> chunk);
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
    void Write(std::span<const std::uint8_t> buffer) override;
    void SetLength(std::int64_t length);

private:
    std::shared_ptr<Data> _mutableData;
    std::shared_ptr<const Data> _data;
    std::int64_t _position = 0;
};

}  // namespace qzr::model
