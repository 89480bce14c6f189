#include "api/ui/CameraSource.h"

#include <QCamera>
#include <QCameraDevice>
#include <QImageReader>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "core/logging/IDebugLogger.h"

namespace qzr::api {

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Down to the asked size, proportions kept; a smaller picture stays as it is.
QImage Fit(const QImage& image, int width, int height) {
    if (width > 0 && height > 0 && (image.width() > width || image.height() > height)) {
        return image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

}  // namespace

QImage CameraFrame::ToImage() const {
    QImage image(Width, Height, QImage::Format_RGBA8888);
    for (int y = 0; y < Height; ++y) {
        std::memcpy(image.scanLine(y), &Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width)],
                    static_cast<std::size_t>(Width) * 4);
    }
    return image;
}

CameraFrame CameraFrame::FromImage(const QImage& image, std::uint64_t sequence) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    CameraFrame frame;
    frame.Width = rgba.width();
    frame.Height = rgba.height();
    frame.Sequence = sequence;
    frame.Pixels.resize(static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height));
    for (int y = 0; y < frame.Height; ++y) {
        std::memcpy(&frame.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.Width)],
                    rgba.constScanLine(y), static_cast<std::size_t>(frame.Width) * 4);
    }
    return frame;
}

// --- ImageCameraSource ------------------------------------------------------------------------------

ImageCameraSource::ImageCameraSource(std::string path) : _path(std::move(path)) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_directory(_path, error)) {
        for (const auto& entry : fs::directory_iterator(_path, error)) {
            if (entry.is_regular_file(error)) {
                _files.push_back(entry.path().string());
            }
        }
        std::sort(_files.begin(), _files.end());
    } else if (fs::is_regular_file(_path, error)) {
        _files.push_back(_path);
    }
    std::erase_if(_files, [](const std::string& file) {
        const bool picture = QImageReader(QString::fromStdString(file)).canRead();
        if (!picture) {
            core::Logger().LogWarning("The camera's picture folder holds a file that is no picture: " + file);
        }
        return !picture;
    });
}

ImageCameraSource::ImageCameraSource(std::string name, std::span<const std::uint8_t> picture)
    : _path(std::move(name)) {
    _given = QImage::fromData(picture.data(), static_cast<int>(picture.size()));
    if (_given.isNull()) {
        core::Logger().LogError("The picture " + _path + " cannot be read: it is no picture");
    } else {
        _files.push_back(_path);
    }
}

std::vector<CameraDevice> ImageCameraSource::Devices() const {
    if (_files.empty()) {
        return {};
    }
    return {CameraDevice{_path, false, {}}};
}

bool ImageCameraSource::Start(const std::string& device, int width, int height, int framesPerSecond) {
    if (_files.empty() || device != _path) {
        return false;
    }
    _width = width;
    _height = height;
    _interval = 1.0 / std::max(framesPerSecond, 1);
    _started = Now();
    _current.reset();
    _playing = true;
    return true;
}

std::optional<CameraFrame> ImageCameraSource::FrameAfter(std::uint64_t sequence) {
    if (!_playing) {
        return std::nullopt;
    }
    const auto step = static_cast<std::uint64_t>((Now() - _started) / _interval) + 1;
    if (!_current || _current->Sequence != step) {
        const std::string& file = _files[(step - 1) % _files.size()];
        QImageReader reader(QString::fromStdString(file));
        const QImage image = _given.isNull() ? reader.read() : _given;
        if (image.isNull()) {
            core::Logger().LogWarning("The camera picture " + file +
                                      " cannot be read: " + reader.errorString().toStdString());
            return std::nullopt;
        }
        _current = CameraFrame::FromImage(Fit(image, _width, _height), step);
    }
    if (_current->Sequence <= sequence) {
        return std::nullopt;
    }
    return _current;
}

// --- The device's cameras -------------------------------------------------------------------------------

namespace {

class DeviceCameraSource final : public ICameraSource {
public:
    DeviceCameraSource() {
        _session.setVideoSink(&_sink);
        QObject::connect(&_sink, &QVideoSink::videoFrameChanged, &_sink, [this](const QVideoFrame& frame) {
            QImage image = frame.toImage();
            if (!image.isNull()) {
                _latest = CameraFrame::FromImage(Fit(image, _width, _height), ++_sequence);
            }
        });
    }
    ~DeviceCameraSource() override { Stop(); }

    std::vector<CameraDevice> Devices() const override {
        std::vector<CameraDevice> devices;
        for (const QCameraDevice& input : QMediaDevices::videoInputs()) {
            CameraDevice device{input.id().toStdString(), input.position() == QCameraDevice::FrontFace, {}};
            for (const QSize& size : input.photoResolutions()) {
                device.Resolutions.emplace_back(size.width(), size.height());
            }
            devices.push_back(std::move(device));
        }
        return devices;
    }

    bool Start(const std::string& device, int width, int height, int framesPerSecond) override {
        Stop();
        for (const QCameraDevice& input : QMediaDevices::videoInputs()) {
            if (input.id().toStdString() != device) {
                continue;
            }
            _width = width;
            _height = height;
            _camera = std::make_unique<QCamera>(input);
            // The mode nearest to the asked size and rate.
            QCameraFormat best;
            double bestScore = 0;
            for (const QCameraFormat& format : input.videoFormats()) {
                const double score =
                    std::abs(format.resolution().width() - width) +
                    std::abs(format.resolution().height() - height) +
                    10.0 * std::abs(format.maxFrameRate() - static_cast<float>(framesPerSecond));
                if (best.isNull() || score < bestScore) {
                    best = format;
                    bestScore = score;
                }
            }
            if (!best.isNull()) {
                _camera->setCameraFormat(best);
            }
            _session.setCamera(_camera.get());
            _camera->start();
            return true;
        }
        return false;
    }

    void Stop() override {
        if (_camera) {
            _camera->stop();
            _session.setCamera(nullptr);
            _camera.reset();
        }
    }
    bool IsPlaying() const override { return _camera && _camera->isActive(); }

    std::optional<CameraFrame> FrameAfter(std::uint64_t sequence) override {
        if (!_latest || _latest->Sequence <= sequence) {
            return std::nullopt;
        }
        return _latest;
    }

private:
    QMediaCaptureSession _session;
    QVideoSink _sink;
    std::unique_ptr<QCamera> _camera;
    std::optional<CameraFrame> _latest;
    std::uint64_t _sequence = 0;
    int _width = 0;
    int _height = 0;
};

}  // namespace

std::unique_ptr<ICameraSource> MakeDeviceCameraSource() {
    return std::make_unique<DeviceCameraSource>();
}

bool HasDeviceCamera() {
    return !QMediaDevices::videoInputs().isEmpty();
}

}  // namespace qzr::api
