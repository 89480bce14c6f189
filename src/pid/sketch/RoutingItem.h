#pragma once

// Routing lines: orthogonal polylines drawn on a sheet, linked at their two ends to the items (or other
// lines) they start and end on. The geometry helpers here cut a line around a symbol put into it, join
// two pieces again and find the segment nearest to a point.

#include <memory>
#include <optional>
#include <vector>

#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchItemFactory.h"

namespace qzr::pid::sketch {

class RoutingItem final : public BaseSketchItem {
public:
    BaseSketchItem* FromItem = nullptr;
    BaseSketchItem* ToItem = nullptr;
    // Set when the line stands in for a line of the drawing itself.
    core::Guid ConvertedLinePathObjectId;
    Vector2 ConvertedLinePathMidpoint;
    core::Guid ParentUid;

    RoutingItem() { Type = SketchItemType::Routing; }
    bool IsAddableToRouting() const override { return false; }
    BaseSketchItem* Parent() const override { return _parent; }
    // Also moves the line's object under the parent's.
    void SetParent(BaseSketchItem* parent) override;
    std::shared_ptr<BaseDescriptor> Serialize() const override;
    void GetMoveSnapOverVertices(Vector2 mousePointWorld, int handleIndex) override;

    // Drags vertex `index` of an orthogonal polyline to the local point `m`. An end vertex slides along its
    // segment and, once the point is more than `Offset` off that segment's line, the point becomes a new
    // end vertex (the new first or last one); a point level or plumb with the end's neighbour changes
    // nothing. An inner vertex takes the point and its neighbours follow so that both its segments stay
    // horizontal or vertical, unless it lies between two collinear segments.
    static void MoveVertex(std::vector<Vector2>& vertices, Vector2 m, int index);

    // Replaces the vertices and draws the line again.
    void Resize(const std::vector<Vector2>& newVertices, bool addCollider);
    using BaseSketchItem::Resize;

    // The end index (>= 1) of the segment nearest to the point; the earlier one on ties, 0 with fewer
    // than two vertices.
    static int FindPlaceSegment(Vector2 point, const std::vector<Vector2>& verticesWorld);
    // Every segment between distinct points horizontal or vertical (within 0.01 degrees).
    static bool CheckVectices(const std::vector<Vector2>& vertices);
    // The closed loop of the vertices' bounding box, starting and ending top left.
    static std::vector<Vector2> GetBoundingBoxVertices(const std::vector<Vector2>& vertices);
    // Where the segment ending at world vertex `endpointSubscript` crosses the bounding box of the
    // symbol's sheet vertices, in edge order.
    std::vector<Vector2> GetIntersectionVertices(const std::vector<Vector2>& symbolVerticesWorld,
                                                 int endpointSubscript) const;
    // The line's local vertices before and after the cut points on segment `endpointSubscript`.
    std::pair<std::vector<Vector2>, std::vector<Vector2>> GetNewRoutingVertices(
        const std::vector<Vector2>& intersectionVertices, int endpointSubscript) const;
    // This line's world vertices without its last one followed by the other's without its first one, in
    // this line's local coordinates.
    std::vector<Vector2> GetVertices(const RoutingItem& next) const;
    // Of a symbol between this line (ending or starting at it) and `other`, which continues after it: the
    // run through the symbol, from this line's vertex next to the symbol to the other line's.
    std::vector<Vector2> GetLineItemIntersectionVertex(const std::vector<Vector2>& otherVerticesWorld,
                                                       const std::vector<Vector2>& symbolVerticesWorld) const;
    // Where that run crosses the bounding box of the symbol's sheet vertices after the symbol moved, in
    // edge order.
    std::vector<Vector2> GetMoveIntersectionVertices(const std::vector<Vector2>& otherVerticesWorld,
                                                     const std::vector<Vector2>& symbolVerticesWorld) const;
    // The line's local vertices with its end at a symbol moved along the run (the end nearer to the two new
    // cut points) put onto the cut point on the line's own side.
    static std::vector<Vector2> GetNewRoutingVertices(const RoutingItem& routing,
                                                      const std::vector<Vector2>& newIntersectionVertices);

private:
    BaseSketchItem* _parent = nullptr;
};

class RoutingFactory final : public GenericSketchItemFactory {
public:
    // Two lines of a sheet are the same line when the midpoints of their first segments are nearer.
    static constexpr float ConvertedMidpointTolerance = 0.1F;

    BaseSketchItem* CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) override;
    // Registers the factory for routing lines.
    static void Register();

    // Turns a line of the sheet (with the lines below it) into routing lines that take over its
    // identity, and removes the sheet line. With a saved line the sheet line is the one of its element
    // whose first segment has the saved midpoint. None for a line that is not horizontal and vertical
    // throughout, or when the saved line's sheet line is gone.
    static RoutingItem* CreateFromExistingLinePath(
        SorviPidLinePath* path, std::optional<core::Guid> parentUid,
        const std::shared_ptr<RoutingDescriptor>& savedRoutingInfo);
    // The Guid of the sheet element the line belongs to (its own id container or the nearest above).
    static core::Guid GetTargetLinePathUid(const SorviPidLinePath& path);
    // The middle of a line's first segment, in its own coordinates.
    static Vector2 FirstSegmentMidpoint(const SorviPidLinePath& path);
    // The routing line on the path's object or its nearest ancestor; none for a missing path or one that
    // belongs to no routing line.
    static RoutingItem* GetRoutingFromLinePath(const SorviPidLinePath* path);

protected:
    BaseSketchItem* CreateSceneObject(BaseDescriptor& descriptor) override;
    void TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) override;
    // Finds the line the routing hangs under, then finishes it as every item.
    void FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) override;
};

}  // namespace qzr::pid::sketch
