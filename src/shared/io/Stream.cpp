/*
 * Holds the defaults of Stream, the loop that reads a stream to its end, and the stream over a
 * memory block. A derived stream must supply Read; ReadByte and ReadToEnd are built on it, while
 * seeking and writing throw until overridden. ReadToEnd sizes its first read by
 * RemainingLengthHint, and MemoryStream's seeks go through ComputeSeekPosition.
 */
#include "shared/io/Stream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/Errors.h"

namespace qzr::shared {

std::int64_t Stream::Length() const {
    throw base::NotSupportedError("Stream does not support seeking");
}

std::int64_t Stream::Position() const {
    throw base::NotSupportedError("Stream does not support seeking");
}

void Stream::SetPosition(std::int64_t) {
    throw base::NotSupportedError("Stream does not support seeking");
}

std::int64_t Stream::Seek(std::int64_t, SeekOrigin) {
    throw base::NotSupportedError("Stream does not support seeking");
}

void Stream::Write(std::span<const std::uint8_t>) {
    throw base::NotSupportedError("Stream does not support writing");
}

int Stream::ReadByte() {
    std::uint8_t byte = 0;
    // The result is an int so that the byte 0xFF, given as 255, stays apart from the -1 of the
    // end.
    return Read(std::span<std::uint8_t>(&byte, 1)) == 1 ? byte : -1;
}

std::optional<std::size_t> Stream::RemainingLengthHint() {
    if (!CanSeek()) {
        return std::nullopt;
    }
    const auto remaining = Length() - Position();
    // A position may lie beyond the end; the negative rest then counts as 0.
    return remaining > 0 ? static_cast<std::size_t>(remaining) : 0;
}

std::vector<std::uint8_t> Stream::ReadToEnd(std::size_t maxLength) {
    std::vector<std::uint8_t> result;
    // A stream of unknown length starts small and grows by half of what it holds: most node files are a
    // few kilobytes, and a first megabyte to clear for each of them would cost more than their reading.
    std::size_t step = 1 << 12;
    if (const auto remaining = RemainingLengthHint(); remaining && *remaining > 0) {
        step = std::min(*remaining, maxLength) + 1;
    }
    // Reads straight into the result, so that a decompressing stream can decode into it directly.
    while (true) {
        const auto old = result.size();
        // At most one byte beyond maxLength is asked for, and that byte shows that the stream is
        // too long. With a maximum of 10 and 10 bytes held, one more is asked for: none means the
        // end, one is an error. The request is never empty, which would look like the end.
        const auto ask = std::min(step, maxLength + 1 - old);
        result.resize(old + ask);
        const auto n = Read(std::span<std::uint8_t>(result.data() + old, ask));
        // Cuts off the room that Read did not fill.
        result.resize(old + n);
        if (n == 0) {
            break;
        }
        if (result.size() > maxLength) {
            throw base::FormatError("Message is longer than " + std::to_string(maxLength) + " bytes");
        }
        // From 4,096 the step stays the same until 12,288 bytes are held, and then becomes 6,144.
        step = std::max<std::size_t>(step, result.size() / 2);
    }
    return result;
}

std::int64_t ComputeSeekPosition(std::int64_t offset, SeekOrigin origin, std::int64_t current,
                                 std::int64_t length) {
    std::int64_t base = 0;
    switch (origin) {
        case SeekOrigin::Begin:
            base = 0;
            break;
        case SeekOrigin::Current:
            base = current;
            break;
        case SeekOrigin::End:
            base = length;
            break;
        default:
            throw base::ArgumentOutOfRangeError("origin");
    }
    std::int64_t result = 0;
    // The builtin reports an overflow instead of running into undefined behaviour. With a length
    // of 10, -3 from the end gives 7 and -11 is refused; a result beyond the length is allowed.
    if (__builtin_add_overflow(base, offset, &result) || result < 0) {
        throw base::ArgumentOutOfRangeError("offset: Cannot seek before the beginning");
    }
    return result;
}

MemoryStream::MemoryStream(std::vector<std::uint8_t> bytes) : _bytes(std::move(bytes)) {}

void MemoryStream::SetPosition(std::int64_t position) {
    Seek(position, SeekOrigin::Begin);
}

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
    _position = ComputeSeekPosition(offset, origin, _position, Length());
    return _position;
}

std::size_t MemoryStream::Read(std::span<std::uint8_t> buffer) {
    // Needed before the unsigned subtraction below, which would wrap for a position beyond the
    // end.
    if (_position >= Length()) {
        return 0;
    }
    const auto n = std::min<std::size_t>(buffer.size(), _bytes.size() - static_cast<std::size_t>(_position));
    std::memcpy(buffer.data(), _bytes.data() + _position, n);
    _position += static_cast<std::int64_t>(n);
    return n;
}

std::span<const std::uint8_t> MemoryStream::ReadInPlace(std::size_t count) {
    if (_position >= Length()) {
        return {};
    }
    const auto at = static_cast<std::size_t>(_position);
    const auto n = std::min(count, _bytes.size() - at);
    // Moves on as Read does, so a following Read does not give these bytes again.
    _position += static_cast<std::int64_t>(n);
    return {_bytes.data() + at, n};
}

void MemoryStream::Write(std::span<const std::uint8_t> buffer) {
    const auto end = static_cast<std::size_t>(_position) + buffer.size();
    if (end > _bytes.size()) {
        // After a seek beyond the end, resize fills the gap with zeros: 3 bytes, position 5 and 2
        // bytes written make 7, with bytes 3 and 4 zero.
        _bytes.resize(end);
    }
    std::memcpy(_bytes.data() + _position, buffer.data(), buffer.size());
    _position = static_cast<std::int64_t>(end);
}

}  // namespace qzr::shared
