/*
 * Drives the panel as a user would, with mouse and key events sent to widgets found by object
 * name, and checks the link, the warnings, the picture and the saved file. The fixture stands in
 * for the viewer: its lambdas read the members `selection` and `keys` at each call, so a test may
 * change them after the panel is built. Presets and added rows rebuild the row widgets, so
 * pointers to fields are fetched after such steps.
 */
#include "api/ui/QrGeneratorPanelController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/files/QRDecodeAsyncJob.h"
#include "shared/images/ImageCodec.h"

namespace qzr::api {
namespace {

class QrGeneratorPanelUiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QApplication::instance() == nullptr) {
            // QApplication keeps a reference to argc and uses argv for its whole life, so both are
            // static.
            static int argc = 1;
            static char name[] = "qzr_api_ui_tests";
            static char* argv[] = {name, nullptr};
            // Kept to the process's end: destroying it among the exit handlers, after Qt's own statics,
            // crashes.
            application = new QApplication(argc, argv);
        }
    }
    static inline QApplication* application = nullptr;

    QrGeneratorPanelUiTest() {
        LinkGeneratorSources sources;
        sources.ModelPath = [] { return std::string("/models/PlantA"); };
        sources.Selection = [this] { return selection; };
        sources.CameraView = [] { return std::optional<std::vector<double>>({1, 2, 3, 0, -20, 90}); };
        sources.Warn = [this](const std::string& text) { warnings.push_back(text); };
        sources.AttributeKeys = [this] { return keys; };
        // Answers at once with the path, so the file is written by the time the click on Save
        // returns.
        sources.ChooseSavePath = [this](std::function<void(const std::string&)> chosen,
                                        std::function<void(platform::RequestPath)>) { chosen(savePath); };
        panel = std::make_unique<QrGeneratorPanelController>(sources);
        panel->show();
        // The visibility checks need a window that is really shown.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }
    ~QrGeneratorPanelUiTest() override { std::filesystem::remove(savePath); }

    // Reports a missing widget by name and still returns null: gtest's ASSERT macros work only in
    // functions that return void.
    template <class T>
    T* Find(const char* name) {
        T* widget = panel->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Cuts off the fixed heading, 17 characters with its line break, and leaves the bare link.
    std::string Link() {
        return Find<QLabel>("GeneratedLinkPreview")
            ->text()
            .toStdString()
            .substr(std::string("Generated link: \n").size());
    }
    // A check box takes clicks on its box and label, at its left.
    void Check(const char* name) {
        auto* box = Find<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    // Steps down by key, because setCurrentIndex would not raise the signal the panel listens to.
    // The presets on the way run too: going to 2 runs "Example" first. An index past the last
    // entry would keep the loop running for ever.
    void ChoosePreset(int index) {
        auto* presets = Find<QComboBox>("PredefinedGeneratorsDropdown");
        presets->setFocus();
        while (presets->currentIndex() < index) {
            QTest::keyClick(presets, Qt::Key_Down);
        }
    }

    std::vector<core::Guid> selection;
    std::optional<std::vector<std::string>> keys = std::vector<std::string>{"Task", "Name", "Uid"};
    std::vector<std::string> warnings;
    // Of this process only: test runs of other builds on the machine save their codes at the same time.
    std::string savePath =
        (std::filesystem::temp_directory_path() / ("qzr-link-qr-" + std::to_string(::getpid()) + ".png"))
            .string();
    // Declared last and so destroyed first, while the members its lambdas use still exist.
    std::unique_ptr<QrGeneratorPanelController> panel;
};

TEST_F(QrGeneratorPanelUiTest, TheExamplePresetFillsTheRowsAndShowsItsCode) {
    ChoosePreset(1);
    EXPECT_EQ(Link(), "qzrapi:///models/PlantA?Task=Equipment&Name=E-*&CMD!Select&CMD!Fit");
    EXPECT_EQ(Find<QLineEdit>("CustomLinkInputField")->text().toStdString(), Link());
    EXPECT_TRUE(Find<QLabel>("PredefinedGeneratorDescription")->isVisible());
    // The dropdown offers the generator's presets, in their order, after an empty choice.
    const auto& presets = panel->Generator().PredefinedGenerators;
    auto* dropdown = Find<QComboBox>("PredefinedGeneratorsDropdown");
    // The blank entry and the two presets.
    ASSERT_EQ(dropdown->count(), 3);
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_EQ(dropdown->itemText(1).toStdString(), presets[0].first);
    EXPECT_EQ(dropdown->itemText(2).toStdString(), "Current Selection");
    EXPECT_EQ(Find<QLabel>("PredefinedGeneratorDescription")->text().toStdString(),
              presets[0].second.Description);
    EXPECT_TRUE(Find<QCheckBox>("Command_Select")->isChecked());
    EXPECT_EQ(panel->findChildren<QLineEdit*>("Attribute").size(), 2);
    ASSERT_TRUE(panel->Picture());
}

TEST_F(QrGeneratorPanelUiTest, TypedRowsAndSwitchedCommandsMakeTheLink) {
    // The box starts out checked, so one click leaves the model path out.
    Check("IncludeModelPathCheckbox");
    ASSERT_FALSE(Find<QCheckBox>("IncludeModelPathCheckbox")->isChecked());
    EXPECT_EQ(Link(), "qzrapi://?");
    QTest::mouseClick(Find<QPushButton>("AddAttributeRow"), Qt::LeftButton);
    ASSERT_EQ(panel->findChildren<QLineEdit*>("Attribute").size(), 1);
    // These pointers stay valid to the removal of the row, since typing and ticking commands do
    // not rebuild the rows.
    auto* name = Find<QLineEdit>("Attribute");
    auto* value = Find<QLineEdit>("AttributeCondition");
    QTest::keyClicks(name, " Name ");
    // Return finishes the edit; up to then the field keeps its blanks and the link does not
    // change.
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClicks(value, "P-101&x");
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_EQ(name->text(), "Name") << "a finished field is trimmed";
    // The typed & is escaped as %26, as a bare one separates the parts of the link.
    EXPECT_EQ(Link(), "qzrapi://?Name=P-101%26x");
    Check("Command_Highlight");
    EXPECT_EQ(Link(), "qzrapi://?Name=P-101%26x&CMD!Highlight");
    QTest::mouseClick(Find<QPushButton>("RemoveRow"), Qt::LeftButton);
    EXPECT_EQ(Link(), "qzrapi://?CMD!Highlight");
}

TEST_F(QrGeneratorPanelUiTest, AttributesTheModelDoesNotKnowAreNamedButStayInTheLink) {
    ChoosePreset(1);
    auto* warning = Find<QLabel>("InvalidAttributesText");
    EXPECT_FALSE(warning->isVisible()) << "Task and Name are keys";
    QTest::mouseClick(Find<QPushButton>("AddAttributeRow"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>("AddAttributeRow"), Qt::LeftButton);
    // Collected after both clicks, since each click replaces the rows. Indexes 0 and 1 are the
    // preset's rows, 2 and 3 the new ones.
    const auto names = panel->findChildren<QLineEdit*>("Attribute");
    const auto values = panel->findChildren<QLineEdit*>("AttributeCondition");
    ASSERT_EQ(names.size(), 4);
    QTest::keyClicks(names[2], "Colour");
    QTest::keyClick(names[2], Qt::Key_Return);
    QTest::keyClicks(values[2], "red");
    QTest::keyClick(values[2], Qt::Key_Return);
    // Differs from the key "Uid" in case alone and is accepted. It gets no value, so it does not
    // show up in the link below.
    QTest::keyClicks(names[3], "uid");
    QTest::keyClick(names[3], Qt::Key_Return);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text().toStdString(), "Warning: Attributes not found in model: [Colour] ");
    const auto markers = panel->findChildren<QLabel*>("AttributeKeyInvalidMessage");
    ASSERT_EQ(markers.size(), 4);
    // New rows show once the window has laid them out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return names[2]->isVisible(); }, 10000));
    // One marker per row exists, but just that of "Colour" may show.
    EXPECT_EQ(
        std::count_if(markers.begin(), markers.end(), [](QLabel* marker) { return marker->isVisible(); }), 1);
    EXPECT_TRUE(names[2]->parentWidget()->findChild<QLabel*>("AttributeKeyInvalidMessage")->isVisible());
    EXPECT_EQ(Link(), "qzrapi:///models/PlantA?Task=Equipment&Name=E-*&Colour=red&CMD!Select&CMD!Fit");
    // Appended to the text already there, which makes "uidx", an unknown key; it is reported
    // although the row has no value.
    QTest::keyClicks(names[3], "x");
    QTest::keyClick(names[3], Qt::Key_Return);
    EXPECT_EQ(warning->text().toStdString(), "Warning: Attributes not found in model: [Colour] [uidx] ");
    // Without a loaded model nothing is checked.
    keys.reset();
    QTest::mouseClick(Find<QPushButton>("Reset"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>("AddAttributeRow"), Qt::LeftButton);
    // Reset has detached the old rows from the panel, so the lookup finds the one new row.
    QTest::keyClicks(Find<QLineEdit>("Attribute"), "Colour");
    QTest::keyClick(Find<QLineEdit>("Attribute"), Qt::Key_Return);
    EXPECT_FALSE(warning->isVisible());
}

TEST_F(QrGeneratorPanelUiTest, TheSelectionPresetNamesTheObjectsAndTheView) {
    selection = {core::Guid::Parse("0f8fad5b-d9cb-469f-a165-70867728950e")};
    ChoosePreset(2);
    EXPECT_TRUE(warnings.empty());
    // No trace of the example's Task and Name is left, although that preset ran on the way. The
    // six camera numbers are joined by exclamation marks in the order the source gives them.
    EXPECT_EQ(Link(),
              "qzrapi:///models/PlantA?Uid=0f8fad5b-d9cb-469f-a165-70867728950e&CMD!Combine=OR&CMD!Select"
              "&CMD!SetCameraView=1!2!3!0!-20!90");
}

TEST_F(QrGeneratorPanelUiTest, AnEmptySelectionIsSaid) {
    ChoosePreset(2);
    // Exactly one warning: passing over "Example" gives none.
    EXPECT_EQ(warnings, std::vector<std::string>{"No elements were selected."});
}

TEST_F(QrGeneratorPanelUiTest, ATypedLinkIsSavedAsACodeThatAnotherDecoderReads) {
    auto* custom = Find<QLineEdit>("CustomLinkInputField");
    // The blank and the Ü go into the code as typed, so the test covers text beyond ASCII.
    QTest::keyClicks(custom, "qzrapi://?Name=Pumpe Ü-7&CMD!Select");
    QTest::mouseClick(Find<QPushButton>("Save"), Qt::LeftButton);
    std::ifstream file(savePath, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    const shared::Image image = shared::ImageCodec::Decode(bytes);
    // One pixel per module and the quiet zone: a version 2 code of 25 modules.
    EXPECT_EQ(image.width, image.height);
    // A QR code has 17 + 4 × version modules a side, so the remainder by 4 is 1. With four quiet
    // modules on both sides, version 2 gives 33 pixels: 33 - 8 = 25, and 25 % 4 = 1.
    EXPECT_EQ((image.width - 8) % 4, 1);
    std::vector<math::types::Color32> pixels;
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        pixels.push_back({image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]});
    }
    // A decoder wants a few pixels per module.
    const int scale = 4;
    std::vector<math::types::Color32> large;
    for (int y = 0; y < image.height * scale; ++y) {
        for (int x = 0; x < image.width * scale; ++x) {
            // Integer division repeats each pixel in a 4 × 4 block. With 33 pixels a side, x = y =
            // 131 reads index 32 * 33 + 32 = 1088, the last of 1089.
            large.push_back(pixels[static_cast<std::size_t>(y / scale * image.width + x / scale)]);
        }
    }
    const auto text = model::ZXingBarcodeReader().Decode(large, image.width * scale, image.height * scale);
    EXPECT_EQ(text, "qzrapi://?Name=Pumpe Ü-7&CMD!Select");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(QrGeneratorPanelUiTest, ResetEmptiesThePanel) {
    ChoosePreset(1);
    QTest::mouseClick(Find<QPushButton>("Reset"), Qt::LeftButton);
    EXPECT_TRUE(Find<QLineEdit>("CustomLinkInputField")->text().isEmpty());
    EXPECT_EQ(Find<QComboBox>("PredefinedGeneratorsDropdown")->currentIndex(), 0);
    EXPECT_FALSE(panel->Picture());
    // The model path is still part of the link: an emptied panel keeps that box checked.
    EXPECT_EQ(Link(), "qzrapi:///models/PlantA?");
}

}  // namespace
}  // namespace qzr::api
