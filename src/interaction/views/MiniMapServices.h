#pragma once

// What the minimap's panel over the 3D view works with: the map and its height bar, which come and go
// with the scene's view aids, and the GUI state store (a shown PDF covers the map). Each getter gives
// none while there is none.

#include <functional>

namespace qzr::core {
class GuiStateHandler;
}

namespace qzr::interaction::views {

class MiniMapRenderer;
class MinimapHeightRenderer;

struct MiniMapServices {
    std::function<MiniMapRenderer*()> Map;
    std::function<MinimapHeightRenderer*()> Bar;
    std::function<const core::GuiStateHandler*()> GuiState;
};

}  // namespace qzr::interaction::views
