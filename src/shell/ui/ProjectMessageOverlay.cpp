/*
 * Downloads a package's message picture, shows it over the start screen and turns the two buttons
 * into flags that a waiting caller reads. InitProjectMessage resets the flags, runs DownloadSprite
 * for one candidate file after another and stops at the first picture. The full picture is kept in
 * _picture, and ShowPicture derives the displayed pixmap from it again on each resize. The buttons
 * only change Canceled and Waiting; they do not hide the overlay.
 */
#include "shell/ui/ProjectMessageOverlay.h"

#include <QBuffer>
#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/logging/IDebugLogger.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IFileDownloader.h"
#include "shell/Texts.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/BoundedPicture.h"

namespace qzr::shell {

namespace {

constexpr const char* kCancel = "App/ProjectMessage/TXT_Cancel";

}  // namespace

ProjectMessageOverlay::ProjectMessageOverlay(QWidget* screen) : QWidget(screen) {
    setObjectName("ProjectMessageOverlay");
    // A plain child widget does not paint a background of its own, so without this the start
    // screen would show through around the picture.
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, QColor(32, 32, 32));
    setPalette(shade);
    auto* layout = new QVBoxLayout(this);
    ProjectMessageContainer = new QLabel(this);
    ProjectMessageContainer->setObjectName("ProjectMessageContainer");
    ProjectMessageContainer->setAlignment(Qt::AlignCenter);
    // A label's minimum size otherwise follows its pixmap, and the layout could then not shrink
    // the panel below the picture it shows.
    ProjectMessageContainer->setMinimumSize(1, 1);
    layout->addWidget(ProjectMessageContainer, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    CancelButton = new QPushButton(QString::fromStdString(shell::Localize(kCancel)), this);
    CancelButton->setObjectName("ProjectMessageCancel");
    ContinueButton = new QPushButton(
        QString::fromStdString(shell::ScriptLocalization::ModelSelection_ProjectMessage::TXT_Continue()),
        this);
    ContinueButton->setObjectName("ProjectMessageContinue");
    ContinueButton->setDefault(true);
    buttons->addWidget(CancelButton);
    buttons->addWidget(ContinueButton);
    layout->addLayout(buttons);
    connect(ContinueButton, &QPushButton::clicked, this, [this] { OnContinueClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { OnCancelClick(); });
    if (screen != nullptr) {
        // A child outside a layout does not follow its parent's size by itself, so the overlay
        // watches the screen for resize events.
        screen->installEventFilter(this);
        setGeometry(screen->rect());
    }
    // Hidden explicitly, so that showing the screen later does not show the overlay along with it.
    hide();
}

bool ProjectMessageOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    // The event is passed on and not swallowed, so the screen still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void ProjectMessageOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ShowPicture();
}

void ProjectMessageOverlay::ShowPicture() {
    if (_picture.isNull()) {
        ProjectMessageContainer->clear();
        return;
    }
    // The whole picture, as large as the panel allows, never enlarged.
    const QSize room = ProjectMessageContainer->size();
    // Scaling starts from the stored picture each time, so repeated resizes do not add up to a
    // blur. A 1920x1080 picture in a 1280x800 panel becomes 1280x720, since the width is the
    // tighter limit.
    QImage shown = _picture;
    if (_picture.width() > room.width() || _picture.height() > room.height()) {
        shown = _picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    ProjectMessageContainer->setPixmap(QPixmap::fromImage(shown));
}

void ProjectMessageOverlay::OnContinueClick() {
    Waiting = false;
}

void ProjectMessageOverlay::OnCancelClick() {
    // Set before Waiting is cleared, so that whoever acts on the end of the wait finds the
    // decision already made.
    Canceled = true;
    Waiting = false;
}

core::Routine ProjectMessageOverlay::DownloadSprite(
    platform::RequestPath path, std::shared_ptr<platform::IFileDownloaderFactory> downloaderFactory,
    std::function<void(std::optional<QImage>)> result) {
    // Exactly once, also when the routine is stopped or fails.
    struct Once {
        std::function<void(std::optional<QImage>)> call;
        void operator()(std::optional<QImage> picture) {
            if (call) {
                // The callback is moved out and the member emptied before the call, so neither a
                // nested call nor the destructor can report a second time.
                auto c = std::move(call);
                call = nullptr;
                c(std::move(picture));
            }
        }
        // Runs when the routine's frame goes away, which covers the early returns and a stop
        // during the download. After a delivered picture it finds no callback and does nothing.
        ~Once() { (*this)(std::nullopt); }
    } once{std::move(result)};
    if (downloaderFactory == nullptr) {
        co_return;
    }
    auto downloader = downloaderFactory->Create();
    downloader->Init(std::make_shared<platform::RequestPath>(path));
    // The lambda's raw pointer stays valid because the downloader lives in the routine's frame for
    // the whole wait.
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    const auto buffer = downloader->Buffer();
    // An error that is present but empty does not count as a failure. A failed or empty download
    // ends quietly, since a package need not have a message.
    if ((error && !error->empty()) || !buffer || buffer->Length == 0) {
        co_return;
    }
    const std::vector<std::uint8_t> bytes = buffer->ToArray();
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    // QBuffer reads from data without taking ownership, so data must live as long as the reader.
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    // The reader has only the bytes and no file name, so the format is detected from the content.
    // Files ending in .jpg and .jpeg both report "jpeg".
    const QByteArray format = reader.format();
    QImage picture;
    if (format == "png" || format == "jpeg") {
        // The package's picture is shown within the window, never larger than a large screen.
        picture = shell::ReadBoundedPicture(reader, QSize(3840, 2160), 64);
    }
    if (picture.isNull()) {
        core::Logger().LogError("Load Image failed with file at " + path.Url);
        co_return;
    }
    once(std::move(picture));
}

core::Routine ProjectMessageOverlay::InitProjectMessage(
    std::shared_ptr<const model::ModelFilePathProvider> paths,
    std::shared_ptr<platform::IFileDownloaderFactory> downloaderFactory) {
    Canceled = false;
    // Raised before the downloads start, so a caller that polls the flag also waits while the
    // picture is still being looked for.
    Waiting = true;
    _picture = QImage();
    // The overlay can be deleted while a download is pending. The loop therefore uses only locals
    // and parameters, and no member is touched afterwards until this pointer has been checked.
    const QPointer<ProjectMessageOverlay> self(this);
    std::optional<QImage> found;
    if (paths != nullptr) {
        for (const platform::RequestPath& file : paths->GetProjectMessageImageFiles()) {
            co_yield DownloadSprite(file, downloaderFactory,
                                    [&found](std::optional<QImage> picture) { found = std::move(picture); });
            if (found) {
                break;
            }
        }
    }
    if (self == nullptr) {
        co_return;
    }
    if (!found) {
        Waiting = false;
        co_return;
    }
    _picture = std::move(*found);
    setGeometry(parentWidget() != nullptr ? parentWidget()->rect() : geometry());
    show();
    raise();
    // Showing the widget brings a resize event only if the size changed, so the picture is set
    // here as well.
    ShowPicture();
    ContinueButton->setFocus();
}

}  // namespace qzr::shell
