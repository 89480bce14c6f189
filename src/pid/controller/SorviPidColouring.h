#pragma once

// The colouring of P&ID elements by the user: the selected elements of the open sheet take a colour and
// an opacity (their assigned colour, which the sheet's state keeps), or, with none selected, the text
// markers of the loaded sheets do.

#include <optional>
#include <vector>

#include "core/messages/Event.h"
#include "engine/scene/Ref.h"
#include "math/types/Color.h"
#include "model/render/ISorviPidColouring.h"

namespace qzr::pid {

class SorviPidController;
class SorviPidHighlighter;

class SorviPidColouring final : public model::render::ISorviPidColouring {
public:
    // With nothing selected, the text markers of `viewer`'s loaded sheets take the colour.
    explicit SorviPidColouring(SorviPidController* viewer);
    ~SorviPidColouring() override;

    core::Event<>& OnSelectionChanged() override { return _selectionChanged; }
    std::optional<math::types::Color> SelectedSharedColor() override;
    void ColorChanged(const std::optional<math::types::Color>& color, float opacity,
                      bool onlySetOpacity) override;
    void UndoColor() override;

    // The highlighters of the selected elements of the open sheet.
    static std::vector<SorviPidHighlighter*> ElementsToColorize();
    static void ChangeColor(const std::vector<SorviPidHighlighter*>& elementsToColorize,
                            const std::optional<math::types::Color>& color, float opacity,
                            bool onlySetOpacity);
    static void SetColor(SorviPidHighlighter* element, const std::optional<math::types::Color>& newColor,
                         float opacity, bool onlySetOpacity);

private:
    engine::Ref<SorviPidController> _viewer;
    core::Event<> _selectionChanged;
    core::Event<>::Token _stateToken = 0;
};

}  // namespace qzr::pid
