#pragma once

// What the animation player shows and does, apart from its widgets: the playing state, the current time,
// the visible time window of the timeline, the playback speed, and the text of a time.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/messages/Event.h"
#include "core/time/TimeSpan.h"
#include "tools/animation/AnimationElements.h"

namespace qzr::tools::animation {

class AnimationPersistenceManager;

struct AnimationSpeedDropdownOption {
    int StartValue = 0;
    std::vector<std::string> DisplayList;
    std::vector<float> Values;
};

class AnimationPlayerController {
public:
    // Follows the manager's reports and the animation that becomes current; `manager` outlives it.
    explicit AnimationPlayerController(AnimationPersistenceManager& manager);
    ~AnimationPlayerController();
    AnimationPlayerController(const AnimationPlayerController&) = delete;
    AnimationPlayerController& operator=(const AnimationPlayerController&) = delete;

    // Raised whenever something shown changed.
    core::Event<> Changed;

    // Takes the manager's current animation: the window spans its elements (one minute when they take no
    // time), paused at the start.
    void ConfigurePlayer();
    void PlayPausePressed();
    // Seeks; a playing animation goes on from there.
    void SetAnimationTime(core::TimeSpan t);
    // A slider position 0..1 of the window; a value that is no number is ignored.
    void SliderUpdate(float value);
    void SetPlaybackSpeed(float speed);
    // Seek to the window's bounds. Going to the start of a window paged forward centres the window on it;
    // both clear the chosen time stamp.
    void StartTime();
    void EndTime();
    void CloseAnimation();
    // Pauses when playing and seeks to the window's start.
    void ResetPlayer();

    // The visible window of the timeline. The slider and the markers follow it.
    void UpdateTimeScale(core::TimeSpan start, core::TimeSpan end);
    // A window `rangeSeconds` long centred on the current time, or from zero when that would begin before it.
    void ReframeTimeline(double rangeSeconds);
    void ReFrameTimelineIfNecessary(core::TimeSpan t);
    void ZoomIn();
    void ZoomOut();
    // Back to the animation's own range; a current time outside it resets the player.
    void ResetTimeScale();
    static constexpr float ZoomFactor = 2.0F;

    struct Timestamp {
        std::string Name;
        core::TimeSpan Time;
    };
    // The animation's time stamps, earliest first (equal times in the order they were made).
    const std::vector<Timestamp>& Timestamps() const { return _timestamps; }
    // The horizontal place 0..1 of `t` in the window; none outside it.
    std::optional<double> Anchor(core::TimeSpan t) const;
    // Seeks to the named time stamp (nothing for a name the animation does not hold).
    void SelectTimestamp(const std::string& name);
    // The index into `Timestamps()` of the time stamp chosen last; none after going to the start or end.
    std::optional<std::size_t> SelectedTimestamp() const { return _selectedTimestamp; }
    // The first time stamp after the current time, or the end; the last before it, or the start.
    void NextTimestamp();
    void PreviousTimestamp();
    // The calendar of a wall-clock animation: seeks to the date-time unless it is the current time.
    void SelectDateTime(core::TimeSpan t);
    core::TimeSpan OriginalStart() const { return _originalStart; }
    core::TimeSpan OriginalEnd() const { return _originalEnd; }

    bool IsPlaying() const { return _isPlaying; }
    bool HasAnimation() const { return _hasAnimation; }
    core::TimeSpan CurrentTime() const { return _currentTime; }
    core::TimeSpan Start() const { return _start; }
    core::TimeSpan End() const { return _end; }
    float PlaybackSpeed() const { return _playbackSpeed; }
    std::optional<AnimationBeginType> BeginType() const { return _beginType; }
    // The current time as a fraction of the window, 0..1.
    double Progress() const;
    const std::string& Name() const { return _name; }

    // "mm:ss" with hours, days and tenths as needed (00:05, 01:02:03, 1.01:00:00, 00:05.5); a wall-clock
    // time as "dd/MM/yyyy", a line break and "ddd HH:mm".
    static std::string FormatTimespan(core::TimeSpan t, std::optional<AnimationBeginType> type);
    static AnimationSpeedDropdownOption GetDropdownOption(AnimationBeginType type);

private:
    void ReportProgress(core::TimeSpan t);
    void AnimationsEnded();
    void SelectTimestampAt(std::size_t index);

    AnimationPersistenceManager& _manager;
    bool _isPlaying = false;
    bool _hasAnimation = false;
    core::TimeSpan _currentTime;
    core::TimeSpan _start;
    core::TimeSpan _end;
    core::TimeSpan _originalStart;
    core::TimeSpan _originalEnd;
    std::vector<Timestamp> _timestamps;
    std::optional<std::size_t> _selectedTimestamp;
    float _playbackSpeed = 1.0F;
    std::optional<AnimationBeginType> _beginType;
    std::string _name;
    core::Event<core::TimeSpan>::Token _reportToken = 0;
    core::Event<>::Token _endToken = 0;
    core::Event<>::Token _currentToken = 0;
};

}  // namespace qzr::tools::animation
