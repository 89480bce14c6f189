// The EXIF reader on files whose tags exiftool wrote, in both byte orders, and the JPEG-to-PDF page read
// back by poppler's pdfinfo and pdfimages (the picture passed through unchanged), also as the mapping
// controller exports a picture file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/jobs/Routine.h"
#include "pid/export/JpegPdfWriter.h"
#include "testing/base/RunCommand.h"
#include "testing/core/TempFolder.h"
#include "testing/platform/RequestTestEnvironment.h"
#include "tools/mapping/ExifReader.h"
#include "tools/mapping/JpgToPdfExecuter.h"
#include "tools/mapping/Models.h"
#include "tools/mapping/ProjectionMappingConfiguration.h"
#include "tools/mapping/TwoDToThreeDController.h"

namespace qzr::tools {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Every byte is copied as it stands, whitespace included. A file that cannot be opened gives an
// empty vector and no error, so a file that a command failed to write shows up only in the
// caller's comparison.
Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is flushed and closed on return, so a command started afterwards sees the whole file.
void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A status other than 0 fails the test and shows the command with its output. EXPECT is used
// because gtest's ASSERT cannot stand in a function that returns a value, so the caller goes on
// with whatever was printed.
std::string Shell(const std::string& command) {
    int status = 0;
    std::string output = qzr::testing::RunCommand(command, status);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

// A plain picture made by PIL.
fs::path Picture(const fs::path& folder, const std::string& name, int width, int height) {
    // The script stands in double quotes for the shell, so Python's own strings, the path among
    // them, use single quotes. For 320 x 200 the second colour fills the box from 0, 0 to 160,
    // 100.
    const fs::path path = folder / name;
    Shell("/usr/bin/python3 -c \"from PIL import Image; im = Image.new('RGB', (" + std::to_string(width) +
          ", " + std::to_string(height) + "), (200, 40, 40)); im.paste((30, 180, 60), (0, 0, " +
          std::to_string(width / 2) + ", " + std::to_string(height / 2) + ")); im.save('" + path.string() +
          "', quality=90)\"");
    return path;
}

// Writes the PDF to `out` and reads it back with pdfinfo: one page of `size` points.
void ExpectOnePage(const fs::path& out, const Bytes& pdf, const std::string& size) {
    WriteAll(out, pdf);
    // The searched texts contain pdfinfo's column padding, so their spaces count. The unit after
    // the size keeps "400 x 200" from matching a height of 2000.
    const std::string pdfInfo = Shell("pdfinfo '" + out.string() + "'");
    EXPECT_NE(pdfInfo.find("Pages:           1"), std::string::npos) << pdfInfo;
    EXPECT_NE(pdfInfo.find("Page size:       " + size + " pts"), std::string::npos) << pdfInfo;
}

class ExifReaderPeerTest : public ::testing::Test {
protected:
    qzr::testing::TempFolder folder{"qzr-exif-peer"};
};

TEST_F(ExifReaderPeerTest, TagsWrittenByExiftoolReadAlikeInBothByteOrders) {
    // II marks little-endian TIFF data and MM big-endian. PIL's picture has no EXIF data yet, so
    // exiftool creates the block in the order asked for.
    for (const char* order : {"II", "MM"}) {
        SCOPED_TRACE(order);
        const fs::path path = Picture(folder.Path(), std::string(order) + ".jpg", 320, 200);
        // The model is padded as some cameras write it.
        Shell(
            std::string("exiftool -q -overwrite_original -ExifByteOrder=") + order +
            " -Make=Canon '-Model=Canon PowerShot G7 X   ' -FocalLength=8.8 -FNumber=2.8 -ExposureTime=0.01 "
            "-GPSLatitude=48.5 -GPSLatitudeRef=N -GPSLongitude=11.25 -GPSLongitudeRef=W -Orientation#=6 "
            "-XResolution=300 -ResolutionUnit=inches -ExifImageWidth=320 -ISO=200 '-Artist=Ann Example' "
            "-makerthumbnail= '" +
            path.string() + "'");
        const JpegInfo info = ExifReader::ReadJpeg(ReadAll(path), "picture.jpg");
        ASSERT_TRUE(info.IsValid);
        EXPECT_EQ(info.Width, 320);
        EXPECT_EQ(info.Height, 200);
        EXPECT_TRUE(info.IsColor);
        EXPECT_EQ(info.Make, "Canon");
        EXPECT_EQ(info.Model, "Canon PowerShot G7 X");
        EXPECT_EQ(info.Artist, "Ann Example");
        EXPECT_DOUBLE_EQ(info.FocalLength, 8.8);
        EXPECT_DOUBLE_EQ(info.FNumber, 2.8);
        EXPECT_DOUBLE_EQ(info.ExposureTime, 0.01);
        // The # in the command sets the raw number 6, which this enum names TopRight.
        EXPECT_EQ(info.Orientation, ExifOrientation::TopRight);
        EXPECT_EQ(info.XResolution, 300);
        EXPECT_EQ(info.ResolutionUnit, ExifUnit::Inch);
        EXPECT_EQ(info.PixelXDimension, 320);
        EXPECT_EQ(info.IsoSpeedRatings, 200);
        EXPECT_EQ(info.GpsLatitudeRef, ExifGpsLatitudeRef::North);
        EXPECT_EQ(info.GpsLongitudeRef, ExifGpsLongitudeRef::West);
        // Degrees, minutes and seconds are three separate rationals: 48.5 becomes 48 and 30, 11.25
        // becomes 11 and 15.
        EXPECT_DOUBLE_EQ(info.GpsLatitude[0], 48);
        EXPECT_DOUBLE_EQ(info.GpsLatitude[1], 30);
        EXPECT_DOUBLE_EQ(info.GpsLongitude[1], 15);
        // No FocalLengthIn35mmFilm: the equivalent comes from the sensor table.
        EXPECT_EQ(ExifReader::CalculatedFocalLengthIn35MmFilm(info), 0);
        const auto exif = ToExifData(ReadAll(path), "picture.jpg");
        // The reader's function reports the tag alone and gave 0 for the same file, so 24 shows
        // that this route has another source when the tag is missing.
        EXPECT_EQ(GetCalculatedFocalLength(&exif), 24.0);
    }
}

// Exiftool's FocalLengthIn35mmFormat is the tag this reader calls FocalLengthIn35MmFilm. The
// stored 27 must come back as it is, not worked out from the focal length of 18.
TEST_F(ExifReaderPeerTest, FocalLengthIn35mmFilmIsTakenFromTheTag) {
    const fs::path path = Picture(folder.Path(), "tag.jpg", 64, 48);
    Shell(
        "exiftool -q -overwrite_original '-Model=Nikon D3200' -FocalLength=18 -FocalLengthIn35mmFormat=27 '" +
        path.string() + "'");
    const JpegInfo info = ExifReader::ReadJpeg(ReadAll(path), "tag.jpg");
    EXPECT_EQ(info.FocalLengthIn35MmFilm, 27);
    EXPECT_EQ(ExifReader::CalculatedFocalLengthIn35MmFilm(info), 27);
}

TEST_F(ExifReaderPeerTest, ThumbnailWrittenByExiftoolComesBackByteForByte) {
    const fs::path path = Picture(folder.Path(), "main.jpg", 400, 300);
    const fs::path thumbnail = Picture(folder.Path(), "thumb.jpg", 40, 30);
    // With <= exiftool takes the tag's value from the contents of the named file, so the embedded
    // bytes can be compared with that file below.
    Shell("exiftool -q -overwrite_original '-ThumbnailImage<=" + thumbnail.string() + "' '" + path.string() +
          "'");
    const JpegInfo info = ExifReader::ReadJpeg(ReadAll(path), "main.jpg");
    ASSERT_TRUE(info.ThumbnailData);
    EXPECT_EQ(*info.ThumbnailData, ReadAll(thumbnail));
}

// The page of a picture: its pixel size in points, one image of that size, the JPEG's own bytes.
TEST_F(ExifReaderPeerTest, PicturePageHoldsTheJpegUnchanged) {
    const fs::path jpeg = Picture(folder.Path(), "wide.jpg", 400, 200);
    const Bytes bytes = ReadAll(jpeg);
    const JpegInfo info = ExifReader::ReadJpeg(bytes, "wide.jpg");
    std::optional<Bytes> pdf;
    int calls = 0;
    auto job = std::make_shared<JpgToPdfExecuter>(
        bytes, math::types::Vector2(static_cast<float>(info.Width), static_cast<float>(info.Height)),
        [&](std::optional<Bytes> result) {
            ++calls;
            pdf = std::move(result);
        });
    core::Routine routine = job->Execute();
    // The routine is stepped by hand to stop between the stages: one step must leave the job
    // running with no callback made, and the loop below then steps until Step returns false.
    routine.Step();
    EXPECT_TRUE(job->IsRunning());
    EXPECT_EQ(calls, 0) << "the page is saved in the second step";
    while (routine.Step()) {
    }
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(job->IsFinished());
    EXPECT_FALSE(job->IsRunning());
    ASSERT_TRUE(pdf);
    const fs::path out = folder.Path() / "wide.pdf";
    ExpectOnePage(out, *pdf, "400 x 200");
    const std::string list = Shell("pdfimages -list '" + out.string() + "'");
    EXPECT_NE(list.find("400   200  rgb     3   8  jpeg"), std::string::npos) << list;
    // -j writes a JPEG stream out as it is stored instead of converting it, and names the file
    // from the given root plus a running number, hence img-000.jpg.
    Shell("pdfimages -j '" + out.string() + "' '" + (folder.Path() / "img").string() + "'");
    EXPECT_EQ(ReadAll(folder.Path() / "img-000.jpg"), bytes) << "the picture is embedded unchanged";
}

TEST_F(ExifReaderPeerTest, BytesThatAreNoPictureEndTheJobWithoutAPage) {
    int calls = 0;
    bool gotBytes = true;
    JpgToPdfExecuter job(Bytes{}, math::types::Vector2(0, 0), [&](std::optional<Bytes> result) {
        ++calls;
        gotBytes = result.has_value();
    });
    // Execute is called outside the expectation, so the error has to come out of a Step. The
    // callback must still run once, without a page, and the job must count as finished.
    core::Routine routine = job.Execute();
    EXPECT_THROW(
        {
            while (routine.Step()) {
            }
        },
        base::ArgumentError);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(gotBytes);
    EXPECT_TRUE(job.IsFinished());
}

// What the controller's view is told, and nothing else.
struct MessagesView : ITwoDToThreeDMappingView {
    std::vector<std::string> Errors;
    void SetViewVisible(bool) override {}
    math::types::Vector2 ShowPage(const std::vector<std::uint8_t>*, const std::string&) override {
        return {};
    }
    void SetFocalLengthText(const std::string&) override {}
    void SetOpacity(float) override {}
    void SetLoading(bool) override {}
    void ShowMessage(const std::string& message, bool isError) override {
        if (isError) {
            Errors.push_back(message);
        }
    }
};

TEST_F(ExifReaderPeerTest, APictureFileIsExportedAsOnePageOfItsSize) {
    // The controller is given the addresses of env's executor and of the view, so both are
    // declared first and destroyed after it.
    qzr::testing::RequestTestEnvironment env;
    MessagesView view;
    TwoDToThreeDController controller(&env.Executor, MappingSources{}, {});
    controller.SetView(&view);
    const auto exported = [&](const fs::path& file) {
        // The outer optional says whether the callback has run, the inner one whether it brought a
        // page. RunUntil can thus tell an export that ended without a page from one still under
        // way.
        std::optional<std::optional<Bytes>> result;
        controller.ExportJpgToPdf(platform::RequestPath("file://" + file.string()),
                                  [&](std::optional<Bytes> pdf) { result = std::move(pdf); });
        EXPECT_TRUE(env.RunUntil([&] { return result.has_value(); })) << file;
        // If the callback did not run, this gives the same empty result as a failed export; the
        // expectation above has then already failed.
        return result.value_or(std::nullopt);
    };

    const std::optional<Bytes> pdf = exported(Picture(folder.Path(), "site photo.jpg", 320, 240));
    ASSERT_TRUE(pdf);
    ExpectOnePage(folder.Path() / "site photo.pdf", *pdf, "320 x 240");
    EXPECT_TRUE(view.Errors.empty());

    // A file that is not there, and one that holds nothing: no page, and the user is told which file.
    WriteAll(folder.Path() / "empty.jpg", {});
    // gone.jpg is never written. Clearing Errors for each name ties the single message to the file
    // under test.
    for (const char* name : {"gone.jpg", "empty.jpg"}) {
        SCOPED_TRACE(name);
        view.Errors.clear();
        EXPECT_FALSE(exported(folder.Path() / name));
        ASSERT_EQ(view.Errors.size(), 1u);
        EXPECT_NE(view.Errors[0].find(name), std::string::npos) << view.Errors[0];
    }
}

}  // namespace
}  // namespace qzr::tools
