#pragma once

// One row of a sheet's legend: a text and, left of it, a small square filled with the row's colour. Rows
// are sketch items of type Legend, so they live in the sheet's list of sketch items, are saved in sketch
// configurations and exported with the sheet. The row's anchor is where its text starts; the square of
// side FontSize lies one FontSize left of it with its lower edge on the anchor's height (view
// coordinates, y up).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchItemFactory.h"

namespace qzr::engine {
class TextGraphic;
}

namespace qzr::pid::annotate {

using math::types::Vector2;
using model::elements::ElementIdentifier;
using sketch::BaseDescriptor;
using sketch::BaseSketchItem;
using sketch::LegendType;
using sketch::SvgElement;

class LegendItem final : public BaseSketchItem {
public:
    // The family of every legend text.
    static constexpr const char* FontFamily = "Arial Narrow";

    sketch::LegendType LegendType = sketch::LegendType::None;
    float FontSize = 0.0F;

    LegendItem() { Type = sketch::SketchItemType::Legend; }

    bool IsAddableToRouting() const override { return false; }
    std::shared_ptr<BaseDescriptor> Serialize() const override;
    // Removes the text and the colour square from the element container of `view` (the row's own view when
    // none) and destroys both; the row object is the caller's to destroy.
    void DestoryItem(SorviPidView* view);
    // The same for the row's own view.
    void DestroyItem() override { DestoryItem(nullptr); }
    // Text lines from the last to the first, then the colour square; nothing for a hidden row.
    std::vector<SvgElement> ToSvgElement(float svgHeight) const override;

    // Where the row's text starts (the sheet container's coordinates).
    Vector2 Anchor() const { return _anchor; }
    // Moves the text and refits the colour square to the new anchor.
    void MoveTo(Vector2 anchor);
    // Shows or hides the row with its text and colour square.
    void SetShown(bool visible);
    engine::TextGraphic* Text() const { return _text; }
    // The five points of the colour square for an anchor.
    static std::vector<Vector2> CreateLinePathVertices(Vector2 anchor, float fontSize);

    // Whether the sheet point lies on the row: its colour square or its text.
    bool HitTest(Vector2 point) const;

protected:
    // On the sheet in front: a press on the row and a move of a screen unit drag the whole legend (and the
    // drawing's stored place) after the pointer until the release; Delete over the row turns the layer or
    // custom-attribute legend switch off, and takes any other legend away.
    void Update() override;

private:
    friend class LegendFactory;
    void Build();
    void RefitSquare();

    Vector2 _anchor;
    engine::TextGraphic* _text = nullptr;
    bool _dragBegin = false;
    // The pointer's screen position at the press that began the drag.
    Vector2 _lastMouseDownPoint;
};

class LegendFactory final : public sketch::GenericSketchItemFactory {
public:
    BaseSketchItem* CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) override;
    // Makes the factory the one of legend rows.
    static void Register();

protected:
    BaseSketchItem* CreateSceneObject(BaseDescriptor& descriptor) override;
    void TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) override;
    void FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) override;
};

}  // namespace qzr::pid::annotate
