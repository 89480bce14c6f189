// Colouring the sample plant in the main window as a user does: a colour picked in the colour group of
// the side menu for a selected object, and the colour files of the package and of this device, each read
// back from the model's picture.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/SetupTestSupport.h"
#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/RenderController.h"
#include "shell/Statusbar.h"
#include "shell/ui/ColorFromObjectPicker.h"
#include "shell/ui/LoadDocumentProxy.h"
#include "testing/base/RunCommand.h"

namespace qzr::app {
namespace {

namespace fs = std::filesystem;
using interaction::SelectionController;
using math::types::Color32;
using model::elements::ElementIdentifier;

// The tests share one sample window, since starting it and loading the plant is done once for the
// suite. SetUp gives back the selection and the filled colours only, so open groups, panels and
// written files carry over from one test to the next; code that opens something therefore looks
// first whether it is open already. A colour is checked in two places: in the element storage
// through GetFilledColor, and in the grabbed window picture through PartsShowing and Shows.
class ColoursUiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run = new test::SampleWindowRun("qzr-colours-ui");
        run->WaitUntilLoaded();
    }
    static void TearDownTestSuite() {
        // An empty chooser takes away one a test has installed, so that no lambda of a finished
        // test stays behind in the proxy.
        shell::LoadDocumentProxy::SetFileChooser({});
        delete run;
        run = nullptr;
    }
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so no test works on a
        // plant that has not loaded.
        ASSERT_EQ(core::InstanceLocator::Resolve<app::Setup>()->State(), Setup::LoadState::Loaded);
        run->ViewSelection().ClearSelection();
        // Taking the filled colour off every element makes a test independent of what the one
        // before it has coloured.
        for (const auto& id : Elements().AllThreeDElements()) {
            Elements().SetFilledColor(id, std::nullopt);
        }
        run->Frames(2);
    }

    template <typename W = QAbstractButton>
    static W* Find(const char* name) {
        // findChild searches the whole tree below the window and gives the first match, or null
        // when the name or the type W does not fit. Callers that use the result directly rely on
        // the widget being there.
        return run->Window().findChild<W*>(name);
    }
    static void Click(QAbstractButton* button) {
        // The ASSERT macros leave only this function. The test goes on after a failed click with
        // the failure recorded, so later checks may fail as a result of it.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        // The click is delivered at once; the frames after it let the program act on it before the
        // test looks at the outcome.
        run->Frames(2);
    }
    static void Click(const char* name) { Click(Find(name)); }
    // The shown one of the widgets of that name (a closed dialog may wait for its deletion).
    static QWidget* Shown(const char* name) {
        for (QWidget* widget : run->Window().findChildren<QWidget*>(name)) {
            if (widget->isVisible()) {
                return widget;
            }
        }
        return nullptr;
    }
    static void OpenColoursGroup() {
        // The header is clicked only while the group's content is hidden, so the call can be
        // repeated whatever state an earlier test has left the side menu in.
        if (!Find<QWidget>("ColorPopupVisible")->isVisible()) {
            Click("HeaderColours");
        }
    }
    static model::elements::MasterElementStorage& Elements() {
        return *core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    }
    // The first element of the demo plant whose attribute "Type" has this value.
    static ElementIdentifier OfType(const std::string& type) { return AllOfType(type).front(); }
    static std::vector<ElementIdentifier> AllOfType(const std::string& type) {
        std::vector<ElementIdentifier> all;
        // The types are read from the description the sample plant is built from, and each
        // object's Uid then leads to its element in the loaded model. This ties the test to the
        // data rather than to fixed identifiers.
        for (const auto& object : testing::SamplePlant::Build().Objects) {
            for (const auto& attribute : object.Attributes) {
                if (attribute.Key == "Type" && attribute.Value == type) {
                    ElementIdentifier id;
                    model::elements::ElementProperties properties;
                    EXPECT_TRUE(
                        Elements().GetThreeDElementStorage().TryGetElementProperties(object.Uid, properties));
                    id = properties.Id();
                    all.push_back(id);
                }
            }
        }
        EXPECT_FALSE(all.empty()) << type;
        // A default identifier stands in after the recorded failure, because OfType calls front(),
        // which is undefined on an empty vector.
        if (all.empty()) {
            all.emplace_back();
        }
        return all;
    }
    // How many of the element's parts show `colour` at their centres in the window's picture (lighting
    // scales a colour, so the direction of red, green and blue is compared).
    static int PartsShowing(const ElementIdentifier& element, const Color32& colour) {
        // The picture must be drawn afresh before it is grabbed, or a colour set just now would be
        // looked for in an older frame.
        model::render::RenderController::ForceScreenUpdate(
            model::render::RenderController::UpdateType::Immediate);
        run->Frames(3);
        const engine::Camera& camera = *run->MainCamera().CameraComponent();
        const QImage image = run->Window().grab().toImage();
        // The grab covers the whole window while the camera's points are relative to the 3D view,
        // so the view's offset in the window is added to each position.
        const QPoint origin = run->View().mapTo(&run->Window(), QPoint(0, 0));
        const int width = run->View().width();
        const int height = run->View().height();
        const auto properties = Elements().GetThreeDElementStorage().GetElementProperties(element);
        int showing = 0;
        for (std::int32_t part = 0; part < properties.PartsCount(); ++part) {
            const auto s = camera.WorldToScreenPoint(properties.GetPartBounds(part).center);
            const int x = static_cast<int>(s.x);
            const int y = static_cast<int>(s.y);
            // Parts behind the camera or outside the view have no pixel to read and are passed
            // over. A result of 0 can thus also mean that the element is out of the picture.
            if (s.z <= 0 || x < 0 || y < 0 || x >= width || y >= height) {
                continue;
            }
            // Screen points count y from the bottom, image rows from the top. In a view 600 high,
            // y = 0 reads row 599 and y = 599 reads row 0, both below the view's origin.
            const QColor c = image.pixelColor(origin.x() + x, origin.y() + height - 1 - y);
            const Color32 pixel(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                                static_cast<std::uint8_t>(c.blue()), 255);
            // Because directions are compared, a shaded pixel such as (128, 0, 0) still counts as
            // red, while a mixture with much green or blue falls below the limit.
            showing += test::ColourAgreement(pixel, colour) > 0.97F ? 1 : 0;
        }
        return showing;
    }
    // Runs frames until one of the elements shows the colour in the picture.
    static bool Shows(const std::vector<ElementIdentifier>& elements, const Color32& colour) {
        // One visible part of one element is enough. Each attempt draws and grabs the window anew
        // for every element it has to look at, so a long list makes waiting slower.
        return run->RunUntil([&] {
            for (const auto& element : elements) {
                if (PartsShowing(element, colour) > 0) {
                    return true;
                }
            }
            return false;
        });
    }
    static bool Shows(const ElementIdentifier& element, const Color32& colour) {
        return Shows(std::vector<ElementIdentifier>{element}, colour);
    }

    static test::SampleWindowRun* run;
};

test::SampleWindowRun* ColoursUiTest::run = nullptr;

constexpr Color32 Red(255, 0, 0, 255);
// This is the #00B050 of the colour file below: B0 is 176 and 50 is 80. The two must be changed
// together.
constexpr Color32 Green(0, 176, 80, 255);
constexpr Color32 Blue(0, 0, 255, 255);

TEST_F(ColoursUiTest, AColourPickedInTheColourPanelColoursTheSelectedObjectInThePicture) {
    const ElementIdentifier vessel = OfType("Vessel");
    // Without this check the later search for red could succeed on a vessel that had been red all
    // along.
    ASSERT_EQ(PartsShowing(vessel, Red), 0) << "the vessel is not red before";
    run->ViewSelection().SetSelection(vessel, interaction::SelectOperation::Exclusive);
    run->Frames(2);
    OpenColoursGroup();
    Click("ColorPopupVisible");
    QWidget* panel = Find<QWidget>("ObjectColorPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The second swatch is the palette's red.
    Click(panel->findChild<QAbstractButton*>("Swatch1"));
    EXPECT_EQ(Elements().GetFilledColor(vessel), Red);
    // The selection is taken off first, so the picture is compared without whatever marks a
    // selected object.
    run->ViewSelection().ClearSelection();
    EXPECT_TRUE(Shows(vessel, Red));

    // Reset clears the colour of the selection again.
    run->ViewSelection().SetSelection(vessel, interaction::SelectOperation::Exclusive);
    run->Frames(2);
    Click(panel->findChild<QAbstractButton*>("ResetButton"));
    run->ViewSelection().ClearSelection();
    EXPECT_FALSE(Elements()
                     .GetThreeDElementStorage()
                     .GetElementProperties(vessel)
                     .GetExtendedFilledColor()
                     .IsAnyPartOverridden);
    EXPECT_TRUE(run->RunUntil([&] { return PartsShowing(vessel, Red) == 0; }));
    Click("ColorPopupVisible");
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ColoursUiTest, APackageColourFileChosenFromItsListColoursTheModel) {
    // The package lists one text file and an entry that climbs out of its colour file folder.
    fs::create_directories(run->Root / "Data/colorfiles");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the dialog reads it. Of the four lines, the empty one, the one of blanks and the
    // climbing one must not become items.
    std::ofstream(run->Root / "Data/colorfiles/qzrcolorindex.txt") << "vessels.txt\n\n  \n../../secret.txt\n";
    std::ofstream(run->Root / "Data/colorfiles/vessels.txt") << "#00B050|Type=Vessel\n#0000FF|Type=Drum\n";
    OpenColoursGroup();
    Click("LoadColorFile");
    QWidget* dialog = Shown("ColorFileSelection");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(run->RunUntil([&] { return !dialog->findChildren<QPushButton*>("FileItem").isEmpty(); }));
    // Further frames after the first item give any unwanted second item time to turn up before the
    // items are counted.
    run->Frames(3);
    const auto items = dialog->findChildren<QPushButton*>("FileItem");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), "vessels");
    Click(items[0]);
    EXPECT_TRUE(Shows(AllOfType("Vessel"), Green));
    // No line skipped: the summary goes to the status bar for a few seconds.
    bool reported = false;
    for (const auto& message : shell::Statusbar::GetMessages(false)) {
        reported = reported || message.find("Display styles imported") != std::string::npos;
    }
    EXPECT_TRUE(reported);
    // The storage is asked about every drum, whereas the picture check after it is content with
    // one that is in view.
    for (const auto& drum : AllOfType("Drum")) {
        EXPECT_EQ(Elements().GetFilledColor(drum), Blue);
    }
    EXPECT_TRUE(Shows(AllOfType("Drum"), Blue));
}

TEST_F(ColoursUiTest, AWorkbookFromThisDeviceChosenWithOpenLocalFileColoursTheModel) {
    const fs::path book = run->Root / "mine.xlsx";
    int status = 0;
    // The workbook is made by Python's openpyxl, which the test machine must have. Standard error
    // is joined to the output, so a missing module is named in the failure message.
    const std::string output = testing::RunCommand(
        "/usr/bin/python3 -c \"import openpyxl; wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'QZR'; "
        "ws.append(['Color', 'Condition']); ws.append(['#FF0000', 'Type=Drum']); wb.save('" +
            book.string() + "')\" 2>&1",
        status);
    ASSERT_EQ(status, 0) << output;
    shell::LoadDocumentProxy::SetFileChooser(
        [&](const std::string& filter, std::function<void(std::string)> chosen) {
            EXPECT_EQ(filter, "txt|xls|xlsx");
            chosen("file://" + book.string());
        });
    OpenColoursGroup();
    Click("LoadColorFile");
    ASSERT_NE(Shown("ColorFileSelection"), nullptr);
    Click(Shown("ColorFileSelection")->findChild<QPushButton*>("OpenLocalFileButton"));
    // The file is loaded over several frames, so the test waits for the stored colour before it
    // looks for it in the picture.
    EXPECT_TRUE(run->RunUntil([&] { return Elements().GetFilledColor(OfType("Drum")) == Red; }));
    EXPECT_TRUE(Shows(AllOfType("Drum"), Red));
    shell::LoadDocumentProxy::SetFileChooser({});
}

TEST_F(ColoursUiTest, ThePipetteTakesAnObjectsColourIntoAStoreButtonWhichThenColoursAnother) {
    const ElementIdentifier drum = OfType("Drum");
    const ElementIdentifier vessel = OfType("Vessel");
    Elements().SetFilledColor(drum, Blue);
    OpenColoursGroup();
    // A click on the button of an open panel would close it, and an earlier test may have left it
    // open.
    if (!Find<QWidget>("ObjectColorPanel")->isVisible()) {
        Click("ColorPopupVisible");
    }
    Click("ColorPickerChooserButton");
    auto* picker = core::InstanceLocator::Resolve<shell::ColorFromObjectPicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->IsInColorChooseMode());
    EXPECT_TRUE(Find("ColorPickerChooserButton")->isChecked());
    bool hint = false;
    for (const auto& message : shell::Statusbar::GetMessages(false)) {
        hint = hint || message == "Pick a color to store";
    }
    EXPECT_TRUE(hint);
    // Picking the drum takes its filled colour; the store button then keeps it and the mode ends.
    run->ViewSelection().SetSelection(drum, interaction::SelectOperation::Exclusive);
    run->Frames(2);
    EXPECT_TRUE(picker->ValidColor());
    Click("ColorPickerStoreButton2");
    EXPECT_FALSE(picker->IsInColorChooseMode());
    // Button 2 belongs to slot 2; slot 0 keeping its default shows that the other slots are not
    // written along with it.
    EXPECT_EQ(picker->GetColor(2), Blue);
    EXPECT_EQ(picker->GetColor(0), shell::ColorFromObjectPicker::DefaultColor);

    // Outside the mode the store button is a swatch of its colour.
    run->ViewSelection().SetSelection(vessel, interaction::SelectOperation::Exclusive);
    run->Frames(2);
    // The same button that stored the colour a moment ago now applies it, as the choose mode has
    // ended in between.
    Click("ColorPickerStoreButton2");
    EXPECT_EQ(Elements().GetFilledColor(vessel), Blue);
    run->ViewSelection().ClearSelection();
    EXPECT_TRUE(Shows(vessel, Blue));
}

}  // namespace
}  // namespace qzr::app
