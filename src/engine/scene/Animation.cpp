#include "engine/scene/Animation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/time/Time.h"

namespace qzr::engine {

void Animation::AddClip(AnimationClip clip) {
    clip.length = std::isfinite(clip.length) ? std::max(clip.length, 0.0F) : 0.0F;
    const auto it = std::find_if(_clips.begin(), _clips.end(),
                                 [&](const AnimationClip& held) { return held.name == clip.name; });
    if (it != _clips.end()) {
        *it = std::move(clip);
    } else {
        _clips.push_back(std::move(clip));
    }
}

bool Animation::HasClip(std::string_view name) const {
    return std::any_of(_clips.begin(), _clips.end(),
                       [&](const AnimationClip& clip) { return clip.name == name; });
}

bool Animation::Play(std::string_view name) {
    const auto it = std::find_if(_clips.begin(), _clips.end(),
                                 [&](const AnimationClip& clip) { return clip.name == name; });
    if (it == _clips.end()) {
        return false;
    }
    _playing = static_cast<int>(it - _clips.begin());
    _time = 0.0F;
    Sample();
    if (!_clips[static_cast<std::size_t>(_playing)].loop &&
        _clips[static_cast<std::size_t>(_playing)].length <= 0.0F) {
        _playing = -1;
    }
    return true;
}

void Animation::Stop() {
    _playing = -1;
    _time = 0.0F;
}

bool Animation::IsPlaying(std::string_view name) const {
    return _playing >= 0 && _clips[static_cast<std::size_t>(_playing)].name == name;
}

std::string Animation::currentClip() const {
    return _playing >= 0 ? _clips[static_cast<std::size_t>(_playing)].name : std::string();
}

void Animation::Start() {
    if (!_defaultClip.empty() && !isPlaying()) {
        Play(_defaultClip);
    }
}

void Animation::Update() {
    if (_playing < 0) {
        return;
    }
    const AnimationClip& clip = _clips[static_cast<std::size_t>(_playing)];
    _time += static_cast<float>(core::Time::DeltaTime());
    if (clip.loop) {
        if (clip.length > 0.0F) {
            _time = std::fmod(_time, clip.length);
        }
        Sample();
        return;
    }
    if (_time >= clip.length) {
        _time = clip.length;
        Sample();
        _playing = -1;
        return;
    }
    Sample();
}

void Animation::Sample() {
    if (_playing < 0) {
        return;
    }
    const AnimationClip& clip = _clips[static_cast<std::size_t>(_playing)];
    if (clip.sample) {
        clip.sample(sceneObject(), _time);
    }
}

}  // namespace qzr::engine
