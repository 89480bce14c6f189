/*
 * Keeps one set of interaction colours and one colour mode for the whole process, in
 * function-local statics built on first use. A colour setter stores the new value, refills the
 * lookup table from the stored colours and only then restyles the given sheets, so the table is
 * already up to date when UpdateStyles runs. ColorFor answers from that table by the modifier
 * bits. Nothing here locks, so setters and readers belong on one thread.
 */
#include "pid/view/ColorDefinitions.h"

#include "core/logging/IDebugLogger.h"
#include "pid/repositories/SorviPidRepository.h"

namespace qzr::pid {

using math::types::Color;

// Names are joined only if they account for every bit: 6 gives "Selected, MouseOver", but 3 has
// the unnamed bit 1 left over and gives "3".
std::string ToString(ColorModifiers modifiers) {
    const auto bits = static_cast<std::uint8_t>(modifiers);
    if (bits == 0) {
        return "None";
    }
    std::string text;
    const std::pair<std::uint8_t, const char*> names[] = {
        {2, "Selected"}, {4, "MouseOver"}, {8, "GreyedOut"}};
    std::uint8_t rest = bits;
    for (const auto& [bit, name] : names) {
        if (bits & bit) {
            text += (text.empty() ? "" : ", ") + std::string(name);
            rest &= static_cast<std::uint8_t>(~bit);
        }
    }
    return rest == 0 ? text : std::to_string(bits);
}

namespace {

struct Definitions {
    Color mouseOver{0, 1, 0, 1};
    Color selection{0, 1, 1, 1};
    Color greyedOut{0.75F, 0.75F, 0.75F, 1};
    std::unordered_map<std::uint8_t, Color> map;

    Definitions() {
        // Copied once, here: Fill does not write 6 or 14, so the setters leave this colour as it
        // is.
        map[6] = ColorDefinitions::HighlightedAndSelected;
        map[14] = ColorDefinitions::HighlightedAndSelected;
        Fill();
    }
    void Fill() {
        // 12 and 10 are these bits with GreyedOut (8) added; sharing the value is what lets
        // pointer and selection win over it.
        map[4] = map[12] = mouseOver;
        map[2] = map[10] = selection;
        map[8] = greyedOut;
    }
};

Definitions& Defs() {
    static Definitions definitions;
    return definitions;
}

ColorModeManager::ColorModes& Mode() {
    static ColorModeManager::ColorModes mode = ColorModeManager::ColorModes::Default;
    return mode;
}

// Every sheet state of `sheets` applies its colours again.
void ReapplyAll(SorviPidRepository* sheets) {
    if (sheets != nullptr) {
        sheets->UpdateStyles();
    }
}

}  // namespace

const Color ColorDefinitions::HighlightedAndSelected{0, 1, 0.7F, 1};

ColorModeManager::ColorModes ColorModeManager::CurrentColorMode() {
    return Mode();
}

void ColorModeManager::SetCurrentColorMode(ColorModes mode, SorviPidRepository* sheets) {
    if (mode == Mode()) {
        return;
    }
    Mode() = mode;
    ReapplyAll(sheets);
}

Color ColorDefinitions::MouseOverColor() {
    return Defs().mouseOver;
}
void ColorDefinitions::SetMouseOverColor(const Color& color, SorviPidRepository* sheets) {
    Defs().mouseOver = color;
    Defs().Fill();
    ReapplyAll(sheets);
}
Color ColorDefinitions::SelectionColor() {
    return Defs().selection;
}
void ColorDefinitions::SetSelectionColor(const Color& color, SorviPidRepository* sheets) {
    Defs().selection = color;
    Defs().Fill();
    ReapplyAll(sheets);
}
Color ColorDefinitions::GreyedOutColor() {
    return Defs().greyedOut;
}
void ColorDefinitions::SetGreyedOutColor(const Color& color, SorviPidRepository* sheets) {
    Defs().greyedOut = color;
    Defs().Fill();
    ReapplyAll(sheets);
}

Color ColorDefinitions::ColorFor(ColorModifiers modifiers) {
    const auto found = Defs().map.find(static_cast<std::uint8_t>(modifiers));
    // None (0) has no entry either, so it takes this branch too.
    if (found == Defs().map.end()) {
        core::Logger().LogWarning("no color definition entry for: " + ToString(modifiers));
        return Color(1, 0, 1, 1);
    }
    return found->second;
}

const std::unordered_map<std::uint8_t, Color>& ColorDefinitions::ColorDefinition() {
    // The live table, not a copy: later setter calls show through the reference.
    return Defs().map;
}

}  // namespace qzr::pid
