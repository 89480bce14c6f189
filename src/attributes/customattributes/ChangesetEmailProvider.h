#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qzr::attributes {

struct ChangesetEmailProvider {
    static constexpr const char* DataBeginDelimiter = "Changeset:\"";
    static constexpr const char* DataEndDelimiter = "\"";
    // The largest changeset a mail body may unpack to.
    static constexpr std::size_t MaxDecompressedSize = 64U * 1024U * 1024U;

    // The receiver recomputes it, so it is part of the format.
    static std::int32_t StringHash(std::string_view utf8);
    static std::string BuildEmailBody(const std::string& json);
    // The JSON of a pasted mail body; base::ArgumentError with the message to show for what cannot be
    // read.
    static std::string ParseEncodedJson(const std::string& input);
    static std::string EscapeDataString(const std::string& body);
    static std::string Base64Encode(const std::string& text);
    static std::string Base64Decode(const std::string& text);
};

}  // namespace qzr::attributes
