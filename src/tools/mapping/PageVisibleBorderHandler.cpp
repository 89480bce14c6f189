/*
 * Keeps one border line of a page as an offset from its own edge and converts between that offset,
 * page fractions and page positions. Init sets the page size and the offset, Drag changes the
 * offset, and GetFractionalBorderSize and PagePosition read it back. Init has to run before the
 * others mean anything, since they all work from the stored page size.
 */
#include "tools/mapping/PageVisibleBorderHandler.h"

#include <algorithm>

namespace qzr::tools {

using math::types::Vector2;

void PageVisibleBorderHandler::Init(const Vector2& pdfPageSize, const math::types::Rect& border) {
    _pdfPageSize = pdfPageSize;
    const float w = pdfPageSize.x;
    const float h = pdfPageSize.y;
    switch (BorderType) {
        case VisibleBorder::North:
            // The gap above the rectangle, made negative: on a page 800 high, y 0.1 and height 0.7
            // leave 0.2, so the offset is -160.
            _anchoredPosition = Vector2(0, -(1.0F - (border.y + border.height)) * h);
            break;
        case VisibleBorder::South:
            _anchoredPosition = Vector2(0, border.y * h);
            break;
        case VisibleBorder::East:
            _anchoredPosition = Vector2(-(1.0F - (border.x + border.width)) * w, 0);
            break;
        case VisibleBorder::West:
            _anchoredPosition = Vector2(border.x * w, 0);
            break;
        case VisibleBorder::None:
            break;
    }
}

float PageVisibleBorderHandler::GetFractionalBorderSize() const {
    const float w = _pdfPageSize.x;
    const float h = _pdfPageSize.y;
    // Only the axis the line moves along is divided by, so only that one is checked; an empty page
    // gives 0 instead of a division by zero.
    if ((BorderType == VisibleBorder::North || BorderType == VisibleBorder::South) && h <= 0) {
        return 0;
    }
    if ((BorderType == VisibleBorder::East || BorderType == VisibleBorder::West) && w <= 0) {
        return 0;
    }
    switch (BorderType) {
        case VisibleBorder::North:
            // The inward offset is negative here, so the sign is turned: an offset of -160 on a
            // height of 800 gives 0.2.
            return -_anchoredPosition.y / h;
        case VisibleBorder::South:
            return _anchoredPosition.y / h;
        case VisibleBorder::East:
            return -_anchoredPosition.x / w;
        case VisibleBorder::West:
            return _anchoredPosition.x / w;
        case VisibleBorder::None:
            break;
    }
    return 0;
}

void PageVisibleBorderHandler::Drag(const Vector2& delta) {
    const float halfW = _pdfPageSize.x / 2.0F;
    const float halfH = _pdfPageSize.y / 2.0F;
    // The line's edge, measured from the page's centre, and the line's place there.
    Vector2 edge(0, 0);
    switch (BorderType) {
        case VisibleBorder::North:
            edge = Vector2(0, halfH);
            break;
        case VisibleBorder::South:
            edge = Vector2(0, -halfH);
            break;
        case VisibleBorder::East:
            edge = Vector2(halfW, 0);
            break;
        case VisibleBorder::West:
            edge = Vector2(-halfW, 0);
            break;
        case VisibleBorder::None:
            // Without a border there is no axis to keep to and no edge to stop at, so the offset
            // moves freely both ways.
            _anchoredPosition = _anchoredPosition + delta;
            return;
    }
    // Working from the centre lets one range of plus or minus half the page serve both opposite
    // edges. With height 800 and offset -160, a north line is at 400 - 160 = 240; a drag of -700
    // is held at -400, and the offset becomes -800, the bottom edge. std::clamp needs a page size
    // that is not negative.
    Vector2 local = edge + _anchoredPosition;
    if (BorderType == VisibleBorder::North || BorderType == VisibleBorder::South) {
        local.y = std::clamp(local.y + delta.y, -halfH, halfH);
    } else {
        local.x = std::clamp(local.x + delta.x, -halfW, halfW);
    }
    _anchoredPosition = local - edge;
}

float PageVisibleBorderHandler::PagePosition() const {
    switch (BorderType) {
        case VisibleBorder::North:
            // The offset counts from the top edge, so the height is added: 800 - 160 = 640.
            return _pdfPageSize.y + _anchoredPosition.y;
        case VisibleBorder::South:
            return _anchoredPosition.y;
        case VisibleBorder::East:
            return _pdfPageSize.x + _anchoredPosition.x;
        case VisibleBorder::West:
            return _anchoredPosition.x;
        case VisibleBorder::None:
            break;
    }
    return 0;
}

}  // namespace qzr::tools
