// The EXIF reader on hand-made files: the frame header, texts trimmed, both byte orders alike, nested and
// chained directories bounded, GPS only from its directory, values of odd formats, and hostile layouts
// (offsets past the end, circles, truncation) that end the read without harm.

#include <gtest/gtest.h>

#include <cmath>

#include "tools/mapping/ExifReader.h"
#include "tools/mapping/ExifTestSupport.h"

namespace qzr::tools {
namespace {

using namespace exiftest;

JpegInfo Read(const Bytes& bytes) {
    return ExifReader::ReadJpeg(bytes, "test.jpg");
}

// The model is padded with two spaces and a tab to have something to trim. The writer fixes the
// byte order of the numbers here, so a writer of the same order must also Write the directory.
Directory CameraDirectory(const TiffWriter& w) {
    return {{TiffWriter::Ascii(0x010F, "Maker"), TiffWriter::Ascii(0x0110, "Model X  \t"), w.Short(0x0112, 6),
             w.Rational(0x011A, {{300, 1}}), w.Short(0x0128, 2)},
            std::nullopt};
}

TEST(ExifReaderTest, FrameHeaderWithoutExifGivesSizeAndColourOnly) {
    const JpegInfo info = Read(Jpeg(std::nullopt, 640, 480, 3));
    EXPECT_TRUE(info.IsValid);
    EXPECT_EQ(info.Width, 640);
    EXPECT_EQ(info.Height, 480);
    EXPECT_TRUE(info.IsColor);
    EXPECT_FALSE(info.Model);
    EXPECT_EQ(ExifReader::CalculatedFocalLengthIn35MmFilm(info), 0);
    EXPECT_EQ(info.FileName, "test.jpg");
    EXPECT_FALSE(Read(Jpeg(std::nullopt, 10, 10, 1)).IsColor);
}

TEST(ExifReaderTest, NotAJpegIsInvalidAndEmpty) {
    // Six bytes without the JPEG start marker: FileSize is filled in although the file is not
    // valid.
    const Bytes bytes{'G', 'I', 'F', '8', '9', 'a'};
    const JpegInfo info = Read(bytes);
    EXPECT_FALSE(info.IsValid);
    EXPECT_EQ(info.Width, 0);
    EXPECT_EQ(info.FileSize, 6);
}

TEST(ExifReaderTest, BothByteOrdersGiveTheSameRecord) {
    JpegInfo infos[2];
    // infos[0] is big-endian, infos[1] little-endian. Both are held against the same literal
    // values below, so two records that agree but are wrong fail as well.
    for (int little = 0; little < 2; ++little) {
        const TiffWriter w(little == 1);
        Directory main = CameraDirectory(w);
        // The second argument is a place in the list given to Write: 1 is exif, 2 is gps. The tags
        // 0x8769 and 0x8825 are 34665 and 34853, the values of ExifIfd.
        main.Entries.push_back(w.Pointer(0x8769, 1));
        main.Entries.push_back(w.Pointer(0x8825, 2));
        const Directory exif{{w.Rational(0x920A, {{45, 10}}), w.Short(0xA405, 28), w.Long(0xA002, 4000)},
                             std::nullopt};
        const Directory gps{{TiffWriter::Ascii(1, "S"), w.Rational(2, {{48, 1}, {30, 1}, {1512, 100}}),
                             TiffWriter::Ascii(3, "W"), w.Rational(4, {{11, 1}, {5, 1}, {0, 1}})},
                            std::nullopt};
        infos[little] = Read(Jpeg(w.Write({main, exif, gps})));
    }
    for (const JpegInfo& info : infos) {
        EXPECT_EQ(info.Make, "Maker");
        EXPECT_EQ(info.Model, "Model X") << "trailing spaces, tabs and NULs are trimmed";
        EXPECT_EQ(info.Orientation, ExifOrientation::TopRight);
        EXPECT_EQ(info.XResolution, 300);
        EXPECT_EQ(info.ResolutionUnit, ExifUnit::Inch);
        EXPECT_DOUBLE_EQ(info.FocalLength, 4.5);
        EXPECT_EQ(info.FocalLengthIn35MmFilm, 28);
        EXPECT_EQ(ExifReader::CalculatedFocalLengthIn35MmFilm(info), 28);
        EXPECT_EQ(info.PixelXDimension, 4000);
        EXPECT_EQ(info.GpsLatitudeRef, ExifGpsLatitudeRef::South);
        EXPECT_EQ(info.GpsLongitudeRef, ExifGpsLongitudeRef::West);
        EXPECT_DOUBLE_EQ(info.GpsLatitude[2], 15.12);
        EXPECT_DOUBLE_EQ(info.GpsLongitude[0], 11);
    }
}

TEST(ExifReaderTest, FieldsOfAnotherKindOrShapeAreNotStored) {
    const TiffWriter w(true);
    // FocalLengthIn35mmFilm as a rational, a GPS latitude of two components, a GPS tag in the main
    // directory.
    const Directory main{
        {w.Rational(0xA405, {{35, 1}}), w.Pointer(0x8825, 1), w.Rational(2, {{1, 1}, {2, 1}, {3, 1}})},
        std::nullopt};
    const Directory gps{{w.Rational(2, {{48, 1}, {30, 1}}), TiffWriter::Ascii(1, "X")}, std::nullopt};
    const JpegInfo info = Read(Jpeg(w.Write({main, gps})));
    EXPECT_EQ(info.FocalLengthIn35MmFilm, 0);
    EXPECT_EQ(ExifReader::CalculatedFocalLengthIn35MmFilm(info), 0);
    // Two wrong sources are excluded at once: the main directory's latitude would give 1 here, the
    // one with two components 48. The reference "X" is neither N nor S and leaves Unknown.
    EXPECT_EQ(info.GpsLatitude[0], 0);
    EXPECT_EQ(info.GpsLatitudeRef, ExifGpsLatitudeRef::Unknown);
}

TEST(ExifReaderTest, ZeroDenominatorGivesInfinityAndItsTextShowsBothNumbers) {
    const TiffWriter w(false);
    Bytes tiff = w.Write({{{w.Rational(0x920A, {{5, 0}})}, std::nullopt}});
    const JpegInfo info = Read(Jpeg(tiff));
    EXPECT_TRUE(std::isinf(info.FocalLength));
    // The tag as decoded: entry at TIFF offset 8 + 2, in a segment whose TIFF data starts at 8.
    Bytes segment(8, 0);
    // Eight filler bytes before the TIFF data make positions in the segment differ from TIFF
    // offsets: the value's offset is 8 + 2 + 12 + 4 = 26, and its bytes lie at 34 in the segment.
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    const ExifTag tag(segment, 8 + 8 + 2, 8, tiff.size(), false);
    ASSERT_TRUE(tag.IsValid);
    EXPECT_EQ(tag.GetStringValue(), "5/0");
    EXPECT_EQ(tag.ToString(), "0x920A-FocalLength: (5/0)");
}

TEST(ExifReaderTest, AChainStopsAfterTheFifthDirectory) {
    const TiffWriter w(true);
    std::vector<Directory> chain;
    const std::uint16_t tags[] = {0x010F, 0x0110, 0x0131, 0x013B, 0x8298, 0x010E};
    for (int i = 0; i < 6; ++i) {
        chain.push_back({{TiffWriter::Ascii(tags[i], "v" + std::to_string(i))},
                         i < 5 ? std::optional<int>(i + 1) : std::nullopt});
    }
    const JpegInfo info = Read(Jpeg(w.Write(chain)));
    EXPECT_EQ(info.Make, "v0");
    EXPECT_EQ(info.Copyright, "v4");
    EXPECT_FALSE(info.Description) << "the sixth directory is not read";
}

TEST(ExifReaderTest, CirclesAndFanOutsReadEachDirectoryOnce) {
    const TiffWriter w(true);
    // Next leads back to the directory itself, and 200 pointers will lead there too. With nothing
    // but the limit of five levels, 201 ways on from each directory would mean 201^4, about 1.6
    // billion, reads at the last level.
    Directory main{{TiffWriter::Ascii(0x0110, "Loop")}, 0};
    for (int i = 0; i < 200; ++i) {
        main.Entries.push_back(w.Pointer(0x8769, 0));
    }
    const JpegInfo info = Read(Jpeg(w.Write({main})));
    EXPECT_EQ(info.Model, "Loop");
}

TEST(ExifReaderTest, HostileOffsetsAndTruncationsEndTheReadSafely) {
    const TiffWriter w(true);
    const Bytes good = Jpeg(w.Write({CameraDirectory(w)}));
    // Every prefix of a good file reads without harm, and none claims more than it holds.
    for (std::size_t n = 0; n <= good.size(); ++n) {
        const Bytes prefix(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        const JpegInfo info = Read(prefix);
        EXPECT_EQ(info.FileSize, static_cast<std::int32_t>(n));
    }
    // A value whose offset points far past the data, a count above the limit and a thumbnail beyond the
    // end are skipped.
    Directory bad{{{0x0110, 2, 20, Bytes(20, 'a'), {}}, w.Long(0x0201, 4), w.Long(0x0202, 0x7FFFFFF0)},
                  std::nullopt};
    Bytes tiff = w.Write({bad});
    // Move the model's value offset out of range: the first entry's offset field is at 8 + 2 + 8.
    tiff[18] = 0xF0;
    tiff[19] = 0xFF;
    tiff[20] = 0xFF;
    tiff[21] = 0xFF;
    // The model's offset now reads 0xFFFFFFF0. Adding the 20 bytes of the text in 32 bits would
    // wrap to 4 and look in range, which is why the sum has to be 64-bit. The thumbnail starts
    // inside the data, but its size of 0x7FFFFFF0 runs past the end.
    const JpegInfo info = Read(Jpeg(tiff));
    EXPECT_FALSE(info.Model);
    EXPECT_FALSE(info.ThumbnailData);
    EXPECT_EQ(info.Width, 64) << "the frame header after it is still read";

    // 70000 components are above MaxComponents, 65536. The entry has no value bytes; Write keeps
    // the count as given and fills the value field with four zeros.
    Directory many{{{0x0110, 2, 70000, {}, {}}}, std::nullopt};
    EXPECT_FALSE(Read(Jpeg(w.Write({many}))).Model);
}

TEST(ExifReaderTest, ThumbnailIsCopiedFromTheTiffData) {
    const TiffWriter w(false);
    // This pass serves to learn the size: both longs are stored inline, so their values do not
    // change it. It is 8 + 2 + 24 + 4 = 38, so the thumbnail appended after the second pass starts
    // at TIFF offset 38.
    Bytes tiff = w.Write({{{w.Long(0x0201, 0), w.Long(0x0202, 4)}, std::nullopt}});
    const auto at = static_cast<std::uint32_t>(tiff.size());
    TiffWriter::Append(tiff, Bytes{0xFF, 0xD8, 0xFF, 0xD9});
    tiff = w.Write({{{w.Long(0x0201, at), w.Long(0x0202, 4)}, std::nullopt}});
    TiffWriter::Append(tiff, Bytes{0xFF, 0xD8, 0xFF, 0xD9});
    const JpegInfo info = Read(Jpeg(tiff));
    ASSERT_TRUE(info.ThumbnailData);
    EXPECT_EQ(*info.ThumbnailData, (Bytes{0xFF, 0xD8, 0xFF, 0xD9}));
}

TEST(ExifReaderTest, ExifAfterTheStartOfScanIsNotSeen) {
    const TiffWriter w(true);
    Bytes bytes = Jpeg(std::nullopt, 32, 16);
    // Jpeg ends with the two-byte end-of-image marker. It is taken off here, the EXIF segment is
    // put after the scan, and the marker is written again. The frame header stands before the
    // scan, so the width is still found.
    bytes.resize(bytes.size() - 2);
    Segment(bytes, 0xE1, ExifBody(w.Write({CameraDirectory(w)})));
    bytes.push_back(0xFF);
    bytes.push_back(0xD9);
    const JpegInfo info = Read(bytes);
    EXPECT_FALSE(info.Model);
    EXPECT_EQ(info.Width, 32);
}

TEST(ExifReaderTest, ExifIoReadsBothOrders) {
    const Bytes data{0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(ExifIo::ReadUShort(data, 0, true), 0x0201);
    EXPECT_EQ(ExifIo::ReadUShort(data, 0, false), 0x0102);
    EXPECT_EQ(ExifIo::ReadUInt(data, 0, false), 0x01020304u);
    // FF FE is 65534 unsigned; as a signed 16-bit number it is -2.
    EXPECT_EQ(ExifIo::ReadShort(Bytes{0xFF, 0xFE}, 0, false), -2);
}

}  // namespace
}  // namespace qzr::tools
