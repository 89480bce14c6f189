#pragma once

// The colour of one display part (SorviPidColor) and the interaction state of one pickable part
// (SorviPidHighlighter): a part shows the interaction colour of its modifiers, else the colour assigned
// to its element in the sheet's state, else its own colour from the sheet.

#include <optional>
#include <vector>

#include "engine/scene/Component.h"
#include "math/types/Color.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/repositories/DisplayStyle.h"
#include "pid/view/ColorDefinitions.h"

namespace qzr::engine {
class MeshGraphic;
}

namespace qzr::pid {

class DrawingState;
class SorviPidElementContainer;
class SorviPidElementHighlighter;
class SorviPidHighlighter;
class SorviPidIdContainer;
class SorviPidView;

using model::elements::ElementIdentifier;

class SorviPidColor final : public engine::Component {
public:
    // The drawable on the same object; without one the part logs an error and removes itself.
    engine::MeshGraphic* Graphic();
    void ApplyColor(const math::types::Color& color);
    void ApplyStyle(const std::optional<DisplayStyle>& style);
    float LineWidthFactor() const;
    void SetLineWidthFactor(float value);

    const math::types::Color& InitialColor() const { return _initialColor; }
    // A different colour recolours the part through its highlighter.
    void SetInitialColor(const math::types::Color& color);

    SorviPidHighlighter* Highlighter() const;
    math::types::Color CurrentBaseColor() const;
    DisplayStyle CurrentBaseStyle() const;
    // The part as its sheet state has it: the base colour and the state's line width (or the sheet's own).
    void ApplyBaseStyle();
    // The part as the sheet file draws it.
    void ApplyOriginalStyle();

private:
    engine::MeshGraphic* _graphic = nullptr;
    math::types::Color _initialColor{0, 0, 0, 1};
};

class SorviPidHighlighter final : public engine::Component {
public:
    SorviPidIdContainer* IdContainer() const;
    ElementIdentifier Id() const;
    SorviPidElementContainer* Container() const;
    SorviPidElementHighlighter* ElementHighlighter() const;
    SorviPidView* View() const;

    // The own part first, then every part of the active subtree (the own one again).
    std::vector<SorviPidColor*> AllSorvipidColors() const;

    void SetMouseOverHighlight(bool active, bool withChildren);
    void SetSelectionState(bool active, bool withChildren);
    void SetGreyedOut(bool active);
    void SetSelectedVisually(bool value);
    bool Selected() const { return IsModifierSet(ColorModifiers::Selected); }
    void SetSelected(bool value);
    void SetCurrentModifier(ColorModifiers modifiers, bool active);
    bool IsModifierSet(ColorModifiers modifiers) const;
    ColorModifiers CurrentModifiers() const { return _modifiers; }
    void SetCurrentModifiers(ColorModifiers modifiers) { _modifiers = modifiers; }

    void UpdateColor();
    void UpdateColor(SorviPidColor& part);

    // The colour and style the sheet state holds for the element; setting them stores them there.
    std::optional<math::types::Color> AssumedColor() const;
    void SetAssumedColor(const std::optional<math::types::Color>& color);
    std::optional<DisplayStyle> AssumedStyle() const;
    void SetAssumedStyle(const DisplayStyle& style);

    std::optional<math::types::Color> SharedColor() const;
    std::optional<math::types::Color> MainColor() const;

private:
    DrawingState* State() const;
    math::types::Color ModifierColor() const;
    template <class F>
    void ForEachChild(F&& f) const;

    ColorModifiers _modifiers = ColorModifiers::None;
};

}  // namespace qzr::pid
