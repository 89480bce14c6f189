/*
 * Paces a video by one stored due time, which every picture taken moves on.
 */
#include "remote/streaming/VideoCadence.h"

namespace qzr::remote::streaming {

VideoCadence::VideoCadence(int framesPerSecond)
    : _frameSeconds(framesPerSecond > 0 ? 1.0 / framesPerSecond : 0.0) {}

bool VideoCadence::Take(double now) {
    if (_started && now < _nextDue) {
        return false;
    }
    // Due at 10.033 and taken at 10.040, the next is due at 10.067, not 10.073. A whole frame
    // late, it counts from `now`.
    const bool onTime = _started && now - _nextDue < _frameSeconds;
    _nextDue = (onTime ? _nextDue : now) + _frameSeconds;
    _started = true;
    return true;
}

}  // namespace qzr::remote::streaming
