#pragma once

#include <chrono>
#include <memory>
#include <optional>

namespace qzr::trees {

class AttributeTree;

// Batches the changes of the model hierarchy towards its views: it keeps an update bracket of the tree
// open and closes and reopens it at most every 0.1 seconds of real time, so that the views are told of
// changed nodes about ten times a second at most however many elements change. Update runs once a frame;
// the bracket is closed when the updater goes.
class AttributeTreeUpdater {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::duration<double> _timeUntilNextUpdate{0.1};

    // The tree outlives the updater.
    explicit AttributeTreeUpdater(AttributeTree& tree) : _attributeTree(&tree) {}
    ~AttributeTreeUpdater();
    AttributeTreeUpdater(const AttributeTreeUpdater&) = delete;
    AttributeTreeUpdater& operator=(const AttributeTreeUpdater&) = delete;

    // The frame's step, at `now`.
    void Update(Clock::time_point now = Clock::now());
    // How long the open bracket has left at `now` when the tree has changes waiting in it; none otherwise
    // (a caller whose frames come only on demand asks for one then).
    std::optional<Clock::duration> TimeUntilChangesShow(Clock::time_point now = Clock::now()) const;
    bool IsUpdating() const { return _isUpdating; }

private:
    AttributeTree* _attributeTree;
    bool _isUpdating = false;
    Clock::time_point _lastUpdateTime;
};

}  // namespace qzr::trees
