#include "api/ui/QrScannerView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

#include "api/commands/LogText.h"
#include "api/ui/CameraSource.h"
#include "api/ui/QRDecodeController.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::api {

namespace {

using Terms = shell::ScriptLocalization::UIScripts_QRDecode_QRDecodeController;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

QrScannerView::QrScannerView(QWidget* parent, QrScannerServices services)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName("QrScannerView");
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    _picture = new QLabel(this);
    _picture->setObjectName("CameraPicture");
    _picture->setMinimumSize(QRDecodeController::RequestedWidth, QRDecodeController::RequestedHeight);
    _picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(_picture);
    _status = new QLabel(this);
    _status->setObjectName("ScanStatus");
    _status->setWordWrap(true);
    layout->addWidget(_status);
    _command = new QLabel(this);
    _command->setObjectName("ScannedCommand");
    _command->setWordWrap(true);
    // The text as it is, never as markup.
    _command->setTextFormat(Qt::PlainText);
    _command->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _command->hide();
    layout->addWidget(_command);
    auto* buttons = new QHBoxLayout();
    _pictures = new QPushButton(Text(Terms::TXT_ScanPictures()), this);
    _pictures->setObjectName("ScanPictures");
    _run = new QPushButton(Text(Terms::TXT_RunScannedCommand()), this);
    _run->setObjectName("RunScannedCommand");
    _run->hide();
    _again = new QPushButton(Text(Terms::TXT_ScanAgain()), this);
    _again->setObjectName("ScanAgain");
    _again->hide();
    auto* cancel = new QPushButton(Text(Terms::TXT_Cancel()), this);
    cancel->setObjectName("CancelScan");
    buttons->addWidget(_pictures);
    buttons->addStretch();
    buttons->addWidget(_run);
    buttons->addWidget(_again);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    layout->addStretch();
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel.Invoke(); });
    connect(_again, &QPushButton::clicked, this, [this] { ScanAgain(); });
    connect(_pictures, &QPushButton::clicked, this, [this] {
        if (_services.ChoosePictures) {
            const QPointer<QrScannerView> view(this);
            _services.ChoosePictures(
                [view](const std::string& path) {
                    if (view) {
                        view->UsePictures(path);
                    }
                },
                [view](const platform::RequestPath& upload) {
                    if (view) {
                        view->UseUpload(upload);
                    }
                });
        }
    });
    connect(_run, &QPushButton::clicked, this, [this] { Confirm(); });
    _timer.setInterval(1000 / QRDecodeController::RequestedFramesPerSecond);
    connect(&_timer, &QTimer::timeout, this, [this] { Tick(); });
    std::unique_ptr<ICameraSource> camera = _services.DeviceCamera ? _services.DeviceCamera() : nullptr;
    if (camera != nullptr && !camera->Devices().empty()) {
        UseSource(std::move(camera));
    } else {
        _status->setText(Text(Terms::TXT_NoCamerasFound()));
    }
}

QrScannerView::~QrScannerView() {
    _timer.stop();
    // The worker ends before the source it reads from goes.
    _controller.reset();
    _source.reset();
}

void QrScannerView::UsePictures(const std::string& path) {
    UseSource(std::make_unique<ImageCameraSource>(path));
}

void QrScannerView::UseUpload(const platform::RequestPath& upload) {
    const std::string name = shell::ChosenFileName(upload);
    auto source = std::make_unique<ImageCameraSource>(name, shell::ClientUploadBytes(upload));
    if (source->Devices().empty()) {
        _status->setText(Text(core::Format(Terms::TXT_PictureCannotBeRead(), name)));
        return;
    }
    UseSource(std::move(source));
}

void QrScannerView::UseSource(std::unique_ptr<ICameraSource> source) {
    _timer.stop();
    _controller.reset();
    _source = std::move(source);
    _controller =
        std::make_unique<QRDecodeController>(*_source, std::make_shared<model::ZXingBarcodeReader>());
    ScanAgain();
}

void QrScannerView::ScanAgain() {
    _scanned.reset();
    _command->hide();
    _run->hide();
    _again->hide();
    if (_controller == nullptr) {
        return;
    }
    if (!_controller->StartCapturing()) {
        _status->setText(Text(Terms::TXT_NoCamerasFound()));
        return;
    }
    _status->setText(Text(Terms::TXT_HoldTheCodeBeforeTheCamera()));
    _timer.start();
}

void QrScannerView::Confirm() {
    if (!_scanned) {
        return;
    }
    // The view may go with the tab that the event closes: take what the command needs first.
    const std::string text = *_scanned;
    auto run = _services.Run;
    core::Logger().Log("Captured command confirmed: " + LogExcerpt(text));
    OnBeforeQrCodeExecution.Invoke();
    if (run) {
        run(text);
    }
}

void QrScannerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!_scanned && _controller != nullptr && !_timer.isActive()) {
        ScanAgain();
    }
}

void QrScannerView::hideEvent(QHideEvent* event) {
    // Another tab is in front: the camera stops until the scanner comes back.
    _timer.stop();
    if (_controller != nullptr) {
        _controller->StopCapturing();
    }
    QWidget::hideEvent(event);
}

void QrScannerView::Tick() {
    if (_controller == nullptr) {
        return;
    }
    const std::optional<std::string> text = _controller->Step();
    if (const auto& frame = _controller->LastFrame()) {
        _picture->setPixmap(QPixmap::fromImage(frame->ToImage()));
    }
    if (text) {
        ShowScanned(*text);
    }
}

void QrScannerView::ShowScanned(const std::string& text) {
    _timer.stop();
    _controller->StopCapturing();
    _scanned = text;
    core::Logger().Log("Captured command: " + LogExcerpt(text));
    _status->setText(Text(Terms::TXT_RunTheScannedCommand()));
    _command->setText(Text(text));
    _command->show();
    _run->show();
    _again->show();
    _run->setFocus();
}

}  // namespace qzr::api
