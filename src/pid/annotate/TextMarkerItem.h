#pragma once

// Text markers as sketch items: a stroke the sheet's marker tool finishes becomes a TextMarkerItem made by
// the sketch item factory, so it is saved with the sketch, restored, undone and deleted like the other
// items. The item lives on the object of its own line path and draws nothing else.

#include <memory>

#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/SorviPidTextMarker.h"

namespace qzr::pid::annotate {

class TextMarkerItem final : public sketch::BaseSketchItem {
public:
    TextMarkerItem() { Type = sketch::SketchItemType::TextMarker; }
    bool IsAddableToRouting() const override { return false; }
    // The line path's current base colour, its original vertices and its width.
    std::shared_ptr<sketch::BaseDescriptor> Serialize() const override;

protected:
    // The stroke leaves the sheet's text markers with the item.
    void OnDestroy() override;
};

class TextMarkerFactory final : public sketch::GenericSketchItemFactory {
public:
    sketch::BaseSketchItem* CreateStandardItem(
        const std::function<void(sketch::BaseDescriptor&)>& callback) override;

protected:
    // The stroked line path through the descriptor's points; none for fewer than two points.
    sketch::BaseSketchItem* CreateSceneObject(sketch::BaseDescriptor& descriptor) override;
    void FinishCreation(sketch::BaseDescriptor& descriptor, sketch::BaseSketchItem& item) override;
};

// The descriptor of a finished stroke: its points (the first one is the position), colour, width and the
// layer manager's active layer.
std::shared_ptr<sketch::TextMarkerDescriptor> DescribeStroke(SorviPidView& view,
                                                             const TextMarkerStroke& stroke);

// Registers the factory and lets every sheet's marker tool store its strokes as sketch items.
void InstallTextMarkerItems();

}  // namespace qzr::pid::annotate
