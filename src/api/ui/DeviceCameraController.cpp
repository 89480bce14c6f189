/*
 * Runs a camera dialog that moves between a live mode, where a timer polls the source for new
 * frames, and a still mode, which shows a copy of the last frame with the stream stopped.
 * TakePicture stores the caller's callback and opens the dialog; Confirm or Cancel closes it and
 * hands that callback a JPEG or nothing. Mode changes go through SetMode, which swaps the visible
 * widgets and also starts or stops the stream. Play does nothing while the source is playing, so a
 * change of device or resolution has to call Stop first.
 */
#include "api/ui/DeviceCameraController.h"

#include <QBoxLayout>
#include <QBuffer>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTransform>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "core/services/InstanceLocator.h"

namespace qzr::api {

namespace {

// The height the live picture and the still picture are shown at; the width follows the resolution.
constexpr int kDisplayHeight = 360;

}  // namespace

DeviceCameraController::DeviceCameraController(QWidget* parent, SourceFactory makeSource,
                                               std::function<bool()> hasCamera)
    : QDialog(parent), _makeSource(std::move(makeSource)), _hasCamera(std::move(hasCamera)) {
    setObjectName("DeviceCameraDialog");
    setWindowTitle("Take a photo");
    auto* layout = new QVBoxLayout(this);
    _image = new QLabel(this);
    _image->setObjectName("Image");
    _preview = new QLabel(this);
    _preview->setObjectName("Preview");
    for (QLabel* label : {_image, _preview}) {
        label->setAlignment(Qt::AlignCenter);
        // A pixmap is stretched to the label's fixed size, so UpdateDisplay alone decides the
        // shape and frames need no scaling.
        label->setScaledContents(true);
        layout->addWidget(label);
    }
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& text, void (DeviceCameraController::*step)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
        // one of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, step] { (this->*step)(); });
        buttons->addWidget(b);
        return b;
    };
    _shootButton = button("ShootButton", "Shoot", &DeviceCameraController::Shoot);
    _deviceButton = button("DeviceButton", "Switch camera", &DeviceCameraController::SwitchDevice);
    _cancelButton = button("CancelButton", "Cancel", &DeviceCameraController::Cancel);
    _retryButton = button("RetryButton", "Retry", &DeviceCameraController::Retry);
    _confirmButton = button("ConfirmButton", "Confirm", &DeviceCameraController::Confirm);
    layout->addLayout(buttons);
    // Polling every 30 ms outpaces the 24 frames a second asked for (about 42 ms apart); a poll
    // that finds nothing new leaves the picture alone.
    _frames.setInterval(30);
    connect(&_frames, &QTimer::timeout, this, &DeviceCameraController::PollFrame);
    core::InstanceLocator::RegisterInstance<DeviceCameraController>(this, true);
    core::InstanceLocator::RegisterInstance<trees::IDeviceCamera>(this, false);
}

// Both registrations go first, so a lookup can't return a dialog that is being torn down.
DeviceCameraController::~DeviceCameraController() {
    core::InstanceLocator::UnregisterInstance<trees::IDeviceCamera>(this);
    core::InstanceLocator::UnregisterInstance<DeviceCameraController>(this);
    _frames.stop();
    Stop();
}

void DeviceCameraController::TakePicture(PictureTaken onCompleted) {
    _onPictureTaken = std::move(onCompleted);
    Activate(true);
}

// Live mode is set on closing too, so the dialog reopens live. SetMode may start the stream while
// the dialog is still visible, which is why Stop has to come after it.
void DeviceCameraController::Activate(bool active) {
    Init();
    SetMode(DeviceCameraModes::Live);
    if (active) {
        UpdateDisplay();
        Play();
        show();
        raise();
    } else {
        Stop();
        hide();
    }
}

void DeviceCameraController::Init() {
    if (_isInitialized) {
        return;
    }
    // Set before the factory runs, so the factory is tried once even if it gives no source.
    _isInitialized = true;
    if (_makeSource) {
        _source = _makeSource();
    }
}

// The list is empty without a source; Play relies on this when it tests for an empty list before
// using _source.
std::vector<CameraDevice> DeviceCameraController::Devices() const {
    return _source != nullptr ? _source->Devices() : std::vector<CameraDevice>{};
}

void DeviceCameraController::SetMode(DeviceCameraModes mode) {
    _mode = mode;
    UpdateMode();
}

void DeviceCameraController::UpdateMode() {
    const bool live = _mode == DeviceCameraModes::Live;
    for (QWidget* part :
         std::initializer_list<QWidget*>{_shootButton, _deviceButton, _cancelButton, _image}) {
        part->setVisible(live);
    }
    for (QWidget* part : std::initializer_list<QWidget*>{_confirmButton, _retryButton, _preview}) {
        part->setVisible(!live);
    }
    if (live) {
        // Until the next frame arrives there is no live picture to shoot. Play runs here for
        // Retry; on opening, the dialog is still hidden and Activate plays after UpdateDisplay has
        // set the size.
        _live = QImage();
        if (isVisible()) {
            Play();
        }
        return;
    }
    // The still picture: the last live picture, kept apart from the stream.
    _lastPhoto = _live.copy();
    _preview->setPixmap(QPixmap::fromImage(_lastPhoto));
    Stop();
}

void DeviceCameraController::UpdateDisplay() {
    const std::vector<CameraDevice> devices = Devices();
    if (devices.empty()) {
        return;
    }
    // The modulo keeps a remembered index valid if the list has shrunk: index 2 with two devices
    // picks device 0.
    const CameraDevice& device = devices[static_cast<std::size_t>(_currentDevice) % devices.size()];
    if (!device.Resolutions.empty()) {
        const auto& [w, h] =
            device.Resolutions[static_cast<std::size_t>(_currentResolution) % device.Resolutions.size()];
        _width = w;
        _height = h;
    } else {
        _width = DefaultWidth;
        _height = DefaultHeight;
    }
    // For 1280 x 720 this gives 360 * 1280 / 720 = 640 wide; max keeps a zero height from dividing
    // by zero.
    const QSize size(kDisplayHeight * _width / std::max(1, _height), kDisplayHeight);
    _image->setFixedSize(size);
    _preview->setFixedSize(size);
}

void DeviceCameraController::Play() {
    const std::vector<CameraDevice> devices = Devices();
    if (devices.empty() || _source->IsPlaying()) {
        return;
    }
    const CameraDevice& device = devices[static_cast<std::size_t>(_currentDevice) % devices.size()];
    if (_source->Start(device.Name, _width, _height, DefaultRate)) {
        _frames.start();
    }
}

void DeviceCameraController::Stop() {
    if (_source != nullptr && _source->IsPlaying()) {
        _source->Stop();
    }
    _frames.stop();
}

void DeviceCameraController::PollFrame() {
    if (_source == nullptr || !_source->IsPlaying()) {
        return;
    }
    // Kept to notice a turn: if no new frame came but the rotation changed, the last frame is
    // drawn again at the new angle.
    const int rotation = _imageRotation;
    FollowOrientation();
    auto frame = _source->FrameAfter(_sequence);
    if (frame) {
        _sequence = frame->Sequence;
        _live = frame->ToImage();
    }
    if ((frame || rotation != _imageRotation) && !_live.isNull()) {
        // Only what is shown turns: the still picture stays as the camera took it.
        _image->setPixmap(QPixmap::fromImage(
            _imageRotation == 0 ? _live : _live.transformed(QTransform().rotate(_imageRotation))));
    }
}

int DeviceCameraController::ImageRotationFor(Qt::ScreenOrientation orientation, int current) {
    switch (orientation) {
        case Qt::LandscapeOrientation:
            return 0;
        case Qt::InvertedLandscapeOrientation:
            return 180;
        // Portrait sides and the unresolved Qt::PrimaryOrientation land here, so the picture
        // doesn't flip while the device passes through portrait.
        default:
            return current;
    }
}

void DeviceCameraController::FollowOrientation() {
    Qt::ScreenOrientation orientation = Qt::PrimaryOrientation;
    if (_orientation) {
        orientation = _orientation();
    } else if (const QScreen* shown = screen()) {
        orientation = shown->orientation();
    }
    if (orientation != _previousOrientation) {
        _imageRotation = ImageRotationFor(orientation, _imageRotation);
        _previousOrientation = orientation;
    }
}

void DeviceCameraController::SwitchDevice() {
    const std::vector<CameraDevice> devices = Devices();
    if (devices.empty()) {
        return;
    }
    _currentDevice = (_currentDevice + 1) % static_cast<int>(devices.size());
    Stop();
    // The index belonged to the previous device's list. It is reset before UpdateDisplay reads it
    // and Play requests the resulting size.
    _currentResolution = 0;
    UpdateDisplay();
    Play();
}

void DeviceCameraController::SwitchResolution() {
    Stop();
    const std::vector<CameraDevice> devices = Devices();
    if (!devices.empty()) {
        const auto& resolutions =
            devices[static_cast<std::size_t>(_currentDevice) % devices.size()].Resolutions;
        if (!resolutions.empty()) {
            _currentResolution = (_currentResolution + 1) % static_cast<int>(resolutions.size());
        }
    }
    UpdateDisplay();
    Play();
}

void DeviceCameraController::Shoot() {
    SetMode(DeviceCameraModes::Preview);
}

void DeviceCameraController::Retry() {
    SetMode(DeviceCameraModes::Live);
}

// Closing clears _live but not _lastPhoto, so the still can be encoded afterwards. If Shoot came
// before the first frame, the still is null and the caller gets no picture, as it does when
// encoding fails.
void DeviceCameraController::Confirm() {
    Activate(false);
    std::optional<std::vector<std::uint8_t>> jpeg;
    if (!_lastPhoto.isNull()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (_lastPhoto.convertToFormat(QImage::Format_RGB888).save(&buffer, "JPG", 90)) {
            jpeg.emplace(bytes.begin(), bytes.end());
        }
    }
    // The member is emptied before the call, so the callback runs once and may itself call
    // TakePicture without its new callback being wiped.
    if (auto done = std::exchange(_onPictureTaken, {})) {
        done(std::move(jpeg));
    }
}

// Escape and closing the window arrive here as well, through reject().
void DeviceCameraController::Cancel() {
    Activate(false);
    if (auto done = std::exchange(_onPictureTaken, {})) {
        done(std::nullopt);
    }
}

}  // namespace qzr::api
