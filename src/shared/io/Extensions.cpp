/*
 * Reads streams whole into bytes and turns bytes into text. GetText on a stream collects the bytes
 * itself, because GetBytes would return a string stream's full content even when part of it has
 * been read.
 */
#include "shared/io/Extensions.h"

#include <sstream>

#include "core/text/Utf8.h"

namespace qzr::shared::Extensions {

std::vector<std::uint8_t> GetBytes(std::istream& stream) {
    // The buffer's type decides, not the stream's; str() copies the content and leaves the read
    // position where it was.
    if (auto* memory = dynamic_cast<std::stringbuf*>(stream.rdbuf())) {
        const std::string content = memory->str();
        return {content.begin(), content.end()};
    }
    std::vector<std::uint8_t> bytes;
    char block[StreamBlockSize];
    while (stream) {
        stream.read(block, static_cast<std::streamsize>(sizeof block));
        // The last read usually comes up short and sets the fail state, yet gcount still counts
        // its bytes, so they are kept before the loop ends.
        const std::streamsize got = stream.gcount();
        if (got <= 0) {
            break;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    return bytes;
}

std::vector<std::uint8_t> GetBytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string GetText(std::span<const std::uint8_t> bytes) {
    return core::Utf8::DecodeText(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string GetText(std::istream& stream) {
    // The text is the stream read to its end from where it stands, also for a memory stream.
    std::vector<std::uint8_t> bytes;
    char block[StreamBlockSize];
    while (stream) {
        stream.read(block, static_cast<std::streamsize>(sizeof block));
        const std::streamsize got = stream.gcount();
        if (got <= 0) {
            break;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    return GetText(bytes);
}

}  // namespace qzr::shared::Extensions
