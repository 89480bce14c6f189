#pragma once

namespace qzr::core {

// A time budget for work spread over frames: AnyTimeLeft stays true until timePerFrame seconds of real
// time have passed since the period began.
class TimeWatcher {
public:
    explicit TimeWatcher(float timePerFrame);

    // Starts a new period now.
    void Reset();
    bool AnyTimeLeft() const;

private:
    float _timePerFrame;
    double _start;
};

}  // namespace qzr::core
