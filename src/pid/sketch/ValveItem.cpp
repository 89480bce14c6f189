/*
 * Converts between a valve descriptor and a valve on the sheet. The factory fills a descriptor
 * with standard values, lets the caller change it and builds the item from it. The size has to be
 * copied to the item before the outline is made, because the points are computed from it.
 */
#include "pid/sketch/ValveItem.h"

#include "engine/scene/SceneObject.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::sketch {

std::shared_ptr<BaseDescriptor> ValveItem::Serialize() const {
    auto d = CreateDescriptor<ValveDescriptor>();
    d->Width = Width;
    d->Height = Height;
    return d;
}

BaseSketchItem* ValveFactory::CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) {
    auto descriptor = SketchItemFactory::CreateStandardDescriptor<ValveDescriptor>(SketchItemType::Valve);
    if (callback) {
        callback(*descriptor);
    }
    return CreateSketchItem(*descriptor);
}

void ValveFactory::InitializeVertices(ValveItem& item, float viewDrawingFactor) {
    if (!item.Vertices.empty()) {
        return;
    }
    const float w = item.Width;
    const float h = item.Height;
    // With width 9 and height 5 this gives (-4.5, 2.5), (4.5, -2.5), (4.5, 2.5), (-4.5, -2.5) and
    // the first point again, which closes the outline.
    item.UserVertices = {{-w / 2, h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, -h / 2}, {-w / 2, h / 2}};
    // A factor of zero or less on either side leaves the scale at 1, which also avoids a division
    // by zero.
    const float factor =
        viewDrawingFactor > 0.0F && item.DrawingFactor > 0.0F ? viewDrawingFactor / item.DrawingFactor : 1.0F;
    item.Vertices.reserve(item.UserVertices.size());
    for (const Vector2& u : item.UserVertices) {
        item.Vertices.push_back((u - item.SymbolOrigin) * factor);
    }
}

BaseSketchItem* ValveFactory::CreateSceneObject(BaseDescriptor&) {
    return CreateItemObjectOfNoSize("Valve").AddComponent<ValveItem>();
}

void ValveFactory::TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) {
    GenericSketchItemFactory::TransferDescriptorValues(descriptor, item);
    auto& valve = dynamic_cast<ValveItem&>(item);
    // A descriptor of another type leaves the item's size as it is.
    if (const auto* d = dynamic_cast<const ValveDescriptor*>(&descriptor)) {
        valve.Width = d->Width;
        valve.Height = d->Height;
    }
    valve.AllowRotate = true;
    valve.AllowAddToRouting = true;
    InitializeVertices(valve, View().DrawingFactor);
}

}  // namespace qzr::pid::sketch
