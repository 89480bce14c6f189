/*
 * Draws the line between a sketch item and the element it refers to, and keeps it attached while
 * the item or a drag handle moves. Create builds the path through the view's element factory;
 * DragSnapPoint and DragWithParent work out new vertices and hand them to ResizeLinePath, which
 * rebuilds that same path. Vertices are held in container coordinates, while colliders, handles
 * and the preview position use world points, so RootToWorld and WorldToRoot convert at those
 * borders. _isSnapbles runs parallel to the vertices given at creation and tells which of them are
 * handles.
 */
#include "pid/sketch/SorviPidLeaderLine.h"

#include <algorithm>
#include <limits>

#include "engine/physics/Collider2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/CustomSymbolItem.h"
#include "pid/sketch/PlacementPreview.h"
#include "pid/sketch/SnapPoint.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::sketch {

namespace {

// A root that isn't null also proves that the view and its container exist; callers rely on this
// and use the view without testing it again.
engine::RectTransform* ContainerRoot(const SorviPidView* view) {
    return view != nullptr && view->ElementContainer != nullptr
               ? view->ElementContainer->GetComponentInChildren<engine::RectTransform>(true)
               : nullptr;
}

// The container's coordinates and the view's world points.
Vector2 RootToWorld(const SorviPidView* view, Vector2 p) {
    if (const engine::RectTransform* root = ContainerRoot(view)) {
        const math::types::Vector3 w = root->transform().TransformPoint({p.x, p.y, 0});
        return {w.x, w.y};
    }
    // Without a container the point passes through unchanged, here and in WorldToRoot, so a round
    // trip still gives back the same point.
    return p;
}

Vector2 WorldToRoot(const SorviPidView* view, Vector2 p) {
    if (const engine::RectTransform* root = ContainerRoot(view)) {
        const math::types::Vector3 l = root->transform().InverseTransformPoint({p.x, p.y, 0});
        return {l.x, l.y};
    }
    return p;
}

}  // namespace

SorviPidLeaderLine* SorviPidLeaderLine::Create(BaseSketchItem& parent,
                                               const std::vector<LeaderLineData>& leaderLineDatas,
                                               bool isVisible) {
    auto* line = parent.sceneObject().AddComponent<SorviPidLeaderLine>();
    // Parent has to be set before the path is built, because Color and Thickness read it and would
    // otherwise fall back to black and a scale of 1.
    line->Parent = &parent;
    line->CreateLinePath(parent, leaderLineDatas);
    // No path means no view, no factory or unusable points. The component just added is taken off
    // again, so the item doesn't keep a leader line that draws nothing.
    if (line->_linePath == nullptr) {
        engine::Destroy(static_cast<engine::Component*>(line));
        return nullptr;
    }
    line->SetVisible(isVisible);
    return line;
}

float SorviPidLeaderLine::Thickness() const {
    const SorviPidView* view = Parent != nullptr ? Parent->View() : nullptr;
    const float factory =
        view != nullptr && view->UiElementFactory != nullptr ? view->UiElementFactory->LineThickness : 1.0F;
    // Half the sheet's line thickness, scaled with the item: a factory thickness of 2 and a
    // ScaleFactor of 3 give 2 * 0.5 * 3 = 3.
    return factory * 0.5F * (Parent != nullptr ? Parent->ScaleFactor : 1.0F);
}

void SorviPidLeaderLine::CreateLinePath(BaseSketchItem& parent,
                                        const std::vector<LeaderLineData>& leaderLineDatas) {
    SorviPidView* view = parent.View();
    engine::RectTransform* root = ContainerRoot(view);
    if (root == nullptr || view->UiElementFactory == nullptr) {
        return;
    }
    std::vector<Vector2> points;
    // Points and flags are filled in the same loop, so index i means the same vertex in both. The
    // flags stay as they are when the line is rebuilt later.
    _isSnapbles.clear();
    for (const LeaderLineData& data : leaderLineDatas) {
        points.push_back(data.Point);
        _isSnapbles.push_back(data.IsSnapPoint);
    }
    // The line only shows the reference: the item is taken by its own outline, and the element under the
    // dragged end is what the pointer finds there.
    _linePath = view->UiElementFactory->CreateHandleLine(points, *root, Color(), Thickness(),
                                                         std::string(_leaderLineName));
    if (_linePath != nullptr) {
        // The path is built in the container root's coordinates and only then hung below the
        // item's object. ResizeLinePath repeats this order.
        _linePath->sceneObject().SetParent(&sceneObject(), true);
    }
}

const std::vector<Vector2>& SorviPidLeaderLine::OriginalVertices() const {
    // The static empty list lets the method return a reference even without a path. With a path
    // the reference is to the path's own list, so code that edits vertices, such as DragSnapPoint,
    // takes a copy first.
    static const std::vector<Vector2> none;
    return _linePath != nullptr ? _linePath->OriginalVertices : none;
}

bool SorviPidLeaderLine::Visible() const {
    return _linePath != nullptr && _linePath->sceneObject().activeSelf();
}

void SorviPidLeaderLine::SetVisible(bool visible) {
    if (_linePath != nullptr) {
        _linePath->sceneObject().SetActive(visible);
    }
}

math::types::Color SorviPidLeaderLine::Color() const {
    if (Parent == nullptr) {
        return _defaultColor;
    }
    if (const std::optional<math::types::Color> own = Parent->LeaderLineColor()) {
        return *own;
    }
    // This test comes before the layer lookup, so a symbol that keeps its own colours gets a black
    // line even when it lies on a coloured layer.
    if (const auto* symbol = dynamic_cast<const CustomSymbolItem*>(Parent);
        symbol != nullptr && symbol->KeepColor) {
        return _defaultColor;
    }
    const SorviPidLayerItem* layer = Parent->Layer;
    // An item whose Layer isn't set still gets a layer's colour when a layer item is found among
    // its parents.
    if (layer == nullptr) {
        layer = Parent->GetComponentInParent<SorviPidLayerItem>();
    }
    return layer != nullptr ? layer->Color : _defaultColor;
}

bool SorviPidLeaderLine::IsUsePreviewSketchLeaderLinePosition() {
    // The cast gives null both when nothing is being placed and when the preview is another kind
    // of item, so the one null test covers both.
    const auto* symbol = dynamic_cast<const CustomSymbolItem*>(PreviewController::PreviewItem());
    return symbol != nullptr && !symbol->isDestroyed() && symbol->LeaderLine != nullptr &&
           symbol->RelatedObjectUid().IsEmpty();
}

Vector2 SorviPidLeaderLine::PreviewSketchLeaderLinePosition() {
    // A default vector stands for "no point" and can't be told from a real point with the same
    // coordinates, so callers should ask IsUsePreviewSketchLeaderLinePosition first.
    if (!IsUsePreviewSketchLeaderLinePosition()) {
        return {};
    }
    const SorviPidLeaderLine& line = *PreviewController::PreviewItem()->LeaderLine;
    const std::vector<Vector2>& vertices = line.OriginalVertices();
    const auto first = std::find(line._isSnapbles.begin(), line._isSnapbles.end(), true);
    const auto index = static_cast<std::size_t>(first - line._isSnapbles.begin());
    // The flags and the vertices are separate lists, so a flag found beyond the last vertex counts
    // as no snap point.
    if (first == line._isSnapbles.end() || index >= vertices.size()) {
        return {};
    }
    return RootToWorld(line.Parent->View(), vertices[index]);
}

std::vector<Vector2> SorviPidLeaderLine::GetSnapPoints() const {
    std::vector<Vector2> out;
    const std::vector<Vector2>& vertices = OriginalVertices();
    const SorviPidView* view = Parent != nullptr ? Parent->View() : nullptr;
    for (std::size_t i = 0; i < vertices.size() && i < _isSnapbles.size(); ++i) {
        if (_isSnapbles[i]) {
            out.push_back(RootToWorld(view, vertices[i]));
        }
    }
    return out;
}

void SorviPidLeaderLine::ResizeLinePath(const std::vector<Vector2>& points) {
    SorviPidView* view = Parent != nullptr ? Parent->View() : nullptr;
    engine::RectTransform* root = ContainerRoot(view);
    if (_linePath == nullptr || root == nullptr || view->UiElementFactory == nullptr || points.size() < 2) {
        return;
    }
    engine::SceneObject& object = _linePath->sceneObject();
    // The factory lays the points out against the root, so the path goes back under the root for
    // the rebuild and below the item again afterwards. Rebuilding it in place would mix the item's
    // own transform into the container coordinates.
    object.SetParent(&root->sceneObject(), true);
    view->UiElementFactory->ResizeLinePath(*_linePath, points, *root, Color(), Thickness(),
                                           std::string(_leaderLineName), false);
    object.SetParent(&sceneObject(), true);
}

void SorviPidLeaderLine::DragSnapPoint(const SnapPoint& snapPoint) {
    std::vector<Vector2> vertices = OriginalVertices();
    int snapIndex = -1;
    for (std::size_t i = 0; i < vertices.size() && i < _isSnapbles.size(); ++i) {
        if (!_isSnapbles[i]) {
            continue;
        }
        // snapPoint.Index counts flagged vertices only, in the order GetSnapPoints returns them.
        // With flags true, false, true, index 1 skips the middle vertex and moves vertices[2].
        if (++snapIndex == snapPoint.Index) {
            vertices[i] = WorldToRoot(Parent != nullptr ? Parent->View() : nullptr, snapPoint.Position);
        }
    }
    ResizeLinePath(vertices);
}

void SorviPidLeaderLine::DragWithParent(Vector2 offset) {
    const std::vector<Vector2>& vertices = OriginalVertices();
    if (Parent == nullptr || vertices.size() < 2) {
        return;
    }
    const BaseSketchItem* preview = PreviewController::PreviewItem();
    // The preview is matched by ElementId, not by address. Only an item still being placed that
    // refers to nothing carries its end along; once it refers to an element, the end stays put.
    const bool placing = preview != nullptr && preview->ElementId == Parent->ElementId;
    const Vector2 end = placing && Parent->LeaderLineRelatedObjectUid().IsEmpty() ? vertices.front() + offset
                                                                                  : vertices.front();
    const std::optional<Vector2> origin = CalculateLeaderLineWorldOrigin(end);
    // The rebuilt line has two points, end and origin. For a line from (0,0) to (10,0) and an
    // offset of (2,3) without a collider, the end stays at (0,0) and the origin becomes (12,3); an
    // unrelated preview would move its end to (2,3) as well.
    ResizeLinePath({end, origin ? *origin : vertices.back() + offset});
}

// Despite the name, both the argument and the result are in container coordinates; world points
// are used only in between, for the collider. No value tells DragWithParent to move the origin by
// the offset instead.
std::optional<Vector2> SorviPidLeaderLine::CalculateLeaderLineWorldOrigin(Vector2 leaderLinePoint) const {
    const auto* collider = GetComponent<engine::Collider2D>();
    if (collider == nullptr || GetComponent<engine::RectTransform>() == nullptr) {
        return std::nullopt;
    }
    const SorviPidView* view = Parent != nullptr ? Parent->View() : nullptr;
    const Vector2 world = RootToWorld(view, leaderLinePoint);
    // A point inside the collider is its own nearest point, so it is returned as it came and the
    // outline isn't searched.
    if (collider->OverlapPoint(world)) {
        return leaderLinePoint;
    }
    // The nearest point of the collider's outline.
    const std::vector<Vector2> outline = collider->worldOutline();
    Vector2 best = world;
    float bestDistance = std::numeric_limits<float>::max();
    // A closed outline of 4 points has 4 edges, the last joining point 3 to point 0 through the
    // modulo; an open one has 3. For an empty open outline the unsigned subtraction wraps to a
    // huge number, and the size test in the loop condition is what keeps the loop from running.
    // Then best is still the starting point.
    const std::size_t edges = collider->closedOutline() ? outline.size() : outline.size() - 1;
    for (std::size_t i = 0; i < edges && outline.size() >= 2; ++i) {
        const Vector2 p =
            SorviPidUtilities::ClosestPointOnLine(outline[i], outline[(i + 1) % outline.size()], world);
        if (const float d = (p - world).magnitude(); d < bestDistance) {
            bestDistance = d;
            best = p;
        }
    }
    return WorldToRoot(view, best);
}

std::vector<SvgElement> SorviPidLeaderLine::ToSvgElement(float svgHeight) const {
    std::vector<SvgElement> out;
    const std::string d = BaseSketchItem::CreateSvgPathMove(OriginalVertices(), svgHeight, true);
    if (d.empty() || _linePath == nullptr) {
        return out;
    }
    // Colour and width are taken from the path as last built, so the export matches the drawn
    // line; Color() is used only when the path has no colour component.
    const auto* colour = _linePath->GetComponent<SorviPidColor>();
    SvgElement path;
    path.Name = "path";
    path.Attributes.emplace_back("id", std::string());
    path.Attributes.emplace_back(
        "style",
        "fill:none;stroke:" + ColorToHex(colour != nullptr ? colour->InitialColor() : Color(), false) +
            ";stroke-width:" + BaseSketchItem::DoubleToString(_linePath->Thickness) +
            ";stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:10;stroke-dasharray:none;"
            "stroke-opacity:1");
    path.Attributes.emplace_back("d", d);
    out.push_back(std::move(path));
    return out;
}

Vector2 SorviPidLeaderLine::CreateRelatedObjectCenter(const SorviPidLinePath& element) {
    std::vector<Vector2> vertices;
    // The owning item comes first because the element may be just one of several paths that make
    // up the item, and the line should point at the middle of the whole.
    if (const auto* owner = element.GetComponentInParent<BaseSketchItem>()) {
        vertices = owner->VerticesWorld();
    }
    if (vertices.empty()) {
        vertices = element.OriginalVertices;
    }
    if (vertices.empty()) {
        return {};
    }
    // The middle of the box, not the mean of the vertices: (0,0), (4,0) and (4,2) give (2,1),
    // however many vertices crowd one side.
    const math::types::Bounds box = BaseSketchItem::GetBoundingBox(vertices);
    return {box.center.x, box.center.y};
}

std::optional<Vector2> SorviPidLeaderLine::LastClickedPointOn(const SorviPidView& view,
                                                              const SorviPidLinePath& element) {
    const SorviPidElementHighlighter* highlighter = view.ElementHighlighter;
    // The highlighter remembers one clicked path for the whole view, so the address comparison
    // keeps a click on another element from being used for this one.
    if (highlighter == nullptr || highlighter->LastClickedLinePath != &element) {
        return std::nullopt;
    }
    const Vector2 clicked = highlighter->LastClickedLinePathCoordinate;
    return BaseSketchItem::CalculateClosestPoint(element, clicked);
}

void SorviPidLeaderLine::DragLeaderLine(SorviPidLinePath* sorviPidLinePath,
                                        const std::vector<engine::TextGraphic*>& texts, Vector2 offset) {
    BaseSketchItem* item = nullptr;
    if (sorviPidLinePath != nullptr) {
        // Once a path is given the texts are ignored, even if no sketch item owns the path. Of the
        // texts only the first is looked at.
        item = sorviPidLinePath->GetComponentInParent<BaseSketchItem>();
    } else if (!texts.empty() && texts.front() != nullptr) {
        item = texts.front()->GetComponentInParent<BaseSketchItem>();
    }
    if (item != nullptr && item->LeaderLine != nullptr) {
        item->LeaderLine->DragWithParent(offset);
    }
}

}  // namespace qzr::pid::sketch
