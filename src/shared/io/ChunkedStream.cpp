/*
 * Keeps received pieces in a chain of blocks and reads them back as one seekable stream. AddChunk
 * is the only way to append: it fills the last block or starts another, and keeps the blocks
 * before the last at one size. Read and ReadInPlace depend on that rule, because they find a
 * position by dividing it by the first block's size. The buffer is shared, so streams made by
 * ToStream see its bytes while each keeps its own position.
 */
#include "shared/io/ChunkedStream.h"

#include <algorithm>
#include <cstring>

#include "base/Errors.h"

namespace qzr::shared {

std::vector<std::uint8_t> ChunkedStream::Data::ToArray() const {
    std::vector<std::uint8_t> result;
    result.reserve(static_cast<std::size_t>(Length));
    for (const auto& chunk : Chunks) {
        result.insert(result.end(), chunk.begin(), chunk.end());
    }
    return result;
}

ChunkedStream::ChunkedStream() : ChunkedStream(std::make_shared<Data>()) {}

// Both pointers name one object, so added pieces are readable at once. _mutableData is declared
// first and therefore copies the pointer before _data moves it away.
ChunkedStream::ChunkedStream(std::shared_ptr<Data> data) : _mutableData(data), _data(std::move(data)) {
    if (!_data) {
        throw base::ArgumentNullError("data");
    }
}

// _mutableData stays null here, which is what makes AddChunk refuse.
ChunkedStream::ChunkedStream(std::shared_ptr<const Data> data) : _data(std::move(data)) {
    if (!_data) {
        throw base::ArgumentNullError("data");
    }
}

std::int64_t ChunkedStream::ChunkSize(const Data& data) {
    return data.Chunks.empty() ? 0 : static_cast<std::int64_t>(data.Chunks.front().size());
}

// Gathered blocks do not show where pieces ended, so the flag decides once a piece size is known.
// A buffer made by hand is judged by its blocks, and a single block never counts as ended.
bool ChunkedStream::LastChunkReceived(const Data& data) {
    if (data.PieceSize > 0) {
        return data.LastPieceReceived;
    }
    // A buffer made by hand.
    return data.Chunks.size() > 1 && data.Chunks.back().size() < data.Chunks.front().size();
}

// Pieces of 300 KiB give 3 * 300 = 900 KiB. The size must be above zero, as it is a divisor.
std::int64_t ChunkedStream::BlockSizeFor(std::int64_t pieceSize) {
    constexpr std::int64_t kGatheredBlock = 1 << 20;
    return pieceSize >= kGatheredBlock ? pieceSize : pieceSize * (kGatheredBlock / pieceSize);
}

void ChunkedStream::AddChunk(std::vector<std::uint8_t> chunk) {
    if (!_mutableData) {
        throw base::NotSupportedError("No more chunks can be added after the last one");
    }
    if (chunk.empty()) {
        throw base::ArgumentOutOfRangeError("chunk: Only non empty chunks may be added");
    }
    auto& data = *_mutableData;
    if (LastChunkReceived(data)) {
        throw base::NotSupportedError("No more chunks can be added after the last one");
    }
    const auto size = static_cast<std::int64_t>(chunk.size());
    if (data.Chunks.empty()) {
        // Buffers made by hand hold no piece size; the first piece sets it.
        data.PieceSize = size;
        data.Length += size;
        data.Chunks.push_back(std::move(chunk));
        return;
    }
    // A buffer filled by hand has blocks but no piece size yet; its first block stands in for the
    // first piece.
    if (data.PieceSize == 0) {
        data.PieceSize = ChunkSize(data);
    }
    if (size > data.PieceSize) {
        throw base::ArgumentOutOfRangeError("chunk: Chunks may not be larger than the first one");
    }
    // Every piece but the last has the piece size, and the block size is a multiple of it: a piece
    // fits whole into the last block or starts the next one.
    const auto blockSize = static_cast<std::size_t>(BlockSizeFor(data.PieceSize));
    auto* last = &data.Chunks.back();
    if (last->size() >= blockSize) {
        if (size < data.PieceSize || chunk.size() == blockSize) {
            // The last piece, or a whole block: kept as it came.
            data.Chunks.push_back(std::move(chunk));
        } else {
            // Taking the whole room now means later pieces do not move this block's bytes under
            // spans from ReadInPlace.
            data.Chunks.emplace_back().reserve(blockSize);
            data.Chunks.back().insert(data.Chunks.back().end(), chunk.begin(), chunk.end());
        }
    } else {
        if (last->capacity() - last->size() < chunk.size()) {
            // Only the first block grows; it doubles so that its pieces are copied few times.
            last->reserve(std::min(blockSize, std::max(2 * last->capacity(), last->size() + chunk.size())));
        }
        last->insert(last->end(), chunk.begin(), chunk.end());
    }
    data.Length += size;
    // A shorter piece closes the buffer. With 301 of 900 KiB used, the 599 KiB left over exceed
    // what is held and are released; with 600 used they stay.
    if (size < data.PieceSize) {
        data.LastPieceReceived = true;
        if (auto& tail = data.Chunks.back(); tail.capacity() - tail.size() > tail.size()) {
            tail.shrink_to_fit();
        }
    }
}

// The new stream gets the const pointer, so it cannot add pieces, yet it sees those added later
// through this one.
std::unique_ptr<ChunkedStream> ChunkedStream::ToStream() const {
    return std::make_unique<ChunkedStream>(_data);
}

void ChunkedStream::SetPosition(std::int64_t position) {
    Seek(position, SeekOrigin::Begin);
}

std::int64_t ChunkedStream::Seek(std::int64_t offset, SeekOrigin origin) {
    _position = ComputeSeekPosition(offset, origin, _position, Length());
    return _position;
}

std::size_t ChunkedStream::Read(std::span<std::uint8_t> buffer) {
    const auto length = _data->Length;
    if (_position >= length || buffer.empty()) {
        return 0;
    }
    const auto chunkSize = ChunkSize(*_data);
    const auto total = static_cast<std::size_t>(std::min<std::int64_t>(length - _position, buffer.size()));
    std::size_t done = 0;
    while (done < total) {
        // With blocks of 4 bytes, a read of 7 from position 2 takes 2 bytes from block 0, 4 from
        // block 1 and 1 from block 2.
        const auto index = static_cast<std::size_t>(_position / chunkSize);
        const auto offset = static_cast<std::size_t>(_position % chunkSize);
        if (index >= _data->Chunks.size() || offset >= _data->Chunks[index].size()) {
            break;  // a buffer whose length says more than its blocks hold
        }
        const auto& chunk = _data->Chunks[index];
        const auto n = std::min(total - done, chunk.size() - offset);
        std::memcpy(buffer.data() + done, chunk.data() + offset, n);
        done += n;
        _position += static_cast<std::int64_t>(n);
    }
    return done;
}

// May return fewer bytes than asked before the end: callers go on until the span is empty. The
// span borrows the buffer's memory and does not keep it alive.
std::span<const std::uint8_t> ChunkedStream::ReadInPlace(std::size_t count) {
    const auto length = _data->Length;
    if (_position >= length || count == 0) {
        return {};
    }
    const auto chunkSize = ChunkSize(*_data);
    const auto index = static_cast<std::size_t>(_position / chunkSize);
    const auto offset = static_cast<std::size_t>(_position % chunkSize);
    if (index >= _data->Chunks.size() || offset >= _data->Chunks[index].size()) {
        return {};
    }
    const auto& chunk = _data->Chunks[index];
    const auto left = static_cast<std::size_t>(length - _position);
    const auto n = std::min({count, left, chunk.size() - offset});
    _position += static_cast<std::int64_t>(n);
    return {chunk.data() + offset, n};
}

void ChunkedStream::Write(std::span<const std::uint8_t>) {
    throw base::NotSupportedError("Stream does not support writing");
}

void ChunkedStream::SetLength(std::int64_t) {
    throw base::NotSupportedError("Stream does not support writing");
}

// The buffer is replaced, not cleared, so holders of GetData keep their bytes. Afterwards pieces
// can be added even if the stream was opened over a complete buffer.
void ChunkedStream::Dispose() {
    _mutableData = std::make_shared<Data>();
    _data = _mutableData;
    _position = 0;
}

}  // namespace qzr::shared
