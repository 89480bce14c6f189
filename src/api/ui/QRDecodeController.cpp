/*
 * Searches camera frames for a QR code without blocking the caller: Step hands a new frame to a
 * worker thread, and a later Step returns the text found. One frame is decoded at a time. _mutex
 * guards what the two threads exchange; the camera source is used on the caller's side alone.
 */
#include "api/ui/QRDecodeController.h"

#include "core/logging/IDebugLogger.h"

namespace qzr::api {

QRDecodeController::QRDecodeController(ICameraSource& source,
                                       std::shared_ptr<const model::IBarcodeReader> reader)
    : _source(source), _reader(std::move(reader)), _worker([this] { Work(); }) {}

QRDecodeController::~QRDecodeController() {
    StopCapturing();
    {
        const std::lock_guard lock(_mutex);
        // Set under the lock, so the worker can't miss it between testing its condition and
        // falling asleep. The join then waits for a decode in progress.
        _quit = true;
    }
    _wake.notify_all();
    _worker.join();
}

// Takes the first camera that isn't front-facing, else the last one listed: front A, back B, back
// C gives B; front A, front B gives B.
std::optional<std::string> QRDecodeController::ChooseDevice(const std::vector<CameraDevice>& devices) {
    std::optional<std::string> chosen;
    for (const CameraDevice& device : devices) {
        chosen = device.Name;
        if (!device.IsFrontFacing) {
            break;
        }
    }
    return chosen;
}

bool QRDecodeController::StartCapturing() {
    _usedDeviceName = ChooseDevice(_source.Devices());
    if (!_usedDeviceName) {
        return false;
    }
    return _source.Start(*_usedDeviceName, RequestedWidth, RequestedHeight, RequestedFramesPerSecond);
}

void QRDecodeController::StopCapturing() {
    _source.Stop();
}

std::uint64_t QRDecodeController::DecodedFrames() const {
    const std::lock_guard lock(_mutex);
    return _decoded;
}

std::optional<std::string> QRDecodeController::Step() {
    std::optional<CameraFrame> frame =
        _source.IsPlaying() ? _source.FrameAfter(_lastSequence) : std::optional<CameraFrame>();
    if (frame) {
        _lastSequence = frame->Sequence;
        _lastFrame = frame;
    }
    const std::lock_guard lock(_mutex);
    if (_found) {
        std::optional<std::string> text = std::move(_found);
        _found.reset();
        return text;
    }
    // Frames that come while the worker is busy are not queued, so no backlog builds up.
    if (frame && !_busy) {
        _job = std::move(frame);
        _busy = true;
        _wake.notify_one();
    }
    return std::nullopt;
}

void QRDecodeController::Work() {
    for (;;) {
        CameraFrame frame;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _quit || _job.has_value(); });
            if (_quit) {
                return;
            }
            frame = std::move(*_job);
            _job.reset();
        }
        std::optional<std::string> text;
        try {
            // Runs without the lock, so Step isn't held up. A decoder error is logged and counts
            // as a frame without a code; escaping the thread, it would end the program.
            text = _reader->Decode(frame.Pixels, frame.Width, frame.Height);
        } catch (const std::exception& error) {
            core::Logger().LogError(std::string("The QR code decoder failed: ") + error.what());
        }
        const std::lock_guard lock(_mutex);
        ++_decoded;
        _busy = false;
        if (text && !text->empty()) {
            _found = std::move(text);
        }
    }
}

}  // namespace qzr::api
