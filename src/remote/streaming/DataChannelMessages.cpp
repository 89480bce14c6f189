/*
 * Cuts a message's JSON text into numbered envelopes and joins received envelopes into that text
 * again, with helpers for the values inside the messages. On the way out, SerializeJson finds the
 * cut points, then builds the envelopes and passes them on one by one. On the way in,
 * DeserializeMessageContainer reads a single frame and JoinEnvelopes orders the gathered pieces
 * for the header's templates to parse. A bad frame or mismatched types come back as an empty
 * optional or an error text, while a bad Base64 value throws and is caught by the code that parses
 * the record.
 */
#include "remote/streaming/DataChannelMessages.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <random>

#include "remote/signalling/SignalingLog.h"
#include "shared/crypto/Base64.h"
#include "shared/crypto/Random.h"

namespace qzr::remote::streaming {

// The unnamed pointer is never read; only its type matters, for choosing the overload.
signalling::Json WriteValue(const Base64Bytes& value, Base64Bytes*) {
    return shared::Base64::Encode(value.Bytes);
}

void ReadValue(const signalling::Json& json, std::string_view key, Base64Bytes& value, Base64Bytes*) {
    if (!json.is_string()) {
        signalling::ThrowWrongKind(key, "Base64 text");
    }
    auto bytes = shared::Base64::Decode(json.get_ref<const std::string&>());
    if (!bytes) {
        signalling::ThrowWrongKind(key, "Base64 text");
    }
    // Assigned only after both checks, so a failed read leaves the old bytes in place.
    value.Bytes = std::move(*bytes);
}

std::string RemoteBackLinkMessage::CurrentTimeStamp() {
    using namespace std::chrono;
    const auto now = floor<seconds>(system_clock::now());
    // Splits the time into whole days and the rest: 90061 s after the epoch is day 1 plus 3661 s,
    // giving "01/02/1970 01:01:01".
    const auto days = floor<std::chrono::days>(now);
    const year_month_day date(days);
    const hh_mm_ss time(now - days);
    char text[32];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

bool StreamingClientFileTransferMessage::Validate() {
    const std::size_t size = Data ? Data->Bytes.size() : 0;
    // The clamp keeps a negative Length from turning into a huge unsigned number, and the last
    // test then rejects it, as -1 with empty data would otherwise match 0. Length 0 passes with
    // empty data but not with absent data.
    if (Data && static_cast<std::size_t>(std::max(Length, 0)) == size && Length >= 0) {
        return true;
    }
    ErrorMessage = "Upload in chunks not yet supported. " + std::to_string(Length) + " bytes expected, got " +
                   (Data ? std::to_string(size) : std::string());
    return false;
}

std::string NewTransferId() {
    std::array<std::uint8_t, 16> bytes{};
    if (!shared::RandomBytes(bytes)) {
        std::random_device device;
        for (auto& byte : bytes) {
            byte = static_cast<std::uint8_t>(device());
        }
    }
    // A version 4 identifier.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    // Sets the top two bits to 10, so 0x00 becomes 0x80 and 0xFF becomes 0xBF.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            id += '-';
        }
        id += kHex[bytes[i] >> 4];
        id += kHex[bytes[i] & 0x0F];
    }
    return id;
}

namespace {

// The UTF-16 length of the UTF-8 sequence starting with `lead`, and its byte length.
std::pair<std::size_t, std::size_t> Units(unsigned char lead) {
    if (lead < 0x80) {
        return {1, 1};
    }
    // Four-byte sequences encode characters above U+FFFF, which take a surrogate pair in UTF-16,
    // hence two units. The tests run from the highest lead byte down, as each checks only a lower
    // bound.
    if (lead >= 0xF0) {
        return {2, 4};
    }
    if (lead >= 0xE0) {
        return {1, 3};
    }
    if (lead >= 0xC0) {
        return {1, 2};
    }
    return {1, 1};  // a stray continuation byte stands for itself
}

}  // namespace

namespace DataChannelMessageFactory {

void SerializeJson(std::string_view messageType, const std::string& json,
                   const std::function<void(std::string envelope)>& next) {
    // The pieces first (their count goes into every envelope), as offsets only.
    std::vector<std::size_t> starts;
    std::size_t units = 0;
    for (std::size_t at = 0; at < json.size();) {
        const auto [width, bytes] = Units(static_cast<unsigned char>(json[at]));
        // The first character opens piece 0; later ones open a new piece when they would no longer
        // fit. After 31999 units a character of width 2 would make 32001, so it starts the next
        // piece. Empty JSON gets no start, and `next` is then not called.
        if (starts.empty() || units + width > RemoteBackLinkMessageContainer::MaxChunkSize) {
            starts.push_back(at);
            units = 0;
        }
        units += width;
        // A sequence cut off at the end of the text must not carry the offset past it.
        at += std::min(bytes, json.size() - at);
    }
    const std::string id = NewTransferId();
    const auto total = static_cast<std::int32_t>(starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : json.size();
        RemoteBackLinkMessageContainer container;
        container.MessageType = std::string(messageType);
        // The limit counts UTF-16 units, not bytes: 32000 three-byte characters make a piece of
        // 96000 bytes, before any escaping in the envelope.
        container.Json = json.substr(starts[i], end - starts[i]);
        container.TransferId = id;
        container.ChunkIndex = static_cast<std::int32_t>(i);
        container.TotalChunkCount = total;
        next(signalling::ToJsonText(container));
    }
}

std::optional<RemoteBackLinkMessageContainer> DeserializeMessageContainer(
    std::span<const std::uint8_t> bytes, const signalling::SignalingLog& log) {
    try {
        return signalling::FromJsonText<RemoteBackLinkMessageContainer>(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::exception& error) {
        log.Error("Failed to deserialize outer message as RemoteBackLinkMessageContainer out of " +
                  std::to_string(bytes.size()) + " bytes!: " + error.what());
        return std::nullopt;
    }
}

JoinedJson JoinEnvelopes(const std::vector<RemoteBackLinkMessageContainer>& containers,
                         std::string_view name) {
    std::vector<std::string> types;
    for (const auto& container : containers) {
        if (std::find(types.begin(), types.end(), container.MessageType) == types.end()) {
            types.push_back(container.MessageType);
        }
    }
    // An empty list also fails here, with nothing between the quotes after "Got". Types A, B, A
    // are reported as "A; B".
    if (types.size() != 1 || types[0] != name) {
        std::string got;
        for (const auto& type : types) {
            got += (got.empty() ? "" : "; ") + type;
        }
        return {{},
                "Cannot deserialize inner message, types do not match: Got '" + got + "' looking for '" +
                    std::string(name) + "'"};
    }
    std::vector<const RemoteBackLinkMessageContainer*> ordered;
    for (const auto& container : containers) {
        ordered.push_back(&container);
    }
    // Sorts pointers, so the JSON pieces are not copied. Envelopes with equal indexes keep their
    // order of arrival. Transfer ids and the total count are not compared here, so the caller must
    // pass the complete set of a single transfer.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto* a, const auto* b) { return a->ChunkIndex < b->ChunkIndex; });
    JoinedJson joined;
    for (const auto* container : ordered) {
        joined.Json += container->Json;
    }
    return joined;
}

void LogMessageError(const signalling::SignalingLog& log, const std::string& text, const std::string& cause) {
    log.Error(cause.empty() ? text : text + ": " + cause);
}

}  // namespace DataChannelMessageFactory

std::string MimeTypeMapping::GuessMimeType(std::string_view extension, std::string_view fallbackType) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kTable{{
        {".xls", "application/vnd.ms-excel"},
        {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {".pdf", "application/pdf"},
        {".png", "image/png"},
        {".jpeg", "image/jpeg"},
        {".jpg", "image/jpeg"},
        {".zip", "application/zip"},
        {".csv", "text/csv"},
        {".txt", "text/plain"},
    }};
    for (const auto& [known, type] : kTable) {
        // The sizes are compared first because std::equal reads as many characters from
        // `extension` as `known` has. ".PDF" matches, while "pdf" without the point gets the
        // fallback.
        if (known.size() == extension.size() &&
            std::equal(known.begin(), known.end(), extension.begin(), [](char a, char b) {
                // std::tolower is undefined for negative values other than EOF, which a plain char
                // may hold, hence the casts.
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return std::string(type);
        }
    }
    return std::string(fallbackType);
}

}  // namespace qzr::remote::streaming
