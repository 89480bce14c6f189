#pragma once

// The text labels a tool stands beside its markers in the 3D view. The program joins them to its 3D
// comment labels (leader line to the marker, moved apart from each other and into the screen); a tool only
// says what they read and where they stand.

#include <cstdint>
#include <string>
#include <vector>

#include "math/types/Color.h"
#include "math/types/Vector3.h"

namespace qzr::tools {

class IMarkerLabels {
public:
    struct Label {
        std::string Text;
        std::int32_t FontSize = 4;
        math::types::Color FontColor;
        // Scene coordinates: where the label stands and the marker its leader line runs to.
        math::types::Vector3 Position;
        math::types::Vector3 Origin;
    };

    virtual ~IMarkerLabels() = default;
    // Replaces the labels shown before with these, then moves them apart and into the screen.
    virtual void Show(const std::vector<Label>& labels) = 0;
    virtual void Clear() = 0;
    // The labels shown now, in the order given.
    virtual std::vector<Label> Shown() const = 0;
};

}  // namespace qzr::tools
