// Text, JSON and picture documents in tabs of the shell's tab strip, over a view in a small window: each
// opens in its tab with its viewer over the view; a name open already selects its tab and keeps what it
// shows; the tab strip's clicks switch the viewers, and closing the shown document's tab lets the next
// document show; JSON is shown indented, and a picture fills the viewer's width.

#include "pid/ui/DocumentViewerTabs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "pid/ui/TabStripTestSupport.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::pid {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> Png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {data.begin(), data.end()};
}

class DocumentViewerTabsUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        const testsupport::TabStrip made = testsupport::MakeTabStrip(host);
        strip = made.Strip;
        tabs = made.Tabs;
        view = new QWidget(host.window.get());
        view->setGeometry(0, 40, 640, 440);
        view->show();
        documents = std::make_unique<DocumentViewerTabController>(view);
    }
    void TearDown() override { documents.reset(); }

    QWidget* Shown() const {
        for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                return child;
            }
        }
        return nullptr;
    }
    shell::TabButtonBehaviour* TabOf(const std::string& name) const {
        return tabs->Find(shell::TabInfo(shell::TabViewType::DocumentViewer, name));
    }
    void Click(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        host.Frame();
    }

    shell::testing::ShellHost host;
    QWidget* strip = nullptr;
    QWidget* view = nullptr;
    shell::TabButtonController* tabs = nullptr;
    std::unique_ptr<DocumentViewerTabController> documents;
};

TEST(DocumentViewerViewsControllerTest, JsonIsWrittenAgainTwoBlanksALevelAndBadJsonIsRefused) {
    EXPECT_EQ(DocumentViewerViewsController::FormatJson(R"({"a":[1,2],"b":{}})"),
              "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {}\n}");
    EXPECT_EQ(DocumentViewerViewsController::FormatJson("[1.50]"), "[\n  1.5\n]");
    for (const std::string& bad : {std::string("{\"a\":"), std::string("1 2"), std::string("[") + "]]",
                                   std::string(100000, '[') + std::string(100000, ']')}) {
        EXPECT_THROW(DocumentViewerViewsController::FormatJson(bad), base::FormatError) << bad.substr(0, 20);
    }
}

TEST_F(DocumentViewerTabsUiTest, DocumentsOpenInTabsAndTheStripsClicksSwitchAndCloseThem) {
    ASSERT_TRUE(documents->OpenDocument(Bytes("first line\nsecond line"), "notes.txt", DocumentTypes::Text));
    host.Frame();
    auto* text = qobject_cast<QPlainTextEdit*>(Shown());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), "first line\nsecond line");
    EXPECT_EQ(text->geometry(), view->rect()) << "the viewer covers the view";
    EXPECT_TRUE(shell::testing::ShowsText(strip, "notes.txt"));

    ASSERT_TRUE(documents->OpenDocument(Bytes(R"({"a":[1,2],"b":{}})"), "data.json", DocumentTypes::Json));
    host.Frame();
    auto* json = qobject_cast<QPlainTextEdit*>(Shown());
    ASSERT_NE(json, nullptr);
    EXPECT_EQ(json->toPlainText(), "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {}\n}");
    EXPECT_FALSE(text->isVisible());

    // The same name again: its tab is selected and it keeps what it shows.
    ASSERT_TRUE(documents->OpenDocument(Bytes("other"), "notes.txt", DocumentTypes::Text));
    host.Frame();
    EXPECT_EQ(Shown(), text);
    EXPECT_EQ(text->toPlainText(), "first line\nsecond line");
    EXPECT_EQ(tabs->OpenTabs().size(), 2u) << "two documents";

    // JSON that cannot be read adds no tab.
    EXPECT_THROW(documents->OpenDocument(Bytes("{\"a\":"), "broken.json", DocumentTypes::Json),
                 base::FormatError);
    EXPECT_EQ(TabOf("broken.json"), nullptr);

    // The user clicks the JSON's tab, then closes it: the text shows again once its tab is clicked.
    Click(TabOf("data.json")->TabButton);
    EXPECT_EQ(Shown(), json);
    Click(TabOf("data.json")->CloseButtonContainer->findChild<QToolButton*>("CloseButton"));
    EXPECT_FALSE(
        documents->Views()->Contains(shell::TabInfo(shell::TabViewType::DocumentViewer, "data.json")));
    Click(TabOf("notes.txt")->TabButton);
    EXPECT_EQ(Shown(), text);
    // The 3D tab shows the view itself.
    tabs->SwitchTo3DTab();
    host.Frame();
    EXPECT_EQ(Shown(), nullptr);
}

TEST_F(DocumentViewerTabsUiTest, APictureFillsTheViewersWidthKeepsItsAspectAndZoomsWithCtrlAndTheWheel) {
    ASSERT_TRUE(documents->OpenDocument(Png(400, 300), "photo.png", DocumentTypes::Image));
    auto* area = qobject_cast<QScrollArea*>(Shown());
    ASSERT_NE(area, nullptr);
    auto* picture = area->findChild<QLabel*>("DocumentImage");
    ASSERT_NE(picture, nullptr);
    const int wanted = area->contentsRect().width() - area->verticalScrollBar()->sizeHint().width();
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture->width() == wanted; }, 5000));
    EXPECT_NEAR(picture->height(), wanted * 0.75, 1.0);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    // Ctrl and the wheel over the picture zoom it a step.
    const QPoint at = area->viewport()->rect().center();
    QWheelEvent wheel(QPointF(at), QPointF(area->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &wheel);
    EXPECT_NEAR(picture->width(), wanted * DocumentViewerViewsController::PictureZoomStep, 1.0);
}

}  // namespace
}  // namespace qzr::pid
