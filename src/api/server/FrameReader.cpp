/*
 * Cuts a byte stream into the identifier and length-prefixed messages. Append puts bytes behind
 * the unread part of _buffer, and Next moves _start past what it takes; the caller repeats Next
 * until it returns none. Bytes of a refused frame that are still to come are counted in _skipping,
 * and Append discards them before storing anything.
 */
#include "api/server/FrameReader.h"

#include <algorithm>
#include <cstring>

#include "shared/api/Constants.h"

namespace qzr::api {

void FrameReader::Append(std::string_view bytes) {
    if (_broken) {
        return;
    }
    if (_skipping > 0) {
        const auto skipped = std::min<std::int64_t>(_skipping, static_cast<std::int64_t>(bytes.size()));
        _skipping -= skipped;
        bytes.remove_prefix(static_cast<std::size_t>(skipped));
    }
    Compact();
    _buffer.append(bytes);
}

void FrameReader::Compact() {
    // Erasing moves the rest of the buffer, so it is put off until everything is taken or more
    // than 64 KiB lie in front.
    if (_start > 0 && (_start == _buffer.size() || _start > 64 * 1024)) {
        _buffer.erase(0, _start);
        _start = 0;
    }
    // A long frame taken leaves no room behind that no frame fills.
    if (_buffer.empty() && _buffer.capacity() > 16 * 1024) {
        std::string().swap(_buffer);
    }
}

std::optional<FrameReader::Item> FrameReader::Next() {
    if (_broken) {
        return std::nullopt;
    }
    const std::string_view held(_buffer.data() + _start, _buffer.size() - _start);
    if (!_receivedMagicNumber) {
        const auto& identifier = shared::ApiModel::Constants::ProtocolIdentifier;
        if (held.size() < identifier.size()) {
            return std::nullopt;
        }
        if (std::memcmp(held.data(), identifier.data(), identifier.size()) != 0) {
            _broken = true;
            return Item{ItemKind::WrongIdentifier, {}, 0};
        }
        _receivedMagicNumber = true;
        _start += identifier.size();
        // Recurses once at most, as the flag is now set; the identifier itself yields no item.
        return Next();
    }
    if (held.size() < 4) {
        return std::nullopt;
    }
    const auto byte = [&held](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(held[i]));
    };
    const auto length =
        static_cast<std::int32_t>((byte(0) << 24U) | (byte(1) << 16U) | (byte(2) << 8U) | byte(3));
    if (length < 0) {
        _broken = true;
        return Item{ItemKind::NegativeLength, {}, length};
    }
    if (length > _maxFrameLength) {
        _start += 4;
        // Example: a limit of 100, a length of 1000 and 496 bytes present leave 504 in _skipping.
        const auto present = std::min<std::int64_t>(length, static_cast<std::int64_t>(held.size() - 4));
        _start += static_cast<std::size_t>(present);
        _skipping = length - present;
        Compact();
        return Item{ItemKind::TooLong, {}, length};
    }
    if (held.size() - 4 < static_cast<std::size_t>(length)) {
        return std::nullopt;
    }
    // The text is copied before Compact, which may move or free the bytes that held looks at.
    Item item{ItemKind::Message, std::string(held.substr(4, static_cast<std::size_t>(length))), length};
    _start += 4 + static_cast<std::size_t>(length);
    Compact();
    return item;
}

}  // namespace qzr::api
