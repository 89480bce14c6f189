#pragma once

// Reads QR codes from a camera: the first back camera (the last one when all face the front) streams 320 x
// 240 pictures at 10 per second; each new picture is decoded on the controller's own worker thread, one at a
// time (pictures that come meanwhile are skipped). The decoded text is outside input: the caller shows it
// and runs it only when the user confirms, through the command API's checks.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "api/ui/CameraSource.h"
#include "model/files/QRDecodeAsyncJob.h"

namespace qzr::api {

class QRDecodeController {
public:
    static constexpr int RequestedWidth = 320;
    static constexpr int RequestedHeight = 240;
    static constexpr int RequestedFramesPerSecond = 10;

    // `source` outlives the controller.
    QRDecodeController(ICameraSource& source, std::shared_ptr<const model::IBarcodeReader> reader);
    // Stops the stream and waits for the worker.
    ~QRDecodeController();
    QRDecodeController(const QRDecodeController&) = delete;
    QRDecodeController& operator=(const QRDecodeController&) = delete;

    // The device used: the first that does not face the front, else the last; none without devices.
    static std::optional<std::string> ChooseDevice(const std::vector<CameraDevice>& devices);

    // Starts the stream; false when there is no camera.
    bool StartCapturing();
    void StopCapturing();
    const std::optional<std::string>& UsedDeviceName() const { return _usedDeviceName; }

    // The frame's step (main thread): a new picture goes to the worker when it is idle; the text of the
    // last decode that found one comes back once.
    std::optional<std::string> Step();
    // The newest picture the camera gave (to show).
    const std::optional<CameraFrame>& LastFrame() const { return _lastFrame; }
    std::uint64_t DecodedFrames() const;

private:
    void Work();

    ICameraSource& _source;
    std::shared_ptr<const model::IBarcodeReader> _reader;
    std::optional<std::string> _usedDeviceName;
    std::optional<CameraFrame> _lastFrame;
    std::uint64_t _lastSequence = 0;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::optional<CameraFrame> _job;
    bool _busy = false;
    bool _quit = false;
    std::optional<std::string> _found;
    std::uint64_t _decoded = 0;
    std::thread _worker;
};

}  // namespace qzr::api
