#pragma once

// The simple sketch items: rectangles, circles and texts.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pid/sketch/BaseSketchItem.h"
#include "pid/vector/Elements.h"

namespace qzr::engine {
class TextGraphic;
}

namespace qzr::pid::sketch {

class RectangleItem final : public BaseSketchItem {
public:
    // How near the pointer must be to a corner's level or plumb line to move it along one axis only.
    static constexpr float _offset = 10.0F;

    float Width = 20.0F;
    float Height = 20.0F;

    RectangleItem() { Type = SketchItemType::Rectangle; }
    bool IsAddableToRouting() const override { return true; }
    std::shared_ptr<BaseDescriptor> Serialize() const override;
    void GetMoveSnapOverVertices(Vector2 mousePointWorld, int handleIndex) override;
    // Only while the item has no vertices yet; `viewDrawingFactor` is the sheet's.
    void BuildVertices(float viewDrawingFactor);
    // The mean of the first four vertices (item-local).
    Vector2 CalculateCenterPosition() const;
};

class CircleItem final : public BaseSketchItem {
public:
    float Radius = 10.0F;

    CircleItem() { Type = SketchItemType::Circle; }
    bool IsAddableToRouting() const override { return true; }
    std::shared_ptr<BaseDescriptor> Serialize() const override;
    void GetMoveSnapOverVertices(Vector2 mousePointWorld, int handleIndex) override;
    void BuildVertices(float viewDrawingFactor);
};

class TextItem final : public BaseSketchItem {
public:
    double FontSize = 0.0;
    std::optional<std::string> FontName;
    std::optional<std::string> TextContent;
    core::Guid ParentUid;
    bool DragBegin = false;
    // The line spacing the shown text was made with (the descriptor's line thickness).
    float LineSpacing = 1.0F;

    TextItem() { Type = SketchItemType::Text; }
    bool IsAddableToRouting() const override { return false; }
    std::shared_ptr<BaseDescriptor> Serialize() const override;
    std::vector<SvgElement> ToSvgElement(float svgHeight) const override;
    // The vector text the item shows; `textQualityFactor` is the sheet factory's.
    const Lintava::Text& CreateText(float textQualityFactor);
    // The shown text on the item's object.
    engine::TextGraphic* Text() const;

private:
    Lintava::Text _text;
};

}  // namespace qzr::pid::sketch
