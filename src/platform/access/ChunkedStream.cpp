#include "platform/access/ChunkedStream.h"

#include "base/Errors.h"

namespace qzr::platform {

std::vector<std::uint8_t> ChunkedStream::Data::ToArray() const {
    std::vector<std::uint8_t> result;
    result.reserve(static_cast<std::size_t>(Length));
    for (const auto& chunk : Chunks) {
        result.insert(result.end(), chunk.begin(), chunk.end());
    }
    return result;
}

ChunkedStream::ChunkedStream() : _data(std::make_shared<Data>()) {}

void ChunkedStream::AddChunk(std::vector<std::uint8_t> chunk) {
    if (chunk.empty()) {
        throw base::ArgumentError("Only non empty chunks may be added");
    }
    if (_closed) {
        throw base::ArgumentError("No more chunks can be added after the last one");
    }
    if (!_data->Chunks.empty() && chunk.size() > _data->Chunks.front().size()) {
        throw base::ArgumentError("Chunks may not be larger than the first one");
    }
    if (!_data->Chunks.empty() && chunk.size() < _data->Chunks.front().size()) {
        _closed = true;
    }
    _data->Length += static_cast<std::int64_t>(chunk.size());
    _data->Chunks.push_back(std::move(chunk));
}

void ChunkedStream::Dispose() {
    // The chain may still be shared with readers of the result; only this stream lets go of it.
    _data = std::make_shared<Data>();
    _closed = false;
}

}  // namespace qzr::platform
