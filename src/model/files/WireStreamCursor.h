#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/schema/WireFormat.h"
#include "shared/io/Stream.h"

namespace qzr::model {

// Buffered access to a decompressed stream of protobuf fields, so that varints are not read byte by byte
// through it. Failures name the file being read.
class WireStreamCursor {
public:
    // A block as large as a container chunk, so that the decoder can decode straight into it. It is left
    // uncleared: only the bytes a read has put there are ever looked at, and clearing a megabyte would
    // cost more than reading a small file.
    WireStreamCursor(shared::Stream& stream, std::string_view fileName)
        : _stream(stream),
          _fileName(fileName),
          _buffer(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize)),
          _data(_buffer.get()) {}

    bool AtEnd() { return !Fill(); }

    // How many bytes of the stream have been taken so far.
    std::uint64_t Position() const { return _before + _offset; }

    std::optional<std::uint64_t> ReadVarint() {
        if (_filled - _offset >= 10) {
            // The longest varint is in the buffer: no refill check per byte.
            const std::uint8_t* at = _data + _offset;
            std::uint64_t value = 0;
            for (int i = 0; i < 10; ++i) {
                value |= static_cast<std::uint64_t>(at[i] & 0x7F) << (7 * i);
                if ((at[i] & 0x80) == 0) {
                    _offset += i + 1;
                    return value;
                }
            }
            Fail("A varint of the ", " is longer than 10 bytes");
        }
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (!Fill()) {
                if (shift == 0) {
                    return std::nullopt;
                }
                Fail("The ", " ends inside a field");
            }
            const std::uint8_t byte = _data[_offset++];
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        Fail("A varint of the ", " is longer than 10 bytes");
    }

    std::uint64_t RequiredVarint() {
        const auto value = ReadVarint();
        if (!value) {
            Fail("The ", " ends inside a field");
        }
        return *value;
    }

    void Read(std::uint8_t* target, std::size_t count) {
        while (count > 0) {
            if (!Fill()) {
                Fail("The ", " ends inside a field");
            }
            const auto n = std::min(count, _filled - _offset);
            std::memcpy(target, _data + _offset, n);
            _offset += n;
            target += n;
            count -= n;
        }
    }

    // The next count bytes: a view into the buffer when they are all there, else copied into scratch.
    // The count is a claim of the file: scratch grows with the bytes that arrive, so a claim beyond the
    // stream's end costs no more than the stream holds.
    std::string_view View(std::size_t count, std::vector<std::uint8_t>& scratch) {
        if (Fill() && _filled - _offset >= count) {
            const auto* start = reinterpret_cast<const char*>(_data + _offset);
            _offset += count;
            return std::string_view(start, count);
        }
        scratch.clear();
        while (scratch.size() < count) {
            if (!Fill()) {
                Fail("The ", " ends inside a field");
            }
            const auto n = std::min(count - scratch.size(), _filled - _offset);
            scratch.insert(scratch.end(), _data + _offset, _data + _offset + n);
            _offset += n;
        }
        return std::string_view(reinterpret_cast<const char*>(scratch.data()), count);
    }

    void Skip(std::uint64_t count) {
        while (count > 0) {
            if (!Fill()) {
                Fail("The ", " ends inside a field");
            }
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, _filled - _offset));
            _offset += n;
            count -= n;
        }
    }

    // Steps over the value of a field of the given wire type.
    void SkipField(std::uint32_t wireType) {
        switch (wireType) {
            case 0:
                RequiredVarint();
                break;
            case 1:
                Skip(8);
                break;
            case 2:
                Skip(RequiredVarint());
                break;
            case 5:
                Skip(4);
                break;
            default:
                Fail("The ", " holds a field of an unknown wire type");
        }
    }

private:
    [[noreturn]] void Fail(std::string_view before, std::string_view after) const {
        wire::Fail(std::string(before) + _fileName + std::string(after));
    }

    bool Fill() {
        if (_offset < _filled) {
            return true;
        }
        _before += _filled;
        _offset = 0;
        // Bytes the stream holds in memory are read where they are; the others are copied into the block.
        if (const auto inPlace = _stream.ReadInPlace(kBufferSize); !inPlace.empty()) {
            _data = inPlace.data();
            _filled = inPlace.size();
            return true;
        }
        _data = _buffer.get();
        _filled = _stream.Read(std::span<std::uint8_t>(_buffer.get(), kBufferSize));
        return _filled > 0;
    }

    static constexpr std::size_t kBufferSize = 1 << 20;

    shared::Stream& _stream;
    std::string _fileName;
    std::unique_ptr<std::uint8_t[]> _buffer;
    const std::uint8_t* _data;  // the block or the stream's own bytes
    std::size_t _offset = 0;
    std::size_t _filled = 0;
    std::uint64_t _before = 0;  // bytes of the stream before the buffer's
};

// A root message read from a stream one top-level field at a time, as ParseRoot reads the whole message:
// only the field being read is held, never the message, so a large file's plain bytes are never all in
// memory at once. Errors name the file.
template <class T>
T ParseRootFields(shared::Stream& stream, std::string_view fileName) {
    static_assert(!wire::Polymorphic<T>, "a root of an abstract type names its subtype in its own fields");
    WireStreamCursor cursor(stream, fileName);
    T value{};
    std::vector<std::uint8_t> scratch;
    // The field as protozero reads it: its tag, its length where it has one, its value.
    std::string field;
    const auto appendVarint = [&field](std::uint64_t number) {
        while (number >= 0x80) {
            field.push_back(static_cast<char>((number & 0x7F) | 0x80));
            number >>= 7;
        }
        field.push_back(static_cast<char>(number));
    };
    try {
        while (const auto tag = cursor.ReadVarint()) {
            field.clear();
            appendVarint(*tag);
            switch (*tag & 7) {
                case 0:
                    appendVarint(cursor.RequiredVarint());
                    break;
                case 1:
                case 5: {
                    const std::size_t width = (*tag & 7) == 1 ? 8 : 4;
                    const auto bytes = cursor.View(width, scratch);
                    field.append(bytes);
                    break;
                }
                case 2: {
                    // The length is a claim of the file: the view grows only with the bytes that arrive.
                    const auto length = cursor.RequiredVarint();
                    appendVarint(length);
                    field.append(cursor.View(static_cast<std::size_t>(length), scratch));
                    break;
                }
                default:
                    wire::Fail("The " + std::string(fileName) + " holds a field of an unknown wire type");
            }
            wire::Reader reader(field.data(), field.size());
            reader.next();
            if (!wire::ReadKnownField(reader, value)) {
                reader.skip();
            }
        }
    } catch (const protozero::exception& error) {
        wire::Fail("Malformed " + std::string(fileName) + ": " + error.what());
    }
    return value;
}

}  // namespace qzr::model
