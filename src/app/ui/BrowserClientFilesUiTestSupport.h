/*
 * Stands in for the browser client at the far end of a window run: SetUp opens a connection whose
 * back link writes to a recording channel, and the window's commands leave their messages there.
 * OneDownload and Upload poll that channel through run.RunUntil, and Upload also answers by way of
 * the back link. The recorded messages are state shared by the helpers, so _channel->Sent has to
 * be emptied before a command whose download is to be counted. The void helpers stop on fatal
 * assertions that leave only themselves, so callers wrap them in ASSERT_NO_FATAL_FAILURE.
 */
#pragma once

// The window of the sample plant while a remote browser client holds control, as the tests of the files
// that go to the client and come from its uploads drive it: the client's downloads read as text, its uploads
// handed in, and workbooks written by openpyxl.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDockWidget>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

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
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "annotations/sheets/IsolationPoints.h"
#include "api/ApiInstaller.h"
#include "api/ui/CameraSource.h"
#include "api/ui/QrGeneratorPanelController.h"
#include "api/ui/QrScannerView.h"
#include "app/ui/WindowTestSupport.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "attributes/ui/AttributesPanel.h"
#include "attributes/ui/CustomAttributesPanel.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "interaction/input/UiIds.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/QRDecodeAsyncJob.h"
#include "model/files/QzrcExport.h"
#include "model/schema/ExternalFrameworkMessages.h"
#include "model/schema/MeshSerializer.h"
#include "output/export/DgnExport.h"
#include "output/ui/ObjectExportSettingsPanel.h"
#include "output/ui/TwoSidedISOManager.h"
#include "packages/ui/PackagesPanel.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/ui/PdfExportDialog.h"
#include "platform/access/IMessageBoxService.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/DataChannelMessages.h"
#include "remote/streaming/DataChannels.h"
#include "remote/streaming/RecordingDataChannel.h"
#include "remote/streaming/RenderStreamingManager.h"
#include "remote/ui/BrowserClientFileIO.h"
#include "remote/ui/WorkflowPopups.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"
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
#include "tools/cog/COGExporter.h"
#include "tools/cog/CenterOfGravityController.h"
#include "tools/spraying/SprayingController.h"
#include "tools/spraying/SprayingObject.h"
#include "tools/ui/AnimationEditorPanel.h"
#include "tools/ui/AnimationPlayerPanel.h"
#include "tools/ui/CenterOfGravityLayer.h"
#include "trees/PictureObject.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/ui/TreePanelController.h"

namespace qzr::app {

// The tools menu's QR code scanner as the program's start-up installs it.
void InstallQrScanner(MainWindow& window, const api::ApiInstallation& commandApi);

}  // namespace qzr::app

namespace qzr::app::browser_client_files_ui {

namespace fs = std::filesystem;
using remote::streaming::StreamingClientDownloadMessage;

// Copies the bytes unchanged, zeros included, so binary files survive. A message without Data
// gives the same empty string as an empty file; OneDownload has already turned both away.
inline std::string Text(const StreamingClientDownloadMessage& download) {
    return download.Data ? std::string(download.Data->Bytes.begin(), download.Data->Bytes.end())
                         : std::string();
}

// A custom attributes definition workbook of free-text attributes of the `names`, written to `file`; its
// bytes.
inline std::string DefinitionWorkbook(const fs::path& file, const std::vector<std::string>& names) {
    std::string rows;
    int id = 0;
    for (const std::string& name : names) {
        // Each name becomes one Python line with twelve values for the twelve header columns, so
        // 'Tag' falls under SourceAttribute and '20' under Parameter1. For {"Survey", "Name"} the
        // ids are 1 and 2, and "Name" lands in sheet row 3, below the header. Names stand inside
        // single quotes in the script and must hold no apostrophe or backslash.
        rows += "ws.append([" + std::to_string(++id) + ", '" + name +
                "', 'Tag', None, None, 'FreeText', None, '20', None, None, None, None])\n";
    }
    // The rows are spliced in between the header and the save, at the script's top level, so they
    // must not be indented. The path travels as an argument and needs no quoting.
    test::Python(file.parent_path(), R"(import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'Definition'
ws.append(['Id', 'Name', 'SourceAttribute', 'TargetAttribute', 'Filter', 'DataType', 'DefaultValue',
           'Parameter1', 'Parameter2', 'Parameter3', 'ReadOnly', 'AutoLabeling_Filter'])
)" + rows + "wb.save(sys.argv[1])\n",
                 file.string());
    std::ifstream workbook(file, std::ios::binary);
    // When the script wrote no file the stream never opens and the result is an empty string,
    // which a caller can test for.
    return std::string((std::istreambuf_iterator<char>(workbook)), {});
}

// The connection and the recording channel belong to one test. TearDown undoes what SetUp put into
// services that are reached through static calls.
class BrowserClientFilesUiTest : public ::testing::Test {
protected:
    BrowserClientFilesUiTest() = default;
    // This initializer takes the place of the one at the declaration of run, so only one window
    // run is built, with the changed plant.
    explicit BrowserClientFilesUiTest(const test::SampleWindowRun::PlantChange& plant)
        : run("qzr-client-files-ui", plant) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
        _manager = core::InstanceLocator::Resolve<remote::streaming::RenderStreamingManager>();
        ASSERT_NE(_manager, nullptr);
        // The file dialogs of the clients, as the program's window installs them.
        if (core::InstanceLocator::Resolve<shell::IBrowserClientFileIO>() == nullptr) {
            // Filled only when no file service was registered yet. TearDown takes a non-null
            // _installed as the sign that the registration is this fixture's to remove.
            _installed =
                std::make_shared<remote::ui::BrowserClientFileIO>(*_manager, run.Root / "client-cache");
            core::InstanceLocator::RegisterInstance<shell::IBrowserClientFileIO>(_installed, false);
        }
        remote::streaming::RenderStreamingConnectionInfo& connection =
            _manager->GetConnection("files-client");
        _backLink = std::make_shared<remote::streaming::RemoteBackLink>(_channel, _log);
        connection.BackLink = _backLink;
        connection.SetRemoteInput(true);
        // Stops here if the file service would not turn to the client; otherwise the commands
        // under test would fail later and less clearly.
        ASSERT_TRUE(core::InstanceLocator::Resolve<shell::IBrowserClientFileIO>()->UseBrowserClientIO());
        // Ctrl+S and Ctrl+O are sent as key clicks, and Qt runs a window's shortcuts only while
        // that window is active.
        run.Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&run.Window()));
    }
    // GoogleTest calls this even after a fatal failure in SetUp, hence the checks for null. The
    // connection name must match the one SetUp used.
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
        // A chooser service that cannot be resolved counts as a failure too, so the check cannot
        // pass merely because there was nothing to ask.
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
            // Read afresh on each pass, so the list always reflects the whole recording. The wait
            // ends with the first complete download, and the count below is taken at that moment.
            downloads = Downloads();
            return !downloads.empty();
        })) << "the download";
        EXPECT_EQ(downloads.size(), 1U);
        // The size is tested first because EXPECT_EQ does not leave the function: downloads[0] may
        // be touched only when there is exactly one, and the optional fields only once they are
        // known to be set.
        if (downloads.size() != 1U || !downloads[0].FileName || !downloads[0].FileName->ends_with(ending) ||
            !downloads[0].Data || downloads[0].Data->Bytes.empty()) {
            ADD_FAILURE() << "no " << ending << " file: "
                          << (downloads.empty() ? std::string() : downloads[0].FileName.value_or(""));
            return std::nullopt;
        }
        // Length counts the file's own bytes, not its Base64 text: a file of 3 bytes has Length 3,
        // though it travels as 4 characters. A mismatch fails the test but still returns the
        // download.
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
        // ASSERT macros cannot be used in a function that returns a value, so this check keeps
        // front() below from reading an empty list.
        if (asked.empty()) {
            return {};
        }
        remote::streaming::StreamingClientUploadMessage file;
        // The name goes out with a Windows folder in front: "plant.qzrf" is sent as
        // C:\Users\someone\plant.qzrf. The tests look for the bare name in the messages that
        // follow.
        file.FileName = "C:\\Users\\someone\\" + name;
        file.Data = remote::streaming::Base64Bytes{std::vector<std::uint8_t>(content.begin(), content.end())};
        file.Length = static_cast<std::int32_t>(content.size());
        // The answer passes through the message factory and enters the back link as envelope
        // bytes, so the decoding of uploads is exercised as well. Each envelope the factory hands
        // over is forwarded in turn.
        remote::streaming::DataChannelMessageFactory::SerializeMessage(
            file, [&](const std::string& envelope) {
                _backLink->OnStreamingClientUpload(
                    std::vector<std::uint8_t>(envelope.begin(), envelope.end()));
            });
        // Drops the request just answered, so that the next Upload cannot mistake it for a new
        // one; the loop over the links files relies on this, as it does not clear the channel
        // itself. Messages recorded while the upload was being handed over go too.
        _channel->Sent.clear();
        // A request that names no extensions gives an empty list, just as a missing request does.
        return asked.front().Extensions.value_or(std::vector<std::string>{});
    }

    // Clicks the window's button `name` once it shows, as the client's user does.
    void Click(const char* name) {
        QAbstractButton* button = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            // Looked up again on each pass, because the button may be created only during the
            // wait. findChild gives a single match, so the name should be unique among the
            // window's buttons.
            button = run.Window().findChild<QAbstractButton*>(name);
            return button != nullptr && button->isVisible();
        })) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The settings panel's button `name`, clicked with the panel open.
    void ClickInSettings(const char* name) {
        const auto* panel = run.Window().findChild<QWidget*>("SettingsPanel");
        // A panel already showing is left alone, so two calls in a row go straight to the button.
        // After opening it, the second Click waits until the button is visible.
        if (panel == nullptr || !panel->isVisible()) {
            ASSERT_NO_FATAL_FAILURE(Click("SettingsButton"));
        }
        ASSERT_NO_FATAL_FAILURE(Click(name));
    }
    // Goes on in the dialog of configuration areas with the areas it offers.
    void ContinueWithTheAreas() {
        QWidget* dialog = nullptr;
        // On an import the dialog comes up only once the upload has been read, so it has to be
        // waited for.
        ASSERT_TRUE(run.RunUntil([&] {
            dialog = run.Window().findChild<QWidget*>("ConfigAreaSelection");
            return dialog != nullptr && dialog->isVisible();
        })) << "the areas of the configuration";
        QTest::mouseClick(dialog->findChild<QAbstractButton*>("ButtonContinue"), Qt::LeftButton);
    }

    // The side menu's custom attributes panel, opened; none when it does not show.
    attributes::CustomAttributesPanel* ShowCustomAttributes() {
        run.Commands().Execute(interaction::UIID::ShowCustomAttributePanel);
        attributes::CustomAttributesPanel* panel = nullptr;
        EXPECT_TRUE(run.RunUntil([&] {
            for (auto* shown : run.Window().findChildren<attributes::CustomAttributesPanel*>()) {
                // Hidden panels of this type are passed over, and the last visible one wins. After
                // a timeout the result is null, which callers must check.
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
                // The label must equal the kind exactly, case included: "pdf" does not match
                // "PDF". An entry without a check box keeps the wait going.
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
        // The controller is handed back through the reference because ASSERT macros need a void
        // function.
        ASSERT_TRUE(run.RunUntil([&] {
            return (views = core::InstanceLocator::Resolve<sketches::SketchViewsController>()) != nullptr;
        }));
        auto* open = run.Window().findChild<QAbstractButton*>("OpenSketchMode");
        // The header is clicked only while the button is missing or hidden; the Click after it
        // then waits for the button to show.
        if (open == nullptr || !open->isVisible()) {
            ASSERT_NO_FATAL_FAILURE(Click("HeaderGeneral"));
        }
        ASSERT_NO_FATAL_FAILURE(Click("OpenSketchMode"));
        // Callers dereference Current() right away, so the sketch must exist before this returns.
        ASSERT_TRUE(run.RunUntil([&] { return views->Current() != nullptr; }));
    }

    // A message box of the window shows a message with `text` in it.
    bool MessageShown(const std::string& text) {
        for (auto* label : run.Window().findChildren<QLabel*>("Message")) {
            // Only visible labels count, so a closed box that still exists cannot pass for a new
            // message.
            if (label->isVisible() && label->text().toStdString().find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Picks the first panel that has an export button, whether or not it is visible, and gives
    // null when there is none.
    attributes::AttributesPanel* Attributes() {
        for (auto* panel : run.Window().findChildren<attributes::AttributesPanel*>()) {
            if (panel->ExportLinksButton() != nullptr) {
                return panel;
            }
        }
        return nullptr;
    }

    // Declared first and so destroyed last: the channel, the back link and the file service are
    // released while the window run still exists.
    test::SampleWindowRun run{"qzr-client-files-ui"};
    remote::signalling::SignalingLog _log;
    std::shared_ptr<remote::streaming::RecordingChannel> _channel =
        std::make_shared<remote::streaming::RecordingChannel>("backlink");
    std::shared_ptr<remote::streaming::RemoteBackLink> _backLink;
    // Not owned; null until SetUp has resolved it.
    remote::streaming::RenderStreamingManager* _manager = nullptr;
    std::shared_ptr<shell::IBrowserClientFileIO> _installed;
};

}  // namespace qzr::app::browser_client_files_ui
