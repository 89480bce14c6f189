// Documents linked to a ticket as a user opens them: texts and JSON in the document viewer's tabs, a
// picture and a text in the workflow's viewer windows, a kind the viewer cannot show refused with a
// message (never handed to another program), a failed download shown in the status bar with nothing
// opened; and the addresses the downloads may go to.

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "pid/controller/PersistenceManager.h"
#include "pid/sketch/SketchPersistence.h"
#include "pid/ui/DocumentViewerTabs.h"
#include "pid/ui/TabStripTestSupport.h"
#include "pid/view/PdfTestSupport.h"
#include "platform/PlatformInstaller.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/AuthenticationDomain.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/auth/HeaderTable.h"
#include "platform/download/FileDownloader.h"
#include "remote/ui/DocumentLinkHandler.h"
#include "remote/ui/DocumentLinkInstaller.h"
#include "remote/ui/FeedController.h"
#include "remote/ui/WorkflowPopups.h"
#include "remote/workflow/WorkflowDataAccess.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Statusbar.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TabButtonController.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/ReadyProcess.h"
#include "testing/core/TempFolder.h"

namespace qzr::remote::ui {
namespace {

using workflow::DocumentLinkDto;

// The bytes are the characters alone, without a terminating zero, so they compare equal to what a
// viewer or loader receives.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Encodes a plain picture of the given size in memory. The buffer writes straight into `data`,
// which is declared first and so outlives it.
std::vector<std::uint8_t> Png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {data.begin(), data.end()};
}

// Type keeps its default here, so such a link is opened by its name's extension; a test of a
// saved-file container sets Type itself.
DocumentLinkDto Link(const std::string& name, const std::string& url) {
    DocumentLinkDto link;
    link.Name = name;
    link.DownloadUrl = url;
    return link;
}

// The workflow server's documents by download path; a path it does not hold fails like a 404.
struct FakeServer {
    // Filled by a test before it opens the link; the look-up happens at each request, so later
    // additions count too.
    std::map<std::string, std::vector<std::uint8_t>> files;
    std::vector<std::string> requested;
    // The returned function holds `this`, so the server must outlive the handler using it. It
    // calls `done` before it returns, which lets tests check many results right after Open without
    // waiting.
    DocumentLinkHandler::Downloader Downloader() {
        return [this](const std::string& url, std::function<void(DownloadedDocument)> done) {
            // Recorded before the look-up, so a request for an absent path counts as well.
            requested.push_back(url);
            DownloadedDocument document;
            if (auto found = files.find(url); found != files.end()) {
                document.Bytes = found->second;
            } else {
                document.Error = "HTTP 404 Not Found";
            }
            done(std::move(document));
        };
    }
};

// Gives each test a window with a tab strip, the document viewer's tabs over a plain widget, and a
// handler that downloads from the fake server. The handler finds the tabs through the instance
// locator, as the program does. Tests that need other services or another downloader replace the
// handler.
class DocumentLinkUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The status bar's messages are static and would carry over from an earlier test, while
        // several tests count them exactly.
        shell::Statusbar::Clear();
        strip = pid::testsupport::MakeTabStrip(host);
        // The window owns this widget as its Qt parent, so the raw pointer needs no delete.
        view = new QWidget(host.window.get());
        view->setGeometry(0, 40, 640, 440);
        view->show();
        documents = pid::InstallDocumentViewerTabs(*view);
        // The empty function stands for a program without a source of sketch files; the test of
        // sheet sketches passes its own.
        handler = std::make_unique<DocumentLinkHandler>(host.window.get(), server.Downloader(),
                                                        RegisteredDocumentLinkServices({}));
        handler->Start();
    }
    void TearDown() override {
        // The handler opens its documents in these tabs, so it goes before them.
        handler.reset();
        documents.reset();
    }
    // Every open text tab may keep an editor under the view, so the search takes the first visible
    // one. Null means that no text is on show, which includes a tab that has not been laid out
    // yet.
    QPlainTextEdit* ShownText() const {
        for (auto* child : view->findChildren<QPlainTextEdit*>()) {
            if (child->isVisible()) {
                return child;
            }
        }
        return nullptr;
    }

    shell::testing::ShellHost host;
    pid::testsupport::TabStrip strip;
    QWidget* view = nullptr;
    std::unique_ptr<pid::DocumentViewerTabController> documents;
    FakeServer server;
    std::unique_ptr<DocumentLinkHandler> handler;
};

TEST_F(DocumentLinkUiTest, TheTableHoldsTheSevenKindsInOrderWithTheirCase) {
    std::vector<std::string> keys;
    for (const auto& [key, action] : handler->Handlers) {
        keys.push_back(key);
    }
    // Compared as a list, so a changed order fails as well as a missing or an added kind.
    EXPECT_EQ(keys, (std::vector<std::string>{".txt", ".xml", ".json", ".pdf", ".jpg", ".png", ".qzrsk"}));
    EXPECT_NE(handler->Find(".pdf"), nullptr);
    // Find does not lower the case itself; a name has to go through KeyOf first, as the
    // "Inspection Report.PDF" check below shows.
    EXPECT_EQ(handler->Find(".PDF"), nullptr);
    // Comparing the std::function with null tells that no markup action was set by Start.
    EXPECT_EQ(handler->MarkupHandler, nullptr);
    EXPECT_EQ(DocumentLinkHandler::KeyOf("Inspection Report.PDF"), ".pdf");
    EXPECT_EQ(DocumentLinkHandler::KeyOf("README"), "");
    EXPECT_EQ(core::InstanceLocator::Resolve<DocumentLinkHandler>(), handler.get());
}

TEST_F(DocumentLinkUiTest, ASketchContainerIsDownloadedAndHandedToTheSketchLoader) {
    server.files["sk"] = Bytes("PK sketch");
    // The result is true although nothing gets loaded: it tells that the kind has an action, not
    // that the document was opened. The upper-case extension also shows that Open goes by the
    // lowered key.
    ASSERT_TRUE(handler->Open(Link("Routing.QZRSK", "sk")));
    // Without a loader (no model open) it says so.
    ASSERT_EQ(shell::Statusbar::GetMessages(false).size(), 1u);
    EXPECT_EQ(shell::Statusbar::GetMessages(false)[0],
              "3D sketches cannot be opened from the workflow here: Routing.QZRSK");
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> loaded;
    // Capturing `loaded` by reference works because the fake server answers within Open, so the
    // loader has run by the next line.
    handler->LoadSketch = [&](const std::string& name, std::vector<std::uint8_t> bytes) {
        loaded.emplace_back(name, std::move(bytes));
    };
    ASSERT_TRUE(handler->Open(Link("Routing.qzrsk", "sk")));
    ASSERT_EQ(loaded.size(), 1u);
    // The loader receives the link's name as it stands, not the table's key.
    EXPECT_EQ(loaded[0].first, "Routing.qzrsk");
    EXPECT_EQ(loaded[0].second, Bytes("PK sketch"));
}

TEST_F(DocumentLinkUiTest, ASheetSketchContainerLoadsThroughTheOpenModelsSketchFilesAndNotWithoutAModel) {
    // A sketch container of a sheet the open package does not hold: it is loaded (the sheet is reported
    // missing) and the load is told.
    pid::sketch::DrawingSerializationModel drawing;
    drawing.Folder = "Sheets";
    drawing.DrawingName = "PID-7";
    // The container gets its feature type here and its drawings on the next line; Serialize then
    // writes both into the bytes the server hands out.
    auto container = pid::sketch::ToContainer(drawing, shared::FeatureTypes::SorvipidSketch);
    container->Content = pid::sketch::WriteContent({drawing});
    std::vector<std::uint8_t> bytes;
    container->Serialize(bytes);
    server.files["api/documents/11/file"] = bytes;
    DocumentLinkDto link = Link("valves.sorvipid", "api/documents/11/file");
    // Saved-file containers are told apart by this feature type, so the name's extension alone
    // would not be enough.
    link.Type = static_cast<std::int32_t>(shared::FeatureTypes::SorvipidSketch);

    // A manager over no sheets at all, so PID-7 cannot be found in it.
    pid::PersistenceManager sketchFiles{pid::SheetsInMemory{}};
    pid::PersistenceManager* open = nullptr;
    DocumentLinkServices services;
    // Reads `open` at each call, so the test can open the model between two loads while keeping
    // the same handler.
    services.SketchFiles = [&open] { return open; };
    // The old handler goes first. Assigning directly would build the new one while the old still
    // lives, and each is the registered service during its life.
    handler.reset();
    handler = std::make_unique<DocumentLinkHandler>(host.window.get(), server.Downloader(), services);
    handler->Start();
    testing::ScopedLogCapture log;

    // No model open: nothing is loaded, and no load is reported.
    ASSERT_TRUE(handler->Open(link));
    // The sketch is loaded by a routine that may go on over later frames, so the outcome is waited
    // for and not read right after Open.
    ASSERT_TRUE(shell::testing::FramesUntil(host, [&] {
        return log->Contains(
            "The SorviPID sketch valves.sorvipid is not loaded: no model with P&ID sheets is open");
    }));
    // The refusal reads "valves.sorvipid is not loaded", which does not contain "valves.sorvipid
    // loaded", so this search cannot match it by accident.
    EXPECT_FALSE(log->Contains("SorviPID sketch valves.sorvipid loaded"));

    open = &sketchFiles;
    ASSERT_TRUE(handler->Open(link));
    ASSERT_TRUE(shell::testing::FramesUntil(
        host, [&] { return log->Contains("SorviPID sketch valves.sorvipid loaded"); }));
    // A missing sheet is logged but does not keep the load from being reported as done.
    EXPECT_TRUE(log->Contains("No corresponding drawing found for: PID-7 (folder - \"Sheets\")"));
}

TEST_F(DocumentLinkUiTest, TextsAndJsonOpenInTabsNamedByTheLink) {
    server.files["api/documents/7/file"] = Bytes("pump P-201 serviced");
    server.files["api/documents/8/file"] = Bytes(R"({"a":[1,2]})");
    // The extension is in upper case, yet the tab keeps the name exactly as the link spells it.
    ASSERT_TRUE(handler->Open(Link("service.TXT", "api/documents/7/file")));
    // Visibility and tab texts settle with a frame; ShownText relies on that.
    host.Frame();
    ASSERT_NE(ShownText(), nullptr);
    EXPECT_EQ(ShownText()->toPlainText(), "pump P-201 serviced");
    EXPECT_TRUE(shell::testing::ShowsText(strip.Strip, "service.TXT"));

    ASSERT_TRUE(handler->Open(Link("settings.json", "api/documents/8/file")));
    host.Frame();
    // Two blanks a level, with each array element on its own line. The first document's tab is now
    // hidden, so ShownText finds this one.
    EXPECT_EQ(ShownText()->toPlainText(), "{\n  \"a\": [\n    1,\n    2\n  ]\n}");
    EXPECT_EQ(strip.Tabs->OpenTabs().size(), 2u);
    // One request for each opened link, in the order of opening.
    EXPECT_EQ(server.requested, (std::vector<std::string>{"api/documents/7/file", "api/documents/8/file"}));
}

TEST_F(DocumentLinkUiTest, AKindTheViewerCannotShowIsRefusedAndAFailedDownloadOpensNothing) {
    // The file does exist on the server, so the refusal below can only come from its kind.
    server.files["api/documents/9/file"] = Bytes("MZ");
    EXPECT_FALSE(handler->Open(Link("setup.exe", "api/documents/9/file")));
    EXPECT_TRUE(server.requested.empty()) << "nothing downloaded for a kind that is not opened";

    // True again, since .txt has an action; the failure shows only when the download answers.
    EXPECT_TRUE(handler->Open(Link("missing.txt", "api/documents/10/file")));
    host.Frame();
    EXPECT_EQ(ShownText(), nullptr);
    EXPECT_TRUE(strip.Tabs->OpenTabs().empty());
    const auto messages = shell::Statusbar::GetMessages(false);
    // Exactly one message: the failed download wrote it, and refusing setup.exe left none here.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The document missing.txt could not be downloaded: HTTP 404 Not Found");
}

// A ticket whose folder takes the upload and that keeps what the server answered.
class UploadTarget final : public workflow::IWorkflowUploadTarget {
public:
    // A fixed folder id, enough for the upload to have a destination.
    std::int32_t UploadFolderId() const override { return 4; }
    void OnUploadFinished(const platform::RequestPath&,
                          const std::vector<workflow::UploadResultDto>& answer) override {
        // Results are stored before `done` is set, because the tests wait for `done` and then read
        // them. The assignment replaces whatever was there, so an empty answer clears old entries.
        results = answer;
        done = true;
    }
    std::vector<workflow::UploadResultDto> results;
    bool done = false;
};

TEST_F(DocumentLinkUiTest, ADocumentOfTheWorkflowServerOpensInItsTabThroughTheSignedInClient) {
    qzr::testing::TempFolder folder("qzr-linked-");
    qzr::testing::ReadyProcess server({"/usr/bin/python3",
                                       QT_TESTCASE_SOURCEDIR "/workflow/WorkflowStandIn.py",
                                       (folder.Path() / "record.jsonl").string()});
    ASSERT_FALSE(server.Ports().empty());
    const std::string address = "http://127.0.0.1:" + std::to_string(server.Ports()[0]);
    // This setting is static, and the downloader compares links with it, so it has to name this
    // server before anything is opened.
    workflow::WorkflowDataAccess::SetTavConnection(address);
    // The server's domain carries the sign-in's token, as after a login.
    platform::AuthenticationManager manager{nullptr};
    const auto domain = manager.InitEntry(address);
    platform::SetHeader(domain->Headers(), "Authorization", "Bearer signed-in");
    domain->SetAuthIsPending(false);
    // The factory points to the manager and the client reaches the factory by reference. Declared
    // in this order, they are destroyed in reverse, so none outlives what it uses.
    platform::FileDownloaderFactory downloaders{platform::RegisteredRequestHandlers(), nullptr, nullptr,
                                                &manager};
    workflow::WorkflowDataAccess client([&downloaders] { return &downloaders; });
    // The handler's downloader resolves the client at each download, so it must be registered
    // before Open is called.
    core::InstanceLocator::RegisterInstance<workflow::WorkflowDataAccess>(&client, false);
    // The program's handler, downloading through the registered client.
    handler.reset();
    handler = InstallDocumentLinkHandler(*host.window, {});

    // Shared, because the upload ends some frames after UploadDocument has returned.
    auto target = std::make_shared<UploadTarget>();
    client.UploadDocument(target, "inspection notes.txt", Bytes("flange F-12 tightened"));
    ASSERT_TRUE(shell::testing::FramesUntil(host, [&] { return target->done; }));
    ASSERT_EQ(target->results.size(), 1u);
    std::optional<DocumentLinkDto> link;
    // The upload answers with a version id only as far as this test uses it; asking for that
    // document gives the link, with the name and download path Open needs.
    client.GetDocument(target->results[0].DocumentVersion.DocumentVersionId,
                       [&](const platform::IFileDownloader&, const DocumentLinkDto& found) { link = found; });
    ASSERT_TRUE(shell::testing::FramesUntil(host, [&] { return link.has_value(); }));

    ASSERT_TRUE(handler->Open(*link));
    // Here the bytes come over a real connection, so one frame is not enough and the editor is
    // awaited.
    ASSERT_TRUE(shell::testing::FramesUntil(host, [&] { return ShownText() != nullptr; }));
    EXPECT_EQ(ShownText()->toPlainText(), "flange F-12 tightened");
    EXPECT_TRUE(shell::testing::ShowsText(strip.Strip, "inspection notes.txt"));

    // A link that would leave the server is not fetched.
    DocumentLinkDto elsewhere = *link;
    elsewhere.Name = "other.txt";
    // The line break is a control character, so DocumentAddress gives no address and the client is
    // never asked.
    elsewhere.DownloadUrl = "files/1\r\nHost: evil.example";
    handler->Open(elsewhere);
    ASSERT_TRUE(
        shell::testing::FramesUntil(host, [&] { return !shell::Statusbar::GetMessages(false).empty(); }));
    EXPECT_NE(shell::Statusbar::GetMessages(false).back().find("does not lead to the workflow server"),
              std::string::npos);
    // The client is a local of this test, so the locator has to drop its pointer before the
    // function ends.
    core::InstanceLocator::UnregisterInstance<workflow::WorkflowDataAccess>(&client);
}

TEST_F(DocumentLinkUiTest, AnUploadTheServerRefusesOrAnswersWithoutResultsStillReachesItsTicket) {
    // The server fails with an error status, or answers with something that is no list of results.
    for (const std::string fault : {"status", "garbage"}) {
        SCOPED_TRACE(fault);
        qzr::testing::TempFolder folder("qzr-upload-");
        // The fault's name is passed on to the server script, so each round runs against a fresh
        // process that fails in one way.
        qzr::testing::ReadyProcess server(
            {"/usr/bin/python3", QT_TESTCASE_SOURCEDIR "/workflow/WorkflowStandIn.py",
             (folder.Path() / "record.jsonl").string(), "--upload-fault", fault});
        ASSERT_FALSE(server.Ports().empty());
        const std::string address = "http://127.0.0.1:" + std::to_string(server.Ports()[0]);
        workflow::WorkflowDataAccess::SetTavConnection(address);
        platform::AuthenticationManager manager{nullptr};
        const auto domain = manager.InitEntry(address);
        platform::SetHeader(domain->Headers(), "Authorization", "Bearer signed-in");
        domain->SetAuthIsPending(false);
        platform::FileDownloaderFactory downloaders{platform::RegisteredRequestHandlers(), nullptr, nullptr,
                                                    &manager};
        workflow::WorkflowDataAccess client([&downloaders] { return &downloaders; });

        auto target = std::make_shared<UploadTarget>();
        target->results.resize(1);  // stale results the failed upload must clear
        client.UploadDocument(target, "inspection notes.txt", Bytes("flange F-12 tightened"));
        // Waiting for `done` is the heart of the test: the target must be told of the end even
        // when the upload failed, or its ticket would wait for good.
        ASSERT_TRUE(shell::testing::FramesUntil(host, [&] { return target->done; }));
        EXPECT_TRUE(target->results.empty());
    }
}

TEST_F(DocumentLinkUiTest, ThePictureViewerFitsThePictureToItsWidthAndTheTextViewerIndentsJson) {
    server.files["pic"] = Png(200, 100);
    server.files["json"] = Bytes(R"({"a":[1,2]})");
    server.files["bad"] = Bytes(R"({"a":)");
    // The first viewer is opened before any window size is known; the fit is measured on the
    // second one.
    handler->OpenImage(Link("photo.png", "pic"));
    auto* image = host.window->findChild<ImageViewerPopup*>();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(image));
    handler->OpenImage(Link("photo.png", "pic"));  // again, now that the window has its size
    // Each call opens another window, and Qt lists children in the order they were added, so the
    // last is the new one.
    image = host.window->findChildren<ImageViewerPopup*>().back();
    // The room for the picture is the scroll area less its frame on both sides and less the
    // vertical scroll bar's width, so that the bar never covers the picture.
    const int width = image->Scroll->width() - 2 * image->Scroll->frameWidth() -
                      image->Scroll->verticalScrollBar()->sizeHint().width();
    // The source is 200 by 100, so the height is half of whatever width results.
    EXPECT_EQ(image->Image->size(), QSize(width, width / 2));
    EXPECT_EQ(image->Scroll->verticalScrollBar()->value(), 0);

    handler->OpenText(Link("data.json", "json"), true);
    auto texts = host.window->findChildren<TextViewerPopup*>();
    ASSERT_EQ(texts.size(), 1);
    // Six lines: the opening brace, the key with its bracket, 1, 2, the closing bracket and the
    // closing brace.
    EXPECT_EQ(texts[0]->Text->toPlainText().split('\n').size(), 6);
    // JSON that cannot be read is shown as it came.
    handler->OpenText(Link("bad.json", "bad"), true);
    texts = host.window->findChildren<TextViewerPopup*>();
    ASSERT_EQ(texts.size(), 2);
    // FormatJson reports a format error for this text, and the viewer still opens with the raw
    // bytes.
    EXPECT_EQ(texts[1]->Text->toPlainText(), R"({"a":)");
}

// A PDF of pages `width` points wide and twice as high: the first page black on its left half, the second
// on its right half.
std::vector<std::uint8_t> HalfBlackPdf(int width) {
    // For a width of 200 this gives "[0 0 200 400]", the page box in points.
    const std::string size = "[0 0 " + std::to_string(width) + " " + std::to_string(2 * width) + "]";
    // Paints one half with the default fill colour, black. At width 200, left 0 gives "0 0 100 400
    // re f" and left 100 gives "100 0 100 400 re f".
    const auto half = [&](int left) {
        const std::string paint = std::to_string(left) + " 0 " + std::to_string(width / 2) + " " +
                                  std::to_string(2 * width) + " re f";
        // The length counts the painting operators alone; the line break before "endstream" is not
        // part of it.
        return "<< /Length " + std::to_string(paint.size()) + " >>\nstream\n" + paint + "\nendstream";
    };
    // The references go by position in this list: 3 and 5 are the pages, 4 and 6 their contents.
    // Inserting an object means renumbering them.
    return pid::testsupport::PdfOf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox " + size + " /Contents 4 0 R >>",
        half(0),
        "<< /Type /Page /Parent 2 0 R /MediaBox " + size + " /Contents 6 0 R >>",
        half(width / 2),
    });
}

TEST_F(DocumentLinkUiTest, APdfOpensInAWindowOfItsOwnPageByPage) {
    server.files["pdf"] = HalfBlackPdf(200);
    server.files["junk"] = Bytes("no pdf at all");
    // These windows have no parent, so they are looked for among the application's top-level
    // widgets and not under the host window.
    const auto popups = [] {
        QList<PdfViewerPopup*> found;
        for (auto* window : QApplication::topLevelWidgets()) {
            if (auto* popup = qobject_cast<PdfViewerPopup*>(window)) {
                found.push_back(popup);
            }
        }
        return found;
    };
    // The feed's thumbnail of a PDF offers the window in its context menu; a picture's does not.
    struct NoLookup final : workflow::IFeedLookup {
        std::string ResolveAccount(std::int32_t) const override { return "Unknown account"; }
        std::string GetCodeListValue(std::int32_t, std::int32_t) const override { return {}; }
    } lookup;
    workflow::RevisionDto revision;
    revision.DocumentLinks =
        std::vector<DocumentLinkDto>{Link("Inspection.pdf", "pdf"), Link("photo.png", "pic")};
    FeedEntry entry(host.window.get());
    // The first callback does nothing because this test never opens a thumbnail the usual way; the
    // last one is what the context menu's action calls.
    entry.Init(
        revision, nullptr, lookup, {}, [](const DocumentLinkDto&) {},
        [this](const DocumentLinkDto& link) { handler->OpenPdfInWindow(link); });
    ASSERT_EQ(entry.Thumbnails().size(), 2U);
    EXPECT_TRUE(entry.Thumbnails()[1]->actions().isEmpty());
    ASSERT_EQ(entry.Thumbnails()[0]->actions().size(), 1);
    QAction* inWindow = entry.Thumbnails()[0]->actions()[0];
    EXPECT_EQ(inWindow->text(), "Open in a window");
    EXPECT_EQ(entry.Thumbnails()[0]->contextMenuPolicy(), Qt::ActionsContextMenu);
    // The fake server answers at once, so the window already exists on the next line, though its
    // page does not yet.
    inWindow->trigger();
    ASSERT_EQ(popups().size(), 1);
    PdfViewerPopup* popup = popups()[0];
    EXPECT_EQ(popup->parentWidget(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    EXPECT_EQ(popup->windowTitle(), "Inspection.pdf");
    // Read and drawn beside the window: the page number shows with the page.
    const auto showsPage = [&](const char* number) {
        // The text changes only after the page has been read and drawn, so waiting for it makes
        // the picture ready for blackSide.
        return shell::testing::FramesUntil(host, [&] { return popup->PageNumber->text() == number; });
    };
    ASSERT_TRUE(showsPage("Page 1 of 2"));
    EXPECT_FALSE(popup->PreviousButton->isEnabled());
    // The page as drawn: as wide as the viewer, twice as high, black on the side its page paints.
    const auto blackSide = [&] {
        const QImage page = popup->Page->pixmap().toImage();
        // Two pixels of tolerance leave room for rounding when the page is scaled.
        EXPECT_NEAR(page.height(), 2 * page.width(), 2);
        // Samples the middle of each half: on a page 400 wide and 800 high, the points (100, 400)
        // and (300, 400). A grey value under 64 counts as black.
        const bool left = qGray(page.pixel(page.width() / 4, page.height() / 2)) < 64;
        const bool right = qGray(page.pixel(3 * page.width() / 4, page.height() / 2)) < 64;
        // Equal halves give "neither", so a blank page and an entirely black one both fail the
        // checks.
        return left == right ? std::string("neither") : left ? std::string("left") : std::string("right");
    };
    EXPECT_EQ(blackSide(), "left");
    // Wider than its 200 points, so the page was scaled up to the viewer and not drawn one pixel
    // to a point.
    EXPECT_GT(popup->Page->width(), 200);
    QTest::mouseClick(popup->NextButton, Qt::LeftButton);
    ASSERT_TRUE(showsPage("Page 2 of 2"));
    EXPECT_EQ(blackSide(), "right");
    EXPECT_FALSE(popup->NextButton->isEnabled());
    popup->close();
    // A closed window may be deleted only some frames later; the next part counts exactly one, so
    // this one has to be gone first.
    ASSERT_TRUE(shell::testing::FramesUntil(host, [&] { return popups().isEmpty(); }));

    // A file that is no PDF: the window says which and why, and offers no pages.
    handler->OpenPdfInWindow(Link("Broken.pdf", "junk"));
    ASSERT_EQ(popups().size(), 1);
    popup = popups()[0];
    // A text beginning with "Reading" stands in the page's place until the file has been read, so
    // its end marks the result.
    ASSERT_TRUE(
        shell::testing::FramesUntil(host, [&] { return !popup->Page->text().startsWith("Reading"); }));
    EXPECT_TRUE(popup->Page->text().contains("Broken.pdf")) << popup->Page->text().toStdString();
    EXPECT_FALSE(popup->NextButton->isEnabled());
    EXPECT_EQ(popup->PageCount(), 0);
    popup->close();
}

TEST(DocumentLinkTest, ThePictureSizeFollowsTheViewerWidth) {
    // The second number is taken off the first: 410 - 10 leaves 400, twice the picture's 200, so
    // the height of 100 doubles to 200.
    EXPECT_EQ(ImageViewerPopup::ImageSize(410, 10, QSize(200, 100)), QSize(400, 200));
    // A picture higher than wide also follows the width alone: 110 - 10 = 100 is twice 50, so 200
    // becomes 400, however high the viewer is.
    EXPECT_EQ(ImageViewerPopup::ImageSize(110, 10, QSize(50, 200)), QSize(100, 400));
}

TEST(DocumentLinkTest, DownloadsGoOnlyToTheWorkflowServersOrigin) {
    struct Case {
        const char* url;
        const char* address;  // null: refused
    };
    // The "/" is put in even when the link starts with one, hence the double slash in the second
    // case. It also keeps the "@" of the third case inside the path; joined directly, the server's
    // name would become user information before another host.
    for (const auto& [url, address] : std::vector<Case>{
             {"api/documents/7/file?v=2", "https://work.example:8443/api/documents/7/file?v=2"},
             {"/api/documents/7", "https://work.example:8443//api/documents/7"},
             {"@evil.example/steal", "https://work.example:8443/@evil.example/steal"},
             {"api/doc\r\nHost: evil.example", nullptr},
             {"api/doc\tx", nullptr},
         }) {
        SCOPED_TRACE(url);
        const auto made = DocumentAddress("https://work.example:8443", url);
        if (address == nullptr) {
            EXPECT_FALSE(made.has_value());
        } else {
            ASSERT_TRUE(made.has_value());
            EXPECT_EQ(*made, address);
        }
    }
    // A server address of the file scheme gives no address, whatever the link is.
    EXPECT_FALSE(DocumentAddress("file:///srv/work", "x").has_value());
}

}  // namespace
}  // namespace qzr::remote::ui
