// The files of the panels and tools while a remote browser client holds control, as the client's user
// meets them: the sprayings' export, a tree object's and the tree panel's save and load, the packages, the
// sketch file, the DGN export, the centre-of-gravity workbook, the workflow attachment, the sheets' PDFs and
// a colour file go to the client as downloads or come from its uploads, and no file dialog opens on the
// instance.

#include "app/ui/BrowserClientFilesUiTestSupport.h"

namespace qzr::app {
namespace {

using namespace browser_client_files_ui;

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
        EXPECT_NE(temporary.string().find("Sprayings.qzrc"), std::string::npos)
            << "never a file of the client";
    }
}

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
    const auto folder =
        tree->AddNewObject(tree->DocumentRoot(), trees::ObjectTypes::Folder, std::string("Area 52"));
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
    EXPECT_NO_THROW(
        shared::SerializationContainer::Parse(project->Data->Bytes, trees::SaveLoadManager::ReadLimits()));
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
    run.Commands().Execute(interaction::UIID::ShowPackagesPanel);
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

// The objects' DGN export while the client holds control: the design file (and its attribute files) are
// written for the client and arrive as downloads; GDAL's DGN driver reads the design file.
TEST_F(BrowserClientFilesUiTest, TheDgnExportReachesTheClientAsDownloadsThatGdalReads) {
    run.Commands().Execute(interaction::UIID::ExportObjects);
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
            const std::string read = testing::RunCommand(
                "ogrinfo -ro -al '" + (run.Root / *download.FileName).string() + "' 2>&1", status);
            EXPECT_EQ(status, 0) << read.substr(0, 2000);
            EXPECT_NE(read.find("Type (Integer) = "), std::string::npos)
                << "features of the plant" << read.substr(0, 2000);
        }
    }
}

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
        remote::ui::WorkflowPopupFactory::ShowAttachmentPopup(
            nullptr, {[] { return core::InstanceLocator::Resolve<shell::FileChooserManager>(); },
                      [] { return core::InstanceLocator::Resolve<shell::IBrowserClientFileIO>(); }});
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
    run.Commands().Execute(interaction::UIID::LoadColorFile);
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
