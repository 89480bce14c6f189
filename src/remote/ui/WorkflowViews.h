#pragma once

// The default ticket view dialog (the saved filter the ticket list follows) and the document thumbnails
// of the ticket feed with their preview and open actions.

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "remote/ui/DocumentLinkHandler.h"
#include "remote/workflow/WorkflowDtos.h"

namespace qzr::platform {
class IMessageBoxService;
}

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qzr::remote::ui {

class ViewSelectionHandler;

// One view of the dialog: a button with the view's name.
class ViewSelectionItem : public QFrame {
    Q_OBJECT

public:
    explicit ViewSelectionItem(QWidget* parent = nullptr);
    void Init(ViewSelectionHandler* dialog, workflow::TicketViewDto view, bool current);
    // Hands the view to the dialog.
    void OnSelect();

    QLabel* Text = nullptr;
    QPushButton* SelectButton = nullptr;
    const workflow::TicketViewDto& View() const { return _view; }

private:
    ViewSelectionHandler* _dialog = nullptr;
    workflow::TicketViewDto _view;
};

class ViewSelectionHandler : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* NoView = "No view";
    static constexpr const char* CurrentActive = " <color=#c8c8c8>(current active)</color>";
    // Makes a view the default one on the server; the caller reloads the ticket list when that is done.
    using SetDefault = std::function<void(const workflow::TicketViewDto&)>;

    // Lists "No view" and the server's views; without views (not logged in) it opens no dialog but the
    // message "Please login first" in `boxes`, and returns null.
    static ViewSelectionHandler* Show(QWidget* parent, const std::vector<workflow::TicketViewDto>* views,
                                      platform::IMessageBoxService* boxes, SetDefault setDefault);

    // Makes the view the default one and closes at once, without waiting for the server.
    void OnDefinitionSelected(const workflow::TicketViewDto& view);
    void Close();
    void OnCancelClicked() { Close(); }

    QWidget* FileItemsContainer = nullptr;
    QFrame* Panel = nullptr;
    const std::vector<ViewSelectionItem*>& Items() const { return _items; }

private:
    ViewSelectionHandler(QWidget* parent, SetDefault setDefault);
    void List(const std::vector<workflow::TicketViewDto>& views);

    SetDefault _setDefault;
    QVBoxLayout* _rows = nullptr;
    std::vector<ViewSelectionItem*> _items;
};

// A document of a feed entry: its thumbnail picture, name, version and kind. A click opens a menu with
// "Show preview" (the preview picture in the media window) and "Open" (the document in the viewer).
class Thumbnail : public QFrame {
    Q_OBJECT

public:
    // Return types of a document request: the file, its thumbnail, its preview.
    static constexpr int File = 0;
    static constexpr int ThumbnailImage = 1;
    static constexpr int PreviewImage = 2;
    // Requests a document's file of a return type from the workflow server.
    using Fetch = std::function<void(const workflow::DocumentLinkDto& link, int returnType,
                                     std::function<void(DownloadedDocument)> done)>;
    // Opens the document of the open ticket (by its version) in the viewer.
    using OpenDocument = std::function<void(const workflow::DocumentLinkDto& link)>;

    Thumbnail(Fetch fetch, OpenDocument open, QWidget* parent = nullptr);
    ~Thumbnail() override;

    // Shows the link's name, version and kind, and requests its thumbnail picture.
    void Init(workflow::DocumentLinkDto link);
    // Ignored while a preview loads.
    void OpenPreview();
    void OpenFile();
    // The two entries of the click's menu, in order.
    static std::vector<std::string> MenuEntries();

    QLabel* Target = nullptr;
    QLabel* Label = nullptr;
    QLabel* Type = nullptr;
    const workflow::DocumentLinkDto& Link() const { return _link; }
    bool PreviewLoading() const { return _previewLoading; }
    // The picture shown, empty until the thumbnail arrived.
    const QImage& Picture() const { return _picture; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Fetch _fetch;
    OpenDocument _open;
    workflow::DocumentLinkDto _link;
    bool _previewLoading = false;
    QImage _picture;
    // Tells the requests still under way that the thumbnail is gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace qzr::remote::ui
