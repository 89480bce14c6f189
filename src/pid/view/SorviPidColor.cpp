/*
 * Decides the colour and line width that parts of a drawing show and pushes them to the mesh
 * graphic and line path on the same object. SorviPidHighlighter keeps interaction modifiers as
 * bits; changing one through SetCurrentModifier repaints its parts at once. Painting runs from the
 * highlighter down to SorviPidColor, which in turn asks the highlighter above it for the colour
 * and style stored in DrawingState. Hover and selection changes are also recorded outside the
 * part, in SorviPidElementHighlighter and DrawingState. Related components are looked up on each
 * call, and only the mesh graphic is cached.
 */
#include "pid/view/SorviPidColor.h"

#include <map>

#include "core/logging/IDebugLogger.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/MeshGraphic.h"
#include "pid/repositories/DrawingState.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid {

using math::types::Color;

engine::MeshGraphic* SorviPidColor::Graphic() {
    if (_graphic == nullptr) {
        _graphic = GetComponent<engine::MeshGraphic>();
        if (_graphic == nullptr) {
            core::Logger().LogError("Cant do SorviPidColor without graphic, destroying SorviPidColor...");
            engine::Destroy(this);
        }
    }
    // Null after a failed lookup, so callers have to test the result, as ApplyColor does.
    return _graphic;
}

void SorviPidColor::ApplyColor(const Color& color) {
    if (auto* graphic = Graphic()) {
        graphic->setColor(color);
    }
}

void SorviPidColor::ApplyStyle(const std::optional<DisplayStyle>& style) {
    if (!style) {
        return;
    }
    // A style without a colour leaves the current colour in place, while its line width factor is
    // applied either way.
    if (style->Color) {
        ApplyColor(*style->Color);
    }
    SetLineWidthFactor(style->LineWidthFactor);
}

float SorviPidColor::LineWidthFactor() const {
    const auto* line = GetComponent<SorviPidLinePath>();
    // Zero is also the answer for a part that has no line path, so it does not prove that a line
    // exists.
    return line != nullptr ? line->LineWidthFactor() : 0.0F;
}

void SorviPidColor::SetLineWidthFactor(float value) {
    if (auto* line = GetComponent<SorviPidLinePath>()) {
        line->SetLineWidthFactor(value);
    }
}

void SorviPidColor::SetInitialColor(const Color& color) {
    if (color == _initialColor) {
        return;
    }
    // Must be stored before the highlighter runs: UpdateColor can end in ApplyBaseStyle, which
    // reads this field back through CurrentBaseColor.
    _initialColor = color;
    if (auto* highlighter = Highlighter()) {
        highlighter->UpdateColor(*this);
    } else {
        ApplyColor(color);
    }
}

SorviPidHighlighter* SorviPidColor::Highlighter() const {
    return GetComponentInParent<SorviPidHighlighter>();
}

Color SorviPidColor::CurrentBaseColor() const {
    if (const auto* highlighter = Highlighter()) {
        if (const auto assumed = highlighter->AssumedColor()) {
            return *assumed;
        }
    }
    return _initialColor;
}

DisplayStyle SorviPidColor::CurrentBaseStyle() const {
    if (const auto* highlighter = Highlighter()) {
        if (auto style = highlighter->AssumedStyle()) {
            return *style;
        }
    }
    return DisplayStyle(_initialColor, 0.0F);
}

// Colour and width come from two separate lookups, AssumedColor and AssumedStyle. With a stored
// colour but no stored style, the part gets that colour and width factor 0.
void SorviPidColor::ApplyBaseStyle() {
    ApplyColor(CurrentBaseColor());
    SetLineWidthFactor(CurrentBaseStyle().LineWidthFactor);
}

void SorviPidColor::ApplyOriginalStyle() {
    ApplyColor(_initialColor);
    SetLineWidthFactor(0.0F);
}

SorviPidIdContainer* SorviPidHighlighter::IdContainer() const {
    return GetComponent<SorviPidIdContainer>();
}

ElementIdentifier SorviPidHighlighter::Id() const {
    const auto* ids = IdContainer();
    // Empty stands for "no id component"; ForEachChild visits nothing for it.
    return ids != nullptr ? ids->Id() : ElementIdentifier::Empty;
}

SorviPidElementContainer* SorviPidHighlighter::Container() const {
    return GetComponentInParent<SorviPidElementContainer>();
}

SorviPidElementHighlighter* SorviPidHighlighter::ElementHighlighter() const {
    return GetComponentInParent<SorviPidElementHighlighter>();
}

SorviPidView* SorviPidHighlighter::View() const {
    return GetComponentInParent<SorviPidView>();
}

DrawingState* SorviPidHighlighter::State() const {
    auto* view = View();
    // Points at the state the view hands out by reference, so the caller does not own it. Null
    // means there is no view above this object.
    return view != nullptr ? &view->State() : nullptr;
}

std::vector<SorviPidColor*> SorviPidHighlighter::AllSorvipidColors() const {
    std::vector<SorviPidColor*> parts;
    if (auto* own = GetComponent<SorviPidColor>()) {
        parts.push_back(own);
    }
    for (SorviPidColor* part : GetComponentsInChildren<SorviPidColor>()) {
        parts.push_back(part);
    }
    return parts;
}

// Calls f for the highlighters on the texts and paths that the container lists under this
// element's id. Entries without a highlighter are skipped, and the test against this keeps a
// setter from calling itself on the same object.
template <class F>
void SorviPidHighlighter::ForEachChild(F&& f) const {
    const ElementIdentifier id = Id();
    auto* container = Container();
    if (id == ElementIdentifier::Empty || container == nullptr) {
        return;
    }
    for (engine::TextGraphic* text : container->GetChildrenTexts(id)) {
        if (auto* h = text->GetComponent<SorviPidHighlighter>(); h != nullptr && h != this) {
            f(*h);
        }
    }
    for (SorviPidLinePath* path : container->GetChildrenPaths(id)) {
        if (auto* h = path->GetComponent<SorviPidHighlighter>(); h != nullptr && h != this) {
            f(*h);
        }
    }
}

void SorviPidHighlighter::SetMouseOverHighlight(bool active, bool withChildren) {
    SetCurrentModifier(ColorModifiers::MouseOver, active);
    if (auto* elements = ElementHighlighter()) {
        if (active) {
            elements->OnMouserOverElements.insert(Id());
        } else {
            elements->OnMouserOverElements.erase(Id());
        }
    }
    if (withChildren) {
        // Passes true on, so hovering spreads through children of children, whereas
        // SetSelectionState passes false and stops after one level.
        ForEachChild([&](SorviPidHighlighter& child) { child.SetMouseOverHighlight(active, true); });
    }
}

void SorviPidHighlighter::SetSelectionState(bool active, bool withChildren) {
    SetSelectedVisually(active);
    if (auto* state = State()) {
        if (active) {
            state->AppendSelection({Id()}, false);
        } else {
            state->RemoveSelection({Id()}, false);
        }
    }
    if (withChildren) {
        // Each child adds or removes its own id in the state, so selecting with children selects
        // their ids too.
        ForEachChild([&](SorviPidHighlighter& child) { child.SetSelectionState(active, false); });
    }
}

void SorviPidHighlighter::SetGreyedOut(bool active) {
    SetCurrentModifier(ColorModifiers::GreyedOut, active);
    ForEachChild([&](SorviPidHighlighter& child) { child.SetGreyedOut(active); });
}

void SorviPidHighlighter::SetSelectedVisually(bool value) {
    // Skips the repaint when the flag already has this value; SetSelected repaints regardless.
    if (Selected() != value) {
        SetSelected(value);
    }
}

void SorviPidHighlighter::SetSelected(bool value) {
    SetCurrentModifier(ColorModifiers::Selected, value);
}

// Sets or clears only the given bits and keeps the others, then repaints even if nothing changed.
// For example, 0b01 with 0b10 switched on becomes 0b11, and switching 0b01 off then leaves 0b10.
// SetCurrentModifiers, by contrast, replaces the whole value without repainting.
void SorviPidHighlighter::SetCurrentModifier(ColorModifiers modifiers, bool active) {
    const auto bits = static_cast<std::uint8_t>(modifiers);
    auto current = static_cast<std::uint8_t>(_modifiers);
    current = active ? static_cast<std::uint8_t>(current | bits) : static_cast<std::uint8_t>(current & ~bits);
    _modifiers = static_cast<ColorModifiers>(current);
    UpdateColor();
}

bool SorviPidHighlighter::IsModifierSet(ColorModifiers modifiers) const {
    const auto bits = static_cast<std::uint8_t>(modifiers);
    // All requested bits must be present: with 0b01 stored, asking for 0b11 gives false. A mask of
    // zero gives true.
    return (static_cast<std::uint8_t>(_modifiers) & bits) == bits;
}

Color SorviPidHighlighter::ModifierColor() const {
    return ColorDefinitions::ColorFor(_modifiers);
}

void SorviPidHighlighter::UpdateColor() {
    const auto parts = AllSorvipidColors();
    // The colour mode is tested before the modifiers, so in Original and AsModified hover and
    // selection are still stored but do not show.
    switch (ColorModeManager::CurrentColorMode()) {
        case ColorModeManager::ColorModes::Original:
            for (SorviPidColor* part : parts) {
                part->ApplyOriginalStyle();
            }
            return;
        case ColorModeManager::ColorModes::AsModified:
            for (SorviPidColor* part : parts) {
                part->ApplyBaseStyle();
            }
            return;
        case ColorModeManager::ColorModes::Default:
            break;
    }
    // Modifiers replace the colour alone; the line width stays as it was last set.
    if (_modifiers != ColorModifiers::None) {
        const Color color = ModifierColor();
        for (SorviPidColor* part : parts) {
            part->ApplyColor(color);
        }
        return;
    }
    auto* elements = ElementHighlighter();
    if (elements == nullptr) {
        return;
    }
    // Empty when the attribute mode is off or the element has no entry; the loop below then falls
    // back to the base style.
    const auto custom = elements->IsCustomAttributeColorModeEnabled()
                            ? elements->GetCustomAttributeColor(Id())
                            : std::nullopt;
    for (SorviPidColor* part : parts) {
        if (custom) {
            part->ApplyStyle(custom);
        } else {
            part->ApplyBaseStyle();
        }
    }
}

// Repaints a single part, as SetInitialColor needs, without touching the others under this
// highlighter.
void SorviPidHighlighter::UpdateColor(SorviPidColor& part) {
    if (_modifiers != ColorModifiers::None) {
        part.ApplyColor(ModifierColor());
        return;
    }
    auto* elements = ElementHighlighter();
    if (elements != nullptr && elements->IsCustomAttributeColorModeEnabled()) {
        auto style = elements->GetCustomAttributeColor(Id());
        // In attribute mode an element without an entry is greyed out and keeps its current line
        // width.
        if (!style) {
            part.ApplyColor(ColorDefinitions::GreyedOutColor());
            return;
        }
        // Fills the gap in the local copy, because ApplyStyle would otherwise skip the colour and
        // leave the previous one showing.
        if (!style->Color) {
            style->Color = ColorDefinitions::GreyedOutColor();
        }
        part.ApplyStyle(style);
        return;
    }
    part.ApplyBaseStyle();
}

std::optional<Color> SorviPidHighlighter::AssumedColor() const {
    const auto* state = State();
    // An empty result covers both a missing view and whatever the state reports as having no
    // colour.
    return state != nullptr ? state->GetColor(Id()) : std::nullopt;
}

void SorviPidHighlighter::SetAssumedColor(const std::optional<Color>& color) {
    // Without a view above there is nowhere to store the colour, and the call does nothing.
    // Storing does not repaint from here.
    if (auto* state = State()) {
        state->SetColor(Id(), color, false);
    }
}

std::optional<DisplayStyle> SorviPidHighlighter::AssumedStyle() const {
    const auto* state = State();
    return state != nullptr ? state->GetStyle(Id()) : std::nullopt;
}

void SorviPidHighlighter::SetAssumedStyle(const DisplayStyle& style) {
    if (auto* state = State()) {
        state->SetStyle(Id(), style, false);
    }
}

// The stored colour wins; otherwise the parts must all agree on their initial colour. Red, red
// gives red; red, blue gives an empty result, and so does having no parts. The own part being
// listed twice cannot change this answer.
std::optional<Color> SorviPidHighlighter::SharedColor() const {
    if (auto assumed = AssumedColor()) {
        return assumed;
    }
    std::optional<Color> shared;
    for (const SorviPidColor* part : AllSorvipidColors()) {
        if (!shared) {
            shared = part->InitialColor();
        } else if (!(*shared == part->InitialColor())) {
            return std::nullopt;
        }
    }
    return shared;
}

// The stored colour wins; otherwise the most frequent initial colour is returned, or nothing if
// there are no parts. AllSorvipidColors lists the own part twice, so it has double weight here: a
// red own part with two blue ones below counts red 2, blue 2.
std::optional<Color> SorviPidHighlighter::MainColor() const {
    if (auto assumed = AssumedColor()) {
        return assumed;
    }
    std::vector<std::pair<Color, int>> counts;
    for (const SorviPidColor* part : AllSorvipidColors()) {
        // A linear search needs only equality on colours, and the vector keeps them in first-seen
        // order, which settles ties below.
        auto found = std::find_if(counts.begin(), counts.end(),
                                  [&](const auto& entry) { return entry.first == part->InitialColor(); });
        if (found == counts.end()) {
            counts.emplace_back(part->InitialColor(), 1);
        } else {
            ++found->second;
        }
    }
    std::optional<Color> main;
    int best = 0;
    for (const auto& [color, count] : counts) {
        // The strict comparison lets the colour seen first win a tie, so red 2, blue 2 with red
        // listed first gives red.
        if (count > best) {
            best = count;
            main = color;
        }
    }
    return main;
}

}  // namespace qzr::pid
