/*
 * Turns a changeset's JSON into a mail body and reads it back. BuildEmailBody appends a checksum,
 * zips and Base64-encodes the result and puts it between two markers; ParseEncodedJson undoes
 * these steps in reverse order and compares the checksum. Both depend on the same StringHash,
 * markers and step order, so a change on one side has to be matched on the other. Input that can't
 * be read ends in base::ArgumentError.
 */
#include "attributes/customattributes/ChangesetEmailProvider.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Extensions.h"
#include "core/text/Utf8.h"
#include "model/files/ZipUtils.h"
#include "shared/crypto/Base64.h"

namespace qzr::attributes {

namespace {

constexpr const char* kLineEnd = "\n";

}  // namespace

// h1 runs over the even UTF-16 units and h2 over the odd ones. The arithmetic is unsigned so that
// overflow wraps modulo 2^32. The text "a" gives h1 = 177604 (177573 ^ 97) and h2 = 5381, joined
// to 372029373. The cast can make the result negative.
std::int32_t ChangesetEmailProvider::StringHash(std::string_view utf8) {
    const std::u16string units = core::Utf8::ToUtf16(utf8);
    std::uint32_t h1 = 5381;
    std::uint32_t h2 = 5381;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const auto unit = static_cast<std::uint32_t>(units[i]);
        if (unit == 0) {
            break;
        }
        if (i % 2 == 0) {
            h1 = (h1 * 33U) ^ unit;
        } else {
            h2 = (h2 * 33U) ^ unit;
        }
    }
    return static_cast<std::int32_t>(h1 + h2 * 1566083941U);
}

std::string ChangesetEmailProvider::BuildEmailBody(const std::string& json) {
    const std::string payload = json + "checksum:" + std::to_string(StringHash(json));
    const auto compressed = model::ZipUtils::Zip(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size()));
    const std::string encoded = shared::Base64::Encode(compressed);
    std::string data = std::string(DataBeginDelimiter) + encoded + DataEndDelimiter;
    std::string body;
    body += std::string("Hello,") + kLineEnd;
    body += std::string("please integrate following changeset.") + kLineEnd;
    body += kLineEnd;
    body += std::string("Best Regards") + kLineEnd;
    body += kLineEnd;
    body += std::string("-------------copy after this line---------------") + kLineEnd;
    // The begin marker shares the first line with the data, the end marker the last.
    const std::string begin = DataBeginDelimiter;
    // With 450 encoded characters the lines hold 200, 200 and 50; with exactly 400 the second line
    // already gets the end marker and no empty line follows.
    for (std::size_t at = 0; at < encoded.size() || at == 0; at += 200) {
        std::string line = encoded.substr(at, 200);
        if (at == 0) {
            line = begin + line;
        }
        if (at + 200 >= encoded.size()) {
            line += DataEndDelimiter;
        }
        body += line + kLineEnd;
        if (encoded.empty()) {
            break;
        }
    }
    body += std::string("-------------copy before this line--------------") + kLineEnd;
    return body;
}

std::string ChangesetEmailProvider::ParseEncodedJson(const std::string& input) {
    const std::string invalid = "Invalid input length. Please copy only the encoded string.";
    // The last begin marker counts, so an earlier changeset higher up in the pasted text is passed
    // over.
    const auto begin = input.rfind(DataBeginDelimiter);
    if (begin == std::string::npos) {
        throw base::ArgumentError(invalid);
    }
    const std::size_t dataStart = begin + std::string_view(DataBeginDelimiter).size();
    const auto end = input.rfind(DataEndDelimiter);
    // The begin marker itself ends in a quote. When the closing one is missing, rfind lands on
    // that quote at dataStart - 1, which this comparison turns down.
    if (end == std::string::npos || end < dataStart) {
        throw base::ArgumentError(invalid);
    }
    std::string encoded;
    // The body breaks the data into lines, so whitespace has to go before decoding.
    for (char c : std::string_view(input).substr(dataStart, end - dataStart)) {
        if (std::isspace(static_cast<unsigned char>(c)) == 0) {
            encoded += c;
        }
    }
    const auto bytes = shared::Base64::Decode(encoded);
    if (!bytes || bytes->empty()) {
        throw base::ArgumentError(invalid);
    }
    std::string text;
    try {
        auto stream = model::ZipUtils::Unzip(*bytes);
        std::vector<std::uint8_t> block(4096);
        while (true) {
            const std::size_t read = stream->Read(block);
            if (read == 0) {
                break;
            }
            // Tested before the append, so the text never grows past the limit, which covers the
            // checksum as well as the JSON.
            if (text.size() + read > MaxDecompressedSize) {
                stream->Close();
                throw base::ArgumentError("The changeset is larger than " +
                                          std::to_string(MaxDecompressedSize / (1024 * 1024)) + " MiB.");
            }
            text.append(reinterpret_cast<const char*>(block.data()), read);
        }
        stream->Close();
    } catch (const base::ArgumentError&) {
        // Keeps the size message as it is, apart from the wording for unpacking failures.
        throw;
    } catch (const std::exception& error) {
        throw base::ArgumentError(std::string("The changeset could not be unpacked: ") + error.what());
    }
    // The checksum is written last, so a custom value that holds the word itself stays readable.
    const auto split = text.rfind("checksum:");
    if (split == std::string::npos) {
        throw base::ArgumentError("Corrupted input. Checksum didn't match.");
    }
    const std::string json = text.substr(0, split);
    const std::string claimed = text.substr(split + std::string_view("checksum:").size());
    std::int64_t value = 0;
    const auto [ptr, ec] = std::from_chars(claimed.data(), claimed.data() + claimed.size(), value);
    // The number must fill the whole rest of the text. Reading it into 64 bits keeps one such as
    // 4294967296 from being cut down to a 32-bit value that could match.
    if (ec != std::errc() || ptr != claimed.data() + claimed.size() || value != StringHash(json)) {
        throw base::ArgumentError("Corrupted input. Checksum didn't match.");
    }
    return json;
}

std::string ChangesetEmailProvider::EscapeDataString(const std::string& body) {
    // In pieces of 2000 characters (UTF-16 units as the mail link counts them).
    const std::u16string units = core::Utf8::ToUtf16(body);
    std::string escaped;
    // A body of 4500 units gives pieces of 2000, 2000 and 500.
    for (std::size_t k = 0; k <= units.size() / 2000; ++k) {
        const std::u16string piece = units.substr(std::min(units.size(), k * 2000), 2000);
        escaped += core::Extensions::EscapeDataString(core::Utf8::FromUtf16(piece));
    }
    return escaped;
}

std::string ChangesetEmailProvider::Base64Encode(const std::string& text) {
    return shared::Base64::Encode(text);
}

std::string ChangesetEmailProvider::Base64Decode(const std::string& text) {
    const auto bytes = shared::Base64::Decode(text);
    // Only a failed decode throws here; an empty result is accepted, unlike in ParseEncodedJson.
    if (!bytes) {
        throw base::ArgumentError("The text is no Base64");
    }
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace qzr::attributes
