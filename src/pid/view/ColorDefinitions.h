#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "math/types/Color.h"

namespace qzr::pid {

class SorviPidRepository;

enum class ColorModifiers : std::uint8_t { None = 0, Selected = 2, MouseOver = 4, GreyedOut = 8 };

constexpr ColorModifiers operator|(ColorModifiers a, ColorModifiers b) {
    return static_cast<ColorModifiers>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
std::string ToString(ColorModifiers modifiers);

// How the sheets colour their parts: as on screen, in base colours, or in the sheet file's own colours.
class ColorModeManager {
public:
    enum class ColorModes : std::int32_t { Default = 0, AsModified = 1, Original = 2 };

    static ColorModes CurrentColorMode();
    // A new mode makes every sheet state of `sheets` apply its colours again (none: the mode alone).
    static void SetCurrentColorMode(ColorModes mode, SorviPidRepository* sheets);
};

// The interaction colours by modifier combination. Under the pointer and selected shows a fixed colour;
// pointer or selection alone win over greyed out.
class ColorDefinitions {
public:
    static const math::types::Color HighlightedAndSelected;

    static math::types::Color MouseOverColor();
    static void SetMouseOverColor(const math::types::Color& color, SorviPidRepository* sheets);
    static math::types::Color SelectionColor();
    static void SetSelectionColor(const math::types::Color& color, SorviPidRepository* sheets);
    static math::types::Color GreyedOutColor();
    static void SetGreyedOutColor(const math::types::Color& color, SorviPidRepository* sheets);

    // The colour of a combination; magenta with a logged warning for one without an entry.
    static math::types::Color ColorFor(ColorModifiers modifiers);
    static const std::unordered_map<std::uint8_t, math::types::Color>& ColorDefinition();
};

}  // namespace qzr::pid
