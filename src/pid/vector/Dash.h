#pragma once

#include <cstddef>
#include <vector>

#include "pid/vector/Elements.h"

namespace qzr::pid::Lintava {

// Splits a dashed straight line (a move followed by one line) into its dashes: a line per dash, a move per
// gap. Every other path keeps its geometry and its dash values.
class Dash {
public:
    // More dashes than this on one line are drawn as a solid line: an absurd pattern on a long line must
    // not exhaust memory.
    static constexpr std::size_t MaxDashes = 100000;

    struct DashElement {
        double Length = 0.0;
        bool IsGap = false;
    };

    // With a budget, the line is split only when its dashes fit in what is left of it, and the dashes
    // made are taken from it; a line that does not fit stays solid and OverBudget() tells so.
    void ExtractPathDash(Path& path, std::size_t* budget = nullptr);
    bool OverBudget() const { return _overBudget; }

private:
    std::vector<DashElement> _repeatDashElements;
    float _offsetValue = 0.0F;
    double _lineLength = 0.0;
    Point _operationOriginalPosition;
    Point _vector;
    bool _overBudget = false;
};

}  // namespace qzr::pid::Lintava
