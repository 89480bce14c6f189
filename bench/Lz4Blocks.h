#pragma once

// The blocks of a chunk container, found once, and their bare decompression: LZ4_decompress_safe of each
// compressed block (a stored one copied) into one buffer. The baseline of the benchmarks that read such
// containers through our streams.

#include <lz4.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "model/io/LZ4Stream.h"
#include "shared/io/Stream.h"

namespace qzr::bench {

struct Lz4Block {
    std::size_t offset = 0;
    int storedLength = 0;
    int plainLength = 0;
    bool compressed = false;
};

inline std::vector<Lz4Block> Lz4BlocksOf(std::span<const std::uint8_t> container) {
    namespace LZ4Container = qzr::model::LZ4Container;
    std::vector<Lz4Block> blocks;
    qzr::shared::MemoryStream in(std::vector<std::uint8_t>(container.begin(), container.end()));
    while (const auto flags = LZ4Container::ReadVarint(in)) {
        Lz4Block block;
        block.compressed = (*flags & LZ4Container::CompressedFlag) != 0;
        block.plainLength = static_cast<int>(*LZ4Container::ReadVarint(in));
        block.storedLength =
            block.compressed ? static_cast<int>(*LZ4Container::ReadVarint(in)) : block.plainLength;
        block.offset = static_cast<std::size_t>(in.Position());
        blocks.push_back(block);
        in.Seek(block.storedLength, qzr::shared::SeekOrigin::Current);
    }
    return blocks;
}

// The plain bytes written into `plain` (as large as the blocks' plain lengths together); their count.
inline std::size_t DecompressBare(std::span<const std::uint8_t> container,
                                  const std::vector<Lz4Block>& blocks, std::span<std::uint8_t> plain) {
    std::size_t total = 0;
    for (const Lz4Block& block : blocks) {
        const auto* source = reinterpret_cast<const char*>(container.data() + block.offset);
        auto* target = reinterpret_cast<char*>(plain.data() + total);
        if (block.compressed) {
            total += static_cast<std::size_t>(
                LZ4_decompress_safe(source, target, block.storedLength, block.plainLength));
        } else {
            std::memcpy(target, source, static_cast<std::size_t>(block.plainLength));
            total += static_cast<std::size_t>(block.plainLength);
        }
    }
    return total;
}

}  // namespace qzr::bench
