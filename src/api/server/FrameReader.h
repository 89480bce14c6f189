#pragma once

// Takes apart what a TCP client sends: the protocol identifier once, then frames of a 4-byte big-endian
// signed length and that many bytes of text. It holds at most one frame's bytes: a frame longer than the
// limit is skipped as its bytes arrive, never stored, and the frames after it are read as usual.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::api {

class FrameReader {
public:
    // No message comes near this; a longer frame is refused.
    static constexpr std::int32_t DefaultMaxFrameLength = 16 * 1024 * 1024;

    enum class ItemKind {
        Message,          // Text holds the frame's bytes
        TooLong,          // a frame of Length bytes, above the limit; its bytes are skipped
        NegativeLength,   // the stream can no longer be read: the connection must end
        WrongIdentifier,  // the client does not speak the protocol: the connection must end
    };
    struct Item {
        ItemKind Kind = ItemKind::Message;
        std::string Text;
        std::int64_t Length = 0;
    };

    explicit FrameReader(std::int32_t maxFrameLength = DefaultMaxFrameLength)
        : _maxFrameLength(maxFrameLength) {}

    void Append(std::string_view bytes);
    // The next complete item, or none until more bytes arrive. After NegativeLength or WrongIdentifier
    // nothing more comes.
    std::optional<Item> Next();

    bool ReceivedMagicNumber() const { return _receivedMagicNumber; }
    bool Broken() const { return _broken; }
    // The bytes held now (at most one frame and its length).
    std::size_t Buffered() const { return _buffer.size() - _start; }
    // The memory taken by what is held: nothing once every frame read is taken.
    std::size_t Held() const { return _buffer.capacity(); }
    // Bytes have arrived of a frame (or of the identifier) that is not complete yet.
    bool Unfinished() const { return Buffered() > 0; }

private:
    void Compact();

    std::int32_t _maxFrameLength;
    std::string _buffer;
    std::size_t _start = 0;
    bool _receivedMagicNumber = false;
    bool _broken = false;
    // Bytes of a refused frame still to be skipped.
    std::int64_t _skipping = 0;
};

}  // namespace qzr::api
