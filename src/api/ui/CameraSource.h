#pragma once

// Where camera pictures come from: the device's cameras (through Qt Multimedia, on Linux the V4L2 devices
// by way of its GStreamer back end) or, where there is no camera, a picture file or a folder of pictures
// played as a camera would. Main thread.

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "math/types/Color32.h"

namespace qzr::api {

struct CameraDevice {
    std::string Name;
    bool IsFrontFacing = false;
    // Width and height of the modes the device offers; empty when it tells none.
    std::vector<std::pair<int, int>> Resolutions;
};

// One picture of the stream: 8-bit RGBA, rows from the top.
struct CameraFrame {
    int Width = 0;
    int Height = 0;
    std::vector<math::types::Color32> Pixels;
    // Counts the stream's pictures from 1.
    std::uint64_t Sequence = 0;

    QImage ToImage() const;
    static CameraFrame FromImage(const QImage& image, std::uint64_t sequence);
};

class ICameraSource {
public:
    virtual ~ICameraSource() = default;
    virtual std::vector<CameraDevice> Devices() const = 0;
    // Starts the stream of `device`, asking for that size and rate (the device may give another size).
    virtual bool Start(const std::string& device, int width, int height, int framesPerSecond) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    // The newest picture when it is newer than `sequence`.
    virtual std::optional<CameraFrame> FrameAfter(std::uint64_t sequence) = 0;
};

// A picture file, or every picture of a folder in name order, repeated at the asked rate. Its one device
// is named after the path; a file that is no readable picture is left out (and logged).
class ImageCameraSource final : public ICameraSource {
public:
    explicit ImageCameraSource(std::string path);
    // One picture given by its bytes (a remote browser client's upload), named `name`; no picture when the
    // bytes are none (Devices() is then empty).
    ImageCameraSource(std::string name, std::span<const std::uint8_t> picture);

    std::vector<CameraDevice> Devices() const override;
    bool Start(const std::string& device, int width, int height, int framesPerSecond) override;
    void Stop() override { _playing = false; }
    bool IsPlaying() const override { return _playing; }
    std::optional<CameraFrame> FrameAfter(std::uint64_t sequence) override;

    // The pictures played, in order.
    const std::vector<std::string>& Files() const { return _files; }

private:
    std::string _path;
    std::vector<std::string> _files;
    bool _playing = false;
    int _width = 0;
    int _height = 0;
    double _interval = 0.1;
    double _started = 0;
    std::optional<CameraFrame> _current;
    // The picture given by its bytes; null for pictures read from files.
    QImage _given;
};

// The cameras Qt Multimedia finds (none on a machine without one).
std::unique_ptr<ICameraSource> MakeDeviceCameraSource();
// Whether Qt Multimedia finds a camera.
bool HasDeviceCamera();

}  // namespace qzr::api
