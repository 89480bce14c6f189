/*
 * Turns a list of sketch items into the input of two exports: text lines with attributes for one,
 * shape objects for the other. Both functions go through the list once, in order, and take the
 * shapes from the render information found below each item's scene object. The text path gives
 * each object its own colour line and tests each component; the DGN path carries the last colour
 * from item to item and decides once per item whether its shapes go in.
 */
#include "sketches/files/SketchExport.h"

#include "engine/render/Renderer.h"
#include "engine/scene/SceneObject.h"
#include "math/shapes/ColorShapeDefinition.h"
#include "math/shapes/ShapeType.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/properties/SketchProperties.h"

namespace qzr::sketches::files {

std::vector<QzrcObject> CollectSketchObjects(
    const std::vector<items::SketchItem*>& sketchItems,
    const std::function<core::Guid(const model::elements::ElementIdentifier&)>& uidOf) {
    std::vector<QzrcObject> objects;
    for (auto* item : sketchItems) {
        if (item == nullptr || dynamic_cast<items::SketchItemContainer*>(item) != nullptr) {
            continue;
        }
        QzrcObject object;
        object.Uid = uidOf(item->ElementId);
        std::string colorLine;
        // The line generator reads the definition while it runs: it must outlive the loop.
        const math::ColorShapeDefinition color(1, item->GetColor());
        // Joins the parts with single spaces, none before the first: opaque red gives "1
        // SetDiffuseColor 1 0 0 1".
        for (const auto& command : color.CommandString()) {
            colorLine += (colorLine.empty() ? "" : " ") + command;
        }
        // Goes in before the shapes, so an item without usable shapes still has its colour line.
        object.ShapeLines.push_back(std::move(colorLine));
        for (auto* information : item->sceneObject().GetComponentsInChildren<items::RenderInformation>()) {
            // The null test must stay ahead of the type test, which dereferences the definition.
            if (!information->isActiveAndEnabled() || !information->shapeDefinition() ||
                information->shapeDefinition()->ShapeType() == math::ShapeType::VesselEnd) {
                continue;
            }
            if (const auto shape = information->GetEngineeringShapeDefinition()) {
                for (const auto& line : shape->CommandString()) {
                    object.ShapeLines.push_back(line);
                }
            }
        }
        // The item's attributes as its property set holds them, hidden ones left out.
        if (auto* set = item->GetComponent<properties::SketchProperties>()) {
            for (const auto& [key, attribute] : set->Attributes().Attributes()) {
                if (attribute != nullptr && !attribute->Hidden()) {
                    // An attribute without a value is exported as an empty string, so its key
                    // isn't lost.
                    object.Properties.emplace_back(key, attribute->Value().value_or(""));
                }
            }
        }
        objects.push_back(std::move(object));
    }
    return objects;
}

// An item without a renderer isn't eligible, even when its scene object is active.
bool IsEligibleSketchItem(const items::SketchItem& item) {
    const engine::SceneObject& object = item.sceneObject();
    const auto* renderer = object.GetComponentInChildren<engine::Renderer>(true);
    return object.activeInHierarchy() && renderer != nullptr && renderer->enabled();
}

std::vector<shell::IDgnShapeWriter::Object> CollectSketchDgnObjects(
    const std::vector<items::SketchItem*>& sketchItems) {
    std::vector<shell::IDgnShapeWriter::Object> objects;
    // The colour in force after the objects collected so far; it lives outside the loop because
    // each item is compared with the one before.
    math::types::Color tracked(0, 1, 1, 1);
    for (auto* item : sketchItems) {
        if (item == nullptr || item->Deactivated() ||
            dynamic_cast<items::SketchItemContainer*>(item) != nullptr) {
            continue;
        }
        shell::IDgnShapeWriter::Object object;
        const math::types::Color color = item->GetColor();
        // Cyan, red, red, blue gives entries for the second and fourth items. The tracked colour
        // moves on for a hidden item too, which holds together because that item's object is still
        // added with its entry. Items skipped above leave it unchanged.
        if (!(color == tracked)) {
            tracked = color;
            object.push_back(std::make_shared<math::ColorShapeDefinition>(1, color));
        }
        if (IsEligibleSketchItem(*item)) {
            for (auto* information :
                 item->sceneObject().GetComponentsInChildren<items::RenderInformation>()) {
                if (auto shape = information->GetEngineeringShapeDefinition()) {
                    object.push_back(std::shared_ptr<const math::ShapeDefinition>(std::move(shape)));
                }
            }
        }
        objects.push_back(std::move(object));
    }
    return objects;
}

}  // namespace qzr::sketches::files
