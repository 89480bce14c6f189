#pragma once

// The thin line that joins a sketch item (a comment or a custom symbol) to the sheet element it refers to. It
// is a component on the item's object and draws itself as a line path named "leaderLine" below that object.
// Its first vertex is the end at the element, its last the origin at the item; vertices flagged as snap
// points become the item's drag handles. When the item moves, the end stays on the element and the origin
// goes along (or onto the item's outline when its object has a 2D collider).
//
// Vertices are in the coordinates of the sheet's element container (the sheet's world, y up).

#include <optional>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"

namespace qzr::engine {
class TextGraphic;
}

namespace qzr::pid {
class SorviPidLinePath;
class SorviPidView;
}  // namespace qzr::pid

namespace qzr::pid::sketch {

class BaseSketchItem;
struct SnapPoint;
struct SvgElement;
using math::types::Vector2;

// One vertex of a leader line to be built.
struct LeaderLineData {
    Vector2 Point;
    bool IsSnapPoint = false;
};

class SorviPidLeaderLine final : public engine::Component {
public:
    static constexpr std::string_view _leaderLineName = "leaderLine";

    // The item the line belongs to.
    BaseSketchItem* Parent = nullptr;

    // Adds a leader line through the points to the item's object and shows or hides it. None when the
    // item is on no sheet or the points make no line (fewer than two).
    static SorviPidLeaderLine* Create(BaseSketchItem& parent,
                                      const std::vector<LeaderLineData>& leaderLineDatas, bool isVisible);

    // The line's vertices as last built.
    const std::vector<Vector2>& OriginalVertices() const;
    bool Visible() const;
    void SetVisible(bool visible);
    // The colour the item gives its line; else its layer's, unless it keeps its own colours; else black.
    math::types::Color Color() const;
    SorviPidLinePath* LinePath() const { return _linePath; }

    // While a custom symbol with a leader line and no related element is being placed, the sheet's
    // highlighter looks under the line's end instead of under the pointer.
    static bool IsUsePreviewSketchLeaderLinePosition();
    static Vector2 PreviewSketchLeaderLinePosition();

    // The vertices flagged as snap points, in vertex order, as world points of the sheet's view.
    std::vector<Vector2> GetSnapPoints() const;
    // Rebuilds the line through the points.
    void ResizeLinePath(const std::vector<Vector2>& points);
    // The snap point with the same index among the snap vertices moves that vertex to the handle's
    // world position; an index that names no snap vertex rebuilds the line as it is.
    void DragSnapPoint(const SnapPoint& snapPoint);
    // Follows a move of the item by `offset`: the end stays on its element, except while the item is the
    // placement preview and refers to no element; the origin goes onto the item's outline, or by the
    // offset when the item's object has no 2D collider.
    void DragWithParent(Vector2 offset);
    // The point of the 2D collider on the item's object nearest to the point; none without a collider.
    std::optional<Vector2> CalculateLeaderLineWorldOrigin(Vector2 leaderLinePoint) const;
    // The line as one SVG path (y flipped by the sheet height); nothing for an empty line.
    std::vector<SvgElement> ToSvgElement(float svgHeight) const;

    // The middle of an element's vertex box: the world vertices of the sketch item that owns the path
    // when it has any, else the path's own vertices.
    static Vector2 CreateRelatedObjectCenter(const SorviPidLinePath& element);
    // Where the sheet's element was last clicked, as the point of its line nearest to the click; none when
    // the view's last click on a line was not on this element.
    static std::optional<Vector2> LastClickedPointOn(const SorviPidView& view,
                                                     const SorviPidLinePath& element);
    // After items or texts were dragged by `offset`: the leader line of the item that owns the path (or,
    // without a path, the first text) follows it.
    static void DragLeaderLine(SorviPidLinePath* sorviPidLinePath,
                               const std::vector<engine::TextGraphic*>& texts, Vector2 offset);

private:
    void CreateLinePath(BaseSketchItem& parent, const std::vector<LeaderLineData>& leaderLineDatas);
    float Thickness() const;

    math::types::Color _defaultColor{0, 0, 0, 1};
    SorviPidLinePath* _linePath = nullptr;
    std::vector<bool> _isSnapbles;
};

}  // namespace qzr::pid::sketch
