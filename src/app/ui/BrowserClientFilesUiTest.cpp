// The window's file commands while a remote browser client holds control, as the client's user meets them:
// the project files of Ctrl+S and Ctrl+O, the attributes panel's "Export links…" and "Import links…", the
// screenshot, the loaded configuration, the settings panel's exported and imported configurations and the
// custom attributes' workbooks and changesets, the sheets' isolation points and the sketches' OBJ import go
// to the client as downloads or come from its uploads, and no file dialog opens on the instance.

#include "app/ApiModelServicesInstaller.h"
#include "app/ui/BrowserClientFilesUiTestSupport.h"

namespace qzr::app {
namespace {

using namespace browser_client_files_ui;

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
             run.Commands().Execute(interaction::UIID::GenerateScreenshot);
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
    run.Commands().Execute(interaction::UIID::LoadSettings);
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
    run.Commands().Execute(interaction::UIID::SorviPidSaveIsolationPoints);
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
        run.Commands().Execute(interaction::UIID::SorviPidLoadIsolationPoints);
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
        run.Commands().Execute(interaction::UIID::LoadAnimationFile);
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
    run.Commands().Execute(interaction::UIID::SaveAnimationFile);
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
        run.Commands().Execute(interaction::UIID::LoadTwoSidedISOBatchFile);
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
    ASSERT_TRUE(
        run.RunUntil([&] { return shownLog->toPlainText().contains("Initiating 1 custom attributes"); }));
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
    services.Fonts = &run.Fonts();
    services.StartServer = false;
    services.Model = OpenPackageApiServices(run.Window().services().Package, nullptr);
    const api::ApiInstallation commandApi = api::InstallApi(std::move(services));
    InstallLinkGenerator(run.Window(), commandApi);
    InstallQrScanner(run.Window(), commandApi);
    struct Uninstall {
        ~Uninstall() {
            api::UninstallLinkGenerator(commands);
            commands.Remove(interaction::UIID::QRDecodeView);
        }
        shell::CommandTable& commands;
    } uninstall{run.Commands()};
    {
        SCOPED_TRACE("link generator");
        run.Commands().Execute(interaction::UIID::DeeplinkGeneratorView);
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
            painter.drawImage(QPoint(32, 32),
                              code.scaled(code.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation));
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
        run.Commands().Execute(interaction::UIID::QRDecodeView);
        api::QrScannerView* view = nullptr;
        ASSERT_TRUE(run.RunUntil([&] {
            view = run.Window().findChild<api::QrScannerView*>("QrScannerView");
            return view != nullptr && view->isVisible();
        }));
        auto* scanStatus = view->findChild<QLabel*>("ScanStatus");
        ASSERT_NE(scanStatus, nullptr);
        for (const auto& [name, content, scanned] :
             {std::tuple{"damaged.png", std::string("no picture"), false},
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
                const std::string refusal =
                    core::Format(shell::ScriptLocalization::UIScripts_QRDecode_QRDecodeController::
                                     TXT_PictureCannotBeRead(),
                                 name);
                EXPECT_TRUE(run.RunUntil([&] {
                    return scanStatus->text().toStdString() == refusal && !view->Scanned();
                })) << scanStatus->text().toStdString()
                    << " / " << refusal;
                EXPECT_NE(refusal.find(name), std::string::npos);
            }
        }
        ASSERT_NO_FATAL_FAILURE(Click("CancelScan"));
    }
    {
        SCOPED_TRACE("animation editor");
        run.Commands().Execute(interaction::UIID::CreateAnimation);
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
