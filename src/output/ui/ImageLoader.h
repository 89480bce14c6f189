#pragma once

// A picture of the package on a widget of the work card interface: the panel's header image or the
// menu's work card icon. Every time the widget is shown it looks for "Data/<name>" as .png, .jpg and
// .jpeg in this order and shows the first that loads (a label shows it, a button takes it as its icon);
// without one the widget shows what it showed before any package picture.

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/jobs/ExecutionController.h"

class QImage;

namespace qzr::model {
class ModelFilePathProvider;
}
namespace qzr::platform {
class IFileDownloaderFactory;
}

namespace qzr::output {

class ImageLoader final : public QObject {
public:
    enum class ImageIdentifier { WorkcardTabHeader = 0, WorkcardMenuIcon = 1 };
    // The package file name of each picture.
    static const std::map<ImageIdentifier, std::string>& ImagePaths();

    // Where the pictures come from; each answers null until the package is open (an empty getter: never).
    struct Services {
        std::function<const model::ModelFilePathProvider*()> Paths;
        std::function<platform::IFileDownloaderFactory*()> Downloaders;
        // The executor of the run, which tells whether the loading still runs.
        std::function<const core::ExecutionController*()> Executor;
    };

    // Watches `image`, which owns the loader.
    ImageLoader(QWidget* image, ImageIdentifier imageIdentifier, Services services);
    ~ImageLoader() override;

    // Waits for the package's paths and downloads, then tries the candidates in turn.
    core::Routine TrySetHeaderIcon();
    // The last picture set, none before.
    const std::optional<QImage>& Picture() const;
    bool IsLoading() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetPicture(const QImage& picture);

    QPointer<QWidget> _headerImage;
    ImageIdentifier _imageIdentifier;
    Services _services;
    core::RoutineHandle _loading;
    std::optional<QImage> _picture;
    QPixmap _templatePicture;
    QIcon _templateIcon;
};

}  // namespace qzr::output
