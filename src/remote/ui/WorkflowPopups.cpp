/*
 * Builds the popups of the workflow panel: a fading error message, the attachment dialog, and
 * viewers for text, pictures, links and PDF pages. The factory at the end makes most of them from
 * templates, places them and shows them without blocking. Popups delete themselves when they are
 * closed, cancelled or faded out, so a pointer the factory returns is valid only until then. The
 * error popup and the PDF viewer advance on timers in the GUI thread, the latter by polling first
 * the opening of the document and then the drawing of one page at a time.
 */
#include "remote/ui/WorkflowPopups.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/text/Format.h"
#include "platform/access/RequestPath.h"
#include "remote/ui/WorkflowUiTemplates.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/WidgetComponent.h"

namespace qzr::remote::ui {

namespace {

using Texts = shell::ScriptLocalization::Remote_Workflow;

// The "Close" button of a popup, in the current language.
QPushButton* CloseButtonOf(QWidget* popup) {
    // Only parented and labelled here; each popup connects the click itself and places the button
    // in its layout.
    auto* button = new QPushButton(popup);
    shell::BindText(button, &Texts::TXT_Close);
    return button;
}

// Plain text format is set because a QLabel otherwise guesses, and a message or file name that
// looks like markup would be rendered instead of shown as it is.
QLabel* PlainLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Touch input (no mouse, or forced): the on-screen keyboard would cover the popup.
bool TouchInput() {
    return core::DeviceSpecificSettingsController::TouchInputMode();
}

}  // namespace

// Error popup ------------------------------------------------------------------------------------------

WorkflowErrorPopup::WorkflowErrorPopup(QWidget* parent) : QFrame(parent) {
    setObjectName("WorkflowErrorPopup");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    Text = PlainLabel(this, "WorkflowErrorText");
    Text->setWordWrap(true);
    column->addWidget(Text);
    // Starts fully transparent, and the Fade(1) at the end of the constructor brings the popup in.
    _opacity = new QGraphicsOpacityEffect(this);
    _opacity->setOpacity(0);
    setGraphicsEffect(_opacity);
    _animation = new QPropertyAnimation(_opacity, "opacity", this);
    _animation->setDuration(static_cast<int>(FadeTime.count()));
    // One animation serves both directions, so _fadingOut tells which fade has just finished.
    connect(_animation, &QPropertyAnimation::finished, this, [this] {
        if (_fadingOut) {
            PopupHidden();
        } else {
            PopupShown();
        }
    });
    _check.setInterval(CheckInterval);
    connect(&_check, &QTimer::timeout, this, [this] { Check(); });
    _check.start();
    Fade(1);
}

// Starts from the present opacity, so a popup dismissed halfway through fading in, say at 0.4,
// goes from 0.4 to 0 without a jump.
void WorkflowErrorPopup::Fade(double to) {
    _animation->stop();
    _animation->setStartValue(_opacity->opacity());
    _animation->setEndValue(to);
    _animation->start();
}

// The display time counts from the end of the fade-in, so the fade does not shorten it.
void WorkflowErrorPopup::PopupShown() {
    _timeShown = std::chrono::steady_clock::now();
}

// Runs inside a signal of the popup's own child animation, so the popup is deleted later from the
// event loop; deleting it here would destroy the sender during its signal.
void WorkflowErrorPopup::PopupHidden() {
    _check.stop();
    hide();
    deleteLater();
}

// Runs on each timer tick. While the popup fades in, _timeShown is empty and only _override can
// end it; afterwards it also ends once ShownDuration has passed.
void WorkflowErrorPopup::Check() {
    if (_fadingOut) {
        return;
    }
    const auto shownFor = std::chrono::duration<double>(ShownDuration);
    if (_override || (_timeShown && *_timeShown + shownFor < std::chrono::steady_clock::now())) {
        // Set before the fade starts, so that later ticks return early and the finished handler
        // hides the popup.
        _fadingOut = true;
        _timeShown.reset();
        _override = false;
        Fade(0);
    }
}

// Attachment popup and rows ----------------------------------------------------------------------------

WorkflowAttachmentPopup::WorkflowAttachmentPopup(QWidget* parent) : QFrame(parent) {
    setObjectName("WorkflowAttachmentPopup");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout();
    Filename = PlainLabel(this, "AttachmentFilename");
    OpenButton = new QPushButton(this);
    shell::BindText(OpenButton, &Texts::TXT_ChooseFile);
    fileRow->addWidget(Filename, 1);
    fileRow->addWidget(OpenButton);
    Description = new QLineEdit(this);
    Description->setObjectName("AttachmentDescription");
    shell::BindPlaceholder(Description, &Texts::TXT_Description);
    auto* buttons = new QHBoxLayout();
    UploadButton = new QPushButton(this);
    shell::BindText(UploadButton, &Texts::TXT_Upload);
    CancelButton = new QPushButton(this);
    shell::BindText(CancelButton, &Texts::TXT_Cancel);
    buttons->addStretch(1);
    buttons->addWidget(UploadButton);
    buttons->addWidget(CancelButton);
    column->addLayout(fileRow);
    column->addWidget(Description);
    column->addLayout(buttons);
    connect(OpenButton, &QPushButton::clicked, this, [this] { OpenFile(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(Description, &QLineEdit::textChanged, this, [this] { Validate(); });
    connect(UploadButton, &QPushButton::clicked, this, [this] {
        // An exception must not leave a slot and pass through Qt's event loop, so the error ends
        // here as a popup.
        try {
            Upload();
        } catch (const base::Error& error) {
            WorkflowPopupFactory::ShowErrorPopup(error.what());
        }
    });
    // textChanged is not sent for the initial empty text, so the upload button gets its first
    // state here.
    Validate();
}

void WorkflowAttachmentPopup::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    FocusDescription();
}

void WorkflowAttachmentPopup::FocusDescription() {
    if (!TouchInput()) {
        Description->setFocus(Qt::OtherFocusReason);
    }
}

// Takes the file from one of three sources: a chooser that was set, else the browser client's own
// file dialog, else the local Qt dialog. A set chooser wins even when a browser client is in
// control.
void WorkflowAttachmentPopup::OpenFile() {
    // Both getters may be unset or return null; the client route needs the two objects, and
    // otherwise the local dialog is used.
    auto* client = _files.Client ? _files.Client() : nullptr;
    auto* files = _files.Chooser ? _files.Chooser() : nullptr;
    if (!_chooser && client != nullptr && client->UseBrowserClientIO() && files != nullptr) {
        // The browser client in control picks the file on its own computer: the upload is the attachment.
        const QPointer<WorkflowAttachmentPopup> self(this);
        try {
            files->ShowWithClientRoute(
                shell::OpenSaveEnum::Open, "",
                shell::FileChooserManager::StringCallback([self](const std::string& path) {
                    // The answer may come long after this method has returned, when the popup may
                    // be cancelled and deleted; the QPointer is null by then and the answer is
                    // dropped.
                    if (self) {
                        self->FileOpened(path);
                    }
                }),
                shell::FileChooserManager::PathCallback([self](const platform::RequestPath& upload) {
                    if (self) {
                        self->RequestPath = std::make_shared<platform::RequestPath>(upload);
                        self->Filename->setText(QString::fromStdString(upload.FileName()));
                        self->FocusDescription();
                    }
                }));
        } catch (const std::exception& error) {
            // Another file dialog is open.
            core::Logger().LogWarning(error.what());
        }
        // Leaves also when the dialog could not be shown, so that no second dialog opens on the
        // program's own screen for a user who sits at the browser.
        return;
    }
    std::optional<std::string> chosen;
    if (_chooser) {
        chosen = _chooser(this);
    } else {
        const QString path =
            QFileDialog::getOpenFileName(this, QString::fromStdString(Texts::TXT_Attachment()));
        if (!path.isEmpty()) {
            chosen = path.toStdString();
        }
    }
    // A cancelled dialog leaves the optional empty, and a file chosen earlier stays the
    // attachment.
    if (chosen) {
        FileOpened(*chosen);
    }
}

// Keeps the whole path for the request but shows the last part only: "/data/plans/pump.pdf"
// appears as "pump.pdf".
void WorkflowAttachmentPopup::FileOpened(const std::string& path) {
    RequestPath = std::make_shared<platform::RequestPath>(path);
    Filename->setText(QFileInfo(QString::fromStdString(path)).fileName());
    FocusDescription();
}

// Called from the click of a child button, hence deleteLater instead of a direct delete.
void WorkflowAttachmentPopup::Cancel() {
    hide();
    deleteLater();
}

// A description of blanks alone does not count: "  " leaves the button disabled, " a" enables it.
void WorkflowAttachmentPopup::Validate() {
    UploadButton->setEnabled(!Description->text().trimmed().isEmpty());
}

void WorkflowAttachmentPopup::Upload() {
    throw base::NotSupportedError("Uploading attachments is not supported yet.");
}

WorkflowAttachment::WorkflowAttachment(QWidget* parent) : QWidget(parent) {
    setObjectName("WorkflowAttachment");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    Text = PlainLabel(this, "AttachmentText");
    RemoveButton = new QToolButton(this);
    RemoveButton->setText(QStringLiteral("\u2715"));
    shell::BindToolTip(RemoveButton, &Texts::TT_Remove);
    row->addWidget(Text, 1);
    row->addWidget(RemoveButton);
    connect(RemoveButton, &QToolButton::clicked, this, [this] { RemoveAttachment(); });
}

void WorkflowAttachment::RemoveAttachment() {
    // Only reports the path to the listeners; this method leaves the row itself in place.
    OnRemoveAttachment.Invoke(Path);
}

// Document viewers -------------------------------------------------------------------------------------

TextViewerPopup::TextViewerPopup(QWidget* parent) : QDialog(parent) {
    setObjectName("TextViewerPopup");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    Text = new QPlainTextEdit(this);
    Text->setReadOnly(true);
    // Long lines keep their shape, as in the file, and are reached by scrolling sideways.
    Text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* close = CloseButtonOf(this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    column->addWidget(Text, 1);
    column->addWidget(close, 0, Qt::AlignRight);
}

void TextViewerPopup::SetText(const std::string& text) {
    Text->setPlainText(QString::fromStdString(text));
}

namespace {

// A scroll area with its vertical bar always shown, around a label for a picture (or a text instead).
QScrollArea* PictureScroll(QWidget* owner, QLabel*& picture) {
    // Hands the label back through `picture`, while the scroll area owns it after setWidget. The
    // area does not resize its widget by default, so the viewers must size the label themselves
    // after each change, or new content is cut or hidden.
    auto* scroll = new QScrollArea(owner);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    picture = new QLabel();
    picture->setTextFormat(Qt::PlainText);
    picture->setAlignment(Qt::AlignCenter);
    scroll->setWidget(picture);
    return scroll;
}

// The width a picture has in the scroll area: its whole width less the frame and the vertical bar.
int PictureWidth(const QScrollArea& scroll) {
    // With an area 640 wide, a frame of 1 and a bar of 16, the picture gets 640 - 2 - 16 = 622. As
    // the bar is always shown, the result does not depend on the picture's height.
    return scroll.width() - scroll.frameWidth() * 2 - scroll.verticalScrollBar()->sizeHint().width();
}

}  // namespace

ImageViewerPopup::ImageViewerPopup(QWidget* parent) : QDialog(parent) {
    setObjectName("ImageViewerPopup");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 480);
    auto* column = new QVBoxLayout(this);
    Scroll = PictureScroll(this, Image);
    auto* close = CloseButtonOf(this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    column->addWidget(Scroll, 1);
    column->addWidget(close, 0, Qt::AlignRight);
}

// Fits the picture to the width and keeps its proportions, enlarging small ones too. A viewport of
// 516 with a bar of 16 leaves 500, so a picture of 1000 by 400 becomes 500 by 200.
QSize ImageViewerPopup::ImageSize(int viewportWidth, int scrollBarWidth, QSize picture) {
    const int width = std::max(1, viewportWidth - scrollBarWidth);
    // An empty picture would divide by zero below; it gets the width and no height.
    if (picture.width() <= 0 || picture.height() <= 0) {
        return {width, 0};
    }
    // The division is done in double, since with integers 500 / 1000 would be 0.
    return {width, static_cast<int>(static_cast<double>(width) / picture.width() * picture.height())};
}

// Returns false when the bytes are no picture Qt can read, and the label then shows a text in its
// place.
bool ImageViewerPopup::ShowPicture(const QByteArray& bytes) {
    if (!_picture.loadFromData(bytes)) {
        Image->setText(QString::fromStdString(Texts::TXT_NoPicture()));
        Image->adjustSize();
        return false;
    }
    // PictureWidth has already taken off the vertical bar, so 0 is passed for it here to avoid
    // subtracting it twice.
    const QSize size = ImageSize(PictureWidth(*Scroll), 0, _picture.size());
    // The aspect ratio can be ignored because ImageSize has already worked it into the size.
    Image->setPixmap(
        QPixmap::fromImage(_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    Image->resize(size);
    Scroll->verticalScrollBar()->setValue(0);
    return true;
}

WorkflowLinkPopup::WorkflowLinkPopup(QWidget* parent) : QFrame(parent) {
    setObjectName("WorkflowLinkPopup");
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    Name = new QLabel(this);
    Name->setTextFormat(Qt::PlainText);
    Address = new QLabel(this);
    Address->setTextFormat(Qt::PlainText);
    // The address is shown for the user to select and copy; the label does not open it.
    Address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    CloseButton = CloseButtonOf(this);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    column->addWidget(Name);
    column->addWidget(Address);
    column->addWidget(CloseButton, 0, Qt::AlignRight);
}

void WorkflowLinkPopup::SetLink(const std::string& name, const std::string& address) {
    Name->setText(QString::fromStdString(name));
    Address->setText(QString::fromStdString(address));
}

PdfViewerPopup::PdfViewerPopup(QWidget* parent) : QDialog(parent) {
    setObjectName("PdfViewerPopup");
    setAttribute(Qt::WA_DeleteOnClose);
    resize(800, 900);
    auto* column = new QVBoxLayout(this);
    Scroll = PictureScroll(this, Page);
    auto* buttons = new QHBoxLayout();
    PreviousButton = new QPushButton(this);
    shell::BindText(PreviousButton, &Texts::TXT_PreviousPage);
    NextButton = new QPushButton(this);
    shell::BindText(NextButton, &Texts::TXT_NextPage);
    PageNumber = new QLabel(this);
    auto* close = CloseButtonOf(this);
    // Pages count from 0 here. ShowPage ignores an index outside the document, so these handlers
    // need no check.
    connect(PreviousButton, &QPushButton::clicked, this, [this] { ShowPage(_page - 1); });
    connect(NextButton, &QPushButton::clicked, this, [this] { ShowPage(_page + 1); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(PreviousButton);
    buttons->addWidget(PageNumber);
    buttons->addWidget(NextButton);
    buttons->addStretch(1);
    buttons->addWidget(close);
    column->addWidget(Scroll, 1);
    column->addLayout(buttons);
    _poll.setInterval(PollInterval);
    connect(&_poll, &QTimer::timeout, this, &PdfViewerPopup::Poll);
    // The page number mixes a translated term with two numbers, so a callback is bound that
    // composes the text anew rather than a fixed term.
    shell::BindTerms(PageNumber, [this] { UpdateButtons(); });
}

PdfViewerPopup::~PdfViewerPopup() = default;

// Zero while the document is still being read and after it failed to open, which is how
// UpdateButtons knows to disable both page buttons.
std::int32_t PdfViewerPopup::PageCount() const {
    return _document ? _document->PageCount() : 0;
}

// Returns true once reading has begun, not once it has succeeded: errors found later are shown by
// Poll. The viewer can be used again for another document, since all state of the one before is
// cleared first.
bool PdfViewerPopup::ShowPdf(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    _poll.stop();
    _document.reset();
    _opening.reset();
    _picture = QImage();
    _page = 0;
    _wanted.reset();
    setWindowTitle(QString::fromStdString(name));
    try {
        _opening = std::make_unique<pid::PdfDocument::Opening>(bytes, name);
    } catch (const std::exception& error) {
        ShowError(error.what());
        return false;
    }
    Page->setText(QString::fromStdString(core::Format(Texts::TXT_ReadingFile(), name)));
    Page->adjustSize();
    // The first page is asked for before there is a document; Poll passes the wish on as soon as
    // the document is open.
    _wanted = 0;
    _poll.start();
    UpdateButtons();
    return true;
}

void PdfViewerPopup::ShowPage(std::int32_t index) {
    if (!_document || index < 0 || index >= _document->PageCount()) {
        return;
    }
    // Holds one wish only, and a newer one replaces it. _page moves when a page has been drawn, so
    // two quick clicks on the next button at index 3 both ask for index 4.
    _wanted = index;
    BeginWanted();
}

// Starts the wanted page unless another is still being drawn; in that case the wish stays and Poll
// calls this again when that page is done.
void PdfViewerPopup::BeginWanted() {
    if (!_document || !_wanted || _document->PageInProgress()) {
        return;
    }
    const std::int32_t index = *_wanted;
    // The page across the scroll area's width less its vertical bar.
    const float pageWidth = std::max(1.0F, _document->PageSize(index).x);
    // A page 600 wide in a space of 750 is drawn at 750 / 600 = 1.25. The clamp bounds the size of
    // the drawing: a page 50 wide would need 15 and gets 8.
    const float scale =
        std::clamp(static_cast<float>(std::max(1, PictureWidth(*Scroll))) / pageWidth, 0.1F, 8.0F);
    // The wish is cleared only if drawing has really begun. The timer is started again because
    // Poll stops it whenever nothing is left to do.
    if (_document->BeginPage(index, scale)) {
        _wanted.reset();
        _poll.start();
    }
}

// One step per tick. While _opening exists, it waits for the document; after that it collects
// drawn pages and stops the timer when none is in progress or wanted.
void PdfViewerPopup::Poll() {
    if (_opening) {
        try {
            _document = _opening->Poll();
        } catch (const std::exception& error) {
            _opening.reset();
            _poll.stop();
            ShowError(error.what());
            return;
        }
        // No document and no exception means that reading goes on, so the timer is left running
        // for the next tick.
        if (!_document) {
            return;
        }
        _opening.reset();
        BeginWanted();
        return;
    }
    if (!_document) {
        _poll.stop();
        return;
    }
    std::optional<pid::PdfDocument::PageOutcome> outcome = _document->PollPage();
    if (!outcome) {
        if (!_document->PageInProgress()) {
            _poll.stop();
        }
        return;
    }
    // Moves on even if the page failed, so the number shown matches the error and the user can
    // leaf past the bad page.
    _page = outcome->Index;
    if (outcome->Error.empty()) {
        const auto& drawn = outcome->Drawn;
        // A QImage built on foreign memory does not own it, and `outcome` ends with this call, so
        // copy() takes the pixels over. Each pixel has 4 bytes, so a line of a page 100 wide takes
        // 400.
        _picture =
            QImage(drawn.Rgba.data(), drawn.Width, drawn.Height, drawn.Width * 4, QImage::Format_RGBA8888)
                .copy();
        Page->setPixmap(QPixmap::fromImage(_picture));
        Page->resize(_picture.size());
        Scroll->verticalScrollBar()->setValue(0);
        UpdateButtons();
    } else {
        ShowError(outcome->Error);
    }
    // A page asked for during the drawing starts now; the timer keeps running for it.
    if (_wanted) {
        BeginWanted();
    } else {
        _poll.stop();
    }
}

// Shows the text in place of the page. If a single page failed, the document stays open and the
// buttons still work; if the opening failed, the page count is 0 and both are disabled.
void PdfViewerPopup::ShowError(const std::string& text) {
    _picture = QImage();
    Page->setText(QString::fromStdString(text));
    Page->adjustSize();
    UpdateButtons();
}

// With 3 pages, index 0 shows page 1 of 3 and allows only the next button; at index 2 the test 3 <
// 3 fails and only the previous one is left.
void PdfViewerPopup::UpdateButtons() {
    const std::int32_t count = PageCount();
    PreviousButton->setEnabled(count > 0 && _page > 0);
    NextButton->setEnabled(count > 0 && _page + 1 < count);
    PageNumber->setText(count > 0
                            ? QString::fromStdString(core::Format(
                                  Texts::TXT_PageOfPages(), std::to_string(_page + 1), std::to_string(count)))
                            : QString());
}

// Factory ----------------------------------------------------------------------------------------------

namespace {

// The template's widget under `parent`: the root of the tree the template makes.
template <class T>
T* Make(const WorkflowUiTemplate& popupTemplate, QWidget* parent) {
    // The template's root itself must be a T; a T deeper in the tree is not looked for. On a
    // mismatch the tree is deleted before the throw, so no stray widget stays under the parent.
    QWidget* root = popupTemplate.Instantiate(parent);
    if (auto* popup = qobject_cast<T*>(root)) {
        return popup;
    }
    delete root;
    throw base::InvalidOperationError("The template " + popupTemplate.Path + " holds no " +
                                      T::staticMetaObject.className());
}

}  // namespace

QWidget* WorkflowPopupFactory::ScreenCanvas() {
    if (QWidget* canvas = shell::ScreenCanvasWidget()) {
        return canvas;
    }
    // May be null when no window is active. The popup is then a window of its own, which is why
    // the callers test parentWidget() before they place it.
    return QApplication::activeWindow();
}

WorkflowAttachment* WorkflowPopupFactory::Create(QWidget* parent) {
    return Make<WorkflowAttachment>(WorkflowPopupUiTemplateManager::GetAttachmentUiTemplate(), parent);
}

// The widget passed first is not used: the popup always goes on the screen canvas.
WorkflowAttachmentPopup* WorkflowPopupFactory::ShowAttachmentPopup(QWidget*, AttachmentFiles files) {
    auto* popup = Make<WorkflowAttachmentPopup>(
        WorkflowPopupUiTemplateManager::GetAttachmentPopupUiTemplate(), ScreenCanvas());
    popup->SetFiles(std::move(files));
    // The size must be settled before the popup is centred: 400 by 200 on a canvas of 1000 by 800
    // goes to (300, 300).
    popup->adjustSize();
    if (auto* canvas = popup->parentWidget()) {
        popup->move((canvas->width() - popup->width()) / 2, (canvas->height() - popup->height()) / 2);
    }
    popup->show();
    popup->raise();
    return popup;
}

WorkflowErrorPopup* WorkflowPopupFactory::ShowErrorPopup(const std::string& message) {
    auto* popup =
        Make<WorkflowErrorPopup>(WorkflowPopupUiTemplateManager::GetErrorPopupUiTemplate(), ScreenCanvas());
    // The text is set before adjustSize so that the popup is measured with it. It then sits
    // centred, 48 pixels above the lower edge: with a height of 60 on a canvas of 800, its top is
    // at 692.
    popup->Text->setText(QString::fromStdString(message));
    popup->adjustSize();
    if (auto* canvas = popup->parentWidget()) {
        popup->move((canvas->width() - popup->width()) / 2, canvas->height() - popup->height() - 48);
    }
    popup->show();
    popup->raise();
    return popup;
}

TextViewerPopup* WorkflowPopupFactory::ShowTextViewerPopup(QWidget* parent) {
    auto* popup =
        Make<TextViewerPopup>(WorkflowPopupUiTemplateManager::GetTextViewerPopupUiTemplate(), parent);
    // Fills the screen it opens on.
    if (const auto* screen = parent ? parent->screen() : QApplication::primaryScreen()) {
        popup->setGeometry(screen->availableGeometry());
    }
    // show() does not block, so the caller gets the open viewer back and fills it with SetText.
    popup->show();
    return popup;
}

ImageViewerPopup* WorkflowPopupFactory::ShowImageViewerPopup(QWidget* parent) {
    auto* popup =
        Make<ImageViewerPopup>(WorkflowPopupUiTemplateManager::GetImageViewerPopupUiTemplate(), parent);
    // Shown before it is returned, so the scroll area already has its width when the caller's
    // ShowPicture scales to it.
    popup->show();
    return popup;
}

PdfViewerPopup* WorkflowPopupFactory::ShowPdfViewerPopup() {
    auto* popup =
        Make<PdfViewerPopup>(WorkflowPopupUiTemplateManager::GetPdfViewerPopupUiTemplate(), nullptr);
    // It has no parent, so it is a window of its own that no other widget deletes; closing it
    // does.
    popup->show();
    return popup;
}

}  // namespace qzr::remote::ui
