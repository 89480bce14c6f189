#pragma once

// Clears a sheet of the marker strokes drawn on it: the line paths its element container holds as text
// markers (not the sketch items that stand for stored markers). It works through the sheet's element
// highlighter, the one on its own object or below it unless one is set.

#include "engine/scene/Component.h"

namespace qzr::pid {

class SorviPidElementHighlighter;

class SorviPidDeactivationHandler final : public engine::Component {
public:
    SorviPidDeactivationHandler();

    SorviPidElementHighlighter* ElementHighlighter = nullptr;

    // Removes every drawn marker stroke from the sheet's element container and destroys its object.
    void DestroyAllTextMarker();
};

}  // namespace qzr::pid
