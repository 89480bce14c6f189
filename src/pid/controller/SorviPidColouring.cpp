/*
 * Recolours the selected elements of the open sheet, or the text markers when there is nothing to
 * colour. Each call reads the selection afresh from the current view and turns it into
 * highlighters, which then receive an assumed colour, a new opacity or no colour; no selection is
 * cached here. Reading and changing colours need a view whose element highlighter is active, while
 * undoing needs only its element container.
 */
#include "pid/controller/SorviPidColouring.h"

#include "math/types/Color32.h"
#include "pid/controller/SorviPidController.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid {

using math::types::Color;

namespace {

// Compares after conversion to Color32, so two colours whose floats differ slightly but convert to
// the same four channels count as equal.
bool SameColor(const Color& a, const Color& b) {
    const math::types::Color32 x(a);
    const math::types::Color32 y(b);
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

// The open sheet, when its element highlighter takes part in the scene.
SorviPidView* ActiveView() {
    SorviPidView* view = SorviPidView::Current();
    if (view == nullptr || view->ElementContainer == nullptr || view->ElementHighlighter == nullptr ||
        !view->ElementHighlighter->isActiveAndEnabled()) {
        return nullptr;
    }
    return view;
}

}  // namespace

SorviPidColouring::SorviPidColouring(SorviPidController* viewer) : _viewer(viewer) {
    // The handler captures `this` and the event is static, so the token has to be given back in
    // the destructor; otherwise a later selection change would call into a destroyed object.
    _stateToken = SorviPidElementHighlighter::OnSelectionChanged().Subscribe(
        [this](const SorviPidSelectionChangedEventArgs&) { _selectionChanged.Invoke(); });
}

SorviPidColouring::~SorviPidColouring() {
    SorviPidElementHighlighter::OnSelectionChanged().Unsubscribe(_stateToken);
}

std::vector<SorviPidHighlighter*> SorviPidColouring::ElementsToColorize() {
    std::vector<SorviPidHighlighter*> elements;
    SorviPidView* view = ActiveView();
    if (view == nullptr) {
        return elements;
    }
    for (const ElementIdentifier& id : view->SelectedElements()) {
        // One element can have several highlighters, so the result may be longer than the
        // selection. Null entries are dropped here, which lets SelectedSharedColor dereference
        // without a check.
        for (SorviPidHighlighter* highlighter : view->ElementContainer->GetSorviPidHighlighter(id)) {
            if (highlighter != nullptr) {
                elements.push_back(highlighter);
            }
        }
    }
    return elements;
}

std::optional<Color> SorviPidColouring::SelectedSharedColor() {
    std::optional<Color> candidate;
    for (SorviPidHighlighter* element : ElementsToColorize()) {
        const std::optional<Color> shared = element->SharedColor();
        if (!candidate) {
            candidate = shared;
        } else if (!shared || !SameColor(*shared, *candidate)) {
            return std::nullopt;
        }
    }
    return candidate;
}

void SorviPidColouring::ColorChanged(const std::optional<Color>& color, float opacity, bool onlySetOpacity) {
    SorviPidView* view = ActiveView();
    if (view == nullptr) {
        return;
    }
    const std::vector<SorviPidHighlighter*> elements = ElementsToColorize();
    // Also taken when elements are selected but none of them has a highlighter.
    if (elements.empty()) {
        // Nothing selected: the text markers of the loaded sheets take the colour or the opacity.
        if (SorviPidController* markers = _viewer.Get()) {
            // A colour keeps the marker's present alpha (the `true`), so `opacity` counts here
            // only when no colour is given.
            if (color) {
                markers->SetMarkerColor(*color, true);
            } else {
                markers->SetMarkerOpacity(opacity);
            }
        }
        return;
    }
    ChangeColor(elements, color, opacity, onlySetOpacity);
    view->State().ClearSelection(true);
}

void SorviPidColouring::ChangeColor(const std::vector<SorviPidHighlighter*>& elementsToColorize,
                                    const std::optional<Color>& color, float opacity, bool onlySetOpacity) {
    for (SorviPidHighlighter* element : elementsToColorize) {
        SetColor(element, color, opacity, onlySetOpacity);
    }
}

// `onlySetOpacity` wins over `newColor`: the element keeps the red, green and blue of its main
// colour, or black if it has none, so (1, 0, 0, 1) with opacity 0.5 becomes (1, 0, 0, 0.5).
// Otherwise `opacity` replaces the alpha of the new colour, and no new colour withdraws the
// assumed one.
void SorviPidColouring::SetColor(SorviPidHighlighter* element, const std::optional<Color>& newColor,
                                 float opacity, bool onlySetOpacity) {
    if (element == nullptr) {
        return;
    }
    if (onlySetOpacity) {
        const Color main = element->MainColor().value_or(Color(0, 0, 0, 1));
        element->SetAssumedColor(Color(main.r, main.g, main.b, opacity));
    } else if (newColor) {
        element->SetAssumedColor(Color(newColor->r, newColor->g, newColor->b, opacity));
    } else {
        element->SetAssumedColor(std::nullopt);
    }
}

void SorviPidColouring::UndoColor() {
    SorviPidView* view = SorviPidView::Current();
    if (view == nullptr || view->ElementContainer == nullptr) {
        return;
    }
    // Covers the highlighters of the whole sheet, whatever is selected. Without a colour SetColor
    // takes its last branch, so the opacity of 1 has no effect.
    ChangeColor(view->ElementContainer->GetSorviPidHighlighters(), std::nullopt, 1, false);
}

}  // namespace qzr::pid
