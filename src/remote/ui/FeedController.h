#pragma once

// The history of a ticket in the workflow panel: one entry per revision, in the order the server lists
// them, each naming its author and time, its comment and what it changed.

#include <QWidget>
#include <functional>

#include <optional>
#include <string>
#include <vector>

#include "remote/ui/WorkflowViews.h"
#include "remote/workflow/FeedChanges.h"

class QLabel;
class QVBoxLayout;

namespace qzr::remote::ui {

class DocumentLinkHandler;

// A change row: a label and a value.
class PropertyChangesEntry : public QWidget {
    Q_OBJECT

public:
    explicit PropertyChangesEntry(QWidget* parent = nullptr);
    void Initialise(const std::string& key, const std::optional<std::string>& value);

    QLabel* Key = nullptr;
    QLabel* Value = nullptr;
};

// One revision of the feed.
class FeedEntry : public QWidget {
    Q_OBJECT

public:
    explicit FeedEntry(QWidget* parent = nullptr);
    // Renders `revision`, its values by the kinds of `ticketTemplate` (may be null); called again, it
    // replaces the rows of the earlier one.
    void Init(const workflow::RevisionDto& revision, const workflow::TemplateDto* ticketTemplate,
              const workflow::IFeedLookup& lookup);
    // As above, with a thumbnail per document the revision attached, in its order, fetching their
    // pictures and opening their documents through these; a PDF's context menu opens it in a window of
    // its own through `openInWindow` (none: no such entry).
    void Init(const workflow::RevisionDto& revision, const workflow::TemplateDto* ticketTemplate,
              const workflow::IFeedLookup& lookup, const Thumbnail::Fetch& fetch,
              const Thumbnail::OpenDocument& open, const Thumbnail::OpenDocument& openInWindow = {});

    QLabel* Metadata = nullptr;
    QLabel* Comment = nullptr;
    QLabel* PropertyHeader = nullptr;
    QWidget* PropertyContainer = nullptr;
    QWidget* ThumbnailContainer = nullptr;
    const std::vector<PropertyChangesEntry*>& Properties() const { return _properties; }
    const std::vector<Thumbnail*>& Thumbnails() const { return _thumbnails; }

private:
    std::vector<PropertyChangesEntry*> _properties;
    std::vector<Thumbnail*> _thumbnails;
};

class FeedController : public QWidget {
    Q_OBJECT

public:
    // `documents` answers the program's linked-document handler, which opens the entries' pictures and
    // PDFs (none: they do not open).
    FeedController(QWidget* parent, std::function<DocumentLinkHandler*()> documents);
    // Replaces the entries by one per revision of `feed`, in its order.
    void Populate(const std::vector<workflow::RevisionDto>& feed, const workflow::TemplateDto* ticketTemplate,
                  const workflow::IFeedLookup& lookup);

    QWidget* FeedContainer = nullptr;
    // How the entries' thumbnails fetch their pictures and open their documents (none: no requests).
    Thumbnail::Fetch ThumbnailFetch;
    Thumbnail::OpenDocument ThumbnailOpen;
    Thumbnail::OpenDocument ThumbnailOpenInWindow;
    const std::vector<FeedEntry*>& Elements() const { return _elements; }

private:
    std::vector<FeedEntry*> _elements;
};

}  // namespace qzr::remote::ui
