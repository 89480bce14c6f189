// The export of model objects as a user meets it in the running window: the menu's "Export objects"
// opens the panel with the OBJ options, the drop-down switches the options shown, Save without a usable
// selection says so and keeps the panel, and Save with the selected object (or the whole plant) asks the
// shell's file chooser for the file (a browser client in control its own). The written OBJ file is read
// back by assimp.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/ui/WindowTestSupport.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "model/elements/MasterElementStorage.h"
#include "output/export/ObjectImporterAndExporter.h"
#include "output/ui/ObjectExportSettingsPanel.h"
#include "platform/settings/MiscDataRepository.h"
#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/DataChannelMessages.h"
#include "remote/streaming/DataChannels.h"
#include "remote/streaming/RecordingDataChannel.h"
#include "remote/streaming/RenderStreamingManager.h"
#include "remote/ui/BrowserClientFileIO.h"
#include "shell/IAvatarController.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/InputInterceptor.h"
#include "testing/base/RunCommand.h"
#include "tools/walking/AvatarController.h"
#include "tools/walking/AvatarSelection.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::output::ui {
namespace {

namespace fs = std::filesystem;

// The downloads a client received whole on `channel`, in the order they began (large ones come in pieces).
std::vector<remote::streaming::StreamingClientDownloadMessage> Downloads(
    const remote::streaming::RecordingChannel& channel, const remote::signalling::SignalingLog& log) {
    return channel.WholeMessages<remote::streaming::StreamingClientDownloadMessage>(log);
}

class ObjectExportUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(run.WaitUntilLoaded());
        _out = run.Root.parent_path() / ("qzr-obj-out-" + std::to_string(::getpid()));
        fs::remove_all(_out);
        fs::create_directories(_out);
        platform::MiscDataRepository::SetLastFileBrowserPath(_out.string());
    }
    void TearDown() override { fs::remove_all(_out); }

    ObjectExportSettingsPanel* OpenPanel() {
        EXPECT_TRUE(run.Commands().Has(interaction::UIID::ExportObjects));
        run.Commands().Execute(interaction::UIID::ExportObjects);
        return run.WaitForVisible<ObjectExportSettingsPanel>("ObjectExportSettings");
    }

    void SaveAs(ObjectExportSettingsPanel* panel, const char* name) {
        QTest::mouseClick(panel->SaveButton, Qt::LeftButton);
        shell::FileBrowser* browser = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
            browser = files != nullptr ? files->CurrentFileBrowser() : nullptr;
            return browser != nullptr && browser->FilenameInput->isVisible();
        }));
        browser->FilenameInput->clear();
        QTest::keyClicks(browser->FilenameInput, name);
        QTest::keyClick(browser->FilenameInput, Qt::Key_Return);
    }

    std::string ReadFile(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Waits for the export to end and for its message; the message's text.
    std::string Finished() {
        auto* exporter = core::InstanceLocator::Resolve<exporting::ObjectImporterAndExporter>();
        EXPECT_NE(exporter, nullptr);
        EXPECT_TRUE(run.RunUntil([&] { return exporter != nullptr && !exporter->IsBusy(); }));
        QLabel* message = run.WaitForVisible<QLabel>("Message");
        return message != nullptr ? message->text().toStdString() : std::string();
    }

    void ImportAndPlaceCrate();

    app::test::SampleWindowRun run{"qzr-obj-export-ui"};
    fs::path _out;
};

TEST_F(ObjectExportUiTest, TheDropDownShowsTheOptionsOfTheChosenTypeAndSaveNeedsAnObject) {
    run.ViewSelection().ClearSelection();
    ObjectExportSettingsPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->Dropdown->count(), 3);
    EXPECT_EQ(panel->Dropdown->itemText(0).toStdString(), "Obj");
    EXPECT_EQ(panel->Dropdown->itemText(2).toStdString(), "Dgn");
    EXPECT_TRUE(panel->ObjExportSettingsContent->isVisible());
    EXPECT_FALSE(panel->DgnExportSettingsContent->isVisible());
    panel->Dropdown->setFocus();
    QTest::keyClick(panel->Dropdown, Qt::Key_Down);
    QTest::keyClick(panel->Dropdown, Qt::Key_Down);
    EXPECT_EQ(panel->Dropdown->currentText().toStdString(), "Dgn");
    EXPECT_TRUE(panel->DgnExportSettingsContent->isVisible());
    EXPECT_FALSE(panel->ObjExportSettingsContent->isVisible());
    EXPECT_EQ(panel->CurrentSetting().FileType(), exporting::ExportFileType::Dgn);
    QTest::keyClick(panel->Dropdown, Qt::Key_Up);
    EXPECT_TRUE(panel->FbxExportSettingsContent->isVisible());
    QTest::keyClick(panel->Dropdown, Qt::Key_Up);
    EXPECT_TRUE(panel->ObjExportSettingsContent->isVisible());

    // Nothing selected: the panel stays open with the error.
    QTest::mouseClick(panel->SaveButton, Qt::LeftButton);
    QLabel* message = run.WaitForVisible<QLabel>("Message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text().toStdString(), "Select at least one object.");
    EXPECT_TRUE(panel->isVisible());
    QTest::mouseClick(panel->CancelButton, Qt::LeftButton);
    EXPECT_TRUE(
        run.RunUntil([&] { return run.Window().findChild<ObjectExportSettingsPanel*>() == nullptr; }));
}

TEST_F(ObjectExportUiTest, TheSelectedObjectIsWrittenAsAnObjFileThatAssimpReads) {
    const auto element = run.SelectBiggestElement();
    const std::string uid =
        core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()->GetUid(element).ToString();
    ObjectExportSettingsPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->ObjSwapYzToggle, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(SaveAs(panel, "biggest"));
    EXPECT_EQ(Finished(), "The object was exported.\nSaved as " + (_out / "biggest.obj").string());
    const fs::path obj = _out / "biggest.obj";
    ASSERT_TRUE(fs::exists(obj));
    ASSERT_TRUE(fs::exists(_out / "biggest.mtl"));
    const std::string text = ReadFile(obj);
    EXPECT_NE(text.find("\nmtllib ./biggest.mtl\no biggest\n"), std::string::npos);
    EXPECT_NE(text.find("\ng " + uid + "\n"), std::string::npos);
    int status = 0;
    const std::string report = testing::RunCommand("assimp info '" + obj.string() + "' 2>&1", status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find("Importing file ...                   OK"), std::string::npos) << report;
    EXPECT_EQ(report.find("\nFaces:              0\n"), std::string::npos) << report;
}

TEST_F(ObjectExportUiTest, TheWholePlantIsExportedWithoutASelection) {
    run.ViewSelection().ClearSelection();
    ObjectExportSettingsPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->WholePlantToggle, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(SaveAs(panel, "plant"));
    const std::string message = Finished();
    const std::string where = "\nSaved as " + (_out / "plant.obj").string();
    EXPECT_TRUE(message == "The object was exported." + where ||
                message == "The objects are larger than the allowed size." + where)
        << message;
    const std::string text = ReadFile(_out / "plant.obj");
    std::size_t groups = 0;
    for (auto at = text.find("\ng "); at != std::string::npos; at = text.find("\ng ", at + 1)) {
        ++groups;
    }
    EXPECT_GT(groups, 10U) << "every object of the plant with a mesh";
}

// With a browser client of the streaming instance in control, the export goes to the client: the swap
// question is asked even though the option is off, the OBJ file and then its MTL file arrive over the
// client's back link as downloads that assimp reads, and the instance keeps no file of them.
TEST_F(ObjectExportUiTest, ABrowserClientInControlReceivesTheExportAsDownloads) {
    auto* manager = core::InstanceLocator::Resolve<remote::streaming::RenderStreamingManager>();
    ASSERT_NE(manager, nullptr);
    // The file dialogs of the clients, as the program's window installs them.
    std::shared_ptr<shell::IBrowserClientFileIO> installed;
    if (core::InstanceLocator::Resolve<shell::IBrowserClientFileIO>() == nullptr) {
        installed = std::make_shared<remote::ui::BrowserClientFileIO>(*manager, _out / "client-cache");
        core::InstanceLocator::RegisterInstance<shell::IBrowserClientFileIO>(installed, false);
    }
    auto* clientFiles = core::InstanceLocator::Resolve<shell::IBrowserClientFileIO>();
    remote::signalling::SignalingLog log;
    auto channel = std::make_shared<remote::streaming::RecordingChannel>("backlink");
    remote::streaming::RenderStreamingConnectionInfo& connection = manager->GetConnection("export-client");
    connection.BackLink = std::make_shared<remote::streaming::RemoteBackLink>(channel, log);
    connection.SetRemoteInput(true);
    struct Disconnect {
        remote::streaming::RenderStreamingManager* manager;
        std::shared_ptr<shell::IBrowserClientFileIO> installed;
        ~Disconnect() {
            manager->ForceLocalInput();
            manager->RemoveConnection("export-client");
            if (installed) {
                core::InstanceLocator::UnregisterInstance<shell::IBrowserClientFileIO>(installed.get());
            }
        }
    } disconnect{manager, installed};
    ASSERT_TRUE(clientFiles->UseBrowserClientIO());
    const fs::path cache = clientFiles->TemporaryCachePath();

    const auto element = run.SelectBiggestElement();
    const std::string uid =
        core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()->GetUid(element).ToString();
    auto* exporter = core::InstanceLocator::Resolve<exporting::ObjectImporterAndExporter>();
    ASSERT_NE(exporter, nullptr);
    const std::string name = exporter->SuggestedFileName({element});
    ObjectExportSettingsPanel* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->ObjSwapYzToggle->isChecked());
    QTest::mouseClick(panel->SaveButton, Qt::LeftButton);
    QPushButton* swap = run.WaitForVisibleButton("YesButton");
    ASSERT_NE(swap, nullptr) << "the swap question";
    QTest::mouseClick(swap, Qt::LeftButton);
    std::vector<remote::streaming::StreamingClientDownloadMessage> downloads;
    ASSERT_TRUE(run.RunUntil([&] {
        downloads = Downloads(*channel, log);
        return downloads.size() >= 2;
    })) << "two downloads";
    EXPECT_FALSE(exporter->IsBusy());
    ASSERT_EQ(downloads.size(), 2U);
    ASSERT_EQ(downloads[0].FileName, name + ".obj");
    ASSERT_EQ(downloads[1].FileName, name + ".mtl");
    ASSERT_TRUE(downloads[0].Data && downloads[1].Data);
    const std::string obj(downloads[0].Data->Bytes.begin(), downloads[0].Data->Bytes.end());
    const std::string mtl(downloads[1].Data->Bytes.begin(), downloads[1].Data->Bytes.end());
    EXPECT_EQ(obj.rfind("\xEF\xBB\xBF\nmtllib ./" + name + ".mtl\no " + name + "\n", 0), 0U)
        << obj.substr(0, 80);
    EXPECT_NE(obj.find("\ng " + uid + "\n"), std::string::npos);
    EXPECT_NE(mtl.find("newmtl material0\n"), std::string::npos) << mtl;
    EXPECT_TRUE(!fs::exists(cache) || fs::is_empty(cache)) << "nothing is written on the instance";

    // The client's two files, side by side, as a reader finds them.
    for (const auto& download : downloads) {
        std::ofstream file(_out / *download.FileName, std::ios::binary);
        file.write(reinterpret_cast<const char*>(download.Data->Bytes.data()),
                   static_cast<std::streamsize>(download.Data->Bytes.size()));
    }
    int status = 0;
    const std::string report =
        testing::RunCommand("assimp info '" + (_out / (name + ".obj")).string() + "' 2>&1", status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find("Importing file ...                   OK"), std::string::npos) << report;
    EXPECT_EQ(report.find("\nFaces:              0\n"), std::string::npos) << report;
}

// The menu's "Import object" with `crate.obj` of the out folder picked in the open dialog, and the
// imported object put down at the centre of the screen.
void ObjectExportUiTest::ImportAndPlaceCrate() {
    {
        std::ofstream file(_out / "crate.obj", std::ios::binary);
        file << "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\nv 0 0 3\nf 1 2 3 4\nf 1 2 5\n";
    }
    ASSERT_TRUE(run.Commands().Has(interaction::UIID::ImportObject));
    run.Commands().Execute(interaction::UIID::ImportObject);
    // The file is picked in the open dialog's list and confirmed.
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    ASSERT_NE(files, nullptr);
    shell::FileBrowser* browser = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        browser = files->CurrentFileBrowser();
        return browser != nullptr && browser->FilenameInput->isVisible() &&
               !browser->fileContent->findItems("crate.obj", Qt::MatchExactly).empty();
    }));
    const auto items = browser->fileContent->findItems("crate.obj", Qt::MatchExactly);
    QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                      browser->fileContent->visualItemRect(items[0]).center());
    QTest::mouseClick(browser->SelectButton, Qt::LeftButton);
    auto* avatars = core::InstanceLocator::Resolve<tools::AvatarController>();
    ASSERT_NE(avatars, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return avatars->PlacementInProgress(); }));
    engine::SceneObject* crate = avatars->TemporaryAvatarObject();
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->name(), "Avatar");

    // The blocker over the screen hands the press and the release to the placement.
    QWidget* blocker = nullptr;
    ASSERT_TRUE(run.RunUntil([&] {
        engine::SceneObject* object = engine::SceneObject::Find("Blocker");
        auto* interceptor = object != nullptr ? object->GetComponent<shell::InputInterceptor>() : nullptr;
        blocker = interceptor != nullptr ? interceptor->Image.data() : nullptr;
        return blocker != nullptr && blocker->isVisible();
    }));
    const QPoint centre = blocker->rect().center();
    QTest::mousePress(blocker, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(blocker, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(run.RunUntil([&] { return !avatars->PlacementInProgress(); }));
}

// The menu's "Import object": the chosen OBJ file becomes a custom avatar that follows the pointer over
// the view until the user lets go.
TEST_F(ObjectExportUiTest, AnImportedObjFileIsPlacedAsACustomAvatar) {
    ASSERT_NO_FATAL_FAILURE(ImportAndPlaceCrate());
    auto* avatars = core::InstanceLocator::Resolve<tools::AvatarController>();
    ASSERT_EQ(avatars->PlacedAvatars().size(), 1U);
    EXPECT_EQ(avatars->PlacedAvatars()[0].Type(), tools::CharacterType::Custom);
    EXPECT_EQ(avatars->PlacedAvatars()[0].CustomPath(), (_out / "crate.obj").string());
}

// Placed figures, a built-in worker and the imported crate, are kept with the project: saved, deleted and
// the project opened again, both stand where they stood, turned as they were.
TEST_F(ObjectExportUiTest, PlacedAvatarsComeBackWhenTheProjectIsOpenedAgain) {
    ASSERT_NO_FATAL_FAILURE(ImportAndPlaceCrate());
    auto* avatars = core::InstanceLocator::Resolve<tools::AvatarController>();
    auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
    auto* projects = core::InstanceLocator::Resolve<trees::SaveLoadManager>();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(projects, nullptr);
    // A worker from the avatar list, put down left of the centre and turned.
    avatars->ActivatePickup(tools::CharacterType::Worker);
    const math::types::Vector2 left(static_cast<float>(run.View().width()) * 0.3F,
                                    static_cast<float>(run.View().height()) * 0.5F);
    avatars->OnPointerDown(left);
    avatars->OnPointerUp(left);
    ASSERT_EQ(avatars->PlacedAvatars().size(), 2U);
    engine::SceneObject* worker = avatars->PlacedAvatars()[1].AvatarObject();
    ASSERT_NE(worker, nullptr);
    worker->transform().setLocalRotation(math::types::Quaternion::Euler(0.0F, 90.0F, 0.0F));
    const auto stood = [&](std::size_t i) -> engine::Transform& {
        return avatars->PlacedAvatars()[i].AvatarObject()->transform();
    };
    const math::types::Vector3 cratePlace = stood(0).position();
    const math::types::Vector3 workerPlace = stood(1).position();
    const math::types::Quaternion workerTurn = stood(1).localRotation();

    const std::string path = (_out / "site.qzrf").string();
    ASSERT_TRUE(projects->Save(path, tree->DocumentRoot()));
    while (!avatars->PlacedAvatars().empty()) {
        avatars->DeleteAvatar(
            avatars->PlacedAvatars().front().AvatarObject()->GetComponent<tools::AvatarSelection>());
    }
    run.Frames(2);
    bool loaded = false;
    ASSERT_TRUE(projects->Load(path, tree->DocumentRoot(), [&](bool ok) { loaded = ok; }));
    ASSERT_TRUE(run.RunUntil([&] { return loaded && avatars->PlacedAvatars().size() == 2U; }))
        << avatars->PlacedAvatars().size() << " figures";
    // The worker is made at once, the crate once its file is imported again.
    const tools::Avatar* crate = nullptr;
    const tools::Avatar* again = nullptr;
    for (const tools::Avatar& avatar : avatars->PlacedAvatars()) {
        (avatar.Type() == tools::CharacterType::Custom ? crate : again) = &avatar;
    }
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Type(), tools::CharacterType::Worker);
    // The crate's file, now by its address.
    EXPECT_TRUE(crate->CustomPath() && crate->CustomPath()->ends_with((_out / "crate.obj").string()))
        << crate->CustomPath().value_or("none");
    EXPECT_LT((again->AvatarObject()->transform().position() - workerPlace).magnitude(), 1e-3F);
    EXPECT_LT((crate->AvatarObject()->transform().position() - cratePlace).magnitude(), 1e-3F);
    const math::types::Quaternion turn = again->AvatarObject()->transform().localRotation();
    EXPECT_NEAR(std::abs(math::types::Quaternion::Dot(turn, workerTurn)), 1.0F, 1e-4F);
    EXPECT_TRUE(again->AvatarObject()->activeInHierarchy()) << "shown";
}

}  // namespace
}  // namespace qzr::output::ui
