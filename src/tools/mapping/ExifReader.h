#pragma once

// The JPEG EXIF reader: the image size from the frame header and the camera data from the EXIF segment (a
// TIFF structure inside APP1) of a JPEG file held in memory. Outside data: every count, offset and size is
// checked against the bytes at hand in 64-bit arithmetic, nested directories stop at five levels, each
// directory is read once, and a malformed file ends the read with what was found so far; it never fails.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/mapping/ExifId.h"

namespace qzr::tools {

enum class ExifTagFormat : std::int32_t {
    Byte = 1,
    String = 2,
    UShort = 3,
    ULong = 4,
    URational = 5,
    SByte = 6,
    Undefined = 7,
    SShort = 8,
    SLong = 9,
    SRational = 10,
    Single = 11,
    Double = 12,
};

enum class ExifIfd : std::int32_t { Exif = 34665, Gps = 34853 };
enum class ExifOrientation : std::int32_t {
    TopLeft = 1,
    BottomRight = 3,
    TopRight = 6,
    BottomLeft = 8,
    Undefined = 9,
};
enum class ExifUnit : std::int32_t { Undefined = 1, Inch = 2, Centimeter = 3 };
// Flags.
enum class ExifFlash : std::int32_t {
    No = 0,
    Fired = 1,
    StrobeReturnLightDetected = 6,
    On = 8,
    Off = 16,
    Auto = 24,
    FlashFunctionPresent = 32,
    RedEyeReduction = 64,
};
enum class ExifGpsLatitudeRef : std::int32_t { Unknown = 0, North = 1, South = 2 };
enum class ExifGpsLongitudeRef : std::int32_t { Unknown = 0, East = 1, West = 2 };
enum class ExifGps : std::int32_t {
    Version = 0,
    LatitudeRef,
    Latitude,
    LongitudeRef,
    Longitude,
    AltitudeRef,
    Altitude,
    TimeStamp,
    Satellites,
    Status,
    MeasureMode,
    Dop,
    SpeedRef,
    Speed,
    TrackRef,
    Track,
    ImgDirectionRef,
    ImgDirection,
    MapDatum,
    DestLatitudeRef,
    DestLatitude,
    DestLongitudeRef,
    DestLongitude,
    DestBearingRef,
    DestBearing,
    DestDistanceRef,
    DestDistance,
    ProcessingMethod,
    AreaInformation,
    DateStamp,
    Differential,
};

#define QZR_EXIF_FIELD_I(name) std::int32_t name = 0;
#define QZR_EXIF_FIELD_D(name) double name = 0;
#define QZR_EXIF_FIELD_T(name) std::optional<std::string> name;
#define QZR_EXIF_FIELD_S(name)
#define QZR_EXIF_FIELD(name, tag, kind) QZR_EXIF_FIELD_##kind(name)

// One field per known tag; the fields with a name or type of their own come first.
struct JpegInfo {
    std::string FileName;
    std::int32_t FileSize = 0;
    bool IsValid = false;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool IsColor = false;
    ExifOrientation Orientation{};
    double XResolution = 0;
    double YResolution = 0;
    ExifUnit ResolutionUnit{};
    double FocalLength = 0;
    std::optional<std::string> Make;
    std::optional<std::string> Model;
    std::optional<std::string> Description;
    std::optional<std::string> Software;
    std::optional<std::string> DateTime;
    std::optional<std::string> Artist;
    std::optional<std::string> Copyright;
    std::optional<std::string> UserComment;
    double ExposureTime = 0;
    double FNumber = 0;
    ExifFlash Flash{};
    ExifGpsLatitudeRef GpsLatitudeRef{};
    ExifGpsLongitudeRef GpsLongitudeRef{};
    std::array<double, 3> GpsLatitude{};
    std::array<double, 3> GpsLongitude{};
    std::int32_t ThumbnailOffset = 0;
    std::int32_t ThumbnailSize = 0;
    std::optional<std::vector<std::uint8_t>> ThumbnailData;
    QZR_EXIF_TAGS(QZR_EXIF_FIELD)
};

#undef QZR_EXIF_FIELD
#undef QZR_EXIF_FIELD_I
#undef QZR_EXIF_FIELD_D
#undef QZR_EXIF_FIELD_T
#undef QZR_EXIF_FIELD_S

// Numbers at a byte offset in a given byte order. The caller checks that the bytes are there.
namespace ExifIo {
std::int16_t ReadShort(std::span<const std::uint8_t> data, std::size_t offset, bool littleEndian);
std::uint16_t ReadUShort(std::span<const std::uint8_t> data, std::size_t offset, bool littleEndian);
std::int32_t ReadInt(std::span<const std::uint8_t> data, std::size_t offset, bool littleEndian);
std::uint32_t ReadUInt(std::span<const std::uint8_t> data, std::size_t offset, bool littleEndian);
float ReadSingle(std::span<const std::uint8_t> data, std::size_t offset, bool littleEndian);
double ReadDouble(std::span<const std::uint8_t> data, std::size_t offset, bool littleEndian);
}  // namespace ExifIo

// One decoded directory entry.
class ExifTag {
public:
    // Size of one component per format; index 0 is no format.
    static constexpr std::array<std::int32_t, 13> BytesPerFormat{0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    static constexpr std::uint32_t MaxComponents = 65536;

    // `data` holds the segment; the entry's 12 bytes start at `entryPosition` and the TIFF data covers
    // [tiffStart, tiffStart + tiffLength). The entry is invalid when anything lies outside.
    ExifTag(std::span<const std::uint8_t> data, std::size_t entryPosition, std::size_t tiffStart,
            std::size_t tiffLength, bool littleEndian);
    virtual ~ExifTag() = default;
    ExifTag(const ExifTag&) = default;
    ExifTag& operator=(const ExifTag&) = default;

    std::int32_t Tag = 0;
    ExifTagFormat Format{};
    std::int32_t Components = 0;
    std::vector<std::uint8_t> Data;
    bool LittleEndian = false;
    bool IsValid = false;

    double GetNumericValue(std::int32_t componentIndex) const;
    std::int32_t GetInt(std::int32_t componentIndex) const;
    std::string GetStringValue() const { return GetStringValue(0); }
    std::string GetStringValue(std::int32_t componentIndex) const;
    virtual std::string ToString() const;
    virtual void Populate(JpegInfo& info, ExifIfd ifd) const;

private:
    enum class ValueKind { Integer, Double, Text };
    ValueKind Kind() const;
};

class ExifReader {
public:
    explicit ExifReader(std::span<const std::uint8_t> data);

    const JpegInfo& Info() const { return _info; }

    static JpegInfo ReadJpeg(std::span<const std::uint8_t> data, const std::string& name);
    // The tag FocalLengthIn35mmFilm; 0 when the file has none.
    static double CalculatedFocalLengthIn35MmFilm(const JpegInfo& info);

private:
    void ReadFrameHeader(std::span<const std::uint8_t> segment);
    void ReadExifSegment(std::span<const std::uint8_t> segment);
    void ProcessExifDir(std::span<const std::uint8_t> segment, std::size_t directory, std::size_t tiffStart,
                        std::size_t tiffLength, bool littleEndian, int depth, ExifIfd kind);

    JpegInfo _info;
    // Directories read in this segment (position and kind), so that pointers in a circle or to one
    // directory from many entries cost one read each.
    std::vector<std::pair<std::size_t, ExifIfd>> _visited;
    // Entries left to decode in this segment: a legitimate file has at most one per 12 bytes.
    std::size_t _entryBudget = 0;
};

}  // namespace qzr::tools
