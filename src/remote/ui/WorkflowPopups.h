#pragma once

// The small windows of the workflow (the feed's change rows are FeedController.h's): the self-closing
// error popup, the attachment popup with its rows, the link popup, the text, picture and PDF viewers of
// linked documents, the
// two events of the workflow widgets, and the factory that opens the popups (over the screen canvas, or
// the parent given). Every text from the server is shown as plain text.

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pid/view/PdfDocument.h"

class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace qzr::shell {
class FileChooserManager;
class IBrowserClientFileIO;
}  // namespace qzr::shell
namespace qzr::platform {
class RequestPath;
}

namespace qzr::remote::ui {

class FilterProperty;

// An event of the workflow widgets: listeners in the order they were added.
template <class Argument>
class WorkflowEvent {
public:
    void AddListener(std::function<void(Argument)> listener) { _listeners.push_back(std::move(listener)); }
    void Invoke(Argument argument) const {
        for (const auto& listener : _listeners) {
            listener(argument);
        }
    }

private:
    std::vector<std::function<void(Argument)>> _listeners;
};
// An attachment's path.
using RemoveAttachmentEvent = WorkflowEvent<const std::string&>;
// A filter row of the ticket list.
using RemovePropertyEvent = WorkflowEvent<FilterProperty*>;

// An error that shows for ShownDuration seconds after it has faded in, then fades out and goes.
class WorkflowErrorPopup : public QFrame {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds FadeTime{200};
    static constexpr std::chrono::milliseconds CheckInterval{50};

    explicit WorkflowErrorPopup(QWidget* parent = nullptr);

    double ShownDuration = 3;
    // Fades out at the next check, even before the fade-in ended.
    void OverrideTimeout() { _override = true; }
    // The end of the fade-in, and of the fade-out (the popup goes).
    void PopupShown();
    void PopupHidden();
    bool FadingOut() const { return _fadingOut; }

    QLabel* Text = nullptr;

private:
    void Check();
    void Fade(double to);

    QGraphicsOpacityEffect* _opacity = nullptr;
    QPropertyAnimation* _animation = nullptr;
    std::optional<std::chrono::steady_clock::time_point> _timeShown;
    bool _override = false;
    bool _fadingOut = false;
    QTimer _check;
};

// The roads an attachment's file comes by: the program's file chooser, and the browser client's file
// dialogs while one holds control. Each getter answers null while there is none.
struct AttachmentFiles {
    std::function<shell::FileChooserManager*()> Chooser;
    std::function<shell::IBrowserClientFileIO*()> Client;
};

// Picks a file and a description for an attachment. Uploading attachments is not offered yet.
class WorkflowAttachmentPopup : public QFrame {
    Q_OBJECT

public:
    // Answers the chosen file's address, or nothing when the user cancelled.
    using FileChooser = std::function<std::optional<std::string>(QWidget* parent)>;

    explicit WorkflowAttachmentPopup(QWidget* parent = nullptr);

    // The file chooser without an extension filter (the desktop's, unless one is set); while a browser
    // client holds control, the client's file request, whose upload becomes the attachment.
    void OpenFile();
    void FileOpened(const std::string& path);
    void Cancel();
    // The upload button is enabled exactly when the description holds more than white space.
    void Validate();
    // Not supported: raises base::NotSupportedError and sends nothing.
    void Upload();
    void SetFileChooser(FileChooser chooser) { _chooser = std::move(chooser); }
    // The roads a chosen file takes while no chooser of its own is set.
    void SetFiles(AttachmentFiles files) { _files = std::move(files); }

    QLabel* Filename = nullptr;
    QLineEdit* Description = nullptr;
    std::shared_ptr<platform::RequestPath> RequestPath;
    QPushButton* OpenButton = nullptr;
    QPushButton* UploadButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FocusDescription();
    FileChooser _chooser;
    AttachmentFiles _files;
};

// One attachment of a ticket in a list, with its remove button.
class WorkflowAttachment : public QWidget {
    Q_OBJECT

public:
    explicit WorkflowAttachment(QWidget* parent = nullptr);
    void RemoveAttachment();

    QLabel* Text = nullptr;
    QToolButton* RemoveButton = nullptr;
    std::string Path;
    std::string Description;
    RemoveAttachmentEvent OnRemoveAttachment;
};

// A linked document's text, in a window that fills its parent.
class TextViewerPopup : public QDialog {
    Q_OBJECT

public:
    explicit TextViewerPopup(QWidget* parent = nullptr);
    void SetText(const std::string& text);
    QPlainTextEdit* Text = nullptr;
};

// A linked document's picture, as wide as the viewer's scroll area without its vertical bar.
class ImageViewerPopup : public QDialog {
    Q_OBJECT

public:
    explicit ImageViewerPopup(QWidget* parent = nullptr);
    // Shows the picture at the viewer's width and scrolls to the top; false for bytes that are no
    // picture (the viewer says so instead).
    bool ShowPicture(const QByteArray& bytes);
    // Width `viewport - scrollBar`, height in the picture's proportion.
    static QSize ImageSize(int viewportWidth, int scrollBarWidth, QSize picture);

    QScrollArea* Scroll = nullptr;
    QLabel* Image = nullptr;

private:
    QImage _picture;
};

// A linked document's name and address (as plain text), with a close button.
class WorkflowLinkPopup : public QFrame {
    Q_OBJECT

public:
    explicit WorkflowLinkPopup(QWidget* parent = nullptr);
    void SetLink(const std::string& name, const std::string& address);

    QLabel* Name = nullptr;
    QLabel* Address = nullptr;
    QPushButton* CloseButton = nullptr;
};

// A linked PDF document, one page at a time at the width of the viewer, drawn by the program's PDF
// drawing (pid::PdfDocument, which reads and draws the file in its drawing program under limits). The
// document is read and its pages drawn while the window stays responsive; it polls them with a timer.
class PdfViewerPopup : public QDialog {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds PollInterval{20};

    explicit PdfViewerPopup(QWidget* parent = nullptr);
    ~PdfViewerPopup() override;

    // Starts reading the document, then shows its first page; false for a file that cannot even be
    // started on (the viewer names the file and the cause instead, as it does for one that fails later).
    bool ShowPdf(const std::vector<std::uint8_t>& bytes, const std::string& name);
    // Shows the page (from 0) once it is drawn; an index outside the pages is ignored.
    void ShowPage(std::int32_t index);
    std::int32_t CurrentPage() const { return _page; }
    std::int32_t PageCount() const;
    // The page shown, as drawn; null while none is shown.
    const QImage& PagePicture() const { return _picture; }

    QScrollArea* Scroll = nullptr;
    QLabel* Page = nullptr;
    QLabel* PageNumber = nullptr;
    QPushButton* PreviousButton = nullptr;
    QPushButton* NextButton = nullptr;

private:
    void Poll();
    void BeginWanted();
    void ShowError(const std::string& text);
    void UpdateButtons();

    std::unique_ptr<pid::PdfDocument::Opening> _opening;
    std::unique_ptr<pid::PdfDocument> _document;
    std::int32_t _page = 0;
    // The page the user asked for last, drawn once the one under way is done.
    std::optional<std::int32_t> _wanted;
    QImage _picture;
    QTimer _poll;
};

class WorkflowPopupFactory {
public:
    static WorkflowAttachment* Create(QWidget* parent = nullptr);
    // Over the screen canvas (the parent is not used); the file comes by `files` (none: the desktop's
    // dialog).
    static WorkflowAttachmentPopup* ShowAttachmentPopup(QWidget* parent = nullptr,
                                                        AttachmentFiles files = {});
    static WorkflowErrorPopup* ShowErrorPopup(const std::string& message);
    static TextViewerPopup* ShowTextViewerPopup(QWidget* parent);
    static ImageViewerPopup* ShowImageViewerPopup(QWidget* parent);
    // A window of its own (no parent).
    static PdfViewerPopup* ShowPdfViewerPopup();
    // The screen canvas of the program, else the active window (tests without a canvas).
    static QWidget* ScreenCanvas();
};

}  // namespace qzr::remote::ui
