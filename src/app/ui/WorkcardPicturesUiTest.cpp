// The package's work card pictures in the running window: the menu's work card button takes the
// package's icon and the work card panel shows its header picture, the .png before the .jpg.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <fstream>
#include <string>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/XlsxWriter.h"

namespace qzr::app {
namespace {

// Each picture gets its own size and colour, so the test can tell from the pixels which file was
// shown: the header .png is 12 x 6 and red, the header .jpg 20 x 10 and green, the icon 16 x 16
// and blue. The Data folder has to exist already, as neither the stream nor QImage::save creates
// it.
void WritePackageFiles(const std::filesystem::path& root) {
    const auto data = root / "Data";
    shared::ExcelSheet sheet("Cards");
    sheet.SetValue(0, 0, "Name");
    sheet.SetValue(0, 1, "Work");
    sheet.SetValue(1, 1, "Check pumps");
    const auto bytes = shared::XlsxWriter::Write({sheet});
    // The stream is a temporary, so the workbook is flushed and closed at the end of this
    // statement.
    std::ofstream(data / "workcard.xlsx", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto picture = [](int width, int height, Qt::GlobalColor color) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        return image;
    };
    // A failed assertion leaves only this function: the pictures after it are not written.
    ASSERT_TRUE(
        picture(12, 6, Qt::red).save(QString::fromStdString((data / "workcardTabHeader.png").string())));
    ASSERT_TRUE(
        picture(20, 10, Qt::green).save(QString::fromStdString((data / "workcardTabHeader.jpg").string())));
    ASSERT_TRUE(
        picture(16, 16, Qt::blue).save(QString::fromStdString((data / "workcardMenuIcon.jpg").string())));
}

// JPEG changes colours slightly, so each channel may be off by up to 39: (0, 0, 254) passes as
// blue, while green fails as red on two channels.
bool Near(const QColor& color, int red, int green, int blue) {
    return std::abs(color.red() - red) < 40 && std::abs(color.green() - green) < 40 &&
           std::abs(color.blue() - blue) < 40;
}

TEST(WorkcardPicturesUiTest, TheMenuButtonAndThePanelShowThePackagesPictures) {
    test::SampleWindowRun run("qzr-workcard-pictures-ui",
                              [](const std::filesystem::path& root) { WritePackageFiles(root); });
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
    QAbstractButton* button = nullptr;
    // The sizes must not be empty, because the icon is read below at the first of them.
    ASSERT_TRUE(run.RunUntil([&] {
        button = run.Window().findChild<QAbstractButton*>("OpenWorkCardView");
        return button != nullptr && button->isVisible() && !button->icon().isNull() &&
               !button->icon().availableSizes().empty();
    })) << "the button takes the package's icon once the cards are read";
    // Asking for a size the icon really has avoids scaling, so the size check sees the file's own
    // 16 x 16.
    const QImage icon = button->icon().pixmap(button->icon().availableSizes().front()).toImage();
    EXPECT_EQ(icon.size(), QSize(16, 16));
    EXPECT_TRUE(Near(icon.pixelColor(8, 8), 0, 0, 255)) << icon.pixelColor(8, 8).name().toStdString();

    QTest::mouseClick(button, Qt::LeftButton);
    QLabel* image = nullptr;
    // isVisible() is also false while a parent is hidden, so this waits for the panel as well as
    // the label.
    ASSERT_TRUE(run.RunUntil([&] {
        QWidget* panel = run.Window().findChild<QWidget*>("WorkcardView");
        image = panel != nullptr ? panel->findChild<QLabel*>("HeaderImage") : nullptr;
        return image != nullptr && image->isVisible() && !image->pixmap().isNull();
    }));
    const QImage header = image->pixmap().toImage();
    EXPECT_EQ(header.size(), QSize(12, 6)) << "the .png comes before the .jpg";
    EXPECT_TRUE(Near(header.pixelColor(6, 3), 255, 0, 0)) << header.pixelColor(6, 3).name().toStdString();
}

}  // namespace
}  // namespace qzr::app
