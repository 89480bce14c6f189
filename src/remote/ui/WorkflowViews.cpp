/*
 * Builds the dialog that picks the default ticket view and the thumbnails that show, preview and
 * open a document. In the dialog each row keeps a copy of its view and hands it back when its
 * button is pressed; the dialog passes it to the caller's callback and closes. A thumbnail gets
 * its pictures through a fetch callback whose answer may come at once or after the widget is gone,
 * so each request carries a shared flag that the destructor clears. Neither part talks to the
 * server itself.
 */
#include "remote/ui/WorkflowViews.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "platform/access/IMessageBoxService.h"
#include "remote/ui/WorkflowPopups.h"
#include "shared/containers/FeatureTypes.h"
#include "shell/RichText.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/ColorFileSelectionHandler.h"
#include "shell/ui/MediaPlayerDialog.h"
#include "shell/ui/TermBinding.h"

namespace qzr::remote::ui {

using workflow::DocumentLinkDto;
using workflow::TicketViewDto;

namespace {

// Empty bytes or bytes that are no picture give a null image instead of an error, so callers test
// isNull().
QImage Decode(const std::vector<std::uint8_t>& bytes) {
    QImage picture;
    picture.loadFromData(bytes.data(), static_cast<int>(bytes.size()));
    return picture;
}

}  // namespace

// View dialog ------------------------------------------------------------------------------------------

ViewSelectionItem::ViewSelectionItem(QWidget* parent) : QFrame(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    Text = new QLabel(this);
    Text->setTextFormat(Qt::RichText);
    SelectButton = new QPushButton(this);
    shell::BindText(SelectButton, &shell::ScriptLocalization::Remote_Workflow::TXT_Select);
    row->addWidget(Text, 1);
    row->addWidget(SelectButton);
    connect(SelectButton, &QPushButton::clicked, this, [this] { OnSelect(); });
}

void ViewSelectionItem::Init(ViewSelectionHandler* dialog, TicketViewDto view, bool current) {
    _dialog = dialog;
    _view = std::move(view);
    // The view's name is the server's text; only the marker is markup.
    const std::string label = _view.Name + (current ? ViewSelectionHandler::CurrentActive : "");
    // QLabel does not know the marker's <color=...> tag, so the label is turned into HTML first.
    Text->setText(QString::fromStdString(shell::RichTextToHtml(label)));
}

void ViewSelectionItem::OnSelect() {
    // There is no dialog until Init has run; a click before that does nothing.
    if (_dialog != nullptr) {
        _dialog->OnDefinitionSelected(_view);
    }
}

ViewSelectionHandler::ViewSelectionHandler(QWidget* parent, SetDefault setDefault)
    : QDialog(parent), _setDefault(std::move(setDefault)) {
    setObjectName("WorkflowViewSelection");
    shell::BindWindowTitle(this, &shell::ScriptLocalization::Remote_Workflow::TXT_TicketView);
    // This covers a close through the window frame. Close() does not go through close() and
    // arranges the deletion itself.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    Panel = new QFrame(this);
    auto* column = new QVBoxLayout(Panel);
    auto* scroll = new QScrollArea(Panel);
    scroll->setWidgetResizable(true);
    FileItemsContainer = new QWidget();
    _rows = new QVBoxLayout(FileItemsContainer);
    // The stretch stays the last item of the layout, so that the rows gather at the top.
    _rows->addStretch(1);
    // The container must have its layout before it is handed over, and from here on the scroll
    // area owns it.
    scroll->setWidget(FileItemsContainer);
    auto* cancel = new QPushButton(Panel);
    shell::BindText(cancel, &shell::ScriptLocalization::Remote_Workflow::TXT_Cancel);
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancelClicked(); });
    column->addWidget(scroll, 1);
    column->addWidget(cancel, 0, Qt::AlignRight);
    outer->addWidget(Panel);
    resize(420, 560);
}

// A null list means that nobody is logged in. An empty list is something else: the dialog opens
// with "No view" as its only row. The returned pointer is borrowed, since the dialog deletes
// itself when closed; a caller that keeps it needs a QPointer.
ViewSelectionHandler* ViewSelectionHandler::Show(QWidget* parent, const std::vector<TicketViewDto>* views,
                                                 platform::IMessageBoxService* boxes, SetDefault setDefault) {
    if (views == nullptr) {
        if (boxes != nullptr) {
            boxes->ShowError("Please login first");
        }
        return nullptr;
    }
    auto* dialog = new ViewSelectionHandler(parent, std::move(setDefault));
    // Never larger than the screen canvas, as the colour-file dialog.
    shell::ColorFileSelectionHandler::FitToResolution(dialog->Panel, WorkflowPopupFactory::ScreenCanvas());
    dialog->List(*views);
    dialog->show();
    return dialog;
}

// Marks exactly one row as current. With views 4 (not default), 9 and 11 (both default), "No view"
// stays unmarked, 9 gets the marker, and 11 finds it already given. With no default among the
// views, "No view" counts as the default and takes it.
void ViewSelectionHandler::List(const std::vector<TicketViewDto>& views) {
    const bool anyDefault =
        std::any_of(views.begin(), views.end(), [](const auto& view) { return view.IsDefault; });
    TicketViewDto none;
    none.TicketViewId = 0;
    none.Name = NoView;
    none.IsDefault = !anyDefault;
    // The first default view is the current one.
    bool marked = false;
    auto add = [&](const TicketViewDto& view) {
        const bool current = view.IsDefault && !marked;
        marked = marked || current;
        auto* item = new ViewSelectionItem(FileItemsContainer);
        item->Init(this, view, current);
        // The last index is the stretch, so each row goes in just before it: the first row at 0,
        // the second at 1, in the order of the list.
        _rows->insertWidget(_rows->count() - 1, item);
        _items.push_back(item);
    };
    add(none);
    for (const auto& view : views) {
        add(view);
    }
}

void ViewSelectionHandler::OnDefinitionSelected(const TicketViewDto& view) {
    if (_setDefault) {
        _setDefault(view);
    }
    Close();
}

// Usually runs inside the click of a button that belongs to this dialog, so the deletion waits for
// the event loop; deleting at once would destroy the button while its signal is still being
// handled.
void ViewSelectionHandler::Close() {
    hide();
    deleteLater();
}

// Thumbnails -------------------------------------------------------------------------------------------

Thumbnail::Thumbnail(Fetch fetch, OpenDocument open, QWidget* parent)
    : QFrame(parent), _fetch(std::move(fetch)), _open(std::move(open)) {
    setObjectName("Thumbnail");
    setFrameShape(QFrame::StyledPanel);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    Target = new QLabel(this);
    Target->setFixedSize(96, 96);
    Target->setAlignment(Qt::AlignCenter);
    Label = new QLabel(this);
    Type = new QLabel(this);
    // Name and kind are shown literally, so markup characters in a document's name stay visible.
    for (auto* label : {Label, Type}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    column->addWidget(Target, 0, Qt::AlignHCenter);
    column->addWidget(Label);
    column->addWidget(Type);
}

// The callbacks hold their own share of the flag, so it can still be read after the widget is
// destroyed.
Thumbnail::~Thumbnail() {
    *_alive = false;
}

void Thumbnail::Init(DocumentLinkDto link) {
    _link = std::move(link);
    // The kind is dereferenced below, so a link without one becomes kind 0. The change stays in
    // _link, where Link() and the requests see it too.
    if (!_link.Type) {
        _link.Type = 0;
    }
    const QString version = _link.Version ? QString::number(*_link.Version) : QString();
    // Both values go into one arg() call, so a "%2" inside the name is not taken for a
    // placeholder. A link without a version shows "(version )".
    Label->setText(QStringLiteral("%1 (version %2)").arg(QString::fromStdString(_link.Name), version));
    Type->setText(QString::fromStdString(shared::ToString(static_cast<shared::FeatureTypes>(*_link.Type))));
    if (!_fetch) {
        return;
    }
    _fetch(_link, ThumbnailImage, [this, alive = _alive](DownloadedDocument document) {
        if (!*alive) {
            return;
        }
        // A failed request and unreadable bytes both end as a null picture and are handled alike.
        _picture = document.Error ? QImage() : Decode(document.Bytes);
        if (_picture.isNull()) {
            // No thumbnail: the kind's name stands in for it.
            Target->setText(
                QString::fromStdString(shell::ScriptLocalization::Remote_Workflow::TXT_NoPreview()));
            return;
        }
        // Only the label gets the scaled copy: a 40x20 picture is drawn as 96x48, while _picture
        // keeps its own size.
        Target->setPixmap(QPixmap::fromImage(
            _picture.scaled(Target->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    });
}

std::vector<std::string> Thumbnail::MenuEntries() {
    return {"Show preview", "Open"};
}

void Thumbnail::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // Letting go outside the thumbnail cancels the click, as with a button.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        return;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName("ThumbnailMenu");
    // Each click makes a new menu, and popup() returns at once, so the menu has to live on the
    // heap and go when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto entries = MenuEntries();
    menu->addAction(QString::fromStdString(entries[0]), this, [this] { OpenPreview(); });
    menu->addAction(QString::fromStdString(entries[1]), this, [this] { OpenFile(); });
    menu->popup(event->globalPosition().toPoint());
}

void Thumbnail::OpenPreview() {
    if (_previewLoading || !_fetch) {
        return;
    }
    // Set before the request, because the fetch may answer within the call; set afterwards, it
    // would undo the reset of a failed answer and block further previews.
    _previewLoading = true;
    _fetch(_link, PreviewImage, [this, alive = _alive](DownloadedDocument document) {
        if (!*alive) {
            return;
        }
        const QImage preview = document.Error ? QImage() : Decode(document.Bytes);
        if (preview.isNull()) {
            // Without a picture no dialog will open to clear the flag, so it is cleared here and
            // the user can try again.
            _previewLoading = false;
            return;
        }
        // The media dialog is given the window, not the thumbnail, and may outlive it. The guarded
        // pointer turns null in that case.
        QPointer<Thumbnail> self(this);
        shell::MediaPlayerDialog::ShowImage(window(), preview, [self] {
            if (self) {
                self->_previewLoading = false;
            }
        });
    });
}

void Thumbnail::OpenFile() {
    if (_open) {
        _open(_link);
    }
}

}  // namespace qzr::remote::ui
