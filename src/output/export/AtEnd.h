#pragma once

#include <utility>

namespace qzr::output::exporting {

// Runs `action` when the routine's frame goes, however it ends.
template <typename Action>
class AtEnd {
public:
    explicit AtEnd(Action action) : _action(std::move(action)) {}
    AtEnd(const AtEnd&) = delete;
    AtEnd& operator=(const AtEnd&) = delete;
    ~AtEnd() { _action(); }

private:
    Action _action;
};

}  // namespace qzr::output::exporting
