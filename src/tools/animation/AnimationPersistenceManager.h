#pragma once

// The animation that is open: loading it (from a file or from the user tree), saving it, making new ones,
// and the step routines that play it. Animations of 3D objects paint each animated object's fill colour
// every frame (ObjectAnimationsPlayer); the player panel follows the reported time.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/ids/Guid.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "math/types/Color32.h"
#include "tools/animation/AnimationFiles.h"

namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::tools::animation {

class IAnimationScene;

// The 3D objects an animation paints, found by their GUID.
class IObjectColorTarget {
public:
    virtual ~IObjectColorTarget() = default;
    // An opaque handle of the object with this GUID; none when the model has no such object.
    virtual std::optional<std::int64_t> Find(const core::Guid& uid) const = 0;
    // None shows the object's own colour again.
    virtual void SetFillColor(std::int64_t object, const std::optional<math::types::Color32>& color) = 0;
};

// The target over the element registry of the loaded model (its 3D elements), as `elements` gives it at
// each call; without a model nothing is found.
std::shared_ptr<IObjectColorTarget> MakeModelColorTarget(
    std::function<model::elements::MasterElementStorage*()> elements);

class ObjectAnimationsPlayer {
public:
    // The colour that means "the object's own colour": FF000000.
    static constexpr math::types::Color32 PredefinedResetColor{255, 0, 0, 0};

    // Plays from `start` at `speed` (the frame time is multiplied by it) until the last element ends, then
    // reports the end and calls `complete` with true; not playing, shows the instant `start` once and
    // reports it. Keys that are no GUID or name no object are skipped; only colour elements are played.
    static core::Routine ExecuteAnimation(core::TimeSpan start,
                                          std::shared_ptr<const AnimationConfiguration> animation,
                                          float speed, bool isPlaying,
                                          std::function<void(core::TimeSpan)> report,
                                          std::function<void(bool)> complete, IObjectColorTarget& objects);
    // What one frame shows at t.
    static void ApplyFrame(core::TimeSpan t, const AnimationMap& animations, IObjectColorTarget& objects);
};

class AnimationPersistenceManager : public std::enable_shared_from_this<AnimationPersistenceManager> {
public:
    // `objects` receives the colours of 3D-object animations; it outlives every routine (they stop with
    // the manager).
    explicit AnimationPersistenceManager(std::shared_ptr<IObjectColorTarget> objects);
    ~AnimationPersistenceManager();
    AnimationPersistenceManager(const AnimationPersistenceManager&) = delete;
    AnimationPersistenceManager& operator=(const AnimationPersistenceManager&) = delete;

    // Raised with the animation time by every running routine, each frame.
    core::Event<core::TimeSpan> ReportCallback;
    // Raised when the last running routine has reached its end (not when routines are stopped).
    core::Event<> AnimationsEnded;
    // Raised when another configuration became current, or none.
    core::Event<> CurrentChanged;

    // Reads an animation file and makes it current. An unreadable file is a base::IOError naming the file
    // and the cause; the current animation stays.
    void Load(const std::string& path);
    // The same with a file's bytes (a browser client's upload), named `name` in the errors.
    void LoadBytes(const std::string& name, std::span<const std::uint8_t> bytes);
    // Makes the configuration current one frame later, then calls `complete` (when given) with true.
    void Load(std::shared_ptr<AnimationConfiguration> configuration, std::function<void(bool)> complete = {});
    // Writes the current configuration; a failed write is a base::IOError, nothing current an
    // InvalidOperationError.
    void Save(const std::string& path) const;
    // The current configuration's file as bytes; nothing current is an InvalidOperationError.
    std::vector<std::uint8_t> SaveToBytes() const;
    // Stops the routines and returns a new configuration; the current one stays.
    std::shared_ptr<AnimationConfiguration> CreateNew();
    // Forgets the current configuration (running routines go on).
    void CloseAnimation();

    // The items that sketch animations play on (none: a sketch animation only keeps the time). The scene
    // outlives every routine (they stop with the manager or when another scene is set). When a sketch of
    // the scene closes, a sketch animation none of whose sketches is open any more is closed one frame
    // later (its routines stopped, the GUI state AnimationActive off).
    void SetScene(std::shared_ptr<IAnimationScene> scene);
    void CheckOpenSketches();
    const std::shared_ptr<IAnimationScene>& Scene() const { return _scene; }

    // Stops earlier routines, then plays (or shows the instant `start` of) the current animation: the
    // colours of 3D objects, or each animated item of a sketch animation in a routine of its own (ids 1,
    // 2, ...). A sketch animation none of whose items is found only keeps the time.
    void SetAnimation(core::TimeSpan start, float speed, bool isPlaying);
    void StopRunningAnimations();

    const std::shared_ptr<AnimationConfiguration>& CurrentConfiguration() const { return _current; }
    // For every animated sketch item of the current animation (by its identifier, in the order of the
    // sketch dependencies), the animation key it uses: the value of its dependency's entry. The editor's
    // additions to the dependencies count at once. Empty without a current animation.
    std::vector<std::pair<core::Guid, std::string>> CurrentAnimationMapping() const;
    std::size_t RunningCount() const { return _runningAnimations.size(); }
    // The file extension of animation files, without the dot.
    const std::string& Extension() const { return _extension; }

private:
    void CheckRunningAnimations(int id, bool end);
    // Starts `routine` under the next id; false when it ended at once.
    bool StartListed(const std::function<core::Routine(std::function<void(core::TimeSpan)>,
                                                       std::function<void(bool)>)>& routine,
                     bool isPlaying);
    bool StartSketchItems(core::TimeSpan start, float speed, bool isPlaying);
    void WarnMissingSketches(const AnimationConfiguration& configuration) const;
    void MakeCurrent(std::shared_ptr<AnimationConfiguration> configuration);
    // Makes the configuration of the container `read` gives current; errors name the file `name`.
    void Open(const std::string& name, const std::function<shared::SerializationContainer()>& read);

    std::shared_ptr<IObjectColorTarget> _objects;
    std::shared_ptr<IObjectColorTarget> _noObjects;
    std::shared_ptr<IAnimationScene> _scene;
    std::map<int, core::RoutineHandle> _runningAnimations;
    std::string _extension;
    std::shared_ptr<AnimationConfiguration> _current;
    core::RoutineHandle _loading;
    core::RoutineHandle _checkingSketches;
    // Lets callbacks of routines that outlive a stop see that the manager is gone.
    std::shared_ptr<AnimationPersistenceManager*> _self;
};

}  // namespace qzr::tools::animation
