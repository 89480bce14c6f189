/*
 * Turns a byte stream into element objects one at a time. ReadDGN reads a 28-byte header,
 * ReadElement uses its word count to read the rest, and MakeElement picks the class that decodes
 * it. The stream has to stand at the start of an element at each step, so nothing else may read
 * from it while the sequence is in use.
 */
#include "output/dgn/DGNReader.h"

#include <array>

#include "core/text/Format.h"

namespace qzr::output::dgn {

namespace {

// Gives the number of bytes really read, so that callers can tell a short read from a full one.
std::size_t ReadSome(std::istream& stream, std::uint8_t* into, std::size_t count) {
    stream.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(stream.gcount());
}

}  // namespace

base::Generator<std::unique_ptr<ElementBase>> DGNReader::ReadDGN(std::istream& stream) {
    std::array<std::uint8_t, kHeaderBytes> head{};
    // Two bytes are read first because the end word is only that long; a whole header could not be
    // read at that point.
    std::size_t got = ReadSome(stream, head.data(), 2);
    if (got < 2) {
        throw base::FormatError("DGN file is empty!");
    }
    while (got == 2) {
        if (head[0] == 0xFF && head[1] == 0xFF) {
            co_return;
        }
        if (ReadSome(stream, head.data() + 2, kHeaderBytes - 2) != kHeaderBytes - 2) {
            throw base::FormatError("The DGN data ends inside an element header.");
        }
        co_yield ReadElement(ElementHeader::Decode(head), stream);
        // At the end of the data this gives 0 and the loop ends, so a missing end word is no
        // error.
        got = ReadSome(stream, head.data(), 2);
    }
}

std::unique_ptr<ElementBase> DGNReader::ReadElement(const ElementHeader& header, std::istream& stream) {
    // The count leaves out the first two words. A count of 12 gives 28 bytes, a header without
    // content and the least accepted; 65535 gives 131074, the most that can be claimed.
    const std::size_t total = std::size_t{header.WordsToFollow} * 2 + 4;
    if (total < kHeaderBytes) {
        throw base::FormatError(
            core::Format("A DGN element of type {0} claims {1} bytes, fewer than its header.",
                         static_cast<int>(header.Type), total));
    }
    Bytes content(total - kHeaderBytes);
    if (ReadSome(stream, content.data(), content.size()) != content.size()) {
        throw base::FormatError(
            core::Format("The DGN data ends inside an element of type {0}.", static_cast<int>(header.Type)));
    }
    return MakeElement(header, content);
}

std::unique_ptr<ElementBase> DGNReader::MakeElement(const ElementHeader& header,
                                                    std::span<const std::uint8_t> content) {
    switch (header.Type) {
        case ElementLine::TypeNumber:
            return std::make_unique<ElementLine>(header, content, 0);
        case static_cast<std::uint8_t>(MultiPointType::LineString):
        case static_cast<std::uint8_t>(MultiPointType::Shape):
        case static_cast<std::uint8_t>(MultiPointType::Curve):
        case static_cast<std::uint8_t>(MultiPointType::BSpline):
            return std::make_unique<ElementMultiPoint>(header, content, 0);
        case ElementEllipse::TypeNumber:
            return std::make_unique<ElementEllipse>(header, content, 0);
        case ElementArc::TypeNumber:
            return std::make_unique<ElementArc>(header, content, 0);
        case ElementCone::TypeNumber:
            return std::make_unique<ElementCone>(header, content, 0);
        case TCBElement::TypeNumber:
            return std::make_unique<TCBElement>(header, content, 0);
        case ElementColorTable::TypeNumber:
            // A colour table is recognised by type and level together; at other levels the element
            // is kept as raw bytes.
            if (header.Level == 1) {
                return std::make_unique<ElementColorTable>(header, content, 0);
            }
            break;
        default:
            break;
    }
    // Types without a class keep their content unchanged, so they can be written back as they were
    // read.
    return std::make_unique<UnknownElement>(header, content, 0);
}

}  // namespace qzr::output::dgn
