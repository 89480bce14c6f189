#pragma once

// Equipment: a piece of the sheet's own drawing taken over into the sketch. Its outline keeps the points
// and the sub-path structure of the sheet line it was copied from (which points start a new sub path), so
// the sketch redraws it without the sheet. Equipment turns, shows no vertex handles outside rotate mode
// and can be put into routing lines.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/SorviPidLinePath.h"

namespace qzr::pid::sketch {

class EquipmentItem final : public BaseSketchItem {
public:
    // The sub-path structure of the outline, as copied from the sheet line.
    std::vector<LinePathSubMesh> SubMeshes;

    EquipmentItem() { Type = SketchItemType::Equipment; }
    bool IsAddableToRouting() const override { return true; }
    std::shared_ptr<BaseDescriptor> Serialize() const override;
    // The vertex drag of routing lines: ends slide along their segment or grow a new one, inner vertices
    // keep both neighbouring segments horizontal or vertical.
    void GetMoveSnapOverVertices(Vector2 mousePointWorld, int handleIndex) override;
    // One path for this item and one for every equipment item below it, carried through this item's
    // transform; an empty outline gives a path element without attributes.
    std::vector<SvgElement> ToSvgElement(float svgHeight) const override;
    // The points as given, with the sub-path starts of the line's first sub mesh.
    std::string ToSvgPathMove(const std::vector<Vector2>& points, float svgHeight) const override;
    using BaseSketchItem::ToSvgPathMove;
};

class EquipmentFactory final : public GenericSketchItemFactory {
public:
    BaseSketchItem* CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) override;
    // The saved form of an equipment item over a sheet line: its original points and sub meshes, its
    // colour and thickness.
    static std::shared_ptr<EquipmentDescriptor> DescriptorOf(const SorviPidLinePath& line);

protected:
    BaseSketchItem* CreateSceneObject(BaseDescriptor& descriptor) override;
    void TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) override;
    void FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) override;
};

}  // namespace qzr::pid::sketch
