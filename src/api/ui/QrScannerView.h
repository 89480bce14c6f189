#pragma once

// The QR code scanner's view, shown in a tab of its own: the camera's live picture while codes are searched;
// a decoded code is shown with its text, and its command runs only when the user presses "Run" (the tab
// closes first, so that the view the command changes is in front). Without a camera the user may pick a
// picture or a folder of pictures to scan instead. Capturing stops while the view is hidden (another tab in
// front) and starts again when it comes back.

#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/messages/Event.h"
#include "platform/access/RequestPath.h"

class QLabel;
class QPushButton;

namespace qzr::api {

class ICameraSource;
class QRDecodeController;

struct QrScannerServices {
    // The cameras of the device; none or empty: pictures only.
    std::function<std::unique_ptr<ICameraSource>()> DeviceCamera;
    // Asks for a picture to scan; `chosen` receives its path (a file, or a folder of pictures). While a
    // remote browser client holds control, its own dialog answers and `uploaded` gets the client's picture.
    std::function<void(std::function<void(const std::string& path)> chosen,
                       std::function<void(platform::RequestPath upload)> uploaded)>
        ChoosePictures;
    // Runs a confirmed text as a scanned link (through the command API's checks).
    std::function<void(const std::string& text)> Run;
};

class QrScannerView final : public QWidget {
    Q_OBJECT
public:
    QrScannerView(QWidget* parent, QrScannerServices services);
    ~QrScannerView() override;

    // Raised when the user confirmed a scanned code, before its command runs.
    core::Event<> OnBeforeQrCodeExecution;
    // Raised by "Cancel".
    core::Event<> OnCancel;

    // Scans the pictures at `path` instead of the camera.
    void UsePictures(const std::string& path);
    // Scans a remote browser client's uploaded picture; one that is no picture is refused by its name.
    void UseUpload(const platform::RequestPath& upload);
    const std::optional<std::string>& Scanned() const { return _scanned; }
    QRDecodeController* Controller() const { return _controller.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void UseSource(std::unique_ptr<ICameraSource> source);
    void Tick();
    void ShowScanned(const std::string& text);
    void ScanAgain();
    void Confirm();

    QrScannerServices _services;
    std::unique_ptr<ICameraSource> _source;
    std::unique_ptr<QRDecodeController> _controller;
    std::optional<std::string> _scanned;
    QTimer _timer;
    QLabel* _picture = nullptr;
    QLabel* _status = nullptr;
    QLabel* _command = nullptr;
    QPushButton* _pictures = nullptr;
    QPushButton* _run = nullptr;
    QPushButton* _again = nullptr;
};

}  // namespace qzr::api
