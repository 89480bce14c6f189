// The spray mode in the program's window: the side menu's toggle opens a new spraying, a Shift stroke of
// the mouse paints the plant's laser-scan surface, the picture shows the paint, the object tree lists the
// spraying, and the project file keeps it (read back by Python's zipfile and by the viewer).

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "interaction/selection/DoubleClickController.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/RenderController.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/ui/FileBrowser.h"
#include "testing/base/RunCommand.h"
#include "tools/spraying/SprayingController.h"
#include "tools/spraying/SprayingObject.h"
#include "tools/ui/SprayingPanel.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::app {
namespace {

using interaction::SelectionController;
using tools::spraying::SprayingController;
using tools::spraying::SprayingObject;

using test::LaserscanAspect;
using test::TankAsLaserscan;

// The name is the Qt object name. The wait for visibility matters because a button can exist long
// before the menu that holds it is open. A failed ASSERT leaves this helper only, so the calling
// test goes on to its next statement with the failure recorded.
void ClickButton(test::SampleWindowRun& run, const char* name) {
    auto* button = run.Window().findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(run.RunUntil([&] { return button->isVisible(); })) << name;
    QTest::mouseClick(button, Qt::LeftButton);
    run.Frames(3);
}

// A point of the view (Qt coordinates) on the laser-scan part, with neighbours on it too.
std::optional<QPoint> ScanPoint(test::SampleWindowRun& run) {
    // Qt counts logical pixels down from the top, while the picking call takes device pixels
    // counted up from the bottom. In a view 600 high with a ratio of 2, the point (100, 50) is
    // asked for as (200, 1100).
    const auto onScan = [&](QPoint p) {
        const double ratio = run.View().devicePixelRatioF();
        const auto hit = SelectionController::Instance()->GetSelectedElementId(math::types::Vector2(
            static_cast<float>(p.x() * ratio), static_cast<float>((run.View().height() - p.y()) * ratio)));
        // Hits from another element source are refused first, because the lookup below goes to the
        // storage of the ThreeD source only.
        if (!hit || hit->ObjectInfo.ElementId.Source != model::elements::ElementSource::ThreeD) {
            return false;
        }
        auto& store = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()
                          ->GetThreeDElementStorage();
        return store.GetElementProperties(hit->ObjectInfo.ElementId).GetPartAspect(0) == LaserscanAspect;
    };
    // Scans a grid of 4 pixels and takes the first point that fits. The neighbours at 6 and 12
    // pixels to the right cover the stroke that the test drags from here, and the margin of 30 on
    // the right keeps them inside the view.
    for (int y = 10; y < run.View().height() - 10; y += 4) {
        for (int x = 10; x < run.View().width() - 30; x += 4) {
            const QPoint p(x, y);
            if (onScan(p) && onScan(p + QPoint(6, 0)) && onScan(p + QPoint(12, 0)) &&
                onScan(p + QPoint(0, 6))) {
                return p;
            }
        }
    }
    return std::nullopt;
}

// Cyan paint: much more green and blue than red.
int PaintPixels(const QImage& picture) {
    // The limits are strict and all three must hold: (80, 160, 160) counts, (90, 160, 160) does
    // not. The limit on red keeps white and light grey out, which are just as strong in green and
    // blue.
    return test::SampleWindowRun::CountPixels(
        picture, [](const QColor& c) { return c.green() > 150 && c.blue() > 150 && c.red() < 90; });
}

// One long chain in which each stage lives on what the last one left: the point found on the scan,
// the object in the tree, the open panel and the number of painted triangles. Preconditions use
// ASSERT, since nothing after them makes sense when they fail; plain observations use EXPECT, so
// that a run reports several of them.
TEST(SprayingUiTest, AShiftStrokePaintsTheLaserScanAndTheSprayingIsListedAndSavedInTheProjectFile) {
    test::SampleWindowRun run("qzr-spraying-ui", test::SampleWindowRun::PlantChange(TankAsLaserscan));
    run.WaitUntilLoaded();
    auto* controller = core::InstanceLocator::Resolve<SprayingController>();
    ASSERT_NE(controller, nullptr);
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    ASSERT_NE(tree, nullptr);
    // This is a place on the screen, not on the model, so it stays right only as long as the
    // camera stands still until the stroke is done.
    const auto at = ScanPoint(run);
    ASSERT_TRUE(at.has_value()) << "the tank is in the home view";
    const auto picture = [&run] {
        // A forced update and a few frames come before the grab, so that the picture shows the
        // present state and not one drawn earlier.
        model::render::RenderController::ForceScreenUpdate(
            model::render::RenderController::UpdateType::Immediate);
        run.Frames(3);
        return run.ViewPicture();
    };
    // Cyan that the scene shows without any paint is counted here and taken off in the comparison
    // after the stroke.
    const int paintBefore = PaintPixels(picture());

    // The side menu's toggle opens a new spraying and the spray panel.
    ClickButton(run, "HeaderSpraying");
    ClickButton(run, "SprayMode");
    // The text after the assertion is built only on failure. It tells whether the mode was never
    // switched on, or was on without a spraying reaching the tree.
    ASSERT_TRUE(run.RunUntil([&] { return controller->Active(); }))
        << "spray mode " << core::GuiStateHandler::Is(core::ConfigKey::SprayMode)
        << ", sprayings in the tree "
        << (tree->FindObject<SprayingObject>([](const SprayingObject&) { return true; }) != nullptr);
    auto* panel = run.Window().findChild<tools::SprayingPanel*>("SprayingPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The search goes by the edited mark, so it finds the spraying that the toggle has just opened
    // rather than any spraying at all.
    const auto object =
        tree->FindObject<SprayingObject>([](const SprayingObject& o) { return o.CurrentlyEdited(); });
    ASSERT_NE(object, nullptr) << "the tree lists the new spraying";
    EXPECT_EQ(object->Parent(), tree->DocumentRoot());
    EXPECT_EQ(controller->Spraying()->ActiveElement(), object->Element());
    auto* doubleClicks = engine::Scene::current().FindObjectOfType<interaction::DoubleClickController>();
    ASSERT_NE(doubleClicks, nullptr);
    EXPECT_TRUE(doubleClicks->DoubleClickSuppressed())
        << "a double click would fly the camera away while painting";
    EXPECT_EQ(panel->findChild<QLabel*>("PanelTitle")->text().toStdString(),
              "Spraying (" + object->Name() + ")");

    // A brush of half a metre, typed into the panel.
    QLineEdit* radius = panel->findChild<QLineEdit*>("RadiusInput");
    ASSERT_NE(radius, nullptr);
    radius->setFocus();
    // The typed text has to replace the value already in the field; without the selection it would
    // be joined to the old digits.
    radius->selectAll();
    QTest::keyClicks(radius, "0.5");
    // Return commits the number. The check below reads it from the controller's side, which proves
    // that it left the input field.
    QTest::keyClick(radius, Qt::Key_Return);
    run.Frames(2);
    EXPECT_FLOAT_EQ(controller->Can()->Radius(), 0.5F);

    // The stroke: Shift held, the button pressed on the tank, dragged along it, released.
    run.View().setFocus();
    QTest::mouseMove(&run.View(), *at);
    // Frames run between all the input events, so that the key, the press, each drag step and the
    // release do not fall together into one frame.
    run.Frames(3);
    QTest::keyPress(&run.View(), Qt::Key_Shift);
    run.Frames(2);
    // A simulated mouse event carries just the modifiers passed to it, so Shift is named here and
    // at the release although the key is already held down.
    QTest::mousePress(&run.View(), Qt::LeftButton, Qt::ShiftModifier, *at);
    run.Frames(3);
    // Six moves at 2, 4, 6, 8, 10 and 12 pixels end at the farthest point that ScanPoint tested. A
    // longer stroke needs a wider test there.
    for (int dx = 2; dx <= 12; dx += 2) {
        QTest::mouseMove(&run.View(), *at + QPoint(dx, 0));
        run.Frames(2);
    }
    QTest::mouseRelease(&run.View(), Qt::LeftButton, Qt::ShiftModifier, *at + QPoint(12, 0));
    run.Frames(2);
    QTest::keyRelease(&run.View(), Qt::Key_Shift);
    tools::spraying::SprayedElement* element = object->Element();
    // Both conditions are needed. Triangles appear while later actions of the stroke still wait,
    // and a count taken then would be too small for the comparisons with the saved file and the
    // reopened spraying.
    ASSERT_TRUE(run.RunUntil(
        [&] { return element->TriangleCount() > 0 && controller->Can()->PendingActions().empty(); }));
    EXPECT_FALSE(controller->Can()->HoldsCamera()) << "the stroke is over";
    const std::size_t painted = element->TriangleCount();

    // Renamed in the tree, the open spraying's new name is in the panel's title at once.
    tree->RenameObject(object, "Tank scan");
    // No frame runs between the renaming and these two checks, so the title and the element's name
    // have to follow within the call itself.
    EXPECT_EQ(panel->findChild<QLabel*>("PanelTitle")->text().toStdString(), "Spraying (Tank scan)");
    EXPECT_EQ(element->DisplayName(), "Tank scan");

    // The paint is in the picture.
    QTest::mouseMove(&run.View(), QPoint(5, 5));
    // The pointer now rests at (5, 5), outside the margin of 10 that ScanPoint keeps, and so no
    // longer on the painted place.
    run.Frames(3);
    // The 20 pixels on top are a margin against small differences between two pictures: with 7
    // cyan pixels before, at least 28 are needed now.
    EXPECT_GT(PaintPixels(picture()), paintBefore + 20);

    // The panel's Export sends the open spraying to the shape exchange file, which needs a host framework
    // that this platform lacks: the failed save says so and no file is written.
    platform::MiscDataRepository::SetLastFileBrowserPath(run.Root.string());
    QPushButton* exportButton = panel->ExportButton();
    ASSERT_NE(exportButton, nullptr);
    EXPECT_EQ(exportButton->text().toStdString(), "Export this spraying");
    QTest::mouseClick(exportButton, Qt::LeftButton);
    QStringList offered;
    shell::FileBrowser* browser = run.WaitForFileBrowser(&offered);
    ASSERT_NE(browser, nullptr) << "the export asks where the file goes";
    EXPECT_TRUE(offered.contains("*.qzrc")) << offered.join(",").toStdString();
    // Only a bare name is typed. The browser's last path was set to the run's root above, and that
    // is where the file's absence is checked below.
    QTest::keyClicks(browser->FilenameInput, "scan.qzrc");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    QPushButton* ok = run.WaitForVisibleButton("OkButton");
    ASSERT_NE(ok, nullptr) << "the failed export is told";
    QLabel* message = nullptr;
    // Climbs from the button through its parents until one of them holds a label named "Message",
    // so the text comes from the button's own dialog without knowing its type. Without such a
    // label the loop ends at the top window with null.
    for (QWidget* w = ok->parentWidget(); w != nullptr && message == nullptr; w = w->parentWidget()) {
        message = w->findChild<QLabel*>("Message");
    }
    ASSERT_NE(message, nullptr);
    EXPECT_NE(message->text().toStdString().find("ExternalFramework is not available on this platform."),
              std::string::npos)
        << message->text().toStdString();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(std::filesystem::exists(run.Root / "scan.qzrc"));
    EXPECT_TRUE(controller->Active()) << "the spraying stays open";

    // The toggle switched off finishes the spraying; the project file keeps its triangles.
    ClickButton(run, "SprayMode");
    ASSERT_TRUE(run.RunUntil([&] { return !controller->Active(); }));
    // Finishing has to undo what the start switched on: the edited mark, the hold on double clicks
    // and the panel.
    EXPECT_FALSE(object->CurrentlyEdited());
    EXPECT_FALSE(doubleClicks->DoubleClickSuppressed());
    EXPECT_FALSE(panel->isVisible());
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    ASSERT_NE(projects, nullptr);
    // The process id keeps test runs going on at the same time from sharing a file.
    const auto path =
        std::filesystem::temp_directory_path() / ("qzr_spraying_ui_" + std::to_string(::getpid()) + ".qzrf");
    ASSERT_TRUE(projects->Save(path.string(), tree->DocumentRoot()));
    const auto script =
        std::filesystem::temp_directory_path() / ("qzr_spraying_ui_" + std::to_string(::getpid()) + ".py");
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before Python starts. The script opens archives inside archives, known by their first
    // two bytes, and yields one number for each container of feature type 10: the summed lengths
    // of its index lists. Lists of 3 and 5 entries give 8.
    std::ofstream(script) << R"PY(
import io, json, sys, zipfile
def walk(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        for name in archive.namelist():
            content = archive.read(name)
            if content[:2] == b'PK':
                yield from walk(content)
            elif name.endswith('info.json'):
                info = json.loads(content)
                if info.get('FeatureType') == 10:
                    spraying = json.loads(archive.read(name.replace('info.json', 'content.json')))
                    yield sum(len(b['Indices']) for d in spraying['Descriptors'] for b in d['BundledData'])
print(list(walk(open(sys.argv[1], 'rb').read())))
)PY";
    int status = 0;
    const std::string counted = ::qzr::testing::RunCommand(
        "/usr/bin/python3 '" + script.string() + "' '" + path.string() + "'", status);
    // The script has done its work and goes before the checks; the project file is still needed
    // for reading back.
    std::filesystem::remove(script);
    EXPECT_EQ(status, 0) << counted;
    // Comparing the whole printed list also checks the number of containers: with 8 triangles
    // painted, "[8]" passes, while a second, empty container would print "[8, 0]".
    EXPECT_EQ(counted, "[" + std::to_string(painted) + "]\n") << "one spraying container with every triangle";

    // Read back, the spraying paints the same triangles again once it is opened.
    tree->RemoveObject(object);
    run.Frames(2);
    // The callback writes to this local by reference, so the wait below must stay in the same
    // scope as the flag.
    bool loaded = false;
    projects->Load(path.string(), tree->DocumentRoot(), [&](bool ok) { loaded = ok; });
    std::filesystem::remove(path);
    ASSERT_TRUE(run.RunUntil([&] { return loaded; }));
    std::shared_ptr<SprayingObject> reopened;
    ASSERT_TRUE(run.RunUntil([&] {
        // A listed object counts only once it has its element, which the checks below read. The
        // old spraying was removed before, so it cannot be taken for the loaded one.
        reopened =
            tree->FindObject<SprayingObject>([](const SprayingObject& o) { return o.Element() != nullptr; });
        return reopened != nullptr;
    }));
    // This opens the spraying through the tree and not through the toggle; the last check makes
    // sure that the mode's state follows on this road too.
    tree->EditObject(reopened);
    ASSERT_TRUE(run.RunUntil([&] { return controller->Active(); }));
    EXPECT_EQ(reopened->Element()->TriangleCount(), painted);
    EXPECT_TRUE(core::GuiStateHandler::Is(core::ConfigKey::SprayMode));
}

}  // namespace
}  // namespace qzr::app
