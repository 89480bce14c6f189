#pragma once

#include <istream>
#include <memory>

#include "base/Generator.h"
#include "output/dgn/DgnElements.h"

namespace qzr::output::dgn {

// Turns the bytes of a design file into elements. No element is longer than its 16-bit word count allows,
// so reading holds at most one element's bytes at a time, whatever the stream claims.
struct DGNReader {
    // One element per step, until the end word 0xFFFF or the end of the data. base::FormatError
    // "DGN file is empty!" for fewer than 2 bytes, and for data that ends inside an element.
    // The stream must outlive the sequence.
    static base::Generator<std::unique_ptr<ElementBase>> ReadDGN(std::istream& stream);
    // The element whose header is decoded: reads its remaining bytes and chooses its class by type
    // (cell, solid and surface headers are kept as unknown elements, their components follow them).
    static std::unique_ptr<ElementBase> ReadElement(const ElementHeader& header, std::istream& stream);
    static std::unique_ptr<ElementBase> MakeElement(const ElementHeader& header,
                                                    std::span<const std::uint8_t> content);
};

}  // namespace qzr::output::dgn
