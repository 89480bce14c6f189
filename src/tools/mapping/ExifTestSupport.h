/*
 * Builds small JPEG files byte by byte from a list of directories. TiffWriter's helpers make the
 * entries, Write lays the directories out as one TIFF block, and Jpeg wraps that block with
 * ExifBody and Segment. Directories name each other by their place in the list, which Write turns
 * into offsets. Numbers get their byte order when an entry is made, so the entries and Write need
 * writers of the same order. Formats and counts are written as given, with no check against the
 * value, so a test can make them disagree.
 */
#pragma once

// Hand-made JPEG files with an EXIF segment for the reader's tests and fuzz seeds: directories in either
// byte order, values inline or behind offsets, pointers between directories.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qzr::tools::exiftest {

using Bytes = std::vector<std::uint8_t>;

struct Entry {
    std::uint16_t Tag = 0;
    std::uint16_t Format = 0;
    // Components, not bytes: three rationals count 3 for 24 bytes, and a text from Ascii counts
    // its final NUL.
    std::uint32_t Count = 0;
    // The value's bytes in the file's byte order (built with the helpers below).
    Bytes Value;
    // The value is the offset of this directory instead.
    std::optional<int> PointsTo;
};

struct Directory {
    std::vector<Entry> Entries;
    // A place in the list given to Write, not an offset; without one Write stores 0, which ends
    // the chain.
    std::optional<int> Next;
};

class TiffWriter {
public:
    explicit TiffWriter(bool littleEndian) : _little(littleEndian) {}

    Bytes U16(std::uint32_t v) const { return Ordered(v, 2); }
    Bytes U32(std::uint32_t v) const { return Ordered(v, 4); }
    Entry Short(std::uint16_t tag, std::uint16_t v) const { return {tag, 3, 1, U16(v), {}}; }
    Entry Long(std::uint16_t tag, std::uint32_t v) const { return {tag, 4, 1, U32(v), {}}; }
    Entry Rational(std::uint16_t tag, std::vector<std::pair<std::uint32_t, std::uint32_t>> values) const {
        Entry e{tag, 5, static_cast<std::uint32_t>(values.size()), {}, {}};
        for (const auto& [n, d] : values) {
            Append(e.Value, U32(n));
            Append(e.Value, U32(d));
        }
        return e;
    }
    static Entry Ascii(std::uint16_t tag, const std::string& text) {
        Entry e{tag, 2, static_cast<std::uint32_t>(text.size() + 1), Bytes(text.begin(), text.end()), {}};
        e.Value.push_back(0);
        return e;
    }
    // The zero value is never written: Write looks at PointsTo first and stores that directory's
    // offset.
    Entry Pointer(std::uint16_t tag, int directory) const { return {tag, 4, 1, U32(0), directory}; }

    // The TIFF data: header, then the directories in order, each followed by its long values.
    Bytes Write(const std::vector<Directory>& directories) const {
        // The offsets are all worked out before anything is written, because a pointer may lead
        // forward as well as back. A first directory with two entries, one holding a 6-byte value,
        // puts the second at 8 + 2 + 24 + 4 + 6 = 44. The limit of 4 bytes must stay the same in
        // both loops, or the offsets no longer fit the layout.
        std::vector<std::uint32_t> offsets;
        std::uint32_t at = 8;
        for (const Directory& d : directories) {
            offsets.push_back(at);
            at += static_cast<std::uint32_t>(2 + 12 * d.Entries.size() + 4);
            for (const Entry& e : d.Entries) {
                if (e.Value.size() > 4) {
                    at += static_cast<std::uint32_t>(e.Value.size());
                }
            }
        }
        Bytes out = _little ? Bytes{'I', 'I'} : Bytes{'M', 'M'};
        Append(out, U16(42));
        Append(out, U32(offsets.empty() ? 0 : offsets[0]));
        for (std::size_t i = 0; i < directories.size(); ++i) {
            const Directory& d = directories[i];
            std::uint32_t valueAt = offsets[i] + static_cast<std::uint32_t>(2 + 12 * d.Entries.size() + 4);
            Bytes values;
            Append(out, U16(static_cast<std::uint32_t>(d.Entries.size())));
            for (const Entry& e : d.Entries) {
                Append(out, U16(e.Tag));
                Append(out, U16(e.Format));
                Append(out, U32(e.Count));
                if (e.PointsTo) {
                    Append(out, U32(offsets.at(static_cast<std::size_t>(*e.PointsTo))));
                } else if (e.Value.size() > 4) {
                    Append(out, U32(valueAt));
                    valueAt += static_cast<std::uint32_t>(e.Value.size());
                    Append(values, e.Value);
                } else {
                    Bytes inline4 = e.Value;
                    // The zeros follow the value in both byte orders: a big-endian Short of 6
                    // becomes 00 06 00 00.
                    inline4.resize(4, 0);
                    Append(out, inline4);
                }
            }
            Append(out, U32(d.Next ? offsets.at(static_cast<std::size_t>(*d.Next)) : 0));
            Append(out, values);
        }
        return out;
    }

    static void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

private:
    Bytes Ordered(std::uint32_t v, int size) const {
        Bytes b;
        for (int i = 0; i < size; ++i) {
            // 0x0112 in two bytes gives 12 01 little-endian and 01 12 big-endian.
            const int shift = _little ? 8 * i : 8 * (size - 1 - i);
            b.push_back(static_cast<std::uint8_t>(v >> shift));
        }
        return b;
    }
    bool _little;
};

inline void Segment(Bytes& out, std::uint8_t marker, const Bytes& body) {
    out.push_back(0xFF);
    out.push_back(marker);
    // The length counts its own two bytes but not the marker, and is big-endian whatever the TIFF
    // order. Two bytes hold at most 65535, so a body can have up to 65533 bytes.
    const std::size_t length = body.size() + 2;
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    TiffWriter::Append(out, body);
}

// The leading 8 is the bits per sample, and height comes before width.
inline Bytes FrameHeader(int width, int height, int components) {
    return Bytes{8,
                 static_cast<std::uint8_t>(height >> 8),
                 static_cast<std::uint8_t>(height),
                 static_cast<std::uint8_t>(width >> 8),
                 static_cast<std::uint8_t>(width),
                 static_cast<std::uint8_t>(components)};
}

inline Bytes ExifBody(const Bytes& tiff) {
    // TIFF offsets count from the byte after these six.
    Bytes body{'E', 'x', 'i', 'f', 0, 0};
    TiffWriter::Append(body, tiff);
    return body;
}

// Start of image, the EXIF segment (when given), the frame header, a scan and the end of image.
inline Bytes Jpeg(const std::optional<Bytes>& tiff, int width = 64, int height = 48, int components = 3) {
    Bytes out{0xFF, 0xD8};
    if (tiff) {
        Segment(out, 0xE1, ExifBody(*tiff));
    }
    Segment(out, 0xC0, FrameHeader(width, height, components));
    Segment(out, 0xDA, Bytes{1, 1, 0, 0, 63, 0});
    TiffWriter::Append(out, Bytes{0x12, 0x34, 0xFF, 0xD9});
    return out;
}

}  // namespace qzr::tools::exiftest
