/*
 * Converts the held JPEG to PDF bytes in a coroutine that gives up one frame before the writing. A
 * failure is caught and kept, so that the flags are settled and the completion is told before the
 * exception goes on to whoever runs the routine.
 */
#include "tools/mapping/JpgToPdfExecuter.h"

#include <cmath>
#include <exception>

#include "pid/export/JpegPdfWriter.h"

namespace qzr::tools {

JpgToPdfExecuter::JpgToPdfExecuter(std::vector<std::uint8_t> jpgFile, math::types::Vector2 jpgSize,
                                   Callback successCallback)
    : _successCallback(std::move(successCallback)), _jpgFile(std::move(jpgFile)), _jpgSize(jpgSize) {}

core::Routine JpgToPdfExecuter::Execute() {
    _isRunning = true;
    std::exception_ptr error;
    try {
        // The page of the picture's size; the drawing and saving follow in the next frame.
        const int width = static_cast<int>(std::lround(_jpgSize.x));
        const int height = static_cast<int>(std::lround(_jpgSize.y));
        co_yield nullptr;
        _result = pid::WriteJpegPdfPage(_jpgFile, width, height);
    } catch (...) {
        error = std::current_exception();
        _result.reset();
    }
    // The flags change before the callback, so a callback that asks the job finds it finished.
    _isRunning = false;
    _isFinished = true;
    if (_successCallback) {
        _successCallback(_result);
    }
    if (error) {
        std::rethrow_exception(error);
    }
}

}  // namespace qzr::tools
