/*
 * Builds the widgets that show a ticket's revisions, with their changes and attached documents.
 * `Populate` discards the old entries, makes one per revision and passes each the controller's
 * three thumbnail callbacks; the entry then fills its texts, thumbnails and change rows in `Init`.
 * Qt parents own the widgets, while the vectors hold plain pointers to them, so each deletion loop
 * is followed by clearing its vector. Pointers taken from `Elements`, `Properties` or `Thumbnails`
 * therefore end with the next rebuild.
 */
#include "remote/ui/FeedController.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/services/InstanceLocator.h"
#include "remote/ui/DocumentLinkInstaller.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TermBinding.h"

namespace qzr::remote::ui {

PropertyChangesEntry::PropertyChangesEntry(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    Key = new QLabel(this);
    Value = new QLabel(this);
    // Server texts are shown as they are, never read as markup.
    Key->setTextFormat(Qt::PlainText);
    Value->setTextFormat(Qt::PlainText);
    Value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(Key);
    row->addWidget(Value, 1);
}

// A missing value shows as an empty text, the same as a value that is an empty string.
void PropertyChangesEntry::Initialise(const std::string& key, const std::optional<std::string>& value) {
    Key->setText(QString::fromStdString(key));
    Value->setText(QString::fromStdString(value.value_or(std::string())));
}

// Builds the fixed frame once: metadata, comment, thumbnails, header and change rows, from top to
// bottom. The thumbnail strip and the header stay hidden until `Init` finds something to put under
// them.
FeedEntry::FeedEntry(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    Metadata = new QLabel(this);
    Metadata->setTextFormat(Qt::PlainText);
    Comment = new QLabel(this);
    Comment->setWordWrap(true);
    Comment->setTextFormat(Qt::PlainText);
    PropertyHeader = new QLabel(this);
    shell::BindText(PropertyHeader, &shell::ScriptLocalization::Remote_Workflow::TXT_Changes);
    PropertyContainer = new QWidget(this);
    auto* rows = new QVBoxLayout(PropertyContainer);
    rows->setContentsMargins(0, 0, 0, 0);
    column->addWidget(Metadata);
    column->addWidget(Comment);
    ThumbnailContainer = new QWidget(this);
    auto* thumbnails = new QHBoxLayout(ThumbnailContainer);
    thumbnails->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last item of the row and pushes the thumbnails to the left; `Init`
    // relies on it when it inserts.
    thumbnails->addStretch(1);
    column->addWidget(ThumbnailContainer);
    ThumbnailContainer->hide();
    column->addWidget(PropertyHeader);
    column->addWidget(PropertyContainer);
    PropertyHeader->hide();
}

// Passes empty callbacks, so attached documents still get thumbnails, but without a fetch, an open
// action or the window entry in the context menu.
void FeedEntry::Init(const workflow::RevisionDto& revision, const workflow::TemplateDto* ticketTemplate,
                     const workflow::IFeedLookup& lookup) {
    Init(revision, ticketTemplate, lookup, {}, {});
}

void FeedEntry::Init(const workflow::RevisionDto& revision, const workflow::TemplateDto* ticketTemplate,
                     const workflow::IFeedLookup& lookup, const Thumbnail::Fetch& fetch,
                     const Thumbnail::OpenDocument& open, const Thumbnail::OpenDocument& openInWindow) {
    for (auto* thumbnail : _thumbnails) {
        // Deleting a widget also takes it out of its parent and its layout, so nothing of the
        // earlier revision remains when the new thumbnails are inserted.
        delete thumbnail;
    }
    _thumbnails.clear();
    // The cast holds because the constructor gave this container a `QHBoxLayout`.
    auto* thumbnails = static_cast<QHBoxLayout*>(ThumbnailContainer->layout());
    for (const auto& link : revision.DocumentLinks.value_or(std::vector<workflow::DocumentLinkDto>{})) {
        auto* thumbnail = new Thumbnail(fetch, open, ThumbnailContainer);
        _thumbnails.push_back(thumbnail);
        thumbnail->Init(link);
        if (openInWindow && DocumentLinkHandler::KeyOf(link.Name) == ".pdf") {
            // A click opens the PDF in a document tab; the context menu offers a window of its own.
            auto* inWindow = new QAction(
                QString::fromStdString(shell::ScriptLocalization::Remote_Workflow::TXT_OpenInWindow()),
                thumbnail);
            inWindow->setObjectName("OpenInWindow");
            // The link and the callback are captured by value, since the action can fire long
            // after `revision` and the arguments of this call are gone.
            connect(inWindow, &QAction::triggered, thumbnail, [link, openInWindow] { openInWindow(link); });
            thumbnail->addAction(inWindow);
            thumbnail->setContextMenuPolicy(Qt::ActionsContextMenu);
        }
        // Inserts just before the trailing stretch: with two thumbnails present the count is 3, so
        // the next one goes to index 2 and the server's order is kept.
        thumbnails->insertWidget(thumbnails->count() - 1, thumbnail);
        // Qt does not show a child by itself when it is created under a parent that is already
        // visible.
        thumbnail->show();
    }
    ThumbnailContainer->setVisible(!_thumbnails.empty());
    Metadata->setText(QString::fromStdString(
        workflow::FeedMetadataText(workflow::FeedAuthor(revision), revision.CreatedDate)));
    Comment->setText(QString::fromStdString(revision.Description.value_or(std::string())));
    for (auto* row : _properties) {
        delete row;
    }
    _properties.clear();
    const auto changes = workflow::BuildFeedChanges(revision, ticketTemplate, lookup);
    // A revision without changes, such as a plain comment, shows no header above an empty list.
    PropertyHeader->setVisible(!changes.empty());
    for (const auto& [label, value] : changes) {
        auto* row = new PropertyChangesEntry(PropertyContainer);
        row->Initialise(label, value);
        PropertyContainer->layout()->addWidget(row);
        row->show();
        _properties.push_back(row);
    }
}

// The open callbacks keep `documents` and ask it for the handler at each click, so a handler that
// appears or changes later is used without rebuilding the entries. An empty function or a null
// handler makes the click do nothing.
FeedController::FeedController(QWidget* parent, std::function<DocumentLinkHandler*()> documents)
    : QWidget(parent),
      // The last login's client fetches the pictures; the program's linked-document handler opens them.
      ThumbnailFetch(ClientLinkDownloader()),
      ThumbnailOpen([documents](const workflow::DocumentLinkDto& link) {
          if (auto* handler = documents ? documents() : nullptr) {
              handler->Open(link);
          }
      }),
      ThumbnailOpenInWindow([documents](const workflow::DocumentLinkDto& link) {
          if (auto* handler = documents ? documents() : nullptr) {
              handler->OpenPdfInWindow(link);
          }
      }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    FeedContainer = new QWidget(this);
    auto* entries = new QVBoxLayout(FeedContainer);
    entries->setContentsMargins(0, 0, 0, 0);
    column->addWidget(FeedContainer);
    column->addStretch(1);
}

void FeedController::Populate(const std::vector<workflow::RevisionDto>& feed,
                              const workflow::TemplateDto* ticketTemplate,
                              const workflow::IFeedLookup& lookup) {
    for (auto* entry : _elements) {
        // Deleting an entry also deletes its change rows and thumbnails, which are its
        // descendants.
        delete entry;
    }
    _elements.clear();
    for (const auto& revision : feed) {
        auto* entry = new FeedEntry(FeedContainer);
        _elements.push_back(entry);
        // The callbacks are read here, so replacing one of the public members affects entries made
        // by later calls.
        entry->Init(revision, ticketTemplate, lookup, ThumbnailFetch, ThumbnailOpen, ThumbnailOpenInWindow);
        FeedContainer->layout()->addWidget(entry);
        entry->show();
    }
}

}  // namespace qzr::remote::ui
