#pragma once

// The QR code scanner: the camera's live picture while codes are searched; a decoded code is shown with its
// text, and its command runs only when the user presses "Run" (the dialog closes first, so that the view
// the command changes is in front). Without a camera the user may pick a picture or a folder of pictures to
// scan instead.

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace qzr::api {

class ICameraSource;
class QRDecodeController;

struct QrScannerServices {
    // The cameras of the device; none or empty: pictures only.
    std::function<std::unique_ptr<ICameraSource>()> DeviceCamera;
    // Asks for a picture to scan; `chosen` receives its path (a file, or a folder of pictures).
    std::function<void(std::function<void(const std::string& path)> chosen)> ChoosePictures;
    // Runs a confirmed text as a scanned link (through the command API's checks).
    std::function<void(const std::string& text)> Run;
};

class QrScannerDialog final : public QDialog {
    Q_OBJECT
public:
    QrScannerDialog(QWidget* parent, QrScannerServices services);
    ~QrScannerDialog() override;

    // Scans the pictures at `path` instead of the camera.
    void UsePictures(const std::string& path);
    const std::optional<std::string>& Scanned() const { return _scanned; }
    QRDecodeController* Controller() const { return _controller.get(); }

private:
    void UseSource(std::unique_ptr<ICameraSource> source);
    void Tick();
    void ShowScanned(const std::string& text);
    void ScanAgain();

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

// The tools menu's command "Scan QR code" (QRDecodeView) opens the scanner over `window`.
void InstallQrScanner(QWidget* window, QrScannerServices services);

}  // namespace qzr::api
