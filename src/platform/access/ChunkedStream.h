#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qzr::platform {

// A received body kept as the chain of fragments it arrived in, so large files are never copied into
// one block while they download. Every chunk but the last has the size of the first.
class ChunkedStream {
public:
    // The shared chain with its total length.
    struct Data {
        std::vector<std::vector<std::uint8_t>> Chunks;
        std::int64_t Length = 0;
        // All chunks joined into one new array.
        std::vector<std::uint8_t> ToArray() const;
    };

    ChunkedStream();

    // Refuses an empty chunk ("Only non empty chunks may be added"), one larger than the first ("Chunks
    // may not be larger than the first one") and any after a shorter one ("No more chunks can be added
    // after the last one"), each with base::ArgumentError.
    void AddChunk(std::vector<std::uint8_t> chunk);
    std::shared_ptr<const Data> GetData() const { return _data; }
    std::int64_t Length() const { return _data->Length; }
    void Dispose();

private:
    std::shared_ptr<Data> _data;
    bool _closed = false;
};

using ChunkedData = std::shared_ptr<const ChunkedStream::Data>;

}  // namespace qzr::platform
