#pragma once

// The project message of a package: a picture the user sees over the whole start screen before the
// model opens, with buttons to go on or to give up. A package without one opens at once.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/jobs/Routine.h"
#include "platform/access/RequestPath.h"

class QLabel;
class QPushButton;

namespace qzr::platform {
class IFileDownloaderFactory;
}
namespace qzr::model {
class ModelFilePathProvider;
}

namespace qzr::shell {

class ProjectMessageOverlay final : public QWidget {
    Q_OBJECT
public:
    // Covers `screen` whole and follows its size.
    explicit ProjectMessageOverlay(QWidget* screen);

    // Looks for "Data/projectMessage" .png, .jpg and .jpeg in this order and shows the first that loads;
    // without one, Waiting is cleared and the overlay stays hidden. With one, the caller waits while
    // Waiting is set and gives up the load when Canceled is set.
    core::Routine InitProjectMessage(std::shared_ptr<const model::ModelFilePathProvider> paths,
                                     std::shared_ptr<platform::IFileDownloaderFactory> downloaderFactory);
    void OnContinueClick();
    void OnCancelClick();

    // Calls `result` exactly once: with the picture, or with none when the file is missing, empty or
    // not a PNG or JPEG picture (that last one is logged, naming the file).
    static core::Routine DownloadSprite(platform::RequestPath path,
                                        std::shared_ptr<platform::IFileDownloaderFactory> downloaderFactory,
                                        std::function<void(std::optional<QImage>)> result);

    bool Canceled = false;
    bool Waiting = false;
    QLabel* ProjectMessageContainer = nullptr;
    QPushButton* ContinueButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowPicture();
    QImage _picture;
};

}  // namespace qzr::shell
