// The DGN export as a user meets it: the tools menu's "Export objects" opens the export panel, whose DGN
// type with "the whole plant" asks for a file and writes the plant into it; GDAL's DGN driver reads what
// was written.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "app/ui/WindowTestSupport.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"
#include "output/dgn/DGNFile.h"
#include "output/dgn/DGNReader.h"
#include "output/export/DgnExport.h"
#include "output/ui/ObjectExportSettingsPanel.h"
#include "platform/settings/MiscDataRepository.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "testing/base/RunCommand.h"

namespace qzr::output {
namespace {

namespace fs = std::filesystem;
using model::elements::ElementIdentifier;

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

// Picks "Export objects" from the tools menu, chooses DGN and the whole plant in the export panel, saves,
// and saves as `name` in the file browser.
void ExportAs(app::test::SampleWindowRun& run, const std::string& name) {
    QTest::mouseClick(run.Window().findChild<QAbstractButton*>("TopToolsButton"), Qt::LeftButton);
    run.Frames(2);
    QAbstractButton* item = ToolsItem(run, "Export objects");
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton);
    auto* panel = run.WaitForVisible<ui::ObjectExportSettingsPanel>("ObjectExportSettings");
    ASSERT_NE(panel, nullptr);
    panel->Dropdown->setFocus();
    QTest::keyClick(panel->Dropdown, Qt::Key_End);
    ASSERT_EQ(panel->Dropdown->currentText().toStdString(), "Dgn");
    ASSERT_TRUE(panel->DgnExportSettingsContent->isVisible());
    QTest::mouseClick(panel->WholePlantToggle, Qt::LeftButton);
    QTest::mouseClick(panel->SaveButton, Qt::LeftButton);
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_NE(files, nullptr);
    shell::FileBrowser* browser = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        browser = files->CurrentFileBrowser();
        return browser != nullptr && browser->FilenameInput->isVisible();
    }));
    browser->FilenameInput->clear();
    QTest::keyClicks(browser->FilenameInput, QString::fromStdString(name));
    QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
}

TEST(DgnExportUiTest, TheToolsMenuExportsThePlantToADesignFileThatGdalReads) {
    app::test::SampleWindowRun run("qzr-dgn-ui");
    run.WaitUntilLoaded();
    const fs::path out = fs::temp_directory_path() / ("qzr-dgn-out-" + std::to_string(::getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    platform::MiscDataRepository::SetLastFileBrowserPath(out.string());
    auto* exporter = core::InstanceLocator::Resolve<exporting::IDgnExporter>();
    ASSERT_NE(exporter, nullptr);

    ExportAs(run, "plant");
    const fs::path path = out / "plant.dgn";
    ASSERT_TRUE(run.RunUntil([&] { return fs::exists(path) && !exporter->Running(); })) << path;

    // Read back whole by our reader: the features GDAL should list are the elements outside cell headers,
    // a solid or surface with its components counting once, cones (which GDAL has no geometry for) not.
    std::ifstream file(path, std::ios::binary);
    std::size_t cells = 0;
    std::map<std::string, int> features;
    std::size_t inSolid = 0;
    for (auto& element : dgn::DGNReader::ReadDGN(file)) {
        const std::uint8_t type = element->Header.Type;
        if (inSolid > 0) {
            --inSolid;
        } else if (type == 18 || type == 19) {
            const auto& raw = static_cast<const dgn::UnknownElement&>(*element);
            inSolid = raw.Content[10] | (raw.Content[11] << 8);
            ++features[std::to_string(type)];
        } else if (type == 2) {
            ++cells;
        } else if (type != 23 && !dgn::DGNFile::IsHeaderType(type)) {
            ++features[std::to_string(type)];
        }
    }
    EXPECT_GT(cells, 0U);
    int status = 0;
    const std::string all = testing::RunCommand("ogrinfo -ro -al '" + path.string() + "'", status);
    ASSERT_EQ(status, 0) << all.substr(0, 2000);
    std::map<std::string, int> listed;
    const std::regex typeLine("\n  Type \\(Integer\\) = (\\d+)\n");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), typeLine); it != std::sregex_iterator();
         ++it) {
        ++listed[(*it)[1]];
    }
    EXPECT_EQ(listed, features);

    // With attributes, the label file lists each exported object's linkage and attributes, and the
    // control file pairs the design file with it.
    exporting::DgnExportSetting setting;
    setting.IncludeAttributes = true;
    const testing::SamplePlant plant = testing::SamplePlant::Build();
    auto* storage = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    ASSERT_NE(storage, nullptr);
    ElementIdentifier first;
    ASSERT_TRUE(
        storage->GetThreeDElementStorage().TryGetElementStorageIdentifier(plant.Objects.front().Uid, first));
    setting.SetSelectedElements({first});
    const fs::path withAttributes = out / "one.dgn";
    std::optional<exporting::DgnExportResult> result;
    core::ExecutionController::StartRoutine(
        exporter->Export(setting, withAttributes.string(), {},
                         [&result](const exporting::DgnExportResult& r) { result = r; }));
    ASSERT_TRUE(run.RunUntil([&] { return result.has_value(); }));
    ASSERT_FALSE(result->Error) << *result->Error;
    EXPECT_EQ(result->Files, (std::vector<std::string>{withAttributes.string(), (out / "one.drv").string(),
                                                       (out / "one.dri").string()}));
    std::ifstream drv(out / "one.drv");
    const std::string labels((std::istreambuf_iterator<char>(drv)), std::istreambuf_iterator<char>());
    EXPECT_EQ(labels.rfind("\npds_file_type{ 2 00}\nlbl{-32768 21 1 0 text{\n", 0), 0U) << labels;
    EXPECT_NE(labels.find("\nName: " + plant.Objects.front().Name + "\n"), std::string::npos) << labels;
    fs::remove_all(out);
}

}  // namespace
}  // namespace qzr::output
