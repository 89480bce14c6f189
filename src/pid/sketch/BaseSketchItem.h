#pragma once

// A sketch item as it lives on an open sheet: a scene component under the sheet's element container (or
// under its layer item) that owns the item's geometry, the line path that draws it and its attribute
// store. Its descriptor (Serialize) is what rebuilds it.
//
// Geometry is in the sheet's view coordinates, y up. `Vertices` are local to the item's transform;
// `VerticesWorld` are the same points carried through it.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "engine/scene/Component.h"
#include "math/types/Bounds.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/repositories/ExtendedDrawingElement.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
#include "pid/sketch/SketchDescriptors.h"

namespace qzr::pid {
class SorviPidColor;
class SorviPidLinePath;
class SorviPidView;
}  // namespace qzr::pid

namespace qzr::pid::sketch {

class SorviPidLayerItem;
class SorviPidLeaderLine;

using model::elements::ElementIdentifier;

// One element of an item's SVG form: its name, attributes in order and text content.
struct SvgElement {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::string Text;
    const std::string* Attribute(std::string_view name) const {
        for (const auto& [key, value] : Attributes) {
            if (key == name) {
                return &value;
            }
        }
        return nullptr;
    }
};

class BaseSketchItem : public engine::Component, public ISorviPidSketchItem {
public:
    // The user sizes of items are defined for sheets of this drawing factor.
    static constexpr float ReferenceDrawingFactor = 1167.186F;
    static constexpr int Offset = 10;

    math::types::Color Color{0, 0, 0, 1};
    // Origin subtracted from user vertices when the vertices are built.
    Vector2 SymbolOrigin;
    // Where a routing line meets the item.
    std::vector<Vector2> IntersectionVertices;
    std::vector<Vector2> Vertices;
    // The outline as the item type defines it, before the origin shift and the scaling.
    std::vector<Vector2> UserVertices;
    SorviPidLinePath* LinePath = nullptr;
    SorviPidLayerItem* Layer = nullptr;
    // The line to the element the item refers to (a component on the item's object), or none.
    SorviPidLeaderLine* LeaderLine = nullptr;
    bool Updating = false;
    bool AllowSnap = false;
    bool AllowRotate = false;
    bool AllowAddToRouting = false;
    // 0: the sheet factory's line thickness.
    float LineThickness = 0.0F;
    float DrawingFactor = ReferenceDrawingFactor;
    float ScaleFactor = 1.0F;
    SketchItemType Type = SketchItemType::None;
    ElementIdentifier ElementId;
    std::shared_ptr<pid::DrawingElement> Drawing;
    std::unique_ptr<attributes::ElementAttributeStore> AttributeStore;
    // The repository AttributeStore is registered with; kept for as long as the store is.
    std::shared_ptr<attributes::ChangeableAttributeRepository> AttributeRepository;

    ~BaseSketchItem() override;

    virtual const std::string& Name() const { return _name; }
    virtual void SetName(std::string name) { _name = std::move(name); }
    virtual bool IsAddableToRouting() const = 0;
    virtual BaseSketchItem* Parent() const { return nullptr; }
    virtual void SetParent(BaseSketchItem*) {}
    // A new descriptor of the item's own class.
    virtual std::shared_ptr<BaseDescriptor> Serialize() const = 0;
    virtual void DestroyItem() {}
    // Reshapes the item while the drag handle `handleIndex` follows the pointer.
    virtual void GetMoveSnapOverVertices(Vector2 /*mousePointWorld*/, int /*handleIndex*/) {}
    // Follows a move of the item by `offset` with what hangs on it (a comment's leader line).
    virtual void DragWithParent(Vector2 /*offset*/) {}
    // The element the item's leader line refers to; the empty Guid when none.
    virtual core::Guid LeaderLineRelatedObjectUid() const { return {}; }
    // Whether this item is a comment assigned to the element `element` (it goes when that element's item
    // is deleted).
    virtual bool IsAssignedTo(const ElementIdentifier& /*element*/) const { return false; }
    // The colour the item gives its leader line; none: its layer's, or black.
    virtual std::optional<math::types::Color> LeaderLineColor() const { return std::nullopt; }
    virtual std::vector<std::string> GetEditableAttributes() const { return {"Name"}; }
    virtual std::vector<SvgElement> ToSvgElement(float svgHeight) const;
    // Path data of the points (flipped by the sheet height) when the item has a line path, else empty.
    virtual std::string ToSvgPathMove(const std::vector<Vector2>& points, float svgHeight) const;
    // Every active colour part on the item's object and below it.
    std::vector<SorviPidColor*> GetAllSorvipidColors() const;

    // The Guid the element registry holds for ElementId (the empty Guid when it knows none).
    core::Guid ObjectId() const;
    Vector2 Position() const;
    void SetPosition(Vector2 position);
    bool Visible() const;
    void SetVisible(bool visible);
    // Degrees. With a line path (or for texts) the transform turns; otherwise the value is only kept.
    Vector3 Rotation();
    void SetRotation(Vector3 rotation);
    std::vector<Vector2> VerticesWorld() const;

    Vector2 ToWorld(Vector2 p) const;
    Vector2 ToLocal(Vector2 p) const;
    static math::types::Bounds GetBoundingBox(const std::vector<Vector2>& vertices);
    // The point of a sheet line path's line nearest to `desiredPoint`; the desired point itself for a line
    // without a segment.
    static Vector2 CalculateClosestPoint(const SorviPidLinePath& linePath, Vector2 desiredPoint);
    // Follows the pointer; `beforePoint` is the previous pointer point of the editing controller.
    void Move(Vector2 currentPoint, bool resetRotation, const std::vector<Vector2>& intersectionVertices,
              bool routing, Vector2 beforePoint);
    // Builds the display line path again from Vertices.
    void Resize(bool addCollider);
    // The direction turned counter-clockwise by `angle` degrees.
    static Vector2 GetVector(Vector2 direction, float angle);
    static std::string CreateSvgPathMove(const std::vector<Vector2>& points, float svgHeight,
                                         bool useSvgHeight);
    // Path data of a line path's original vertices, each carried to the sheet and flipped; every sub path
    // starts with "M".
    std::string ToSvgPathMove(const SorviPidLinePath& linePath, float svgHeight) const;
    // Rounded to 6 decimals (half to even), at most 15 significant digits, no trailing zeros.
    static std::string DoubleToString(double value);

    // The sheet the item is drawn on (the current view when the factory made it).
    SorviPidView* View() const { return _view; }
    void SetView(SorviPidView* view) { _view = view; }

protected:
    BaseSketchItem() = default;
    void OnDestroy() override;
    // Copies the common fields into a new descriptor of class D.
    template <typename D>
    std::shared_ptr<D> CreateDescriptor() const {
        auto descriptor = std::make_shared<D>();
        FillCommon(*descriptor);
        return descriptor;
    }
    bool IsText() const { return Type == SketchItemType::Text; }

    Vector3 _rotation;

private:
    void FillCommon(BaseDescriptor& descriptor) const;

    std::string _name;
    SorviPidView* _view = nullptr;
};

}  // namespace qzr::pid::sketch
