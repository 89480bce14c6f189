#include "sketches/files/SketchExport.h"

#include "engine/scene/SceneObject.h"
#include "math/shapes/ColorShapeDefinition.h"
#include "math/shapes/ShapeType.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemContainer.h"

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
        for (const auto& command : color.CommandString()) {
            colorLine += (colorLine.empty() ? "" : " ") + command;
        }
        object.ShapeLines.push_back(std::move(colorLine));
        for (auto* information : item->sceneObject().GetComponentsInChildren<items::RenderInformation>()) {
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
        objects.push_back(std::move(object));
    }
    return objects;
}

}  // namespace qzr::sketches::files
