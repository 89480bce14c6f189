#pragma once

// The editing handles of a selected sketch item on one open sheet. A handle stands for one vertex of the
// item: dragging it reshapes the item. In rotate mode the item shows a free rotation handle, one that
// turns in steps of 45 degrees and one that mirrors it instead. While a routing line is drawn one
// handle marks where its next point snaps to. Positions are world points of the sheet's view; the pick
// radius does not follow the zoom.
//
// `SnapPointIndex` is the snap query: the nearest item vertex within a radius among all items of a sheet.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::pid {
class SorviPidView;
}

namespace qzr::pid::sketch {

class BaseSketchItem;
using math::types::Vector2;
using math::types::Vector3;

enum class SnapPointType : std::int32_t { Resize = 0, Rotate45 = 1, Image = 2, ArbitraryRotation = 3 };

// One handle of a sketch item (or the routing snap marker, which has no item).
struct SnapPoint {
    int Index = 0;
    bool IsFirst = false;
    bool IsLast = false;
    SnapPointType Type = SnapPointType::Resize;
    bool IsActive = false;
    // World position of the handle.
    Vector2 Position;
    // The picture the handle shows ("" for a plain handle).
    std::string Image;
    engine::Ref<BaseSketchItem> Item;  // empty once the item is gone

    Vector2 LastMouseDownPosition;
    // The lowest finite float in both coordinates: the first frame of a drag always counts as a move.
    Vector2 LastMousePosition{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    // A handle mirrors its item once at most.
    bool Mirrored = false;

    // Applies one frame of dragging to the item; `rotateMode` keeps the handle where it is.
    void OnDrag(Vector2 mousePoint, bool rotateMode);
    void SketchItemRotation(BaseSketchItem& item, Vector2 mousePoint);
    void SketchItemImage(BaseSketchItem& item, Vector2 mousePoint);
};

class SnapController final : public engine::Component {
public:
    // A handle is hit when the pointer is at most this far from it, in world units of the view.
    static constexpr float PositionTolerance = 4.0F;

    // The controller of the sheet in front, or none.
    static SnapController* Current();
    // The view's controller, made on first use; none without a view.
    static SnapController* GetController(SorviPidView* view);

    bool RotateMode() const { return _rotateMode; }
    // Rotate mode shows rotate handles on the selected item; the change is announced as
    // "RotateModeSorviPID" on the message bus.
    void SetRotateMode(bool value);
    const std::vector<SnapPoint>& SnapPoints() const { return _snapPoints; }
    bool SnapDragging() const { return _snapDragging; }

    // Rebuilds the handles of the selection two frames from now.
    void HandleSnapPoints() { _rebuildIn = 2; }
    // Rebuilds the handles of the view's selection now (one selected sketch item shows handles).
    void RebuildSnapPoints();
    void DestroySnapPoint();
    void UpdateSnapPoints(BaseSketchItem& item);
    void UpdateRoutingSnapPoint(bool value, const std::vector<Vector2>& vertices);

    // The handles tried in order: the first one within the tolerance of the point, or none.
    SnapPoint* Pick(Vector2 point);
    // Pointer steps of one frame (the view's update calls them with its pointer point).
    void Press(Vector2 point);
    void Drag(Vector2 point);
    void Release(Vector2 point);

    // The three rotate icon points of an item: its position and two corners turned with it.
    static std::array<Vector2, 3> GetRotateIconVerticesWorld(BaseSketchItem& item);
    // The point turned about the origin by the Euler angles (degrees).
    static Vector2 GetRoatedPoint(Vector2 point, Vector3 rotation);

    SorviPidView* View() const { return _view; }

    // The picture of a handle around (0, 0), as one stroke: a square for a resize handle, a turning arrow
    // for free rotation, a 45-degree wedge, a mirror, and a diamond for the routing marker. It spans the
    // pick radius, so the picture shows where the handle can be taken.
    static std::vector<Vector2> HandlePicture(const SnapPoint& snap);
    // The shown pictures, one for each handle in the order of SnapPoints (after the frame's late update).
    const std::vector<engine::Ref<engine::SceneObject>>& Pictures() const { return _pictures; }

protected:
    void Update() override;
    void LateUpdate() override;

private:
    void DestroyPictures();
    void DrawPictures();
    void PlacePictures();

    void CreateSnapPoint(const std::vector<Vector2>& verticesWorld, int index, BaseSketchItem& item,
                         bool rotate);

    SorviPidView* _view = nullptr;
    std::vector<SnapPoint> _snapPoints;
    std::vector<engine::Ref<engine::SceneObject>> _pictures;
    // The item's turn each picture was last given.
    std::vector<float> _pictureTurns;
    bool _rotateMode = false;
    bool _snapDragging = false;
    int _rebuildIn = -1;
    const void* _lastSelection = nullptr;
    // The dragged item's saved form at the press: the step is recorded only when the drag changed it.
    std::string _stateAtPress;
};

// The nearest vertex among many items: a uniform grid over the items' world vertices.
class SnapPointIndex {
public:
    struct Hit {
        BaseSketchItem* Item = nullptr;
        int Index = 0;
        Vector2 Position;
        float Distance = 0.0F;
    };

    // `cellSize` should be about the radius queries use.
    explicit SnapPointIndex(float cellSize = 8.0F) : _cellSize(cellSize > 0 ? cellSize : 8.0F) {}
    void Clear();
    void Add(BaseSketchItem* item, const std::vector<Vector2>& verticesWorld);
    void Build(const std::vector<BaseSketchItem*>& items);
    std::size_t Size() const { return _points.size(); }
    // The nearest vertex within `radius` of `point` of an item other than `exclude`; the first of equal
    // distances wins.
    std::optional<Hit> Query(Vector2 point, float radius, const BaseSketchItem* exclude = nullptr) const;

private:
    struct Entry {
        BaseSketchItem* Item;
        int Index;
        Vector2 Position;
    };
    std::int64_t Key(std::int64_t cx, std::int64_t cy) const { return (cx << 32) ^ (cy & 0xffffffff); }
    std::int64_t Cell(float v) const;

    float _cellSize;
    std::vector<Entry> _points;
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> _cells;
};

}  // namespace qzr::pid::sketch
