#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qzr::shared {

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

// The byte stream that files are read through and written to: a download buffer, a decompressing
// container reader, a memory block. Read returns fewer bytes than asked only at the end.
class Stream {
public:
    virtual ~Stream() = default;

    virtual bool CanRead() const { return true; }
    virtual bool CanSeek() const { return false; }
    virtual bool CanWrite() const { return false; }

    // Streams that cannot seek raise a not-supported error.
    virtual std::int64_t Length() const;
    virtual std::int64_t Position() const;
    virtual void SetPosition(std::int64_t position);
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin);

    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
    // Up to `count` of the next bytes where the stream already holds them in memory, taken as Read would
    // take them but without a copy; empty when the stream holds no such bytes (or is at its end), and
    // then Read is the way. The bytes stay valid until the stream is written to or goes.
    virtual std::span<const std::uint8_t> ReadInPlace(std::size_t /*count*/) { return {}; }
    // The next byte, or -1 at the end.
    int ReadByte();
    virtual void Write(std::span<const std::uint8_t> buffer);
    virtual void Flush() {}
    virtual void Close() {}
    // How many bytes are likely left, when the stream can tell without reading them; ReadToEnd takes
    // room for that many at once. A seekable stream knows; a decoding stream may work it out from the
    // headers of its input.
    virtual std::optional<std::size_t> RemainingLengthHint();

    // Everything up to the end. More than maxLength bytes is a format error: a hostile container must not
    // make us hold an unbounded message.
    std::vector<std::uint8_t> ReadToEnd(std::size_t maxLength = kMaxMessageLength);

    static constexpr std::size_t kMaxMessageLength = 0x7FFF'FFFF;
};

// A growable block of memory; reads and writes share one position.
class MemoryStream final : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes);

    bool CanSeek() const override { return true; }
    bool CanWrite() const override { return true; }
    std::int64_t Length() const override { return static_cast<std::int64_t>(_bytes.size()); }
    std::int64_t Position() const override { return _position; }
    void SetPosition(std::int64_t position) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    std::span<const std::uint8_t> ReadInPlace(std::size_t count) override;
    void Write(std::span<const std::uint8_t> buffer) override;
    void Close() override { _closed = true; }

    bool IsClosed() const { return _closed; }
    const std::vector<std::uint8_t>& Bytes() const { return _bytes; }
    std::vector<std::uint8_t> ToArray() const { return _bytes; }

private:
    std::vector<std::uint8_t> _bytes;
    std::int64_t _position = 0;
    bool _closed = false;
};

// The shared seek rule: a position computed from an origin, never before the beginning.
std::int64_t ComputeSeekPosition(std::int64_t offset, SeekOrigin origin, std::int64_t current,
                                 std::int64_t length);

}  // namespace qzr::shared
