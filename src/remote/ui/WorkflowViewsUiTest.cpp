// The workflow's small windows as a user meets them: the default ticket view dialog, the feed's document
// thumbnails with their menu and preview, the error popup that closes itself, and the attachment popup
// with its rows.

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "remote/ui/FeedController.h"
#include "remote/ui/WorkflowPopups.h"
#include "remote/ui/WorkflowViews.h"
#include "shared/containers/FeatureTypes.h"
#include "shell/ui/MediaPlayerDialog.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::remote::ui {
namespace {

using shell::testing::WaitFor;
using workflow::DocumentLinkDto;
using workflow::TicketViewDto;

// Reads a label as the user sees it: tags are dropped and entities decoded. A name "<b>Mine</b>"
// therefore comes back whole only if it was escaped; as live markup it would read "Mine".
QString Plain(const QLabel* label) {
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

TicketViewDto View(std::int32_t id, const char* name, bool isDefault) {
    TicketViewDto view;
    view.TicketViewId = id;
    view.Name = name;
    view.IsDefault = isDefault;
    return view;
}

// A real encoded PNG, since the code under test decodes the bytes it receives. The fill is needed
// because a new QImage starts with undefined pixels.
std::vector<std::uint8_t> Png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The two iterators select the vector's range constructor, which copies the chars as unsigned
    // bytes.
    return {data.begin(), data.end()};
}

TEST(WorkflowViewsUiTest, TheViewDialogMarksTheCurrentViewAndMakesTheChosenOneTheDefault) {
    shell::testing::ShellHost host;
    struct Case {
        const char* name;
        std::vector<TicketViewDto> views;
        std::vector<QString> labels;
    };
    // The first case has no default view, so the marker goes to "No view", and one name contains
    // tags that must show literally. The second has two default views, 9 and 11, of which only the
    // first may be marked.
    const std::vector<Case> cases{
        {"no default",
         {View(4, "Open leaks", false), View(9, "<b>Mine</b>", false)},
         {"No view (current active)", "Open leaks", "<b>Mine</b>"}},
        {"a default",
         {View(4, "Open leaks", false), View(9, "Mine", true), View(11, "Also", true)},
         {"No view", "Open leaks", "Mine (current active)", "Also"}},
    };
    for (const auto& [name, views, labels] : cases) {
        SCOPED_TRACE(name);
        std::vector<std::int32_t> posted;
        // The dialog deletes itself after the choice, so a guarded pointer is needed to see it go.
        QPointer<ViewSelectionHandler> dialog = ViewSelectionHandler::Show(
            host.window.get(), &views, &shell::testing::MessageBoxes(),
            [&](const TicketViewDto& view) { posted.push_back(view.TicketViewId); });
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        std::vector<QString> shown;
        for (auto* item : dialog->Items()) {
            shown.push_back(Plain(item->Text));
        }
        EXPECT_EQ(shown, labels);
        // "No view" is posted as view 0, and the dialog closes without waiting for the server.
        QTest::mouseClick(dialog->Items()[0]->SelectButton, Qt::LeftButton);
        // The braces make a list with the single id 0, the id the dialog gives its "No view"
        // entry.
        EXPECT_EQ(posted, std::vector<std::int32_t>{0});
        // The deletion is deferred to the event loop, so it has to be waited for and cannot be
        // checked right after the click.
        EXPECT_TRUE(WaitFor([&] { return dialog.isNull(); }));
    }
}

TEST(WorkflowViewsUiTest, WithoutALoginTheViewDialogSaysSoAndDoesNotOpen) {
    shell::testing::ShellHost host;
    bool posted = false;
    // A null list stands for the missing login; an empty one would open the dialog.
    EXPECT_EQ(ViewSelectionHandler::Show(host.window.get(), nullptr, &shell::testing::MessageBoxes(),
                                         [&](const TicketViewDto&) { posted = true; }),
              nullptr);
    host.Frame();
    EXPECT_TRUE(shell::testing::ShowsText(host.window.get(), "Please login first"));
    EXPECT_TRUE(host.window->findChildren<ViewSelectionHandler*>().empty());
    EXPECT_FALSE(posted);
}

TEST(WorkflowViewsUiTest, AThumbnailShowsItsDocumentAndItsMenuPreviewsOnceAtATimeAndOpens) {
    shell::testing::ShellHost host;
    std::vector<int> requested;
    std::vector<std::function<void(DownloadedDocument)>> pending;
    std::vector<std::int32_t> opened;
    // The fetch only stores its callback, so the test decides when each download ends and can look
    // at the state in between. The thumbnail belongs to the host window, which deletes it.
    auto* thumbnail = new Thumbnail(
        [&](const DocumentLinkDto&, int returnType, std::function<void(DownloadedDocument)> done) {
            requested.push_back(returnType);
            pending.push_back(std::move(done));
        },
        [&](const DocumentLinkDto& link) { opened.push_back(link.DocumentVersionId); }, host.window.get());
    DocumentLinkDto link;
    link.Name = "P&ID sheet 4.pdf";
    link.Version = 3;
    link.DocumentVersionId = 77;
    thumbnail->Init(link);
    thumbnail->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(thumbnail));
    EXPECT_EQ(thumbnail->Label->text(), "P&ID sheet 4.pdf (version 3)");
    // A link without a kind takes kind 0.
    EXPECT_EQ(thumbnail->Type->text(), "Unknown");
    EXPECT_EQ(thumbnail->Link().Type, std::optional<std::int32_t>(0));
    // Init alone asks for the thumbnail picture, and nothing else is requested until the user
    // acts. This is an ASSERT because the next line indexes pending[0].
    ASSERT_EQ(requested, std::vector<int>{Thumbnail::ThumbnailImage});
    pending[0]({Png(40, 20), std::nullopt});
    // The picture keeps its 40x20 pixels; the version fitted to the 96x96 label is not the one
    // reported.
    EXPECT_EQ(thumbnail->Picture().size(), QSize(40, 20));

    QTest::mouseClick(thumbnail, Qt::LeftButton);
    QMenu* menu = nullptr;
    // The menu is a child of the thumbnail and pops up without blocking, so the test can find it
    // and go on.
    ASSERT_TRUE(
        WaitFor([&] { return (menu = thumbnail->findChild<QMenu*>()) != nullptr && menu->isVisible(); }));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Show preview");
    EXPECT_EQ(menu->actions()[1]->text(), "Open");
    menu->actions()[0]->trigger();
    // Closing deletes the menu, so the pointer must not be used after this.
    menu->close();
    thumbnail->OpenPreview();  // a second request while the first loads is ignored
    EXPECT_EQ(requested, (std::vector<int>{Thumbnail::ThumbnailImage, Thumbnail::PreviewImage}));
    EXPECT_TRUE(thumbnail->PreviewLoading());
    // The arrival of the picture does not end the loading state; it lasts until the media dialog
    // opened for it is closed, which the wait at the end checks.
    pending[1]({Png(400, 200), std::nullopt});
    shell::MediaPlayerDialog* preview = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        // The thumbnail opens the dialog on its window(), so it is searched for under the host
        // window and not under the thumbnail.
        const auto dialogs = host.window->findChildren<shell::MediaPlayerDialog*>();
        preview = dialogs.empty() ? nullptr : dialogs.front();
        return preview != nullptr && preview->isVisible();
    }));
    preview->close();
    EXPECT_TRUE(WaitFor([&] { return !thumbnail->PreviewLoading(); }));

    thumbnail->OpenFile();
    // The link is passed on whole, and the document version id 77 set above identifies what was
    // opened.
    EXPECT_EQ(opened, std::vector<std::int32_t>{77});
}

// Gives fixed answers for the lookup that Populate requires; the checks below do not depend on
// account names or code lists.
class NoLookup final : public workflow::IFeedLookup {
public:
    std::string ResolveAccount(std::int32_t) const override { return "Unknown account"; }
    std::string GetCodeListValue(std::int32_t, std::int32_t) const override { return ""; }
};

TEST(WorkflowViewsUiTest, TheFeedShowsTheDocumentsOfARevisionAsThumbnailsThatOpenThem) {
    shell::testing::ShellHost host;
    std::vector<std::string> requested;
    std::vector<std::int32_t> opened;
    FeedController feed(host.window.get(), {});
    // Both callbacks are set before Populate, which makes the thumbnails and thereby starts their
    // requests.
    feed.ThumbnailFetch = [&](const DocumentLinkDto& link, int returnType,
                              std::function<void(DownloadedDocument)> done) {
        requested.push_back(link.Name + "#" + std::to_string(returnType));
        // Answers within the request itself, so this also covers a fetch that completes before
        // Init has returned.
        done({Png(8, 8), std::nullopt});
    };
    feed.ThumbnailOpen = [&](const DocumentLinkDto& link) { opened.push_back(link.DocumentVersionId); };
    feed.resize(500, 400);
    // isVisible() is true only when the ancestors are shown as well, so the visibility checks
    // below need the feed on screen.
    feed.show();
    workflow::RevisionDto revision;
    DocumentLinkDto photo;
    photo.Name = "flange.jpg";
    photo.Version = 1;
    photo.DocumentVersionId = 5;
    photo.Type = static_cast<std::int32_t>(shared::FeatureTypes::Photo);
    // Starts as a copy of the photo; version and kind are then cleared to cover a link that lacks
    // both.
    DocumentLinkDto report = photo;
    report.Name = "report.pdf";
    report.Version = std::nullopt;
    report.DocumentVersionId = 6;
    report.Type = std::nullopt;
    revision.DocumentLinks = std::vector<DocumentLinkDto>{photo, report};
    const NoLookup lookup;
    // The second revision has no documents. It still gets its own element, but with the thumbnail
    // container hidden.
    feed.Populate({revision, workflow::RevisionDto{}}, nullptr, lookup);
    ASSERT_EQ(feed.Elements().size(), 2u);
    const auto& thumbnails = feed.Elements()[0]->Thumbnails();
    ASSERT_EQ(thumbnails.size(), 2u);
    EXPECT_EQ(thumbnails[0]->Label->text(), "flange.jpg (version 1)");
    EXPECT_EQ(thumbnails[0]->Type->text(), "Photo");
    EXPECT_EQ(thumbnails[1]->Label->text(), "report.pdf (version )");
    // One request per document in link order, each for return type 1, the thumbnail picture;
    // previews are not loaded in advance.
    EXPECT_EQ(requested, (std::vector<std::string>{"flange.jpg#1", "report.pdf#1"}));
    EXPECT_TRUE(thumbnails[1]->isVisible());
    EXPECT_FALSE(feed.Elements()[1]->ThumbnailContainer->isVisible());
    thumbnails[1]->OpenFile();
    EXPECT_EQ(opened, std::vector<std::int32_t>{6});
}

TEST(WorkflowViewsUiTest, TheErrorPopupClosesItselfAfterItsTimeOrAtOnceWhenTold) {
    shell::testing::ShellHost host;
    QPointer<WorkflowErrorPopup> timed =
        WorkflowPopupFactory::ShowErrorPopup("The ticket could not be saved");
    ASSERT_NE(timed, nullptr);
    EXPECT_EQ(timed->parentWidget(), WorkflowPopupFactory::ScreenCanvas());
    EXPECT_EQ(timed->Text->text(), "The ticket could not be saved");
    // Shortened after the popup is already up, so the duration must still take effect at this
    // point and the test need not sit out the normal time.
    timed->ShownDuration = 0.3;
    EXPECT_TRUE(WaitFor([&] { return timed.isNull(); }));

    QPointer<WorkflowErrorPopup> told = WorkflowPopupFactory::ShowErrorPopup("<b>no markup</b>");
    EXPECT_EQ(told->Text->textFormat(), Qt::PlainText);
    told->OverrideTimeout();  // before its fade-in ended
    // The popup may already be gone at the first poll, so the null test has to come before
    // FadingOut() is asked.
    EXPECT_TRUE(WaitFor([&] { return told.isNull() || told->FadingOut(); }));
    EXPECT_TRUE(WaitFor([&] { return told.isNull(); }));
}

TEST(WorkflowViewsUiTest, TheAttachmentPopupNeedsADescriptionAndDoesNotUploadYet) {
    shell::testing::ShellHost host;
    QPointer<WorkflowAttachmentPopup> popup = WorkflowPopupFactory::ShowAttachmentPopup(nullptr);
    ASSERT_NE(popup, nullptr);
    // Replaces the file dialog, which a test could not operate, with a fixed answer.
    popup->SetFileChooser(
        [](QWidget*) { return std::optional<std::string>("/home/ops/reports/flange.jpg"); });
    QTest::mouseClick(popup->OpenButton, Qt::LeftButton);
    // Only the last part of the path is displayed, while the request path is set separately.
    EXPECT_EQ(popup->Filename->text(), "flange.jpg");
    ASSERT_NE(popup->RequestPath, nullptr);
    EXPECT_TRUE(WaitFor([&] { return popup->Description->hasFocus(); }));

    // A chosen file alone is not enough to enable the upload.
    EXPECT_FALSE(popup->UploadButton->isEnabled());
    QTest::keyClicks(popup->Description, "   ");
    EXPECT_FALSE(popup->UploadButton->isEnabled()) << "blanks only";
    // These keys are typed after the blanks, so the field now holds "   corroded flange"; leading
    // blanks do no harm once there is other text.
    QTest::keyClicks(popup->Description, "corroded flange");
    EXPECT_TRUE(popup->UploadButton->isEnabled());
    EXPECT_THROW(popup->Upload(), base::NotSupportedError);
    // Called directly, Upload throws; pressed as a button, the same refusal must reach the user as
    // an error popup, since exceptions may not pass through Qt's event handling.
    QTest::mouseClick(popup->UploadButton, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return host.window->findChild<WorkflowErrorPopup*>() != nullptr; }));

    QTest::mouseClick(popup->CancelButton, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return popup.isNull(); }));

    // Made without a parent, so the smart pointer is its only owner.
    std::unique_ptr<WorkflowAttachment> row(WorkflowPopupFactory::Create());
    row->Path = "/home/ops/reports/flange.jpg";
    std::vector<std::string> removed;
    row->OnRemoveAttachment.AddListener([&](const std::string& path) { removed.push_back(path); });
    row->show();
    QTest::mouseClick(row->RemoveButton, Qt::LeftButton);
    // The listener receives the full path of the row, which tells its owner which attachment to
    // drop.
    EXPECT_EQ(removed, std::vector<std::string>{"/home/ops/reports/flange.jpg"});
}

}  // namespace
}  // namespace qzr::remote::ui
