/*
 * Builds the equipment item's descriptors and scene objects, and writes the item out as SVG paths.
 * The outline travels as a list of points plus move flags, one flag per point, where a set flag
 * starts a new sub path. On creation TransferDescriptorValues puts both on the item, and
 * FinishCreation then hands the flags to the drawn line, so it depends on the transfer having run.
 * Serialize and DescriptorOf go the other way and produce a descriptor from an item or from a
 * sheet line.
 */
#include "pid/sketch/EquipmentItem.h"

#include "engine/scene/SceneObject.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/view/SorviPidColor.h"

namespace qzr::pid::sketch {

namespace {

// The saved form has no state for absent flags, so a sub mesh without them is stored with an empty
// list. After a round trip through FromSaved the flags are therefore present but empty, and
// readers must treat both states alike.
std::vector<EquipmentSubMesh> ToSaved(const std::vector<LinePathSubMesh>& meshes) {
    std::vector<EquipmentSubMesh> out;
    out.reserve(meshes.size());
    for (const LinePathSubMesh& mesh : meshes) {
        out.push_back(EquipmentSubMesh{mesh.MeshPoints, mesh.IsMoveOp.value_or(std::vector<bool>{})});
    }
    return out;
}

std::vector<LinePathSubMesh> FromSaved(const std::vector<EquipmentSubMesh>& meshes) {
    std::vector<LinePathSubMesh> out;
    out.reserve(meshes.size());
    for (const EquipmentSubMesh& mesh : meshes) {
        out.push_back(LinePathSubMesh{mesh.MeshPoints, mesh.IsMoveOp});
    }
    return out;
}

}  // namespace

std::shared_ptr<BaseDescriptor> EquipmentItem::Serialize() const {
    auto d = CreateDescriptor<EquipmentDescriptor>();
    d->Vertices = Vertices;
    d->SubMeshes = ToSaved(SubMeshes);
    // The thickness is read from the drawn line; without one the descriptor keeps the value it was
    // created with.
    if (LinePath != nullptr) {
        d->LineThickness = LinePath->Thickness;
    }
    return d;
}

void EquipmentItem::GetMoveSnapOverVertices(Vector2 mousePointWorld, int handleIndex) {
    // The vertices are in item coordinates, so the mouse point must be converted first: for an
    // item at {100, 50}, world {125, 55} becomes {25, 5}. MoveVertex edits the list in place and
    // may lengthen it, so a handle index held from before the call can point at another vertex.
    RoutingItem::MoveVertex(Vertices, ToLocal(mousePointWorld), handleIndex);
}

std::vector<SvgElement> EquipmentItem::ToSvgElement(float svgHeight) const {
    std::vector<SvgElement> out;
    std::vector<const EquipmentItem*> items{this};
    for (const EquipmentItem* below : GetComponentsInChildren<EquipmentItem>(true)) {
        // This item already heads the list; the check keeps it from being written twice when the
        // search returns it too.
        if (below != this) {
            items.push_back(below);
        }
    }
    for (const EquipmentItem* item : items) {
        SvgElement path;
        path.Name = "path";
        std::string d = item->LinePath != nullptr ? BaseSketchItem::ToSvgPathMove(*item->LinePath, svgHeight)
                                                  : std::string();
        if (!d.empty()) {
            path.Attributes.emplace_back("id", "path" + ElementId.ToString());
            // Colour and width are those of the item the call was made on, also for the paths of
            // items below it.
            path.Attributes.emplace_back("style", "fill:none;stroke:" + ColorToHex(Color, false) +
                                                      ";stroke-width:" + DoubleToString(LineThickness) +
                                                      ";stroke-linecap:round;stroke-linejoin:round;"
                                                      "stroke-miterlimit:10;stroke-dasharray:none;"
                                                      "stroke-opacity:1");
            path.Attributes.emplace_back("d", std::move(d));
        }
        out.push_back(std::move(path));
    }
    return out;
}

std::string EquipmentItem::ToSvgPathMove(const std::vector<Vector2>& points, float svgHeight) const {
    if (LinePath == nullptr) {
        return {};
    }
    const auto& meshes = LinePath->SubMeshes();
    // A named empty list lets the reference below bind in either case without copying the flags.
    const std::vector<bool> none;
    const std::vector<bool>& moves =
        !meshes.empty() && meshes.front().IsMoveOp ? *meshes.front().IsMoveOp : none;
    std::string out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Points beyond the end of the flags simply continue the current sub path, so a short or
        // empty list is never read out of range.
        if (i < moves.size() && moves[i]) {
            out += "M ";
        }
        // SVG's y axis points down, so y is mirrored within the height: at height 100, the point
        // {30, 0} gives "30,100 ".
        out += DoubleToString(points[i].x) + "," + DoubleToString(svgHeight - points[i].y) + " ";
    }
    return out;
}

BaseSketchItem* EquipmentFactory::CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) {
    auto descriptor =
        SketchItemFactory::CreateStandardDescriptor<EquipmentDescriptor>(SketchItemType::Equipment);
    // The callback edits the descriptor before the item is built from it, so its changes reach the
    // new item. An empty function is skipped because calling it would throw.
    if (callback) {
        callback(*descriptor);
    }
    return CreateSketchItem(*descriptor);
}

std::shared_ptr<EquipmentDescriptor> EquipmentFactory::DescriptorOf(const SorviPidLinePath& line) {
    auto descriptor =
        SketchItemFactory::CreateStandardDescriptor<EquipmentDescriptor>(SketchItemType::Equipment);
    descriptor->Vertices = line.OriginalVertices;
    descriptor->SubMeshes = ToSaved(line.SubMeshes());
    const auto* colour = line.GetComponent<SorviPidColor>();
    // The initial colour of a SorviPidColor component takes precedence over the line's own colour.
    descriptor->Color = colour != nullptr ? colour->InitialColor() : line.color();
    descriptor->LineThickness = line.Thickness;
    return descriptor;
}

BaseSketchItem* EquipmentFactory::CreateSceneObject(BaseDescriptor&) {
    return CreateItemObject("Equipment").AddComponent<EquipmentItem>();
}

void EquipmentFactory::TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) {
    // The base transfer runs first, so the three flags set below have the last word over anything
    // it assigns.
    GenericSketchItemFactory::TransferDescriptorValues(descriptor, item);
    auto& equipment = dynamic_cast<EquipmentItem&>(item);
    const auto* d = dynamic_cast<const EquipmentDescriptor*>(&descriptor);
    if (d != nullptr && d->SubMeshes) {
        equipment.SubMeshes = FromSaved(*d->SubMeshes);
    }
    equipment.AllowSnap = false;
    equipment.AllowRotate = true;
    equipment.AllowAddToRouting = true;
    // An outline needs at least two points; with none or one, the item's vertices stay as they
    // are.
    if (d != nullptr && d->Vertices && d->Vertices->size() > 1) {
        equipment.Vertices = *d->Vertices;
    }
}

void EquipmentFactory::FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) {
    GenericSketchItemFactory::FinishCreation(descriptor, item);
    auto& equipment = dynamic_cast<EquipmentItem&>(item);
    // Looked up after the base call, and left as that call made it when the item has no sub meshes
    // to pass on.
    auto* line = item.GetComponentInChildren<SorviPidLinePath>(true);
    if (line == nullptr || equipment.SubMeshes.empty()) {
        return;
    }
    line->SetSubMeshes(equipment.SubMeshes);
    // The sub-path starts of the copied line, where they name every point of the outline.
    const auto& moves = equipment.SubMeshes.front().IsMoveOp;
    // Flags are matched to points by index, so they are taken over only when the counts agree: six
    // flags for six vertices are copied, while an empty list leaves the line's own flags in place.
    if (moves && moves->size() == line->OriginalVertices.size()) {
        line->OriginalMoveOp = *moves;
    }
}

}  // namespace qzr::pid::sketch
