/*
 * Decodes pictures with the real ZXing reader, using a code drawn by the separate qrencode
 * program. EncodeWithQrencode turns that program's text output into pixels, and RunJob starts a
 * job on them and waits for its result. The remaining tests cover a picture without a code, a size
 * that does not fit and a missing reader.
 */
#include "model/files/QRDecodeAsyncJob.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "testing/base/RunCommand.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::model {
namespace {

using math::types::Color32;

struct Picture {
    std::vector<Color32> pixels;
    int width = 0;
    int height = 0;
};

// The code as the qrencode program draws it in text ("##" a dark module, two spaces a light one), each
// module `scale` pixels wide and high, dark on light, on an opaque background.
Picture EncodeWithQrencode(const std::string& text, int scale) {
    // The single quotes keep the shell from acting on characters such as & in the text. The margin
    // of 4 modules is the light border that a QR code needs around it.
    const std::string command = "qrencode -t ASCII -m 4 -o - '" + text + "'";
    int status = 0;
    const std::string output = testing::CommandOutput(command, &status);
    if (status == -1) {
        throw std::runtime_error("cannot run qrencode");
    }
    std::vector<std::string> rows;
    std::string row;
    for (const char c : output) {
        if (c == '\n') {
            rows.push_back(row);
            row.clear();
        } else {
            row.push_back(c);
        }
    }
    Picture picture;
    if (rows.empty()) {
        // No output gives a picture of width 0, which the calling test reports.
        return picture;
    }
    // Two characters make one module: a row of 74 characters is 37 modules, or 148 pixels at scale
    // 4.
    const int modules = static_cast<int>(rows[0].size() / 2);
    picture.width = modules * scale;
    picture.height = static_cast<int>(rows.size()) * scale;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const std::string& line = rows[y / scale];
        for (int x = 0; x < picture.width; ++x) {
            // Maps a pixel to the first character of its module: at scale 4, x = 9 lies in module
            // 2 and reads character 4. Beyond the end of a short row the pixel is light.
            const std::size_t at = static_cast<std::size_t>(x / scale) * 2;
            const bool dark = at < line.size() && line[at] == '#';
            const std::uint8_t v = dark ? 20 : 235;
            picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = Color32(v, v, v, 255);
        }
    }
    return picture;
}

std::optional<std::string> RunJob(Picture picture) {
    auto job = std::make_shared<QRDecodeAsyncJob>(std::move(picture.pixels), picture.width, picture.height,
                                                  std::make_shared<ZXingBarcodeReader>());
    job->Start();
    // The result is written on the worker, so it is read after this wait.
    job->WaitUntilDone();
    return job->Result();
}

TEST(QRDecodeAsyncJobPeerTest, DecodesACodeDrawnByAnIndependentEncoder) {
    const std::string text = "qzrapi://open?model=Plant%20A&CMD!select=P-1001";
    auto picture = EncodeWithQrencode(text, 4);
    ASSERT_GT(picture.width, 0) << "qrencode gave no output";
    EXPECT_EQ(RunJob(std::move(picture)), text);
}

TEST(QRDecodeAsyncJobPeerTest, APictureWithoutACodeOrOfTheWrongSizeGivesNoResult) {
    Picture blank;
    blank.width = 64;
    blank.height = 48;
    blank.pixels.assign(64 * 48, Color32(200, 200, 200, 255));
    EXPECT_EQ(RunJob(blank), std::nullopt);

    testing::ScopedLogCapture log;
    Picture wrong = blank;
    // The 3072 pixels no longer equal 64 * 49 = 3136, so Decode throws. The job must still finish,
    // with no result and one logged error.
    wrong.height = 49;
    EXPECT_EQ(RunJob(wrong), std::nullopt);
    EXPECT_EQ(log->Count(core::LogLevel::Error, "is not 64 x 49"), 1);
}

TEST(QRDecodeAsyncJobPeerTest, AMissingReaderIsRefused) {
    EXPECT_THROW(QRDecodeAsyncJob({}, 0, 0, nullptr), base::ArgumentNullError);
}

}  // namespace
}  // namespace qzr::model
