#pragma once

// One border line of a mapped page. For an orthogonal mapping the user drags the four lines inward to mark
// the part of the page that is projected into the model. A line sits on its own page edge (north the top,
// south the bottom, east the right, west the left) and is placed by its offset from there in page units,
// negative inward for north and east, positive for south and west.

#include "core/messages/Event.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"

namespace qzr::tools {

enum class VisibleBorder : int { None = 0, North = 1, South = 2, East = 3, West = 4 };

class PageVisibleBorderHandler {
public:
    // The cursor's hot spot over a line.
    static constexpr float _cursorResizeOffset = 16.0F;

    explicit PageVisibleBorderHandler(VisibleBorder borderType) : BorderType(borderType) {}

    VisibleBorder BorderType;
    // The pointer left the line: whoever holds the visible rectangle reads the lines again.
    core::Event<> OnPointerExitEvent;

    // Places the line for `visiblePageBorder` (fractions of the page from its lower-left corner) on a page
    // of `pdfPageSize` page units.
    void Init(const math::types::Vector2& pdfPageSize, const math::types::Rect& visiblePageBorder);
    // How far the line lies inside the page from its own edge, as a fraction of the page size.
    float GetFractionalBorderSize() const;
    // One drag step of `delta` page units: north and south lines move only up and down, east and west
    // lines only sideways, never beyond the opposite edge.
    void Drag(const math::types::Vector2& delta);
    void PointerExit() { OnPointerExitEvent.Invoke(); }

    // The offset from the line's own edge, in page units.
    const math::types::Vector2& AnchoredPosition() const { return _anchoredPosition; }
    const math::types::Vector2& PageSize() const { return _pdfPageSize; }
    // Where the line lies from the page's lower-left corner, in page units: a height for north and south,
    // a width for east and west.
    float PagePosition() const;

private:
    math::types::Vector2 _pdfPageSize;
    math::types::Vector2 _anchoredPosition;
};

}  // namespace qzr::tools
