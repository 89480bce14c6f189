#include "output/ui/ImageLoader.h"

#include <QAbstractButton>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <memory>

#include "model/files/ModelFilePathProvider.h"
#include "platform/ServiceGetter.h"
#include "platform/access/IFileDownloader.h"
#include "shell/ui/ProjectMessageOverlay.h"

namespace qzr::output {

const std::map<ImageLoader::ImageIdentifier, std::string>& ImageLoader::ImagePaths() {
    static const std::map<ImageIdentifier, std::string> paths{
        {ImageIdentifier::WorkcardTabHeader, "workcardTabHeader"},
        {ImageIdentifier::WorkcardMenuIcon, "workcardMenuIcon"}};
    return paths;
}

ImageLoader::ImageLoader(QWidget* image, ImageIdentifier imageIdentifier, Services services)
    : QObject(image), _headerImage(image), _imageIdentifier(imageIdentifier), _services(std::move(services)) {
    setObjectName("ImageLoader");
    // What the widget shows without a package picture, kept for a package that brings none.
    if (auto* label = qobject_cast<QLabel*>(image)) {
        _templatePicture = label->pixmap();
    } else if (auto* button = qobject_cast<QAbstractButton*>(image)) {
        _templateIcon = button->icon();
    }
    image->installEventFilter(this);
    if (image->isVisible()) {
        _loading = core::ExecutionController::StartRoutine(TrySetHeaderIcon());
    }
}

ImageLoader::~ImageLoader() {
    // The routine writes into this loader.
    core::ExecutionController::StopRoutine(_loading);
}

bool ImageLoader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _headerImage && event->type() == QEvent::Show && !IsLoading()) {
        _loading = core::ExecutionController::StartRoutine(TrySetHeaderIcon());
    }
    return QObject::eventFilter(watched, event);
}

bool ImageLoader::IsLoading() const {
    const core::ExecutionController* jobs = platform::Found(_services.Executor);
    return jobs != nullptr && jobs->IsRunning(_loading);
}

const std::optional<QImage>& ImageLoader::Picture() const {
    return _picture;
}

core::Routine ImageLoader::TrySetHeaderIcon() {
    const model::ModelFilePathProvider* paths = nullptr;
    platform::IFileDownloaderFactory* downloaders = nullptr;
    for (;;) {
        paths = platform::Found(_services.Paths);
        downloaders = platform::Found(_services.Downloaders);
        if (paths != nullptr && downloaders != nullptr) {
            break;
        }
        co_yield nullptr;
        co_yield nullptr;
    }
    const std::string name = ImagePaths().at(_imageIdentifier);
    const std::vector<std::string> candidates = paths->GetAllPossibleFilePaths(&name);
    // Shared: a download stopped with this routine still reports into it.
    const auto found = std::make_shared<std::optional<QImage>>();
    for (const std::string& candidate : candidates) {
        // The package may have changed while the last candidate was fetched: its own services are asked.
        paths = platform::Found(_services.Paths);
        downloaders = platform::Found(_services.Downloaders);
        if (paths == nullptr || downloaders == nullptr) {
            co_return;
        }
        // Borrowed: the package's downloads outlive this routine, which its loader stops when it goes.
        std::shared_ptr<platform::IFileDownloaderFactory> borrowed(std::shared_ptr<void>(), downloaders);
        std::function<void(std::optional<QImage>)> keep = [found](std::optional<QImage> picture) {
            *found = std::move(picture);
        };
        // Named first: the operand of a co_yield must hold no temporaries (g++ 12 destroys them twice).
        core::Routine download = shell::ProjectMessageOverlay::DownloadSprite(
            paths->AsOptionalConfig(candidate), std::move(borrowed), std::move(keep));
        co_yield std::move(download);
        if (*found) {
            SetPicture(**found);
            co_return;
        }
    }
    // This package brings none: the picture of another package goes.
    if (_picture && _headerImage != nullptr) {
        _picture.reset();
        if (auto* label = qobject_cast<QLabel*>(_headerImage.data())) {
            label->setPixmap(_templatePicture);
        } else if (auto* button = qobject_cast<QAbstractButton*>(_headerImage.data())) {
            button->setIcon(_templateIcon);
        }
    }
}

void ImageLoader::SetPicture(const QImage& picture) {
    _picture = picture;
    if (_headerImage == nullptr) {
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(picture);
    if (auto* label = qobject_cast<QLabel*>(_headerImage.data())) {
        label->setPixmap(pixmap);
    } else if (auto* button = qobject_cast<QAbstractButton*>(_headerImage.data())) {
        button->setIcon(QIcon(pixmap));
    }
    _headerImage->setEnabled(true);
}

}  // namespace qzr::output
