/*
 * Keeps the state behind an animation player and turns user actions into seeks on the manager.
 * SetAnimationTime and PlayPausePressed push time, speed and play state to the manager, whose
 * reports come back through ReportProgress and AnimationsEnded. The visible window from _start to
 * _end can be zoomed and paged, while _originalStart and _originalEnd keep the animation's own
 * range until ConfigurePlayer runs again. Methods that seek and reframe do so in that order,
 * because ReframeTimeline centres the window on _currentTime. One action can raise Changed several
 * times.
 */
#include "tools/animation/AnimationPlayerController.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "base/Errors.h"
#include "core/time/DateTime.h"
#include "core/time/TimeExtensions.h"
#include "tools/animation/AnimationPersistenceManager.h"

namespace qzr::tools::animation {

namespace {

const core::TimeSpan DefaultLength(core::TimeSpan::TicksPerMinute);

// Gives no value instead of throwing when the seconds do not convert, so that callers can choose a
// fallback.
std::optional<core::TimeSpan> ToSpan(double seconds) {
    try {
        return core::Extensions::ToTimeSpan(seconds);
    } catch (const base::Error&) {
        return std::nullopt;
    }
}

}  // namespace

AnimationPlayerController::AnimationPlayerController(AnimationPersistenceManager& manager)
    : _manager(manager) {
    // The handlers capture this, so the tokens are kept for the destructor. ConfigurePlayer then
    // picks up an animation that was already current.
    _reportToken = _manager.ReportCallback.Subscribe([this](core::TimeSpan t) { ReportProgress(t); });
    _endToken = _manager.AnimationsEnded.Subscribe([this] { AnimationsEnded(); });
    _currentToken = _manager.CurrentChanged.Subscribe([this] { ConfigurePlayer(); });
    ConfigurePlayer();
}

AnimationPlayerController::~AnimationPlayerController() {
    // Unsubscribing comes first so that nothing raised while the animations stop can reach an
    // object being destroyed.
    _manager.ReportCallback.Unsubscribe(_reportToken);
    _manager.AnimationsEnded.Unsubscribe(_endToken);
    _manager.CurrentChanged.Unsubscribe(_currentToken);
    _manager.StopRunningAnimations();
}

void AnimationPlayerController::ConfigurePlayer() {
    _manager.StopRunningAnimations();
    _isPlaying = false;
    const auto& configuration = _manager.CurrentConfiguration();
    _hasAnimation = configuration != nullptr;
    _name = configuration ? configuration->Name : std::string();
    _beginType.reset();
    double begin = DBL_MAX;
    double end = 0.0;
    if (configuration) {
        for (const auto& [key, list] : configuration->ResolvedAnimations.Animations) {
            begin = std::min(begin, list.GetBeginTimeInSeconds());
            end = std::max(end, list.GetEndTimeInSeconds());
            // The first element of the first list that has one decides the begin type, and with it
            // the initial speed.
            if (!_beginType && list.Count() > 0) {
                _beginType = list.Elements().front()->GetAnimationBeginType();
            }
        }
    }
    // A property without a readable begin reports the largest double: such a window starts at zero.
    _start = ToSpan(begin).value_or(core::TimeSpan::Zero);
    // An end that does not convert falls back to the start, which the next test widens to the
    // default length. From there on _start < _end holds.
    _end = ToSpan(end).value_or(_start);
    if (_end <= _start) {
        _end = _start + DefaultLength;
    }
    _originalStart = _start;
    _originalEnd = _end;
    _currentTime = _start;
    _timestamps.clear();
    // The selection is an index into _timestamps, so it cannot outlive the rebuild of that list.
    _selectedTimestamp.reset();
    if (configuration) {
        for (const auto& [name, time] : configuration->Timestamps) {
            _timestamps.push_back({name, time});
        }
        // NextTimestamp and PreviousTimestamp scan by position and rely on this order.
        std::stable_sort(_timestamps.begin(), _timestamps.end(),
                         [](const Timestamp& a, const Timestamp& b) { return a.Time < b.Time; });
    }
    if (_beginType) {
        const auto option = GetDropdownOption(*_beginType);
        _playbackSpeed = option.Values[static_cast<std::size_t>(option.StartValue)];
    } else {
        _playbackSpeed = 1.0F;
    }
    if (_hasAnimation) {
        _manager.SetAnimation(_currentTime, _playbackSpeed, false);
    }
    Changed();
}

void AnimationPlayerController::PlayPausePressed() {
    if (!_hasAnimation) {
        return;
    }
    _isPlaying = !_isPlaying;
    // Playing from the window's end or later starts over: at 30 s in a window of 10 to 30 s, it
    // resumes at 10 s.
    if (_isPlaying && _currentTime >= _end) {
        _currentTime = _start;
    }
    _manager.SetAnimation(_currentTime, _playbackSpeed, _isPlaying);
    Changed();
}

void AnimationPlayerController::SetAnimationTime(core::TimeSpan t) {
    _currentTime = t;
    if (_hasAnimation) {
        _manager.SetAnimation(t, _playbackSpeed, _isPlaying);
    }
    Changed();
}

void AnimationPlayerController::SliderUpdate(float value) {
    if (std::isnan(value)) {
        return;
    }
    // NaN was refused above because std::clamp would let it through. In a window of 10 to 30 s,
    // 0.25 gives 10 + 20 * 0.25 = 15 s.
    const double fraction = std::clamp(static_cast<double>(value), 0.0, 1.0);
    const auto t = ToSpan(_start.TotalSeconds() + (_end - _start).TotalSeconds() * fraction);
    if (t && *t != _currentTime) {
        SetAnimationTime(*t);
    }
}

void AnimationPlayerController::SetPlaybackSpeed(float speed) {
    _playbackSpeed = speed;
    // This class hands the speed over only through SetAnimation, hence the seek to the present
    // time. When paused, the stored speed goes along with the next call.
    if (_isPlaying) {
        SetAnimationTime(_currentTime);
    } else {
        Changed();
    }
}

void AnimationPlayerController::StartTime() {
    SetAnimationTime(_start);
    // With a window of 20 to 30 s and an original start of 0, the current time is now 20 s and the
    // window becomes 15 to 25 s.
    if (_start > _originalStart) {
        ReframeTimeline((_end - _start).TotalSeconds());
    }
    _selectedTimestamp.reset();
    Changed();
}

void AnimationPlayerController::EndTime() {
    SetAnimationTime(_end);
    _selectedTimestamp.reset();
    Changed();
}

void AnimationPlayerController::ResetPlayer() {
    if (_isPlaying) {
        PlayPausePressed();
    }
    SetAnimationTime(_start);
}

// Refusing an empty or reversed window keeps _start < _end, without which the paging loop in
// ReportProgress would not advance.
void AnimationPlayerController::UpdateTimeScale(core::TimeSpan start, core::TimeSpan end) {
    if (end <= start) {
        return;
    }
    _start = start;
    _end = end;
    Changed();
}

void AnimationPlayerController::ReframeTimeline(double rangeSeconds) {
    // A window shorter than a millisecond or longer than the time span's range is not framed.
    if (!(rangeSeconds >= 0.001)) {
        return;
    }
    const auto range = ToSpan(rangeSeconds);
    const auto half = ToSpan(static_cast<double>(static_cast<float>(rangeSeconds * 0.5)));
    if (!range || !half) {
        return;
    }
    // A range of 8 s gives 6 to 14 s at 10 s, but 0 to 8 s at 3 s. The second test keeps the
    // addition within the largest time span.
    if (_currentTime.Ticks() > half->Ticks() &&
        _currentTime.Ticks() <= core::TimeSpan::MaxValue.Ticks() - half->Ticks()) {
        UpdateTimeScale(_currentTime - *half, _currentTime + *half);
    } else {
        UpdateTimeScale(core::TimeSpan::Zero, *range);
    }
}

void AnimationPlayerController::ReFrameTimelineIfNecessary(core::TimeSpan t) {
    if (t < _start || t > _end) {
        ReframeTimeline((_end - _start).TotalSeconds());
    }
}

void AnimationPlayerController::ZoomIn() {
    ReframeTimeline((_end - _start).TotalSeconds() / ZoomFactor);
}

void AnimationPlayerController::ZoomOut() {
    ReframeTimeline((_end - _start).TotalSeconds() * ZoomFactor);
}

void AnimationPlayerController::ResetTimeScale() {
    UpdateTimeScale(_originalStart, _originalEnd);
    if (_currentTime < _start || _currentTime > _end) {
        ResetPlayer();
    }
}

std::optional<double> AnimationPlayerController::Anchor(core::TimeSpan t) const {
    if (t < _start || t > _end) {
        return std::nullopt;
    }
    const double length = (_end - _start).TotalSeconds();
    return length <= 0.0 ? 0.0 : (t - _start).TotalSeconds() / length;
}

void AnimationPlayerController::SelectTimestamp(const std::string& name) {
    const auto found = std::find_if(_timestamps.begin(), _timestamps.end(),
                                    [&name](const Timestamp& stamp) { return stamp.Name == name; });
    if (found != _timestamps.end()) {
        SelectTimestampAt(static_cast<std::size_t>(found - _timestamps.begin()));
    }
}

// The index must be valid; the callers take it from a search of _timestamps. The seek precedes the
// reframing so that the window is centred on the new time.
void AnimationPlayerController::SelectTimestampAt(std::size_t index) {
    _selectedTimestamp = index;
    const auto t = _timestamps[index].Time;
    SetAnimationTime(t);
    ReFrameTimelineIfNecessary(t);
    Changed();
}

void AnimationPlayerController::NextTimestamp() {
    std::size_t count = 0;
    // The number of stamps at or before the current time is also the index of the next one: with
    // stamps at 5, 10 and 20 s, a current time of 10 s gives 2.
    while (count < _timestamps.size() && _timestamps[count].Time <= _currentTime) {
        ++count;
    }
    if (count == _timestamps.size()) {
        EndTime();
    } else {
        SelectTimestampAt(count);
    }
}

void AnimationPlayerController::PreviousTimestamp() {
    for (std::size_t index = _timestamps.size(); index-- > 0;) {
        // The strict comparison passes over a stamp at the current time, so that repeated calls
        // keep moving back.
        if (_timestamps[index].Time < _currentTime) {
            SelectTimestampAt(index);
            return;
        }
    }
    StartTime();
}

void AnimationPlayerController::SelectDateTime(core::TimeSpan t) {
    if (t != _currentTime) {
        SetAnimationTime(t);
        ReFrameTimelineIfNecessary(t);
    }
}

void AnimationPlayerController::CloseAnimation() {
    _manager.StopRunningAnimations();
    _manager.CloseAnimation();
}

double AnimationPlayerController::Progress() const {
    const double length = (_end - _start).TotalSeconds();
    return length <= 0.0 ? 0.0 : std::clamp((_currentTime - _start).TotalSeconds() / length, 0.0, 1.0);
}

void AnimationPlayerController::ReportProgress(core::TimeSpan t) {
    // The time comes from the manager, so it is stored without calling SetAnimation, which would
    // seek again.
    _currentTime = t;
    // Playing past a zoomed window pages it forward by its own length; the animation's own end stays in view.
    const auto length = _end - _start;
    // In a window of 0 to 10 s of a 60 s animation, a report of 23 s pages twice, to 20 to 30 s.
    // The length was taken before the loop because both bounds move.
    while (_isPlaying && t >= _end && _end < _originalEnd &&
           _end.Ticks() <= core::TimeSpan::MaxValue.Ticks() - length.Ticks()) {
        _start = _end;
        _end = _end + length;
    }
    if (t < _start || t > _end) {
        ReframeTimeline(length.TotalSeconds());
    }
    Changed();
}

void AnimationPlayerController::AnimationsEnded() {
    _isPlaying = false;
    Changed();
}

std::string AnimationPlayerController::FormatTimespan(core::TimeSpan t,
                                                      std::optional<AnimationBeginType> type) {
    if (!type) {
        return t.ToString("g");
    }
    if (*type == AnimationBeginType::WallClock) {
        // The ticks are read as a calendar date here, not as a duration.
        return core::DateTime(t.Ticks()).ToString("dd/MM/yyyy") + "\n" +
               core::DateTime(t.Ticks()).ToString("ddd HH:mm");
    }
    if (*type != AnimationBeginType::Simple) {
        throw base::ArgumentOutOfRangeError("The begin type of the animation is out of range.");
    }
    std::string format;
    if (t.Days() >= 1) {
        format += "d'.'";
    }
    // Days count in this test too, so that exactly one day reads 1.00:00:00 with its hours.
    if (t.Days() != 0 || t.Hours() != 0) {
        format += "hh':'";
    }
    format += "mm':'ss";
    if (t.Milliseconds() >= 100 && t.Milliseconds() <= 998) {
        format += "'.'f";
    }
    return t.ToString(format);
}

// StartValue indexes both lists, so labels and values must keep the same order and length. A value
// is the animation time played per second of real time: 1 hour/s is 3600.
AnimationSpeedDropdownOption AnimationPlayerController::GetDropdownOption(AnimationBeginType type) {
    if (type == AnimationBeginType::WallClock) {
        return {6,
                {"1 min/s", "1 hour/s", "2 hours/s", "4 hours/s", "8 hours/s", "12 hours/s", "1 day/s",
                 "1 week/s", "1 month/s"},
                {60, 3600, 7200, 14400, 28800, 43200, 86400, 604800, 2629800}};
    }
    return {2, {"0.25x", "0.5x", "1x", "2x", "5x", "10x"}, {0.25F, 0.5F, 1, 2, 5, 10}};
}

}  // namespace qzr::tools::animation
