#include "shell/ui/BoundedPicture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <cstdint>

#include "shell/ui/ShellUiTestSupport.h"
#include "testing/base/PeakMemory.h"

namespace qzr::shell {
namespace {

QByteArray Encoded(const QImage& picture, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return data;
}

QImage Read(const QByteArray& data, QSize largest, int megabytes) {
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return ReadBoundedPicture(reader, largest, megabytes);
}

TEST(BoundedPictureUiTest, APictureIsReadAtTheSizeItsUseShowsAndNoLargerThanItsMemoryAllows) {
    testing::App();
    QImage big(6000, 4000, QImage::Format_RGB32);
    big.fill(QColor(40, 120, 200));
    const QByteArray jpeg = Encoded(big, "JPG");
    const QByteArray png = Encoded(big, "PNG");
    big = QImage();
    ASSERT_FALSE(jpeg.isEmpty());
    ASSERT_FALSE(png.isEmpty());

    // A small picture is read as it is.
    const QImage small = Read(Encoded(QImage(40, 30, QImage::Format_RGB32), "PNG"), QSize(960, 720), 64);
    EXPECT_EQ(small.size(), QSize(40, 30));

#if !defined(QZR_TEST_SANITIZED)
    qzr::testing::ResetPeakMemory();
    const std::int64_t before = qzr::testing::PeakKilobytes();
#endif
    const QImage shown = Read(jpeg, QSize(960, 720), 64);
    EXPECT_EQ(shown.size(), QSize(960, 640));
    EXPECT_EQ(shown.pixelColor(480, 320).blue() > 150, true);
#if !defined(QZR_TEST_SANITIZED)
    // The JPEG decodes at an eighth of its size: the whole picture would be 96 MB.
    EXPECT_LT(qzr::testing::PeakKilobytes() - before, 24 * 1024);
#endif

    // Shown at its full size, its 96 MB of pixels are more than the use allows: it is not read.
    EXPECT_TRUE(Read(jpeg, QSize(8000, 8000), 64).isNull());
    EXPECT_EQ(Read(jpeg, QSize(8000, 8000), 128).size(), QSize(6000, 4000));
    EXPECT_EQ(Read(png, QSize(960, 720), 64).size(), QSize(960, 640));
}

}  // namespace
}  // namespace qzr::shell
