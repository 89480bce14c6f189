// The centre of gravity as a user meets it: the measuring group's toggle colours the plant by its weight
// attributes and stands the two markers at the centres; the tools menu exports the report.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <filesystem>

#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentManager.h"
#include "app/ui/WindowTestSupport.h"
#include "core/state/GuiStateHandler.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/render/MeshController.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "testing/base/RunCommand.h"
#include "tools/cog/COGExporter.h"
#include "tools/cog/CenterOfGravityController.h"
#include "tools/ui/CenterOfGravityLayer.h"
#include "trees/hierarchy/AttributeTree.h"

namespace qzr::tools {
namespace {

namespace fs = std::filesystem;

// The sample plant with weights: the vessels carry weight and centre (the middle of their first part),
// the drums a weight only.
void AddWeights(const fs::path& root) {
    // Works on a fresh in-memory plant and writes it out only at the end, so the attributes added
    // here reach the window through the normal loading of the package.
    testing::SamplePlant plant = testing::SamplePlant::Build();
    // The loop runs by index because the bounds of an object's parts sit in a parallel list,
    // Model.ObjectInfos, under the same position as the object.
    for (std::size_t i = 0; i < plant.Objects.size(); ++i) {
        auto& object = plant.Objects[i];
        // The iterator points into the very vector that grows below, so its value has to be read
        // before the first push_back, which may move the elements and leave it dangling.
        const auto type = std::find_if(object.Attributes.begin(), object.Attributes.end(),
                                       [](const testing::SampleAttribute& a) { return a.Key == "Type"; });
        // Objects without a Type attribute get no weight; they belong to the grey rest that the
        // colour check expects.
        if (type == object.Attributes.end()) {
            continue;
        }
        if (type->Value == "Vessel") {
            const auto& bounds = plant.Model.ObjectInfos[i].Parts.front()->Bounds;
            // Gives the middle of an extent as attribute text with its unit: a minimum of 4 and a
            // size of 2 become "5.000000 m".
            const auto centre = [&](double min, double size) {
                return std::to_string(min + size / 2) + " m";
            };
            // Vessels are given tonnes and drums kilograms, so the sums checked in the test also
            // prove that units are converted: 2 t has to count as 2000.
            object.Attributes.push_back({"DryWeight", "2 t"});
            object.Attributes.push_back({"Dry CG X", centre(bounds.Min.X, bounds.Size.X)});
            // The part boxes are in scene order (y up); the attributes in engineering order (Z up).
            object.Attributes.push_back({"Dry CG Y", centre(bounds.Min.Z, bounds.Size.Z)});
            object.Attributes.push_back({"Dry CG Z", centre(bounds.Min.Y, bounds.Size.Y)});
        } else if (type->Value == "Drum") {
            // Without a centre a drum can add to the approximated weight but not to the total one,
            // which is what makes the two results differ.
            object.Attributes.push_back({"DryWeight", "500 kg"});
        }
    }
    // Clears what an earlier run may have left, so that only files of this plant are in the
    // package; a folder that does not exist is no error here.
    fs::remove_all(root);
    testing::SamplePackage::Write(plant, root);
}

// Finds a tools entry by its exact text. The menu has to be open already, since lists that are not
// visible are skipped; null means no visible list holds such an entry.
QAbstractButton* ToolsItem(app::test::SampleWindowRun& run, const QString& text) {
    for (QWidget* list : run.Window().findChildren<QWidget*>("Tools List")) {
        if (list->isVisible()) {
            for (QAbstractButton* item : list->findChildren<QAbstractButton*>()) {
                if (item->text() == text) {
                    return item;
                }
            }
        }
    }
    return nullptr;
}

// One long walk in which each stage starts from the state the last one left: on, export, off, on
// with everything hidden, off, on, then a sheet. The same toggle button is clicked throughout, so
// adding or dropping a click turns every later stage around.
TEST(CenterOfGravityUiTest, TheToggleShowsTheCentresOfTheWeighedElementsAndTheToolsMenuExportsThem) {
    app::test::SampleWindowRun run("qzr-cog-ui", AddWeights);
    run.WaitUntilLoaded();
    auto* layer = run.Window().findChild<CenterOfGravityLayer*>("CenterOfGravityLayer");
    ASSERT_NE(layer, nullptr);
    CenterOfGravityController& controller = layer->Controller();

    auto* header = run.Window().findChild<QAbstractButton*>("HeaderMeasure");
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton);
    // The toggle sits in the group that the header click opens, so the test waits for it to be
    // visible before clicking it.
    auto* toggle = run.WaitForVisible<QAbstractButton>("CenterOfGravity");
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(core::GuiStateHandler::Is(core::ConfigKey::CenterOfGravity));
    // The markers may come some frames after the click. Both must be there before the items,
    // results and markers are read below.
    ASSERT_TRUE(run.RunUntil([&] { return controller.TotalMarker() && controller.ApproximatedMarker(); }));

    // Vessels green, drums yellow, the rest (no weight attributes loaded) grey.
    std::size_t vessels = 0;
    std::size_t drums = 0;
    for (const auto& item : controller.CurrentItems()) {
        const auto colour =
            core::InstanceLocator::Resolve<model::render::MeshController>()->CalculateBaseElementColor(
                item->Identifier);
        ASSERT_TRUE(colour);
        const math::types::Color expected = controller.GetCenterOfGravityColor(item->Identifier);
        EXPECT_EQ(*colour, math::types::Color32(expected));
        // Force is asked first because a vessel has a weight as well; with the order reversed,
        // vessels would be counted as drums.
        if (item->Current()->Force) {
            ++vessels;
            EXPECT_EQ(expected, CenterOfGravityController::GetColor(true, false, false));
        } else if (item->Current()->Weight) {
            ++drums;
            EXPECT_EQ(expected, CenterOfGravityController::GetColor(false, true, false));
        }
    }
    // Guards against an empty pass: with no weighed items the loop would check nothing and both
    // sums would be compared with zero.
    EXPECT_GT(vessels, 0u);
    EXPECT_GT(drums, 0u);
    const CenterOfGravityService& results = *controller.Results();
    // With 2 vessels and 3 drums the total would be 4000 and the approximated weight 5500.
    EXPECT_FLOAT_EQ(*results.Total.Weight, 2000.0F * static_cast<float>(vessels));
    EXPECT_FLOAT_EQ(*results.Approximated.Weight,
                    2000.0F * static_cast<float>(vessels) + 500.0F * static_cast<float>(drums));
    // A cone stands in the scene at each centre, coloured as its marker.
    ASSERT_TRUE(run.RunUntil([&] { return layer->TotalCone() && layer->ApproximatedCone(); }));
    // The pairs hold the addresses of the markers, so the loop reads the controller's own markers
    // and not copies.
    for (const auto& [cone, marker] :
         {std::pair{layer->TotalCone(), &controller.TotalMarker()},
          std::pair{layer->ApproximatedCone(), &controller.ApproximatedMarker()}}) {
        EXPECT_EQ(cone->transform().position(), (*marker)->Position);
        const auto* renderer = cone->GetComponentInChildren<engine::MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->sharedMaterial()->GetColor("_Color"), (*marker)->Config.ConeColor);
        EXPECT_NE(cone->GetComponentInChildren<engine::BoxCollider>(), nullptr);
    }
    EXPECT_NE(layer->TotalCone(), layer->ApproximatedCone());
    // Their labels are 3D comment labels with a leader line to the cone, apart from each other and on the
    // screen; they belong to no object and are never saved.
    std::vector<annotations::CommentBehaviour*> labels;
    ASSERT_TRUE(run.RunUntil([&] {
        // The condition runs again on each try, so the list starts empty every time. Otherwise one
        // label found first and both found next would make three, and the count could never be
        // two.
        labels.clear();
        for (annotations::CommentBehaviour* label : annotations::CommentBehaviour::All()) {
            if (label->Text().find("Center Of Gravity (") != std::string::npos) {
                labels.push_back(label);
            }
        }
        return labels.size() == 2;
    }));
    const engine::Camera* camera = annotations::CommentBehaviour::ViewCamera(
        core::InstanceLocator::Resolve<annotations::CommentManager>()->MainCamera());
    ASSERT_NE(camera, nullptr);
    const math::types::Rect screen(0.0F, 0.0F, static_cast<float>(camera->pixelWidth()),
                                   static_cast<float>(camera->pixelHeight()));
    for (annotations::CommentBehaviour* label : labels) {
        // Both texts contain the phrase searched for above; only the approximated one starts with
        // "Approximated", which tells which marker a label belongs to.
        const auto& marker = label->Text().starts_with("Approximated") ? controller.ApproximatedMarker()
                                                                       : controller.TotalMarker();
        EXPECT_EQ(label->Text(), marker->Text);
        EXPECT_EQ(label->Origin(), marker->Position);
        EXPECT_EQ(label->FontSize(), 4);
        EXPECT_EQ(label->FontColor(), marker->Config.CommentColor);
        EXPECT_TRUE(label->LineVisible());
        EXPECT_FALSE(label->Save());
        EXPECT_TRUE(label->Comment()->LinkedId.IsEmpty());
        EXPECT_FALSE(label->Comment()->AllowOriginManipulation);
        // Overlapping is enough here: a label may reach past the edge of the view, but not lie
        // wholly outside it.
        EXPECT_TRUE(screen.Overlaps(label->ScreenBounds())) << label->Text();
    }
    EXPECT_FALSE(labels[0]->ScreenBounds().Overlaps(labels[1]->ScreenBounds()));
    // Saves a picture of the window only when the variable names a file; the checks do not depend
    // on it.
    if (const char* picture = std::getenv("QZR_COG_TEST_PICTURE")) {
        run.Frames(3);
        run.Window().grab().save(picture);
    }
    EXPECT_TRUE(controller.TotalMarker()->Text.starts_with("Center Of Gravity (Dry):\n X: "))
        << controller.TotalMarker()->Text;

    // The tools menu saves the report where the user says.
    const fs::path out = fs::temp_directory_path() / ("qzr-cog-out-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    // Has to be set before the browser opens, as only a bare file name is typed below and the
    // report is expected in this folder.
    platform::MiscDataRepository::SetLastFileBrowserPath(out.string());
    QTest::mouseClick(run.Window().findChild<QAbstractButton*>("TopToolsButton"), Qt::LeftButton);
    run.Frames(2);
    QAbstractButton* item = ToolsItem(run, "Export centre of gravity");
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton);
    run.Frames(2);
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_NE(files, nullptr);
    shell::FileBrowser* browser = files->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    // Removes any suggested name, so that the field holds exactly "weights"; the extension is left
    // to the export.
    browser->FilenameInput->clear();
    QTest::keyClicks(browser->FilenameInput, "weights");
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    const fs::path path = out / "weights.xlsx";
    // The file can exist while it is still being written, and the exporter is also idle before it
    // starts, so both conditions are needed before reading it.
    ASSERT_TRUE(run.RunUntil([&] { return fs::exists(path) && !layer->Exporter().Running(); })) << path;
    int status = 0;
    // Reads the workbook back with a separate library, which needs python3 with openpyxl on the
    // machine. Python's print puts a space between the values and ends with a newline, both part
    // of the expected text.
    const std::string cells = testing::RunCommand(
        "/usr/bin/python3 -c \"import sys, openpyxl; ws = openpyxl.load_workbook(sys.argv[1]).active; "
        "print(ws['A1'].value, '|', ws['B8'].value, ws['C8'].value, '|', ws['F8'].value, '|', ws.max_row)\" "
        "'" +
            path.string() + "'",
        status);
    ASSERT_EQ(status, 0) << cells;
    // With 2 vessels, 3 drums and 20 items this expects totals of 4000 and 5500 and 31 rows: 11
    // fixed ones and one for each item.
    EXPECT_EQ(cells, "Center of Gravity analysis | Total Weight " + std::to_string(2000 * vessels) + " | " +
                         std::to_string(2000 * vessels + 500 * drums) + " | " +
                         std::to_string(11 + controller.CurrentItems().size()) + "\n");

    // Switching off takes the markers, their cones and labels and the colours away.
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The marker and the mode are gone as soon as the click returns, whereas the cones and labels
    // are given frames to disappear.
    EXPECT_FALSE(controller.TotalMarker());
    EXPECT_FALSE(controller.ShowCOG());
    ASSERT_TRUE(run.RunUntil([&] {
        const auto& all = annotations::CommentBehaviour::All();
        return !layer->TotalCone() && !layer->ApproximatedCone() &&
               std::none_of(all.begin(), all.end(), [](const annotations::CommentBehaviour* label) {
                   return label->Text().find("Center Of Gravity (") != std::string::npos;
               });
    }));
    // The items are still listed after switching off, which gives an element whose colour can be
    // checked without the mode.
    const auto vessel = controller.CurrentItems().front()->Identifier;
    EXPECT_NE(
        core::InstanceLocator::Resolve<model::render::MeshController>()->CalculateBaseElementColor(vessel),
        math::types::Color32(CenterOfGravityController::GetColor(true, false, false)));

    // Switched on again, the plant hidden in the model hierarchy leaves nothing to weigh; switching off
    // shows it again as it was before the mode.
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return controller.TotalMarker().has_value(); }));
    auto* hierarchy = core::InstanceLocator::Resolve<trees::AttributeTree>();
    ASSERT_NE(hierarchy, nullptr);
    auto& elements =
        core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()->GetThreeDElementStorage();
    // Counts the enabled elements anew on each call, so the same function serves before, during
    // and after hiding.
    const auto countShown = [&] {
        std::size_t shown = 0;
        for (const auto& element : elements.AllElementProperties()) {
            shown += element.GetEnabled() ? 1 : 0;
        }
        return shown;
    };
    // Taken before the hierarchy is unchecked, as this is the number that must return; it must not
    // be zero, or the comparisons would prove nothing.
    const std::size_t shownBefore = countShown();
    ASSERT_GT(shownBefore, 0u);
    hierarchy->SetCheckState(hierarchy->Root(), trees::CheckState::Unchecked);
    ASSERT_TRUE(run.RunUntil([&] { return controller.CurrentItems().empty() && !controller.TotalMarker(); }));
    EXPECT_EQ(countShown(), 0u);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(controller.ShowCOG());
    EXPECT_EQ(countShown(), shownBefore);
    // Leaving the mode must not leave a transaction open on the hierarchy.
    EXPECT_FALSE(hierarchy->IsInTransaction());

    // Switched on again, a sheet's tab leaves the mode.
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(run.RunUntil([&] { return controller.TotalMarker().has_value(); }));
    ASSERT_NE(run.OpenFirstSheet(), nullptr);
    // Here the mode ends without a click on the toggle, so the stored setting is checked too: it
    // has to follow the controller.
    ASSERT_TRUE(run.RunUntil([&] { return !controller.ShowCOG(); }));
    EXPECT_FALSE(core::GuiStateHandler::Is(core::ConfigKey::CenterOfGravity));
    EXPECT_FALSE(controller.TotalMarker());
    fs::remove_all(out);
}

}  // namespace
}  // namespace qzr::tools
