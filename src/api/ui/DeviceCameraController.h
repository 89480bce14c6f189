#pragma once

// The device camera dialog: the live picture of a camera, Shoot to look at the still picture, Retry or
// Confirm it; Cancel closes without a picture. The photo objects of the object tree ask it for their
// picture (as the tree's device camera). The dialog and its controls are Qt widgets; the camera is an
// ICameraSource made on first use and kept, with the chosen device and resolution. While the live picture
// plays, turning the screen to the other landscape side (the display's rotation, as the window system
// reports it) turns the live picture with it.

#include <QDialog>
#include <QImage>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "api/ui/CameraSource.h"
#include "trees/PictureObject.h"

class QLabel;
class QPushButton;

namespace qzr::api {

enum class DeviceCameraModes { Live = 0, Preview = 1 };

class DeviceCameraController final : public QDialog, public trees::IDeviceCamera {
    Q_OBJECT
public:
    using SourceFactory = std::function<std::unique_ptr<ICameraSource>()>;
    using PictureTaken = std::function<void(std::optional<std::vector<std::uint8_t>>)>;

    // `makeSource` makes the camera (none: no camera); `hasCamera` tells whether the device lists one.
    DeviceCameraController(QWidget* parent, SourceFactory makeSource, std::function<bool()> hasCamera);
    ~DeviceCameraController() override;

    bool HasCamera() const override { return _hasCamera && _hasCamera(); }
    // Opens the dialog; `onCompleted` later receives the picture as JPEG bytes, or none.
    void TakePicture(PictureTaken onCompleted) override;

    void Activate(bool active);
    void Shoot();
    void SwitchDevice();
    void SwitchResolution();
    void Cancel();
    void Confirm();
    void Retry();

    DeviceCameraModes Mode() const { return _mode; }
    void SetMode(DeviceCameraModes mode);
    const QImage& LastPhoto() const { return _lastPhoto; }
    int CurrentDevice() const { return _currentDevice; }
    int CurrentResolution() const { return _currentResolution; }
    // The screen's orientation; by default that of the screen the dialog is on.
    using OrientationSource = std::function<Qt::ScreenOrientation()>;
    void SetOrientationSource(OrientationSource source) { _orientation = std::move(source); }
    // The live picture's turn about the viewing axis, in degrees: 0 on the landscape side, 180 on the other
    // one; a portrait screen keeps the turn it had.
    int ImageRotation() const { return _imageRotation; }
    static int ImageRotationFor(Qt::ScreenOrientation orientation, int current);
    // Whether a live picture reached the dialog since it was opened or retried.
    bool HasLivePicture() const { return !_live.isNull(); }

    // The resolution used when a device tells none.
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 720;
    static constexpr int DefaultRate = 24;

protected:
    void reject() override { Cancel(); }

private:
    void Init();
    void UpdateMode();
    void UpdateDisplay();
    void Play();
    void Stop();
    void PollFrame();
    void FollowOrientation();
    std::vector<CameraDevice> Devices() const;

    SourceFactory _makeSource;
    std::function<bool()> _hasCamera;
    std::unique_ptr<ICameraSource> _source;
    bool _isInitialized = false;
    int _currentDevice = 0;
    int _currentResolution = 0;
    int _width = DefaultWidth;
    int _height = DefaultHeight;
    DeviceCameraModes _mode = DeviceCameraModes::Live;
    PictureTaken _onPictureTaken;
    QImage _live;
    QImage _lastPhoto;
    std::uint64_t _sequence = 0;
    OrientationSource _orientation;
    Qt::ScreenOrientation _previousOrientation = Qt::PrimaryOrientation;
    int _imageRotation = 0;
    QTimer _frames;
    QLabel* _image = nullptr;
    QLabel* _preview = nullptr;
    QPushButton* _shootButton = nullptr;
    QPushButton* _deviceButton = nullptr;
    QPushButton* _cancelButton = nullptr;
    QPushButton* _confirmButton = nullptr;
    QPushButton* _retryButton = nullptr;
};

}  // namespace qzr::api
