#pragma once

// A small animation player: named clips that pose the object's tree over time, one clip playing at a
// time. A clip that does not loop stops at its end (posed at its last moment); a looping one plays until
// another clip or Stop. The default clip starts playing when the component starts.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace qzr::engine {

struct AnimationClip {
    std::string name;
    // Seconds; a clip of no length ends at once.
    float length = 1.0F;
    bool loop = false;
    // Poses the tree at the given time into the clip (seconds); may be empty.
    std::function<void(SceneObject& root, float time)> sample;
};

class Animation : public Component {
public:
    // A clip of a name already held replaces it.
    void AddClip(AnimationClip clip);
    bool HasClip(std::string_view name) const;

    // Plays the named clip from its start; false (and nothing changes) for a name it does not hold.
    bool Play(std::string_view name);
    void Stop();
    bool isPlaying() const { return _playing >= 0; }
    bool IsPlaying(std::string_view name) const;
    // The clip playing, empty when none.
    std::string currentClip() const;
    // Seconds into the clip playing.
    float time() const { return _time; }

    // Played when the component starts (empty: none).
    const std::string& defaultClip() const { return _defaultClip; }
    void setDefaultClip(std::string name) { _defaultClip = std::move(name); }

protected:
    void Start() override;
    void Update() override;

private:
    void Sample();

    std::vector<AnimationClip> _clips;
    std::string _defaultClip;
    int _playing = -1;
    float _time = 0.0F;
};

}  // namespace qzr::engine
