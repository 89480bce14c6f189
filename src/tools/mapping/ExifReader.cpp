/*
 * Reads image size, EXIF tags, GPS position and thumbnail from the bytes of a JPEG into a
 * JpegInfo. The ExifReader constructor walks the JPEG segments and hands frame headers to
 * ReadFrameHeader and EXIF segments to ReadExifSegment, which checks the TIFF header and starts
 * ProcessExifDir on the first directory. That method builds an ExifTag from each entry, lets
 * Populate store it in the shared _info, and calls itself for linked directories. Broken data
 * raises no error: the part concerned is skipped or reading stops, and what was stored before
 * stays.
 */
#include "tools/mapping/ExifReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/text/Utf8.h"
#include "math/algebra/MathD.h"
#include "math/text/NumberText.h"

namespace qzr::tools {

namespace {

// Copies the bytes out, since a value in the file may lie at an address not aligned for T, and
// reverses them when the file's byte order differs from the machine's. The bytes 01 00 read as 1
// in little endian and as 256 in big endian. There is no bounds check; the caller must make sure
// that offset + sizeof(T) lies within the data.
template <typename T>
T ReadRaw(std::span<const std::uint8_t> data, std::size_t offset, bool littleEndian) {
    std::array<std::uint8_t, sizeof(T)> bytes{};
    std::memcpy(bytes.data(), data.data() + offset, sizeof(T));
    if (littleEndian != (std::endian::native == std::endian::little)) {
        std::reverse(bytes.begin(), bytes.end());
    }
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

bool IsTrimmed(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == U'\0';
}

// Invalid UTF-8 is replaced before trimming, so the result can be used as text. Only the two ends
// are trimmed, which removes the closing NUL of an EXIF string; a NUL in the middle stays. Text
// made only of trimmed characters becomes empty.
std::string TrimExifText(std::string_view bytes) {
    std::string text = core::Utf8::ReplaceInvalid(bytes);
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsTrimmed(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && IsTrimmed(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// The gaps are deliberate parts of the JPEG marker range: 0xC4 (Huffman tables), 0xC8 (reserved)
// and 0xCC (arithmetic coding conditions) carry no image size.
bool IsStartOfFrame(std::uint8_t marker) {
    return (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7) ||
           (marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCD && marker <= 0xCF);
}

}  // namespace

std::string_view ExifIdName(std::int32_t tag) {
// Expands to one comparison per entry of the tag table, so a new table entry gets its name here
// without further work.
#define QZR_EXIF_NAME(name, number, kind) \
    if (tag == (number))                  \
        return #name;
    QZR_EXIF_TAGS(QZR_EXIF_NAME)
#undef QZR_EXIF_NAME
    return "Unknown";
}

namespace ExifIo {
std::int16_t ReadShort(std::span<const std::uint8_t> data, std::size_t offset, bool littleEndian) {
    return ReadRaw<std::int16_t>(data, offset, littleEndian);
}
std::uint16_t ReadUShort(std::span<const std::uint8_t> data, std::size_t offset, bool littleEndian) {
    return ReadRaw<std::uint16_t>(data, offset, littleEndian);
}
std::int32_t ReadInt(std::span<const std::uint8_t> data, std::size_t offset, bool littleEndian) {
    return ReadRaw<std::int32_t>(data, offset, littleEndian);
}
std::uint32_t ReadUInt(std::span<const std::uint8_t> data, std::size_t offset, bool littleEndian) {
    return ReadRaw<std::uint32_t>(data, offset, littleEndian);
}
float ReadSingle(std::span<const std::uint8_t> data, std::size_t offset, bool littleEndian) {
    return ReadRaw<float>(data, offset, littleEndian);
}
double ReadDouble(std::span<const std::uint8_t> data, std::size_t offset, bool littleEndian) {
    return ReadRaw<double>(data, offset, littleEndian);
}
}  // namespace ExifIo

// Decodes one 12-byte directory entry: tag number, format, component count, then four bytes that
// hold either the value or its offset. IsValid is set only after every check has passed, and
// ProcessExifDir skips a tag without it.
ExifTag::ExifTag(std::span<const std::uint8_t> data, std::size_t entryPosition, std::size_t tiffStart,
                 std::size_t tiffLength, bool littleEndian)
    : LittleEndian(littleEndian) {
    // The caller has checked that the 12 entry bytes lie in the TIFF data.
    if (entryPosition + 12 > data.size()) {
        return;
    }
    Tag = ExifIo::ReadUShort(data, entryPosition, littleEndian);
    const std::uint16_t format = ExifIo::ReadUShort(data, entryPosition + 2, littleEndian);
    // The format is the index into BytesPerFormat, so it must be in range before the lookup below.
    if (format < 1 || format > 12) {
        return;
    }
    Format = static_cast<ExifTagFormat>(format);
    const std::uint32_t components = ExifIo::ReadUInt(data, entryPosition + 4, littleEndian);
    if (components > MaxComponents) {
        return;
    }
    Components = static_cast<std::int32_t>(components);
    // Computed in 64 bits so that a large count cannot wrap round and slip past the range checks.
    const std::uint64_t size = static_cast<std::uint64_t>(BytesPerFormat[format]) * components;
    std::uint64_t valuePosition = entryPosition + 8;
    // A value of up to four bytes stands in the entry itself; a longer one is stored elsewhere, at
    // an offset counted from the TIFF header. One UShort takes 2 bytes and is read in place, while
    // three rationals take 24 bytes and are read through the offset.
    if (size > 4) {
        const std::uint64_t offset = ExifIo::ReadUInt(data, entryPosition + 8, littleEndian);
        if (offset + size > tiffLength) {
            return;
        }
        valuePosition = tiffStart + offset;
    }
    if (valuePosition + size > data.size()) {
        return;
    }
    // The tag keeps its own copy of the bytes, still in file byte order; the getters convert them
    // on each call.
    Data.assign(data.begin() + static_cast<std::ptrdiff_t>(valuePosition),
                data.begin() + static_cast<std::ptrdiff_t>(valuePosition + size));
    IsValid = true;
}

// Returns 0 for an index outside the stored components and for text formats, so a 0 does not prove
// that the tag holds a zero.
double ExifTag::GetNumericValue(std::int32_t componentIndex) const {
    const std::int32_t width = BytesPerFormat[static_cast<std::size_t>(Format)];
    if (componentIndex < 0 || width == 0) {
        return 0;
    }
    const std::size_t offset = static_cast<std::size_t>(componentIndex) * static_cast<std::size_t>(width);
    if (offset + static_cast<std::size_t>(width) > Data.size()) {
        return 0;
    }
    const std::span<const std::uint8_t> data(Data);
    switch (Format) {
        case ExifTagFormat::Byte:
            return Data[offset];
        case ExifTagFormat::SByte:
            return static_cast<std::int8_t>(Data[offset]);
        case ExifTagFormat::UShort:
            return ExifIo::ReadUShort(data, offset, LittleEndian);
        case ExifTagFormat::SShort:
            return ExifIo::ReadShort(data, offset, LittleEndian);
        case ExifTagFormat::ULong:
            return ExifIo::ReadUInt(data, offset, LittleEndian);
        case ExifTagFormat::SLong:
            return ExifIo::ReadInt(data, offset, LittleEndian);
        // A rational is two 32-bit numbers, numerator first. The division is done in double, so a
        // zero denominator gives infinity or NaN instead of an integer division fault.
        case ExifTagFormat::URational:
            return static_cast<double>(ExifIo::ReadUInt(data, offset, LittleEndian)) /
                   static_cast<double>(ExifIo::ReadUInt(data, offset + 4, LittleEndian));
        case ExifTagFormat::SRational:
            return static_cast<double>(ExifIo::ReadInt(data, offset, LittleEndian)) /
                   static_cast<double>(ExifIo::ReadInt(data, offset + 4, LittleEndian));
        case ExifTagFormat::Single:
            return ExifIo::ReadSingle(data, offset, LittleEndian);
        case ExifTagFormat::Double:
            return ExifIo::ReadDouble(data, offset, LittleEndian);
        case ExifTagFormat::String:
        case ExifTagFormat::Undefined:
            return 0;
    }
    return 0;
}

std::int32_t ExifTag::GetInt(std::int32_t componentIndex) const {
    return math::MathD::TruncateToInt(GetNumericValue(componentIndex));
}

// Text formats ignore the index and return the whole value. Rationals stay a fraction, so an
// exposure of 1/250 reads "1/250" and not 0.004. A rational index below 0 counts as 0, and one
// past the end gives an empty string.
std::string ExifTag::GetStringValue(std::int32_t componentIndex) const {
    const std::span<const std::uint8_t> data(Data);
    switch (Format) {
        case ExifTagFormat::String:
        case ExifTagFormat::Undefined:
            return TrimExifText(std::string_view(reinterpret_cast<const char*>(Data.data()), Data.size()));
        case ExifTagFormat::URational:
        case ExifTagFormat::SRational: {
            const std::size_t offset = static_cast<std::size_t>(std::max(componentIndex, 0)) * 8;
            if (offset + 8 > Data.size()) {
                return {};
            }
            if (Format == ExifTagFormat::URational) {
                return std::to_string(ExifIo::ReadUInt(data, offset, LittleEndian)) + "/" +
                       std::to_string(ExifIo::ReadUInt(data, offset + 4, LittleEndian));
            }
            return std::to_string(ExifIo::ReadInt(data, offset, LittleEndian)) + "/" +
                   std::to_string(ExifIo::ReadInt(data, offset + 4, LittleEndian));
        }
        default:
            return math::FormatDouble(GetNumericValue(componentIndex));
    }
}

// Sorts the formats into the three kinds that Populate compares with the tag table before it
// stores a value.
ExifTag::ValueKind ExifTag::Kind() const {
    switch (Format) {
        case ExifTagFormat::URational:
        case ExifTagFormat::SRational:
        case ExifTagFormat::Single:
        case ExifTagFormat::Double:
            return ValueKind::Double;
        case ExifTagFormat::String:
        case ExifTagFormat::Undefined:
            return ValueKind::Text;
        default:
            return ValueKind::Integer;
    }
}

std::string ExifTag::ToString() const {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text = "0x";
    // Takes the tag number four bits at a time from the top, which always gives four digits:
    // 0x0112 yields 0, 1, 1, 2.
    for (int shift = 12; shift >= 0; shift -= 4) {
        text += Hex[(Tag >> shift) & 0xF];
    }
    text += "-";
    text += ExifIdName(Tag);
    text += ": (";
    const bool isText = Kind() == ValueKind::Text;
    // For text, Components counts characters and GetStringValue returns all of them at once, so a
    // 20-character text would otherwise be printed 20 times.
    const std::int32_t count = isText ? std::min<std::int32_t>(Components, 1) : Components;
    for (std::int32_t i = 0; i < count; ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += GetStringValue(i);
    }
    text += ")";
    return text;
}

// Stores the value in the field that belongs to the tag number. Tags with a case of their own are
// converted whatever their format; the remaining ones go through the tag table, which requires the
// matching kind. A tag that occurs again overwrites the earlier value.
void ExifTag::Populate(JpegInfo& info, ExifIfd ifd) const {
    // A GPS directory numbers its tags on its own, from small values up, so it must be handled
    // before the general switch and never reach it.
    if (ifd == ExifIfd::Gps) {
        const std::string text = Tag == 1 || Tag == 3 ? GetStringValue() : std::string();
        switch (Tag) {
            case 1:
                if (text == "N")
                    info.GpsLatitudeRef = ExifGpsLatitudeRef::North;
                if (text == "S")
                    info.GpsLatitudeRef = ExifGpsLatitudeRef::South;
                break;
            case 3:
                if (text == "E")
                    info.GpsLongitudeRef = ExifGpsLongitudeRef::East;
                if (text == "W")
                    info.GpsLongitudeRef = ExifGpsLongitudeRef::West;
                break;
            case 2:
            case 4:
                // Latitude and longitude are stored as the three numbers of the file, degrees,
                // minutes and seconds, without joining them or applying the N/S or E/W sign.
                // Another component count leaves the field untouched.
                if (Components == 3) {
                    auto& target = Tag == 2 ? info.GpsLatitude : info.GpsLongitude;
                    for (int i = 0; i < 3; ++i) {
                        target[static_cast<std::size_t>(i)] = GetNumericValue(i);
                    }
                }
                break;
            default:
                break;
        }
        return;
    }
    switch (static_cast<ExifId>(Tag)) {
        case ExifId::ImageWidth:
            info.Width = GetInt(0);
            return;
        case ExifId::ImageHeight:
            info.Height = GetInt(0);
            return;
        case ExifId::Orientation:
            info.Orientation = static_cast<ExifOrientation>(GetInt(0));
            return;
        case ExifId::ResolutionUnit:
            info.ResolutionUnit = static_cast<ExifUnit>(GetInt(0));
            return;
        case ExifId::ThumbnailOffset:
            info.ThumbnailOffset = GetInt(0);
            return;
        case ExifId::ThumbnailLength:
            info.ThumbnailSize = GetInt(0);
            return;
        case ExifId::FlashUsed:
            info.Flash = static_cast<ExifFlash>(GetInt(0));
            return;
        case ExifId::XResolution:
            info.XResolution = GetNumericValue(0);
            return;
        case ExifId::YResolution:
            info.YResolution = GetNumericValue(0);
            return;
        case ExifId::ExposureTime:
            info.ExposureTime = GetNumericValue(0);
            return;
        case ExifId::FNumber:
            info.FNumber = GetNumericValue(0);
            return;
        case ExifId::FocalLength:
            info.FocalLength = GetNumericValue(0);
            return;
        case ExifId::Make:
            info.Make = GetStringValue();
            return;
        case ExifId::Model:
            info.Model = GetStringValue();
            return;
        case ExifId::Description:
            info.Description = GetStringValue();
            return;
        case ExifId::Software:
            info.Software = GetStringValue();
            return;
        case ExifId::DateTime:
            info.DateTime = GetStringValue();
            return;
        case ExifId::Artist:
            info.Artist = GetStringValue();
            return;
        case ExifId::Copyright:
            info.Copyright = GetStringValue();
            return;
        case ExifId::UserComment:
            info.UserComment = GetStringValue();
            return;
        default:
            break;
    }
    // The GPS position is stored only from a GPS directory.
    if (Tag >= 1 && Tag <= 4) {
        return;
    }
    const ValueKind kind = Kind();
// The three storing variants write only when the format's kind fits the field, so text in a
// numeric tag is dropped, not converted. The return stands outside the check and ends the search
// through the table either way.
#define QZR_EXIF_STORE_I(name)        \
    if (kind == ValueKind::Integer) { \
        info.name = GetInt(0);        \
    }                                 \
    return;
#define QZR_EXIF_STORE_D(name)          \
    if (kind == ValueKind::Double) {    \
        info.name = GetNumericValue(0); \
    }                                   \
    return;
#define QZR_EXIF_STORE_T(name)        \
    if (kind == ValueKind::Text) {    \
        info.name = GetStringValue(); \
    }                                 \
    return;
// Table entries of this kind store nothing here; the return only ends the search.
#define QZR_EXIF_STORE_S(name) return;
#define QZR_EXIF_STORE(name, number, kindLetter) \
    if (Tag == (number)) {                       \
        QZR_EXIF_STORE_##kindLetter(name)        \
    }
    QZR_EXIF_TAGS(QZR_EXIF_STORE)
#undef QZR_EXIF_STORE
#undef QZR_EXIF_STORE_I
#undef QZR_EXIF_STORE_D
#undef QZR_EXIF_STORE_T
#undef QZR_EXIF_STORE_S
}

ExifReader::ExifReader(std::span<const std::uint8_t> data) {
    // A JPEG starts with the marker FF D8. IsValid depends on these two bytes alone, so it stays
    // true even if the segments after them are cut short.
    if (data.size() < 2 || data[0] != 0xFF || data[1] != 0xD8) {
        return;
    }
    _info.IsValid = true;
    std::size_t position = 2;
    while (true) {
        // The next marker: a 0xFF followed by something else than 0xFF; fill bytes are skipped.
        while (position < data.size() && data[position] != 0xFF) {
            ++position;
        }
        while (position < data.size() && data[position] == 0xFF) {
            ++position;
        }
        if (position >= data.size()) {
            return;
        }
        const std::uint8_t marker = data[position++];
        // 0xDA starts the compressed image data, in which an 0xFF no longer has to introduce a
        // segment, and 0xD9 ends the image; the search must stop at both.
        if (marker == 0xDA || marker == 0xD9) {
            return;
        }
        if (position + 2 > data.size()) {
            return;
        }
        // The length is big endian whatever the byte order of the EXIF data, and it counts its own
        // two bytes, so less than 2 is impossible and would keep the position from moving past the
        // field.
        const std::size_t length = static_cast<std::size_t>(data[position]) << 8 | data[position + 1];
        if (length < 2 || position + length > data.size()) {
            return;
        }
        // The segment begins with the length field, so its content starts at index 2; the fixed
        // indices in the two methods called below rely on this.
        const std::span<const std::uint8_t> segment = data.subspan(position, length);
        position += length;
        if (IsStartOfFrame(marker)) {
            ReadFrameHeader(segment);
        } else if (marker == 0xE1 && segment.size() >= 6 && std::memcmp(segment.data() + 2, "Exif", 4) == 0) {
            ReadExifSegment(segment);
        }
    }
}

void ExifReader::ReadFrameHeader(std::span<const std::uint8_t> segment) {
    if (segment.size() < 8) {
        return;
    }
    // After the length and one byte of sample precision come height and width, both big endian:
    // 0x0B 0xD0 gives 11 * 256 + 208 = 3024. They replace sizes that EXIF tags stored earlier, and
    // tags read later replace them in turn.
    _info.Height = segment[3] << 8 | segment[4];
    _info.Width = segment[5] << 8 | segment[6];
    _info.IsColor = segment[7] == 3;
}

void ExifReader::ReadExifSegment(std::span<const std::uint8_t> segment) {
    // Sixteen bytes are the length field (2), "Exif" with two zero bytes (6) and the TIFF header
    // (8). Passing this check also keeps length - 16 below from wrapping.
    if (segment.size() < 16 || segment[6] != 0 || segment[7] != 0) {
        return;
    }
    bool littleEndian = false;
    if (segment[8] == 'I' && segment[9] == 'I') {
        littleEndian = true;
    } else if (!(segment[8] == 'M' && segment[9] == 'M')) {
        return;
    }
    // 42 is the fixed number of a TIFF header; read in the wrong byte order it would be 10752.
    if (ExifIo::ReadUShort(segment, 10, littleEndian) != 42) {
        return;
    }
    const std::uint64_t offset = ExifIo::ReadUInt(segment, 12, littleEndian);
    const std::uint64_t length = segment.size();
    // The offset counts from the TIFF header, which is itself 8 bytes long, so a directory cannot
    // start before 8. Offsets from 8 to 16 skip the upper limit here and are left to the bounds
    // checks of ProcessExifDir.
    if (offset < 8 || (offset > 16 && offset > length - 16)) {
        return;
    }
    const std::size_t tiffLength = segment.size() - 8;
    _visited.clear();
    // One budget for all directories of the segment. An entry takes 12 bytes, so a sixth of the
    // length allows about two reads of every byte: 6000 bytes give 1016 entries, though only 500
    // fit side by side. This bounds the work when directories overlap.
    _entryBudget = tiffLength / 6 + 16;
    ProcessExifDir(segment, static_cast<std::size_t>(offset) + 8, 8, tiffLength, littleEndian, 0,
                   ExifIfd::Exif);
}

void ExifReader::ProcessExifDir(std::span<const std::uint8_t> segment, std::size_t directory,
                                std::size_t tiffStart, std::size_t tiffLength, bool littleEndian, int depth,
                                ExifIfd kind) {
    // Subdirectories and links to a next directory both add to the depth, so a chain ends after
    // its fifth directory.
    if (depth > 4) {
        return;
    }
    const std::uint64_t end = static_cast<std::uint64_t>(tiffStart) + tiffLength;
    if (static_cast<std::uint64_t>(directory) + 2 > end) {
        return;
    }
    // The kind is part of the key because the same table means different tags as a GPS directory.
    // A directory that links back to itself is found here and ends the loop.
    const auto key = std::make_pair(directory, kind);
    if (std::find(_visited.begin(), _visited.end(), key) != _visited.end()) {
        return;
    }
    _visited.push_back(key);
    const std::uint64_t count = ExifIo::ReadUShort(segment, directory, littleEndian);
    // Two bytes of count, then 12 per entry: a directory at 16 with 10 entries ends at 138. If the
    // table does not fit, or exceeds the budget, none of its entries are read.
    const std::uint64_t tableEnd = static_cast<std::uint64_t>(directory) + 2 + 12 * count;
    if (tableEnd > end || count > _entryBudget) {
        return;
    }
    _entryBudget -= static_cast<std::size_t>(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const ExifTag tag(segment, static_cast<std::size_t>(directory + 2 + 12 * i), tiffStart, tiffLength,
                          littleEndian);
        if (!tag.IsValid) {
            continue;
        }
        // The value of these two tags is the offset of a subdirectory, so it is followed and not
        // stored. The kind passed on decides how Populate understands the tag numbers there.
        if (tag.Tag == static_cast<std::int32_t>(ExifId::GpsTag) ||
            tag.Tag == static_cast<std::int32_t>(ExifId::ExifTag)) {
            const double value = tag.GetNumericValue(0);
            // Compared as double before the cast, so that NaN, infinity and values past the end
            // are rejected while they can still be told apart.
            if (value >= 0 && value + static_cast<double>(tiffStart) < static_cast<double>(end)) {
                ProcessExifDir(
                    segment, tiffStart + static_cast<std::size_t>(value), tiffStart, tiffLength, littleEndian,
                    depth + 1,
                    tag.Tag == static_cast<std::int32_t>(ExifId::GpsTag) ? ExifIfd::Gps : ExifIfd::Exif);
            }
            continue;
        }
        tag.Populate(_info, kind);
    }
    // The four bytes after the table link to the next directory of the same kind; 0 means there is
    // none. A table that ends right at the end of the data simply has no link.
    if (tableEnd + 4 <= end) {
        const std::uint64_t next =
            ExifIo::ReadUInt(segment, static_cast<std::size_t>(tableEnd), littleEndian);
        if (next >= 1 && tiffStart + next < end) {
            ProcessExifDir(segment, tiffStart + static_cast<std::size_t>(next), tiffStart, tiffLength,
                           littleEndian, depth + 1, kind);
        }
    }
    // Offset and size come from two separate tags in any order, so the copy waits until the
    // entries are read. The first thumbnail that fits is kept, and the info owns its bytes.
    if (!_info.ThumbnailData && _info.ThumbnailOffset >= 1 && _info.ThumbnailSize >= 1) {
        const std::uint64_t from =
            static_cast<std::uint64_t>(tiffStart) + static_cast<std::uint32_t>(_info.ThumbnailOffset);
        const std::uint64_t to = from + static_cast<std::uint32_t>(_info.ThumbnailSize);
        if (to <= end) {
            _info.ThumbnailData.emplace(segment.begin() + static_cast<std::ptrdiff_t>(from),
                                        segment.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
}

// The name is only recorded, no file is opened. Name and size are filled in even when the data is
// not a JPEG, so callers must look at IsValid. A size beyond the range of int32 is stored as its
// maximum.
JpegInfo ExifReader::ReadJpeg(std::span<const std::uint8_t> data, const std::string& name) {
    JpegInfo info = ExifReader(data).Info();
    info.FileName = name;
    info.FileSize = static_cast<std::int32_t>(
        std::min<std::size_t>(data.size(), std::numeric_limits<std::int32_t>::max()));
    return info;
}

double ExifReader::CalculatedFocalLengthIn35MmFilm(const JpegInfo& info) {
    return info.FocalLengthIn35MmFilm;
}

}  // namespace qzr::tools
