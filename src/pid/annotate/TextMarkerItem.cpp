/*
 * Turns a finished marker stroke into a sketch item and back into a descriptor.
 * InstallTextMarkerItems registers the factory and sets the marker tool's stroke store, which
 * describes each stroke and hands the descriptor to the sketch item factory. CreateSceneObject
 * then makes the line path and puts the item on the same object, and FinishCreation links the two,
 * sets the id and lists the path with the element container. Serialize reads the stroke back from
 * the line path, and OnDestroy takes the path off the container's list again.
 */
#include "pid/annotate/TextMarkerItem.h"

#include "engine/ui2d/RectTransform.h"
#include "pid/annotate/TextItemParts.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::annotate {

using sketch::BaseDescriptor;
using sketch::BaseSketchItem;
using sketch::SketchItemType;
using sketch::TextMarkerDescriptor;

std::shared_ptr<BaseDescriptor> TextMarkerItem::Serialize() const {
    auto descriptor = CreateDescriptor<TextMarkerDescriptor>();
    if (LinePath != nullptr) {
        // The colour component wins over the path's stroke colour. If neither is there, the
        // descriptor keeps the colour it was created with.
        if (const auto* colour = LinePath->GetComponent<SorviPidColor>()) {
            descriptor->Color = colour->CurrentBaseColor();
        } else if (LinePath->StrokeColor) {
            descriptor->Color = *LinePath->StrokeColor;
        }
        descriptor->Points = LinePath->OriginalVertices;
        descriptor->Thickness = LinePath->Thickness;
    }
    return descriptor;
}

// The view may already be destroyed or have lost its container when the item goes, so each is
// checked before the path is taken off the list. The base class's clean-up runs in either case.
void TextMarkerItem::OnDestroy() {
    SorviPidView* view = View();
    if (view != nullptr && !view->isDestroyed() && view->ElementContainer != nullptr && LinePath != nullptr) {
        view->ElementContainer->RemoveTextmarker(LinePath);
    }
    BaseSketchItem::OnDestroy();
}

BaseSketchItem* TextMarkerFactory::CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) {
    auto descriptor =
        sketch::SketchItemFactory::CreateStandardDescriptor<TextMarkerDescriptor>(SketchItemType::TextMarker);
    // The callback runs after the standard values are set and before the item is made, so what it
    // changes in the descriptor, such as the points, shapes the new item.
    if (callback) {
        callback(*descriptor);
    }
    return CreateSketchItem(*descriptor);
}

// Returns nullptr for a descriptor of another type, one without points, or a view lacking a
// container root or element factory. The item is added to the line path's own object, which is
// what lets FinishCreation find the path with GetComponent.
BaseSketchItem* TextMarkerFactory::CreateSceneObject(BaseDescriptor& descriptor) {
    const auto* marker = dynamic_cast<const TextMarkerDescriptor*>(&descriptor);
    SorviPidView& view = View();
    engine::RectTransform* root = ItemContainerRoot(&view);
    if (marker == nullptr || !marker->Points || root == nullptr || view.UiElementFactory == nullptr) {
        return nullptr;
    }
    SorviPidLinePath* line =
        view.UiElementFactory->CreateTextMarker(*marker->Points, *root, marker->Color, marker->Thickness);
    return line != nullptr ? line->sceneObject().AddComponent<TextMarkerItem>() : nullptr;
}

void TextMarkerFactory::FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) {
    SorviPidView& view = View();
    // Must come first: the id, the container entry and later Serialize and OnDestroy all go
    // through this pointer.
    item.LinePath = item.GetComponent<SorviPidLinePath>();
    if (item.LinePath == nullptr) {
        return;
    }
    auto* ids = item.LinePath->GetComponent<SorviPidIdContainer>();
    if (ids == nullptr) {
        ids = item.sceneObject().AddComponent<SorviPidIdContainer>();
    }
    ids->SetId(item.ElementId);
    if (engine::RectTransform* root = ItemContainerRoot(&view)) {
        item.sceneObject().SetParent(&root->sceneObject(), true);
    }
    // Counterpart of the RemoveTextmarker call in OnDestroy.
    if (view.ElementContainer != nullptr) {
        view.ElementContainer->AddTextmarker(item.LinePath);
    }
    item.SetVisible(descriptor.Visible);
    // Default attributes go only to an item whose descriptor brings no dynamic properties, so a
    // restored item's own are not mixed with defaults. The service is optional and is tested
    // before the call.
    if ((!descriptor.DynamicProperties || descriptor.DynamicProperties->empty()) &&
        sketch::SketchItemFactory::Services().AddDefaultAttributes) {
        sketch::SketchItemFactory::Services().AddDefaultAttributes(item);
    }
}

std::shared_ptr<TextMarkerDescriptor> DescribeStroke(SorviPidView& view, const TextMarkerStroke& stroke) {
    auto descriptor = std::make_shared<TextMarkerDescriptor>();
    // Standard values go in first so that the stroke's own points, colour and thickness overwrite
    // them. The layer name is likewise replaced only when there is an active layer.
    sketch::SketchItemFactory::ApplyStandardValues(*descriptor, SketchItemType::TextMarker);
    descriptor->Points = stroke.Points;
    if (!stroke.Points.empty()) {
        descriptor->Position = stroke.Points.front();
    }
    descriptor->Color = stroke.Color;
    descriptor->Thickness = stroke.Thickness;
    if (auto* layers = sketch::SorviPidLayerManager::GetLayerManager(&view)) {
        if (const sketch::SorviPidLayerItem* layer = layers->ActiveSorviPidLayer()) {
            descriptor->LayerName = layer->Name();
        }
    }
    return descriptor;
}

void InstallTextMarkerItems() {
    sketch::SketchItemFactory::Register(SketchItemType::TextMarker, std::make_shared<TextMarkerFactory>());
    SorviPidTextMarker::StrokeStore() = [](SorviPidView& view, const TextMarkerStroke& stroke) {
        // A stroke needs two points to form a line. Shorter ones are refused here, before a
        // descriptor is built, and the tool is told false, as it is when the factory makes no
        // item.
        if (stroke.Points.size() < 2) {
            return false;
        }
        auto descriptor = DescribeStroke(view, stroke);
        return sketch::SketchItemFactory::CreateSketchItem(*descriptor) != nullptr;
    };
}

}  // namespace qzr::pid::annotate
