// The window's file commands while a remote browser client holds control, as the client's user meets them:
// the project files of Ctrl+S and Ctrl+O, the attributes panel's "Export links…" and "Import links…", the
// screenshot, the loaded configuration, the settings panel's exported and imported configurations and the
// custom attributes' workbooks and changesets, the sheets' isolation points and the sketches' OBJ import go to
// the client as downloads or come from its uploads, and no file dialog opens on the instance.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string_view>
#include <string>
#include <tuple>
#include <vector>

#include "annotations/sheets/IsolationPoints.h"
#include "api/ApiInstaller.h"
#include "api/ui/QrGeneratorPanelController.h"
#include "api/ui/CameraSource.h"
#include "api/ui/QrScannerView.h"
#include "app/ui/WindowTestSupport.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "attributes/ui/AttributesPanel.h"
#include "attributes/ui/CustomAttributesPanel.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "interaction/input/UiIds.h"
#include "model/files/ModelFilePathProvider.h"
#include "output/export/DgnExport.h"
#include "output/ui/ObjectExportSettingsPanel.h"
#include "output/ui/TwoSidedISOManager.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/ui/PdfExportDialog.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/QRDecodeAsyncJob.h"
#include "model/files/QzrcExport.h"
#include "model/schema/ExternalFrameworkMessages.h"
#include "model/schema/MeshSerializer.h"
#include "platform/access/IMessageBoxService.h"
#include "core/jobs/ExecutionController.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/DataChannelMessages.h"
#include "remote/streaming/DataChannels.h"
#include "remote/streaming/RecordingDataChannel.h"
#include "remote/streaming/RenderStreamingManager.h"
#include "remote/ui/BrowserClientFileIO.h"
#include "remote/ui/WorkflowPopups.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/MenuCommands.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/ui/SketchViewsController.h"
#include "testing/base/RunCommand.h"
#include "testing/core/CapturingLogger.h"
#include "tools/animation/AnimationFiles.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/ui/AnimationEditorPanel.h"
#include "tools/ui/AnimationPlayerPanel.h"
#include "tools/cog/COGExporter.h"
#include "tools/cog/CenterOfGravityController.h"
#include "tools/ui/CenterOfGravityLayer.h"
#include "tools/spraying/SprayingController.h"
#include "tools/spraying/SprayingObject.h"
#include "trees/PictureObject.h"
#include "trees/ui/TreePanelController.h"
#include "packages/ui/PackagesPanel.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::app {

// The tools menu's QR code scanner as the program's start-up installs it.
void InstallQrScanner(MainWindow& window, const api::ApiInstallation& commandApi);

namespace {

namespace fs = std::filesystem;
using remote::streaming::StreamingClientDownloadMessage;

std::string Text(const StreamingClientDownloadMessage& download) {
    return download.Data ? std::string(download.Data->Bytes.begin(), download.Data->Bytes.end())
                         : std::string();
}

// A custom attributes definition workbook of free-text attributes of the `names`, written to `file`; its
// bytes.
std::string DefinitionWorkbook(const fs::path& file, const std::vector<std::string>& names) {
    std::string rows;
    int id = 0;
    for (const std::string& name : names) {
        rows += "ws.append([" + std::to_string(++id) + ", '" + name +
                "', 'Tag', None, None, 'FreeText', None, '20', None, None, None, None])\n";
    }
    test::Python(file.parent_path(), R"(import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Definition'
ws.append(['Id', 'Name', 'SourceAttribute', 'TargetAttribute', 'Filter', 'DataType', 'DefaultValue',
           'Parameter1', 'Parameter2', 'Parameter3', 'ReadOnly', 'AutoLabeling_Filter'])
)" + rows + "wb.save(sys.argv[1])\n",
                 file.string());
    std::ifstream workbook(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(workbook)), {});
}

class BrowserClientFilesUiTest : public ::testing::Test {
protected:
    BrowserClientFilesUiTest() = default;
    explicit BrowserClientFilesUiTest(const test::SampleWindowRun::PlantChange& plant)
        : run("qzr-client-files-ui", plant) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
        _manager = core::InstanceLocator::Resolve<remote::streaming::RenderStreamingManager>();
        ASSERT_NE(_manager, nullptr);
        // The file dialogs of the clients, as the program's window installs them.
        if (core::InstanceLocator::Resolve<shell::IBrowserClientFileIO>() == nullptr) {
            _installed =
                std::make_shared<remote::ui::BrowserClientFileIO>(*_manager, run.Root / "client-cache");
            core::InstanceLocator::RegisterInstance<shell::IBrowserClientFileIO>(_installed, false);
        }
        remote::streaming::RenderStreamingConnectionInfo& connection =
            _manager->GetConnection("files-client");
        _backLink = std::make_shared<remote::streaming::RemoteBackLink>(_channel, _log);
        connection.BackLink = _backLink;
        connection.SetRemoteInput(true);
        ASSERT_TRUE(core::InstanceLocator::Resolve<shell::IBrowserClientFileIO>()->UseBrowserClientIO());
        run.Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    }
    void TearDown() override {
        if (_manager != nullptr) {
            _manager->ForceLocalInput();
            _manager->RemoveConnection("files-client");
        }
        if (_installed) {
            core::InstanceLocator::UnregisterInstance<shell::IBrowserClientFileIO>(_installed.get());
        }
    }

    // No file dialog of the instance's own is open.
    static bool NoDialogOnTheInstance() {
        auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
        return files != nullptr && !files->IsOpen();
    }

    // The downloads the client has received whole.
    std::vector<StreamingClientDownloadMessage> Downloads() const {
        return _channel->WholeMessages<StreamingClientDownloadMessage>(_log);
    }

    // Waits for the one download the last command gives, a file of the `ending`, with no instance dialog
    // open; the download, or none after a failure.
    std::optional<StreamingClientDownloadMessage> OneDownload(const std::string& ending) {
        std::vector<StreamingClientDownloadMessage> downloads;
        EXPECT_TRUE(run.RunUntil([&] {
            downloads = Downloads();
            return !downloads.empty();
        })) << "the download";
        EXPECT_EQ(downloads.size(), 1U);
        if (downloads.size() != 1U || !downloads[0].FileName || !downloads[0].FileName->ends_with(ending) ||
            !downloads[0].Data || downloads[0].Data->Bytes.empty()) {
            ADD_FAILURE() << "no " << ending << " file: "
                          << (downloads.empty() ? std::string() : downloads[0].FileName.value_or(""));
            return std::nullopt;
        }
        EXPECT_EQ(downloads[0].Length, static_cast<std::int32_t>(downloads[0].Data->Bytes.size()));
        EXPECT_TRUE(NoDialogOnTheInstance());
        return downloads[0];
    }

    // Waits for the client's file request, then answers it with `content` as the file `name`; the
    // extensions asked for.
    std::vector<std::string> Upload(const std::string& name, const std::string& content) {
        std::vector<remote::streaming::OpenFileRemoteMessage> asked;
        EXPECT_TRUE(run.RunUntil([&] {
            asked = _channel->WholeMessages<remote::streaming::OpenFileRemoteMessage>(_log);
            return !asked.empty();
        })) << "the file request of "
            << name;
        if (asked.empty()) {
            return {};
        }
        remote::streaming::StreamingClientUploadMessage file;
        file.FileName = "C:\\Users\\someone\\" + name;
        file.Data = remote::streaming::Base64Bytes{std::vector<std::uint8_t>(content.begin(), content.end())};
        file.Length = static_cast<std::int32_t>(content.size());
        remote::streaming::DataChannelMessageFactory::SerializeMessage(file, [&](const std::string& envelope) {
            _backLink->OnStreamingClientUpload(std::vector<std::uint8_t>(envelope.begin(), envelope.end()));
        });
        _channel->Sent.clear();
        return asked.front().Extensions.value_or(std::vector<std::string>{});
    }

    // Clicks the window's button `name` once it shows, as the client's user does.
    void Click(const char* name) {
        QAbstractButton* button = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            button = run.Window().findChild<QAbstractButton*>(name);
            return button != nullptr && button->isVisible();
        })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The settings panel's button `name`, clicked with the panel open.
    void ClickInSettings(const char* name) {
        const auto* panel = run.Window().findChild<QWidget*>("SettingsPanel");
        if (panel == nullptr || !panel->isVisible()) {
            ASSERT_NO_FATAL_FAILURE(Click("SettingsButton"));
        }
        ASSERT_NO_FATAL_FAILURE(Click(name));
    }
    // Goes on in the dialog of configuration areas with the areas it offers.
    void ContinueWithTheAreas() {
        QWidget* dialog = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            dialog = run.Window().findChild<QWidget*>("ConfigAreaSelection");
            return dialog != nullptr && dialog->isVisible();
        })) << "the areas of the configuration";
        QTest::mouseClick(dialog->findChild<QAbstractButton*>("ButtonContinue"), Qt::LeftButton);
    }

    // The side menu's custom attributes panel, opened; none when it does not show.
    attributes::CustomAttributesPanel* ShowCustomAttributes() {
        shell::MenuCommands::Execute(interaction::UIID::ShowCustomAttributePanel);
        attributes::CustomAttributesPanel* panel = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            for (auto* shown : run.Window().findChildren<attributes::CustomAttributesPanel*>()) {
                panel = shown->isVisible() ? shown : panel;
            }
            return panel != nullptr;
        }));
        return panel;
    }

    // Clicks the `kind` of file in the list the instance shows the client for a save of several kinds.
    void PickKind(const QString& kind) {
        QCheckBox* entry = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            for (auto* item : run.Window().findChildren<QWidget*>("DropDownListViewItem")) {
                auto* name = item->findChild<QLabel*>();
                if (item->isVisible() && name != nullptr && name->text() == kind) {
                    entry = item->findChild<QCheckBox*>();
                }
            }
            return entry != nullptr;
        })) << kind.toStdString();
        QTest::mouseClick(entry, Qt::LeftButton);
    }

    // The side menu's sketch mode, opened with a new sketch in front.
    void OpenSketchMode(sketches::SketchViewsController*& views) {
        ASSERT_TRUE(run.RunUntil([&] {
            return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
        }));
        auto* open = run.Window().findChild<QAbstractButton*>("OpenSketchMode");
        if (open == nullptr || !open->isVisible()) {
            ASSERT_NO_FATAL_FAILURE(Click("HeaderGeneral"));
        }
        ASSERT_NO_FATAL_FAILURE(Click("OpenSketchMode"));
        ASSERT_TRUE(run.RunUntil([&] { return views->Current() != nullptr; }));
    }

    // A message box of the window shows a message with `text` in it.
    bool MessageShown(const std::string& text) {
        for (auto* label : run.Window().findChildren<QLabel*>("Message")) {
            if (label->isVisible() && label->text().toStdString().find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    attributes::AttributesPanel* Attributes() {
        for (auto* panel : run.Window().findChildren<attributes::AttributesPanel*>()) {
            if (panel->ExportLinksButton() != nullptr) {
                return panel;
            }
        }
        return nullptr;
    }

    test::SampleWindowRun run{"qzr-client-files-ui"};
    remote::signalling::SignalingLog _log;
    std::shared_ptr<remote::streaming::RecordingChannel> _channel =
        std::make_shared<remote::streaming::RecordingChannel>("backlink");
    std::shared_ptr<remote::streaming::RemoteBackLink> _backLink;
    remote::streaming::RenderStreamingManager* _manager = nullptr;
    std::shared_ptr<shell::IBrowserClientFileIO> _installed;
};

// Each save command's file arrives as one download that an independent reader (or our own project reader)
// takes, and the instance shows no dialog of its own for it.
TEST_F(BrowserClientFilesUiTest, TheSavedFilesOfTheWindowsCommandsReachTheClientAsDownloads) {
    auto* trees = core::InstanceLocator::Resolve<trees::TreeManager>();
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    ASSERT_TRUE(trees != nullptr && projects != nullptr);
    auto folder =
        trees->AddNewObject(trees->DocumentRoot(), trees::ObjectTypes::Folder, std::string("Area 51"));
    ASSERT_TRUE(folder->HasPendingChanges());
    attributes::AttributesPanel* panel = Attributes();
    ASSERT_NE(panel, nullptr);

    struct Case {
        const char* command;
        std::function<void()> give;
        const char* ending;
        std::function<void(const StreamingClientDownloadMessage&)> check;
    };
    const std::vector<Case> cases = {
        {"Ctrl+S", [&] { QTest::keyClick(&run.Window(), Qt::Key_S, Qt::ControlModifier); }, ".qzrf",
         [&](const StreamingClientDownloadMessage& project) {
             const std::vector<std::uint8_t>& bytes = project.Data->Bytes;
             EXPECT_NO_THROW(
                 shared::SerializationContainer::Parse(bytes, trees::SaveLoadManager::ReadLimits()));
             // Once the client has the project its objects count as saved.
             EXPECT_TRUE(run.RunUntil([&] { return !folder->HasPendingChanges(); }));
         }},
        {"Export links…", [&] { panel->ExportLinksButton()->click(); }, ".json",
         [](const StreamingClientDownloadMessage& links) {
             const auto json = nlohmann::json::parse(Text(links), nullptr, false);
             ASSERT_TRUE(json.is_object()) << Text(links);
             EXPECT_TRUE(json.contains("Links")) << Text(links);
         }},
        {"screenshot",
         [&] {
             shell::MenuCommands::Execute(interaction::UIID::GenerateScreenshot);
             // The kind of file, asked on the view the client sees: the PDF page.
             ASSERT_NO_FATAL_FAILURE(PickKind("pdf"));
         },
         ".pdf",
         [&](const StreamingClientDownloadMessage& picture) {
             const fs::path file = run.Root / "screenshot.pdf";
             std::ofstream(file, std::ios::binary) << Text(picture);
             int status = 0;
             const std::string info = testing::RunCommand("pdfinfo '" + file.string() + "' 2>&1", status);
             EXPECT_EQ(status, 0) << info;
             EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
         }},
        {"settings panel's export",
         [&] {
             ClickInSettings("ExportConfiguration");
             ContinueWithTheAreas();
         },
         ".qzr",
         [](const StreamingClientDownloadMessage& configuration) {
             const auto json = nlohmann::json::parse(Text(configuration), nullptr, false);
             ASSERT_TRUE(json.is_object()) << Text(configuration);
             EXPECT_TRUE(json.contains("ConfigVersion")) << Text(configuration);
             EXPECT_TRUE(json.contains("UserSettings")) << Text(configuration);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        _channel->Sent.clear();
        ASSERT_NO_FATAL_FAILURE(c.give());
        const auto download = OneDownload(c.ending);
        ASSERT_TRUE(download);
        c.check(*download);
    }
}

// Ctrl+O, "Import links…" and the loading of a configuration read what the client uploads: a project file
// of its own enters the tree, a links file is read, and a damaged file is refused with its name, leaving
// the tree as it was.
TEST_F(BrowserClientFilesUiTest, TheOpenCommandsReadTheClientsUpload) {
    auto* trees = core::InstanceLocator::Resolve<trees::TreeManager>();
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    ASSERT_TRUE(trees != nullptr && projects != nullptr);
    auto folder =
        trees->AddNewObject(trees->DocumentRoot(), trees::ObjectTypes::Folder, std::string("From afar"));
    const std::vector<std::uint8_t> project = projects->SaveToBytes(trees->DocumentRoot());
    ASSERT_FALSE(project.empty());
    trees->RemoveObject(folder);
    const auto named = [&](const std::string& name) {
        int found = 0;
        for (const auto& child : trees->DocumentRoot()->Children()) {
            found += child->Name() == name ? 1 : 0;
        }
        return found;
    };
    ASSERT_EQ(named("From afar"), 0);

    testing::ScopedLogCapture log;
    for (const auto& [name, content, opened] :
         {std::tuple{"plant.qzrf", std::string(project.begin(), project.end()), true},
          std::tuple{"damaged.qzrf", std::string("no project at all"), false}}) {
        SCOPED_TRACE(name);
        _channel->Sent.clear();
        QTest::keyClick(&run.Window(), Qt::Key_O, Qt::ControlModifier);
        const std::vector<std::string> kinds = Upload(name, content);
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), ".qzrf"), kinds.end());
        EXPECT_TRUE(NoDialogOnTheInstance());
        if (opened) {
            EXPECT_TRUE(run.RunUntil([&] { return named("From afar") == 1; }));
        } else {
            EXPECT_TRUE(run.RunUntil([&] { return log->Count(core::LogLevel::Error, name) > 0; }));
            EXPECT_EQ(log->Count(core::LogLevel::Error, std::string(name) + " could not be opened: "), 1);
            EXPECT_EQ(named("From afar"), 1);
        }
    }
    EXPECT_EQ(log->Count(core::LogLevel::Error, "relative path not allowed"), 0);

    attributes::AttributesPanel* panel = Attributes();
    ASSERT_NE(panel, nullptr);
    QSignalSpy done(panel, &attributes::AttributesPanel::linksFileDone);
    for (const auto& [name, content, read] : {std::tuple{"links.json", std::string(R"({"Links":[]})"), true},
                                              std::tuple{"photo.json", std::string("[1, 2]"), false}}) {
        SCOPED_TRACE(name);
        done.clear();
        panel->ImportLinksButton()->click();
        const std::vector<std::string> kinds = Upload(name, content);
        EXPECT_EQ(kinds, std::vector<std::string>{".json"});
        ASSERT_TRUE(run.RunUntil([&] { return !done.isEmpty(); }));
        EXPECT_EQ(done.front().at(1).toBool(), read);
        EXPECT_TRUE(done.front().at(0).toString().contains(name))
            << done.front().at(0).toString().toStdString();
    }

    // The menu's "Load configuration from file" reads the upload too: this one is no configuration.
    _channel->Sent.clear();
    shell::MenuCommands::Execute(interaction::UIID::LoadSettings);
    EXPECT_EQ(Upload("views.qzr", "not a configuration"), std::vector<std::string>{".qzr"});
    EXPECT_TRUE(
        run.RunUntil([&] { return log->Count(core::LogLevel::Error, "cannot be opened.: views.qzr") == 1; }));
    EXPECT_TRUE(NoDialogOnTheInstance());

    // The settings panel's import reads the upload: a configuration of the client's takes effect in the
    // areas chosen, a damaged one is refused by name.
    for (const auto& [name, content, read] :
         {std::tuple{"site.qzr",
                     std::string(R"({"ConfigVersion": 4, "UserSettings": [{"PreviewAttributesLimit": 7}]})"),
                     true},
          std::tuple{"broken.qzr", std::string("{\"ConfigVersion\": 4, \"UserSe"), false}}) {
        SCOPED_TRACE(name);
        _channel->Sent.clear();
        ASSERT_NO_FATAL_FAILURE(ClickInSettings("ImportConfiguration"));
        EXPECT_EQ(Upload(name, content), std::vector<std::string>{".qzr"});
        EXPECT_TRUE(NoDialogOnTheInstance());
        if (read) {
            ASSERT_NO_FATAL_FAILURE(ContinueWithTheAreas());
            EXPECT_TRUE(run.RunUntil([] {
                return core::GuiStateHandler::Instance()->GetValue<std::int32_t>(
                           core::ConfigKey::PreviewAttributesLimit) == 7;
            }));
        } else {
            EXPECT_TRUE(run.RunUntil([&] { return log->Count(core::LogLevel::Error, name) == 1; }));
        }
    }
}

// The custom attributes panel's workbooks and changesets: the client's definition workbook defines the
// attributes, the exported state and changeset arrive as downloads that openpyxl and our changeset reader
// take, those come back in as uploads, and damaged uploads are refused by name.
TEST_F(BrowserClientFilesUiTest, TheCustomAttributesFilesGoToTheClientAndComeFromItsUploads) {
    const std::string definitions = DefinitionWorkbook(run.Root / "definitions.xlsx", {"Inspection"});
    ASSERT_FALSE(definitions.empty());

    attributes::CustomAttributesPanel* panel = ShowCustomAttributes();
    ASSERT_NE(panel, nullptr);
    const auto click = [&](const char* button) {
        // The message of the last file is read and closed first.
        for (auto* message : run.Window().findChildren<QMessageBox*>("CustomAttributesMessage")) {
            message->close();
        }
        auto* pressed = panel->findChild<QPushButton*>(button);
        ASSERT_NE(pressed, nullptr) << button;
        QTest::mouseClick(pressed, Qt::LeftButton);
    };
    auto store = attributes::AttributeServices::CustomAttributes()[attributes::AttributeSource::Default];
    testing::ScopedLogCapture log;

    // Opens, each answered by an upload: the reader's trace once it read the file, or the refusal by name.
    struct Open {
        const char* button;
        std::string name;
        std::string content;
        std::function<bool()> read;
    };
    const auto opened = [&](const Open& open) {
        SCOPED_TRACE(open.name);
        _channel->Sent.clear();
        ASSERT_NO_FATAL_FAILURE(click(open.button));
        const std::vector<std::string> kinds = Upload(open.name, open.content);
        EXPECT_FALSE(kinds.empty());
        EXPECT_TRUE(NoDialogOnTheInstance());
        EXPECT_TRUE(run.RunUntil(open.read));
    };
    const auto refusedByName = [&](const std::string& name) {
        return [&log, name] { return log->Count(core::LogLevel::Error, name) > 0; };
    };
    for (const Open& open : std::vector<Open>{
             {"LoadConfigurationButton", "definitions.xlsx", definitions,
              [&] { return store->IsAvailable() && store->Find("Inspection") != nullptr; }},
             {"LoadConfigurationButton", "damaged.xlsx", "no workbook", refusedByName("damaged.xlsx")},
             {"LoadValuesButton", "damaged-values.xlsx", "no workbook", refusedByName("damaged-values.xlsx")},
             {"LoadChangesetButton", "damaged.json", "{\"Changes\": [", refusedByName("damaged.json")},
         }) {
        opened(open);
    }

    // Saves: one download each, which its reader takes.
    std::map<std::string, std::string> saved;
    for (const auto& [button, ending] :
         {std::pair{"ExportValuesButton", ".xlsx"}, std::pair{"ExportChangesetButton", ".json"}}) {
        SCOPED_TRACE(button);
        _channel->Sent.clear();
        ASSERT_NO_FATAL_FAILURE(click(button));
        const auto download = OneDownload(ending);
        ASSERT_TRUE(download);
        saved[ending] = Text(*download);
    }
    const fs::path state = run.Root / "state.xlsx";
    std::ofstream(state, std::ios::binary) << saved[".xlsx"];
    const std::string head = test::Python(run.Root, R"(import sys, openpyxl
print(openpyxl.load_workbook(sys.argv[1]).active.max_column > 0)
)",
                                          state.string());
    EXPECT_NE(head.find("True"), std::string::npos) << head;
    EXPECT_NO_THROW(attributes::CustomAttributePersistenceRepository::ParseChangeset(saved[".json"]));

    // The downloaded files come back in as the client's uploads.
    const int statesRead = log->Count(core::LogLevel::Info, "Loading attribute state: ");
    const int filesParsed =
        log->Count(core::LogLevel::Info, "CustomAttributePersistenceRepository: Parsing File");
    for (const Open& open : std::vector<Open>{
             {"LoadValuesButton", "state.xlsx", saved[".xlsx"],
              [&] { return log->Count(core::LogLevel::Info, "Loading attribute state: ") > statesRead; }},
             {"LoadChangesetButton", "changes.json", saved[".json"],
              [&] {
                  return log->Count(core::LogLevel::Info,
                                    "CustomAttributePersistenceRepository: Parsing File") > filesParsed + 1;
              }},
         }) {
        opened(open);
    }
    EXPECT_EQ(log->Count(core::LogLevel::Error, "state.xlsx"), 0);
    EXPECT_EQ(log->Count(core::LogLevel::Error, "changes.json"), 0);
}

// The sheets' isolation points: saved as a container the client downloads, which our reader takes, and
// loaded back from the client's upload; a damaged upload is refused by name.
TEST_F(BrowserClientFilesUiTest, TheIsolationPointsGoToTheClientAndComeBackFromItsUpload) {
    testing::ScopedLogCapture log;
    const std::string extension = annotations::IsolationPointHelper().Extension();
    shell::MenuCommands::Execute(interaction::UIID::SorviPidSaveIsolationPoints);
    const auto download = OneDownload("." + extension);
    ASSERT_TRUE(download);
    const std::string container = Text(*download);
    shared::SerializationContainer parsed;
    ASSERT_NO_THROW(parsed = shared::SerializationContainer::Parse(download->Data->Bytes));
    EXPECT_TRUE(parsed.FileDependencies.contains(annotations::IsolationPointHelper().StateFileName()));

    for (const auto& [name, content, loaded] :
         {std::tuple{"points." + extension, container, true},
          std::tuple{"damaged." + extension, std::string("no container"), false}}) {
        SCOPED_TRACE(name);
        _channel->Sent.clear();
        shell::MenuCommands::Execute(interaction::UIID::SorviPidLoadIsolationPoints);
        EXPECT_EQ(Upload(name, content), std::vector<std::string>{"." + extension});
        EXPECT_TRUE(NoDialogOnTheInstance());
        const std::string outcome =
            shell::Localize(loaded ? "App/IsolationPoints/TXT_Loaded" : "App/IsolationPoints/TXT_NotLoaded");
        EXPECT_TRUE(run.RunUntil([&] {
            const auto messages = shell::Statusbar::GetMessages(false);
            return std::any_of(messages.begin(), messages.end(), [&](const std::string& message) {
                return message.starts_with(outcome) && message.find(name) != std::string::npos;
            });
        })) << outcome;
        EXPECT_EQ(log->Count(core::LogLevel::Error, name) > 0, !loaded);
    }
}

// The animation player: the client's animation file is opened from its upload and saved back to it as a
// download that the animation reader takes; a damaged upload is refused by name.
TEST_F(BrowserClientFilesUiTest, TheAnimationPlayerOpensTheClientsUploadAndSavesToIt) {
    tools::animation::AnimationConfiguration configuration;
    configuration.Name = "Pump colours";
    const std::vector<std::uint8_t> animation =
        shared::PersistenceUtils::GetBytes(*configuration.ToContainer());
    testing::ScopedLogCapture log;
    // The player has no meta-object of its own: it is found by its name.
    auto* panel =
        dynamic_cast<tools::AnimationPlayerPanel*>(run.Window().findChild<QWidget*>("AnimationPlayer"));
    ASSERT_NE(panel, nullptr);
    for (const auto& [name, content, opened] :
         {std::tuple{"pump.qzrac", std::string(animation.begin(), animation.end()), true},
          std::tuple{"damaged.qzrac", std::string("no animation"), false}}) {
        SCOPED_TRACE(name);
        _channel->Sent.clear();
        shell::MenuCommands::Execute(interaction::UIID::LoadAnimationFile);
        EXPECT_FALSE(Upload(name, content).empty());
        EXPECT_TRUE(NoDialogOnTheInstance());
        if (opened) {
            EXPECT_TRUE(run.RunUntil([&] { return panel->NameText()->text() == "Pump colours"; }));
        } else {
            EXPECT_TRUE(run.RunUntil([&] {
                return log->Count(core::LogLevel::Error, std::string("Can't open the animation file ")) ==
                           1 &&
                       log->Count(core::LogLevel::Error, name) == 1;
            }));
        }
    }

    _channel->Sent.clear();
    shell::MenuCommands::Execute(interaction::UIID::SaveAnimationFile);
    const auto download = OneDownload(".qzrac");
    ASSERT_TRUE(download);
    auto saved = shared::SerializationContainer::Parse(download->Data->Bytes);
    EXPECT_EQ(tools::animation::AnimationConfiguration::Parse(&saved).Name, "Pump colours");
}

// The isometric sheets' batch file is read from the client's upload and the batch's PDF reaches the client as
// one download that pdfinfo reads; a damaged upload is refused by name. The custom attributes panel's
// "Save error log" gives the log as a download.
TEST_F(BrowserClientFilesUiTest, TheIsometricBatchAndTheErrorLogGoThroughTheClient) {
    testing::ScopedLogCapture log;
    auto* drawings = core::InstanceLocator::Resolve<pid::DrawingRepository>();
    ASSERT_NE(drawings, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return drawings->IsReady(); }));
    std::shared_ptr<pid::DrawingElement> sheet;
    for (const auto& drawing : drawings->GetDrawings()) {
        if (!sheet && drawing->FileName && !drawings->GetObjectIds(*drawing).empty()) {
            sheet = drawing;
        }
    }
    ASSERT_NE(sheet, nullptr);
    const std::string sheetPdf =
        output::TwoSidedISOManager::SheetData(sheet, *drawings,
                                              core::InstanceLocator::Resolve<model::ModelFilePathProvider>())
            .PdfFilePath;
    const auto pages = [](const std::string& info) {
        const auto at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
    };
    int status = 0;
    const int sheetPages = pages(testing::RunCommand("pdfinfo '" + sheetPdf + "' 2>&1", status));
    ASSERT_GT(sheetPages, 0) << sheetPdf;

    struct Batch {
        std::string name;
        std::string content;
        bool made;
    };
    for (const Batch& batch : std::vector<Batch>{
             {"damaged.xlsx", "no workbook", false},
             {"batch.txt", sheet->OriginalOrCurrentFileName() + "\r\n", true},
         }) {
        SCOPED_TRACE(batch.name);
        _channel->Sent.clear();
        shell::MenuCommands::Execute(interaction::UIID::LoadTwoSidedISOBatchFile);
        EXPECT_FALSE(Upload(batch.name, batch.content).empty());
        EXPECT_TRUE(NoDialogOnTheInstance());
        if (!batch.made) {
            EXPECT_TRUE(run.RunUntil([&] { return log->Count(core::LogLevel::Warning, batch.name) > 0; }));
            continue;
        }
        const auto download = OneDownload(".pdf");
        ASSERT_TRUE(download);
        const fs::path file = run.Root / "client-iso.pdf";
        std::ofstream(file, std::ios::binary) << Text(*download);
        EXPECT_EQ(pages(testing::RunCommand("pdfinfo '" + file.string() + "' 2>&1", status)), sheetPages + 1);
        EXPECT_TRUE(run.RunUntil(
            [&] { return log->Count(core::LogLevel::Info, "was sent to the browser client") > 0; }));
    }

    // A definition workbook with a refused row, so that the panel offers its error log.
    const std::string definitions = DefinitionWorkbook(run.Root / "refused.xlsx", {"Survey", "Name"});
    attributes::CustomAttributesPanel* panel = ShowCustomAttributes();
    ASSERT_NE(panel, nullptr);
    _channel->Sent.clear();
    QTest::mouseClick(panel->findChild<QPushButton*>("LoadConfigurationButton"), Qt::LeftButton);
    EXPECT_FALSE(Upload("refused.xlsx", definitions).empty());
    auto* saveLog = panel->findChild<QPushButton*>("SaveConfigLogButton");
    ASSERT_TRUE(run.RunUntil([&] { return saveLog->isVisible(); }));
    // The log is whole once the load has gone on to initiate the attribute it kept: on a busy machine
    // that line may come after the button shows.
    auto* shownLog = panel->findChild<QPlainTextEdit*>("ConfigurationLog");
    ASSERT_NE(shownLog, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return shownLog->toPlainText().contains("Initiating 1 custom attributes"); }));
    for (auto* message : run.Window().findChildren<QMessageBox*>("CustomAttributesMessage")) {
        message->close();
    }
    _channel->Sent.clear();
    QTest::mouseClick(saveLog, Qt::LeftButton);
    const auto download = OneDownload(".txt");
    ASSERT_TRUE(download);
    EXPECT_EQ(Text(*download), shownLog->toPlainText().toStdString());
    EXPECT_NE(Text(*download).find("Skipped line 3: "), std::string::npos) << Text(*download);
}

// The sketch tool bar's "Import OBJ" reads the client's upload: an OBJ file becomes an item of the sketch
// in front, and a file without faces is refused by its name with the sketch left as it was.
TEST_F(BrowserClientFilesUiTest, TheSketchesObjImportReadsTheClientsUpload) {
    sketches::SketchViewsController* views = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenSketchMode(views));
    sketches::SketchView& sketch = *views->Current();
    const auto items = [&] { return sketch.ItemsController()->Items().size(); };
    for (const auto& [name, content, made] :
         {std::tuple{"pump.obj", std::string("o Pump\nv 0 0 0\nv 1 0 0\nv 0 2 1\nf 1 2 3\n"), true},
          std::tuple{"faceless.obj", std::string("o Nothing\nv 0 0 0\n"), false}}) {
        SCOPED_TRACE(name);
        const std::size_t before = items();
        _channel->Sent.clear();
        ASSERT_NO_FATAL_FAILURE(Click("SketchImportObj"));
        const std::vector<std::string> kinds = Upload(name, content);
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), ".obj"), kinds.end());
        EXPECT_TRUE(NoDialogOnTheInstance());
        if (made) {
            EXPECT_TRUE(run.RunUntil([&] { return items() == before + 1; }));
            EXPECT_TRUE(sketch.UnReDoManager.CanUndo());
        } else {
            EXPECT_TRUE(run.RunUntil([&] { return MessageShown(name); })) << "refused by name";
            EXPECT_EQ(items(), before);
        }
    }
}

// The picture commands of the links and the animation editor's save: the link generator's QR code reaches
// the client as a PNG download that a QR decoder reads back as the link; the scanner decodes the client's
// uploaded picture and refuses a damaged one by its name; the editor's animation arrives as a download
// that the animation reader takes. None of them opens an instance dialog.
TEST_F(BrowserClientFilesUiTest, TheLinkPicturesAndTheEditedAnimationGoToTheClientAndComeFromIt) {
    const std::string link = "?Tag=P-101&CMD!Select";
    // The two link commands, as the program's start-up offers them.
    api::ApiCollaborators services;
    services.MainCamera = [this] { return &run.MainCamera(); };
    services.Selection = &run.ViewSelection();
    services.StartServer = false;
    const api::ApiInstallation commandApi = api::InstallApi(std::move(services));
    InstallLinkGenerator(run.Window(), commandApi);
    InstallQrScanner(run.Window(), commandApi);
    struct Uninstall {
        ~Uninstall() {
            api::UninstallLinkGenerator();
            shell::MenuCommands::Remove(interaction::UIID::QRDecodeView);
        }
    } uninstall;
    {
        SCOPED_TRACE("link generator");
        shell::MenuCommands::Execute(interaction::UIID::DeeplinkGeneratorView);
        QDialog* generator = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            generator = run.Window().findChild<QDialog*>("LinkGenerator");
            return generator != nullptr && generator->isVisible();
        }));
        auto* field = generator->findChild<QLineEdit*>("CustomLinkInputField");
        ASSERT_NE(field, nullptr);
        field->clear();
        QTest::keyClicks(field, QString::fromStdString(link));
        _channel->Sent.clear();
        QTest::mouseClick(generator->findChild<QAbstractButton*>("Save"), Qt::LeftButton);
        const auto download = OneDownload(".png");
        ASSERT_TRUE(download);
        const QImage code = QImage::fromData(download->Data->Bytes.data(),
                                             static_cast<int>(download->Data->Bytes.size()), "PNG");
        ASSERT_FALSE(code.isNull());
        // One pixel per module: shown large with a quiet zone, as a camera would see it printed.
        QImage shown(code.width() * 8 + 64, code.height() * 8 + 64, QImage::Format_RGB32);
        shown.fill(Qt::white);
        {
            QPainter painter(&shown);
            painter.drawImage(QPoint(32, 32), code.scaled(code.size() * 8, Qt::IgnoreAspectRatio,
                                                          Qt::FastTransformation));
        }
        const auto frame = api::CameraFrame::FromImage(shown, 1);
        EXPECT_EQ(model::ZXingBarcodeReader().Decode(frame.Pixels, frame.Width, frame.Height), link);
        generator->close();
    }
    {
        SCOPED_TRACE("QR scanner");
        const fs::path picture = run.Root / "scanned.png";
        int status = 0;
        const std::string output =
            testing::RunCommand("qrencode -s 4 -o '" + picture.string() + "' '" + link + "'", status);
        ASSERT_EQ(status, 0) << output;
        std::ifstream in(picture, std::ios::binary);
        const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(png.empty());
        shell::MenuCommands::Execute(interaction::UIID::QRDecodeView);
        api::QrScannerView* view = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            view = run.Window().findChild<api::QrScannerView*>("QrScannerView");
            return view != nullptr && view->isVisible();
        }));
        auto* scanStatus = view->findChild<QLabel*>("ScanStatus");
        ASSERT_NE(scanStatus, nullptr);
        for (const auto& [name, content, scanned] : {std::tuple{"damaged.png", std::string("no picture"), false},
                                                      std::tuple{"code.png", png, true}}) {
            SCOPED_TRACE(name);
            _channel->Sent.clear();
            ASSERT_NO_FATAL_FAILURE(Click("ScanPictures"));
            EXPECT_FALSE(Upload(name, content).empty());
            EXPECT_TRUE(NoDialogOnTheInstance());
            if (scanned) {
                EXPECT_TRUE(run.RunUntil([&] { return view->Scanned() == link; }));
            } else {
                // Refused in the user's language, by name.
                const std::string refusal = core::Format(
                    shell::ScriptLocalization::UIScripts_QRDecode_QRDecodeController::TXT_PictureCannotBeRead(),
                    name);
                EXPECT_TRUE(run.RunUntil([&] {
                    return scanStatus->text().toStdString() == refusal && !view->Scanned();
                })) << scanStatus->text().toStdString() << " / " << refusal;
                EXPECT_NE(refusal.find(name), std::string::npos);
            }
        }
        ASSERT_NO_FATAL_FAILURE(Click("CancelScan"));
    }
    {
        SCOPED_TRACE("animation editor");
        shell::MenuCommands::Execute(interaction::UIID::CreateAnimation);
        tools::AnimationEditorPanel* editor = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            editor = dynamic_cast<tools::AnimationEditorPanel*>(
                run.Window().findChild<QWidget*>("AnimationEditor"));
            return editor != nullptr && editor->isVisible() && editor->Controller() != nullptr;
        }));
        auto* animations = core::InstanceLocator::Resolve<tools::animation::AnimationPersistenceManager>();
        ASSERT_NE(animations, nullptr);
        ASSERT_TRUE(run.RunUntil([&] {
            return animations->CurrentConfiguration().get() == &editor->Controller()->Configuration();
        }));
        editor->Controller()->Configuration().Name = "Edited colours";
        _channel->Sent.clear();
        QTest::mouseClick(editor->Button("Save"), Qt::LeftButton);
        const auto download = OneDownload(".qzrac");
        ASSERT_TRUE(download);
        auto saved = shared::SerializationContainer::Parse(download->Data->Bytes);
        EXPECT_EQ(tools::animation::AnimationConfiguration::Parse(&saved).Name, "Edited colours");
    }
}

}  // namespace
}  // namespace qzr::app

namespace qzr::app {
namespace {

namespace EF = model::SerializationModel::ExternalFramework;

// The hosting program's shape export as it answers a spraying export: it writes the exchange file at the
// message's path (here the message's shape lines, then its property lines), fails with a cause, or takes
// the message and writes nothing.
class ExchangeFileHost final : public model::files::IShapeExportHost {
public:
    enum class Answer { Write, Fail, WriteNothing };

    void HandleMessage(std::string_view, std::span<const std::uint8_t> message,
                       const std::function<void(std::span<const std::uint8_t>)>&) override {
        const auto decoded = model::MeshSerializer::DeserializeAbstract<EF::MessageBase>(message);
        const auto* request = dynamic_cast<const EF::QzrcExport::QzrcShapeDefintionExport*>(decoded.get());
        if (request == nullptr || !request->OutputFile) {
            throw std::runtime_error("not a shape export");
        }
        paths.push_back(*request->OutputFile);
        if (answer == Answer::Fail) {
            throw std::runtime_error("the host's drive is full");
        }
        if (answer == Answer::Write) {
            written.clear();
            for (const auto* lines : {&request->Shapes, &request->Properties}) {
                for (const std::string& line : *lines) {
                    written += line + "\r\n";
                }
            }
            std::ofstream(*request->OutputFile, std::ios::binary) << written;
        }
    }

    Answer answer = Answer::Write;
    std::vector<std::string> paths;
    std::string written;
};

class BrowserClientSprayingFilesUiTest : public BrowserClientFilesUiTest {
protected:
    BrowserClientSprayingFilesUiTest() : BrowserClientFilesUiTest(test::TankAsLaserscan) {}
};

// A spraying's Save while the client holds control: the host writes the exchange file into a temporary
// file of the instance, which reaches the client as one download and then goes; a host that fails, or
// writes nothing, is told on the screen by its cause, sends nothing and leaves no temporary file.
TEST_F(BrowserClientSprayingFilesUiTest, TheSprayingsExportReachesTheClientAsOneDownload) {
    testing::ScopedLogCapture log;
    auto* controller = core::InstanceLocator::Resolve<tools::spraying::SprayingController>();
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    ASSERT_TRUE(controller != nullptr && tree != nullptr);
    ASSERT_NO_FATAL_FAILURE(Click("HeaderSpraying"));
    ASSERT_NO_FATAL_FAILURE(Click("SprayMode"));
    ASSERT_TRUE(run.RunUntil([&] { return controller->Active(); }));
    const auto object = tree->FindObject<tools::spraying::SprayingObject>(
        [](const tools::spraying::SprayingObject& o) { return o.CurrentlyEdited(); });
    ASSERT_NE(object, nullptr);
    // Paint the whole tank.
    core::ExecutionController::StartRoutine(controller->Spraying()->AddRange({0, 0, 0}, 10000.0F));
    ASSERT_TRUE(run.RunUntil([&] { return object->Element()->TriangleCount() > 0; }));
    ASSERT_NO_FATAL_FAILURE(Click("SprayMode"));
    ASSERT_TRUE(run.RunUntil([&] { return !controller->Active(); }));

    const auto host = std::make_shared<ExchangeFileHost>();
    controller->MutableDependencies().Exporter = std::make_shared<model::files::QzrcExporter>(
        host, core::InstanceLocator::Resolve<platform::IMessageBoxService>());
    struct Case {
        ExchangeFileHost::Answer answer;
        const char* told;  // the cause on the screen; none: the file is sent
    };
    for (const Case& c : {Case{ExchangeFileHost::Answer::Fail, "the host's drive is full"},
                          Case{ExchangeFileHost::Answer::WriteNothing, "wrote no file"},
                          Case{ExchangeFileHost::Answer::Write, nullptr}}) {
        SCOPED_TRACE(c.told != nullptr ? c.told : "written");
        host->answer = c.answer;
        const std::size_t before = host->paths.size();
        _channel->Sent.clear();
        tree->SaveObject(object);
        ASSERT_TRUE(run.RunUntil([&] { return host->paths.size() == before + 1; })) << "the host's message";
        const fs::path temporary = host->paths.back();
        EXPECT_TRUE(NoDialogOnTheInstance());
        if (c.told == nullptr) {
            const auto download = OneDownload(".qzrc");
            ASSERT_TRUE(download);
            EXPECT_EQ(Text(*download), host->written);
            EXPECT_TRUE(Text(*download).starts_with("{")) << "an object's header line first";
            EXPECT_NE(Text(*download).find("LaserscanUid\t"), std::string::npos);
            EXPECT_TRUE(run.RunUntil(
                [&] { return log->Count(core::LogLevel::Info, "was sent to the browser client") > 0; }));
        } else {
            ASSERT_TRUE(run.RunUntil([&] { return MessageShown(c.told); })) << "told by its cause";
            QTest::mouseClick(run.WaitForVisibleButton("OkButton"), Qt::LeftButton);
            EXPECT_TRUE(Downloads().empty());
        }
        EXPECT_TRUE(run.RunUntil([&] { return !fs::exists(temporary.parent_path()); }))
            << "the temporary file is gone: " << temporary;
        EXPECT_NE(temporary.string().find("Sprayings.qzrc"), std::string::npos) << "never a file of the client";
    }
}

}  // namespace
}  // namespace qzr::app

namespace qzr::app {
namespace {

// A tree object's Save (here a screenshot's) while the client holds control: the object writes its file for
// the client, which gets it as one download of the kind picked (an independent reader takes it), and no
// dialog opens on the instance.
TEST_F(BrowserClientFilesUiTest, ATreeObjectsSaveWritesItsFileForTheClient) {
    auto* trees = core::InstanceLocator::Resolve<trees::TreeManager>();
    ASSERT_NE(trees, nullptr);
    const auto shot = std::dynamic_pointer_cast<trees::PictureObject>(
        trees->AddNewObject(trees->DocumentRoot(), trees::ObjectTypes::Screenshot));
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return !shot->Content.empty(); })) << "the screenshot's picture";
    const struct {
        const char* kind;
        std::string reader;  // a command that reads the file, and what its output holds
        std::string holds;
    } cases[] = {
        {"jpg", "identify", "JPEG"},
        {"pdf", "pdfinfo", "Pages:           1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        _channel->Sent.clear();
        trees->SaveObject(shot);
        ASSERT_NO_FATAL_FAILURE(PickKind(c.kind));
        const auto download = OneDownload(std::string(".") + c.kind);
        ASSERT_TRUE(download);
        if (std::string(c.kind) == "jpg") {
            EXPECT_EQ(download->Data->Bytes, shot->Content) << "the picture as it is";
        }
        const fs::path file = run.Root / (std::string("saved.") + c.kind);
        std::ofstream(file, std::ios::binary) << Text(*download);
        int status = 0;
        const std::string read = testing::RunCommand(c.reader + " '" + file.string() + "' 2>&1", status);
        EXPECT_EQ(status, 0) << read;
        EXPECT_NE(read.find(c.holds), std::string::npos) << read;
    }
}

}  // namespace
}  // namespace qzr::app

namespace qzr::app {
namespace {

// The object tree panel's own Save and Load buttons while the client holds control: the ticked objects'
// project reaches the client as one download that parses as a project, and they count as saved once it
// went out; Load opens the client's upload of that project into the tree again.
TEST_F(BrowserClientFilesUiTest, TheTreePanelsSaveAndLoadGoThroughTheClient) {
    auto* show = run.Window().findChild<QAction*>("ShowObjectTree");
    auto* dock = run.Window().findChild<QDockWidget*>("ObjectTreeDock");
    ASSERT_TRUE(show != nullptr && dock != nullptr);
    if (!dock->isVisible()) {
        show->trigger();
    }
    trees::TreePanelController* panel = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        panel = qobject_cast<trees::TreePanelController*>(dock->widget());
        return dock->isVisible() && panel != nullptr && panel->Manager() != nullptr;
    }));
    trees::TreeManager* tree = panel->Manager();
    const auto folder = tree->AddNewObject(tree->DocumentRoot(), trees::ObjectTypes::Folder, std::string("Area 52"));
    ASSERT_TRUE(folder && folder->HasPendingChanges());
    const auto named = [&] {
        return tree->FindObject<trees::IBaseQZRObject>(
            [](const trees::IBaseQZRObject& o) { return o.Name() == "Area 52"; });
    };

    _channel->Sent.clear();
    QTest::mouseClick(panel->SaveButton, Qt::LeftButton);
    QTest::mouseClick(panel->ConfirmSaveButton, Qt::LeftButton);
    const auto project = OneDownload(".qzrf");
    ASSERT_TRUE(project);
    EXPECT_NO_THROW(shared::SerializationContainer::Parse(project->Data->Bytes, trees::SaveLoadManager::ReadLimits()));
    EXPECT_TRUE(run.RunUntil([&] { return !folder->HasPendingChanges(); })) << "saved once the client has it";

    tree->RemoveObject(folder);
    ASSERT_TRUE(run.RunUntil([&] { return named() == nullptr; }));
    _channel->Sent.clear();
    QTest::mouseClick(panel->LoadButton, Qt::LeftButton);
    const std::vector<std::string> kinds = Upload("area.qzrf", Text(*project));
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), ".qzrf"), kinds.end());
    EXPECT_TRUE(NoDialogOnTheInstance());
    EXPECT_TRUE(run.RunUntil([&] { return named() != nullptr; })) << "the client's project is opened";
}

// The packages panel's Load and Save while the client holds control: the client's packages file is read
// from its upload, and the packages go back to it as one download that holds them.
TEST_F(BrowserClientFilesUiTest, ThePackagesComeFromTheClientsUploadAndGoBackToIt) {
    shell::MenuCommands::Execute(interaction::UIID::ShowPackagesPanel);
    packages::PackagesPanel* panel = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        panel = run.Window().findChild<packages::PackagesPanel*>("PackagesPanel");
        return panel != nullptr && panel->isVisible();
    }));
    auto* rows = panel->findChild<QTreeWidget*>("PackagesTree");
    ASSERT_NE(rows, nullptr);
    const auto listed = [&] {
        for (QTreeWidgetItemIterator it(rows); *it != nullptr; ++it) {
            if ((*it)->text(0).startsWith("Client pumps")) {
                return true;
            }
        }
        return false;
    };
    _channel->Sent.clear();
    ASSERT_NO_FATAL_FAILURE(Click("LoadPackages"));
    const std::vector<std::string> kinds = Upload(
        "packages.json",
        R"({"Packages":{"Client pumps":{"Conditions":[{"Type":"Attribute","Parameters":["Type","==","Pump"]}]}}})");
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), ".json"), kinds.end());
    ASSERT_TRUE(run.RunUntil(listed)) << "the uploaded package is listed";

    _channel->Sent.clear();
    ASSERT_NO_FATAL_FAILURE(Click("SavePackages"));
    ASSERT_NO_FATAL_FAILURE(PickKind("json"));
    const auto saved = OneDownload(".json");
    ASSERT_TRUE(saved);
    const auto json = nlohmann::json::parse(Text(*saved), nullptr, false);
    ASSERT_TRUE(json.is_object()) << Text(*saved);
    EXPECT_TRUE(json.contains("Packages") && json["Packages"].contains("Client pumps")) << Text(*saved);
}

}  // namespace
}  // namespace qzr::app

namespace qzr::app {
namespace {

// The sketch's Save and Load while the client holds control: the sketch file is written for the client and
// arrives as one download (an archive Python's zipfile reads whole), and the client's upload of it opens as
// a sketch again with its item.
TEST_F(BrowserClientFilesUiTest, TheSketchFileGoesToTheClientAndOpensFromItsUpload) {
    sketches::SketchViewsController* views = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenSketchMode(views));
    sketches::SketchView* first = views->Current();
    _channel->Sent.clear();
    ASSERT_NO_FATAL_FAILURE(Click("SketchImportObj"));
    EXPECT_FALSE(Upload("pump.obj", "o Pump\nv 0 0 0\nv 1 0 0\nv 0 2 1\nf 1 2 3\n").empty());
    ASSERT_TRUE(run.RunUntil([&] { return first->ItemsController()->Items().size() == 1; }));

    _channel->Sent.clear();
    ASSERT_NO_FATAL_FAILURE(Click("SaveSketch"));
    ASSERT_NO_FATAL_FAILURE(PickKind("qzrsk"));
    const auto sketch = OneDownload(".qzrsk");
    ASSERT_TRUE(sketch);
    const fs::path file = run.Root / "client.qzrsk";
    std::ofstream(file, std::ios::binary) << Text(*sketch);
    EXPECT_EQ(test::Python(run.Root, "import sys, zipfile\nprint(zipfile.ZipFile(sys.argv[1]).testzip())\n",
                           file.string()),
              "None\n");

    _channel->Sent.clear();
    ASSERT_NO_FATAL_FAILURE(Click("LoadSketch"));
    const std::vector<std::string> kinds = Upload("pump.qzrsk", Text(*sketch));
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), ".qzrsk"), kinds.end());
    EXPECT_TRUE(NoDialogOnTheInstance());
    EXPECT_TRUE(run.RunUntil([&] {
        return views->Current() != nullptr && views->Current() != first &&
               views->Current()->ItemsController()->Items().size() == 1;
    })) << "the uploaded sketch opens with its item";
}

}  // namespace
}  // namespace qzr::app

namespace qzr::app {
namespace {

// The objects' DGN export while the client holds control: the design file (and its attribute files) are
// written for the client and arrive as downloads; GDAL's DGN driver reads the design file.
TEST_F(BrowserClientFilesUiTest, TheDgnExportReachesTheClientAsDownloadsThatGdalReads) {
    shell::MenuCommands::Execute(interaction::UIID::ExportObjects);
    auto* panel = run.WaitForVisible<output::ui::ObjectExportSettingsPanel>("ObjectExportSettings");
    ASSERT_NE(panel, nullptr);
    panel->Dropdown->setFocus();
    QTest::keyClick(panel->Dropdown, Qt::Key_End);
    ASSERT_EQ(panel->Dropdown->currentText().toStdString(), "Dgn");
    QTest::mouseClick(panel->WholePlantToggle, Qt::LeftButton);
    _channel->Sent.clear();
    QTest::mouseClick(panel->SaveButton, Qt::LeftButton);
    auto* exporter = core::InstanceLocator::Resolve<output::exporting::IDgnExporter>();
    ASSERT_NE(exporter, nullptr);
    std::vector<StreamingClientDownloadMessage> downloads;
    ASSERT_TRUE(run.RunUntil([&] {
        downloads = Downloads();
        return !exporter->Running() &&
               std::any_of(downloads.begin(), downloads.end(), [](const StreamingClientDownloadMessage& d) {
                   return d.FileName && d.FileName->ends_with(".dgn");
               });
    })) << "the design file";
    EXPECT_TRUE(NoDialogOnTheInstance());
    for (const auto& download : downloads) {
        ASSERT_TRUE(download.FileName && download.Data);
        std::ofstream(run.Root / *download.FileName, std::ios::binary) << Text(download);
        if (download.FileName->ends_with(".dgn")) {
            int status = 0;
            const std::string read =
                testing::RunCommand("ogrinfo -ro -al '" + (run.Root / *download.FileName).string() + "' 2>&1", status);
            EXPECT_EQ(status, 0) << read.substr(0, 2000);
            EXPECT_NE(read.find("Type (Integer) = "), std::string::npos) << "features of the plant" << read.substr(0, 2000);
        }
    }
}

}  // namespace
}  // namespace qzr::app

namespace qzr::app {
namespace {

// The tools menu's centre-of-gravity export while the client holds control: the workbook is written for the
// client and arrives as one download that openpyxl reads; the temporary file goes once it went out.
TEST_F(BrowserClientFilesUiTest, TheCentreOfGravityReportReachesTheClientAsOneWorkbook) {
    auto* layer = run.Window().findChild<tools::CenterOfGravityLayer*>("CenterOfGravityLayer");
    ASSERT_NE(layer, nullptr);
    ASSERT_NO_FATAL_FAILURE(Click("HeaderMeasure"));
    ASSERT_NO_FATAL_FAILURE(Click("CenterOfGravity"));
    ASSERT_TRUE(run.RunUntil([&] { return layer->Controller().HasResults(); }));
    _channel->Sent.clear();
    ASSERT_NO_FATAL_FAILURE(Click("TopToolsButton"));
    QAbstractButton* item = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        for (QWidget* list : run.Window().findChildren<QWidget*>("Tools List")) {
            for (QAbstractButton* entry : list->findChildren<QAbstractButton*>()) {
                item = list->isVisible() && entry->text() == "Export centre of gravity" ? entry : item;
            }
        }
        return item != nullptr;
    }));
    QTest::mouseClick(item, Qt::LeftButton);
    const auto report = OneDownload(".xlsx");
    ASSERT_TRUE(report);
    ASSERT_TRUE(run.RunUntil([&] { return !layer->Exporter().Running(); }));
    const fs::path file = run.Root / "client-cog.xlsx";
    std::ofstream(file, std::ios::binary) << Text(*report);
    EXPECT_EQ(
        test::Python(run.Root,
                     "import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).active['A1'].value)\n",
                     file.string()),
        "Center of Gravity analysis\n");
}

}  // namespace
}  // namespace qzr::app

namespace qzr::app {
namespace {

// Closes every file dialog of the instance's desktop that opens while it lives and counts them: a dialog
// that nobody in the test answers fails the test instead of waiting for ever.
class InstanceFileDialogs {
public:
    InstanceFileDialogs() : _native(!QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs)) {
        // A desktop's own dialog could not be closed from here.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
        _check.setInterval(20);
        QObject::connect(&_check, &QTimer::timeout, &_check, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(window);
                if (dialog != nullptr && dialog->isVisible()) {
                    ++_closed;
                    dialog->reject();
                }
            }
        });
        _check.start();
    }
    ~InstanceFileDialogs() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, !_native); }
    InstanceFileDialogs(const InstanceFileDialogs&) = delete;
    InstanceFileDialogs& operator=(const InstanceFileDialogs&) = delete;

    int Closed() const { return _closed; }

private:
    bool _native;
    int _closed = 0;
    QTimer _check;
};

// A ticket attachment while the client holds control: "Choose file" asks the client, and its upload, with
// its bytes, is the attachment; the instance opens no file dialog. Once control is back on the instance, the
// instance's own dialog asks and the client is asked nothing.
TEST_F(BrowserClientFilesUiTest, TheWorkflowAttachmentIsTheClientsUpload) {
    InstanceFileDialogs dialogs;
    QPointer<remote::ui::WorkflowAttachmentPopup> popup =
        remote::ui::WorkflowPopupFactory::ShowAttachmentPopup();
    ASSERT_NE(popup, nullptr);
    _channel->Sent.clear();
    QTest::mouseClick(popup->OpenButton, Qt::LeftButton);
    ASSERT_EQ(dialogs.Closed(), 0) << "the instance's own file dialog opened for the client";
    Upload("flange photo.jpg", "\xff\xd8\xff\xe0 corroded");
    EXPECT_TRUE(NoDialogOnTheInstance());
    ASSERT_TRUE(run.RunUntil([&] { return popup && popup->RequestPath != nullptr; }));
    EXPECT_EQ(popup->Filename->text(), "flange photo.jpg");
    const std::span<const std::uint8_t> bytes = shell::ClientUploadBytes(*popup->RequestPath);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\xff\xd8\xff\xe0 corroded");
    EXPECT_EQ(dialogs.Closed(), 0);

    _manager->ForceLocalInput();
    _channel->Sent.clear();
    QTest::mouseClick(popup->OpenButton, Qt::LeftButton);
    EXPECT_EQ(dialogs.Closed(), 1) << "the instance's own file dialog";
    EXPECT_TRUE(_channel->WholeMessages<remote::streaming::OpenFileRemoteMessage>(_log).empty());
    EXPECT_EQ(popup->Filename->text(), "flange photo.jpg") << "a cancelled dialog keeps the attachment";

    QTest::mouseClick(popup->CancelButton, Qt::LeftButton);
    EXPECT_TRUE(popup->isHidden());
    // The popup goes with the next pass of the event loop, which the test's frames stand in for.
    EXPECT_TRUE(run.RunUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return popup.isNull();
    }));
}

}  // namespace
}  // namespace qzr::app

namespace qzr::app {
namespace {

// The P&ID PDF export while the client holds control: one sheet arrives as one PDF, several sheets each as a
// PDF of its own, all read by pdfinfo; no file or folder dialog opens on the instance.
TEST_F(BrowserClientFilesUiTest, TheSheetsPdfsReachTheClientAsDownloadsThatPdfinfoReads) {
    ASSERT_NE(run.OpenFirstSheet(), nullptr);
    auto* repository = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
    ASSERT_NE(repository, nullptr);
    const std::size_t sheets = repository->GetAllDrawings().size();
    ASSERT_GT(sheets, 1U);
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "all sheets" : "the open sheet");
        _channel->Sent.clear();
        ASSERT_NO_FATAL_FAILURE(Click("SorviPidExportToPDF"));
        pid::PdfExportConfigurationDialog* dialog = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            dialog =
                run.Window().findChild<pid::PdfExportConfigurationDialog*>("PdfExportConfigurationDialog");
            return dialog != nullptr && dialog->isVisible();
        }));
        if (all) {
            QTest::mouseClick(dialog->SelectAllButton, Qt::LeftButton);
        }
        QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
        std::vector<StreamingClientDownloadMessage> downloads;
        ASSERT_TRUE(run.RunUntil([&] {
            downloads = Downloads();
            return downloads.size() == (all ? sheets : 1U);
        })) << downloads.size()
            << " downloads";
        EXPECT_TRUE(NoDialogOnTheInstance());
        std::set<std::string> names;
        for (const auto& download : downloads) {
            ASSERT_TRUE(download.FileName && download.Data);
            EXPECT_TRUE(download.FileName->ends_with(".pdf")) << *download.FileName;
            names.insert(*download.FileName);
            const fs::path file = run.Root / ("client-" + *download.FileName);
            std::ofstream(file, std::ios::binary) << Text(download);
            int status = 0;
            const std::string info = testing::RunCommand("pdfinfo '" + file.string() + "' 2>&1", status);
            EXPECT_EQ(status, 0) << info;
            EXPECT_NE(info.find("Pages:"), std::string::npos) << info;
        }
        EXPECT_EQ(names.size(), downloads.size()) << "each sheet under its own name";
    }
}

}  // namespace
}  // namespace qzr::app

namespace qzr::app {
namespace {

// The colour file selection's "Open local file" while the client holds control: the client's upload, a text
// colour file, colours the model; the instance opens no file dialog.
TEST_F(BrowserClientFilesUiTest, AColourFileFromTheClientsUploadColoursTheModel) {
    auto& elements = *core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    std::vector<model::elements::ElementIdentifier> drums;
    for (const auto& object : testing::SamplePlant::Build().Objects) {
        for (const auto& attribute : object.Attributes) {
            model::elements::ElementProperties properties;
            if (attribute.Key == "Type" && attribute.Value == "Drum" &&
                elements.GetThreeDElementStorage().TryGetElementProperties(object.Uid, properties)) {
                drums.push_back(properties.Id());
            }
        }
    }
    ASSERT_FALSE(drums.empty());
    const math::types::Color32 red(255, 0, 0, 255);
    shell::MenuCommands::Execute(interaction::UIID::LoadColorFile);
    QPushButton* open = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        for (auto* selection : run.Window().findChildren<QWidget*>("ColorFileSelection")) {
            auto* button = selection->findChild<QPushButton*>("OpenLocalFileButton");
            open = selection->isVisible() && button != nullptr && button->isVisible() ? button : open;
        }
        return open != nullptr;
    })) << "the colour file selection";
    _channel->Sent.clear();
    QTest::mouseClick(open, Qt::LeftButton);
    const std::vector<std::string> kinds = Upload("drums.txt", "#FF0000|Type=Drum\n");
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), ".txt"), kinds.end());
    EXPECT_TRUE(NoDialogOnTheInstance());
    EXPECT_TRUE(run.RunUntil([&] {
        return std::all_of(drums.begin(), drums.end(),
                           [&](const auto& drum) { return elements.GetFilledColor(drum) == red; });
    })) << "the drums are red";
}

}  // namespace
}  // namespace qzr::app
