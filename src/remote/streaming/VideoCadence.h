#pragma once

namespace qzr::remote::streaming {

// When the next picture of a video of a fixed frame rate is due, for pictures taken in the view's frames,
// which come at their own pace. Each picture is due one video frame after the one before was due (not after
// it was taken), so that view frames that come a little late cost the video no picture: with view frames
// at least as frequent as the video's, the pictures keep the video's rate on average. After a pause longer
// than a video frame the cadence starts again from the next picture: missed pictures are not made up.
class VideoCadence {
public:
    // `framesPerSecond` <= 0: every view frame gives a picture.
    explicit VideoCadence(int framesPerSecond);

    // Whether a picture is due at `now` (seconds); if so, it counts as taken.
    bool Take(double now);

private:
    double _frameSeconds;
    double _nextDue = 0.0;
    bool _started = false;
};

}  // namespace qzr::remote::streaming
