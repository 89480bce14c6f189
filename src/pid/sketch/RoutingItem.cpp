/*
 * Holds the geometry of orthogonal lines and the factory that builds them from descriptors or from
 * lines already on the sheet. Vertices are kept in the line's local coordinates, while symbols and
 * other lines are compared in world coordinates, so the cutting and joining methods go through
 * VerticesWorld and ToLocal. To cut a line, FindPlaceSegment gives the segment,
 * GetIntersectionVertices its crossings with the symbol's box and GetNewRoutingVertices the two
 * pieces; GetVertices joins them again. These methods only return new vertex lists, and Resize is
 * what puts a list into effect.
 */
#include "pid/sketch/RoutingItem.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/RectTransform.h"
#include "math/geometry/Math3D.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::sketch {

using math::Math3D;
using math::types::Vector3;

namespace {

// Math3D works in three dimensions, so sheet points go in with z 0 and V2 drops z again.
Vector3 V3(Vector2 p) {
    return {p.x, p.y, 0.0F};
}

Vector2 V2(const Vector3& p) {
    return {p.x, p.y};
}

}  // namespace

// A null parent clears only the link; the scene object stays where it hangs. The comparison with
// the present parent avoids moving an object that is already in place.
void RoutingItem::SetParent(BaseSketchItem* parent) {
    _parent = parent;
    if (parent != nullptr && &parent->sceneObject() != sceneObject().parent()) {
        sceneObject().SetParent(&parent->sceneObject(), true);
    }
}

// Links are saved as GUIDs, an unlinked end as an empty one. The live parent wins over ParentUid,
// which is written back only when no parent was found, so a reference that could not be resolved
// survives saving.
std::shared_ptr<BaseDescriptor> RoutingItem::Serialize() const {
    auto d = CreateDescriptor<RoutingDescriptor>();
    d->Vertices = Vertices;
    d->FromItemObjectId = FromItem != nullptr ? FromItem->ObjectId() : core::Guid();
    d->ToItemObjectId = ToItem != nullptr ? ToItem->ObjectId() : core::Guid();
    d->ConvertedLinePathObjectId = ConvertedLinePathObjectId;
    d->ConvertedLinePathMidpoint = ConvertedLinePathMidpoint;
    d->ParentUid = _parent != nullptr ? _parent->ObjectId() : ParentUid;
    return d;
}

void RoutingItem::GetMoveSnapOverVertices(Vector2 mousePointWorld, int handleIndex) {
    MoveVertex(Vertices, ToLocal(mousePointWorld), handleIndex);
}

void RoutingItem::MoveVertex(std::vector<Vector2>& V, Vector2 m, int index) {
    const auto count = static_cast<int>(V.size());
    if (count < 2 || index < 0 || index >= count) {
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    if (index == 0 || index == count - 1) {
        // The neighbour on the only segment this end belongs to: vertex 1 for the first vertex,
        // the last but one for the last.
        const std::size_t n = index == 0 ? i + 1 : i - 1;
        if (m.x == V[n].x || m.y == V[n].y) {
            return;
        }
        const Vector2 direction = (V[i] - V[n]).normalized();
        // The foot of the pointer on the segment's line keeps the segment straight. Dragging the
        // end of (0, 0), (10, 0) to (14, 3) moves it to (14, 0), which is 3 away from the pointer;
        // with an Offset below 3 the point (14, 3) is added behind it and makes a plumb segment.
        const Vector2 h = V2(Math3D::ProjectPointOnLine(V3(V[n]), V3(direction), V3(m)));
        V[i] = h;
        if (Vector2::Distance(h, m) > static_cast<float>(Offset)) {
            if (index == 0) {
                V.insert(V.begin(), m);
            } else {
                V.push_back(m);
            }
        }
        return;
    }
    // Gives the new place of neighbour k. With (0, 0), (10, 0), (10, 10) and the corner dragged to
    // (12, 3), the first neighbour becomes (0, 3) and the last (12, 10), so both segments keep
    // their direction. A segment of no length is treated as a vertical one.
    const auto follow = [&](Vector2 k) {
        const Vector2 d = V[i] - k;
        // A horizontal segment stays horizontal at the pointer's height, a vertical one plumb below it.
        return d.y == 0.0F && d.x != 0.0F ? Vector2{k.x, m.y} : Vector2{m.x, k.y};
    };
    const Vector2 p = follow(V[i - 1]);
    const Vector2 q = follow(V[i + 1]);
    // Both neighbours are worked out before anything is written, so a refused drag leaves the line
    // whole. In (0, 0), (5, 0), (10, 0) a drag of the middle to (5, 2) would give (0, 2) and (10,
    // 2), level with each other, and is refused.
    if (p.x == q.x || p.y == q.y) {
        return;
    }
    V[i] = m;
    V[i - 1] = p;
    V[i + 1] = q;
}

// The base class rebuilds the drawing from Vertices, so they are replaced first. A line that is
// switched off is not switched on here.
void RoutingItem::Resize(const std::vector<Vector2>& newVertices, bool addCollider) {
    Vertices = newVertices;
    BaseSketchItem::Resize(addCollider);
    // Shown anew with its new mesh.
    if (LinePath != nullptr && LinePath->sceneObject().activeSelf()) {
        LinePath->sceneObject().SetActive(false);
        LinePath->sceneObject().SetActive(true);
    }
}

int RoutingItem::FindPlaceSegment(Vector2 point, const std::vector<Vector2>& vertices) {
    int best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        // The foot is held within the segment, so a point past an end is measured to that end and
        // not to the endless line.
        const Vector3 foot =
            Math3D::ProjectPointOnLineSegment(V3(vertices[i - 1]), V3(vertices[i]), V3(point));
        const float distance = Vector2::Distance(V2(foot), point);
        // The first segment is taken whatever its distance, so a list with a segment in it gives
        // at least 1. The strict comparison then keeps the earlier segment on ties.
        if (best == 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

// Lists of fewer than two vertices pass, as there is no segment to judge. Writing the bound as i +
// 1 keeps the unsigned size of an empty list from wrapping round.
bool RoutingItem::CheckVectices(const std::vector<Vector2>& vertices) {
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
        const Vector2 d = vertices[i] - vertices[i + 1];
        if (d.x == 0.0F && d.y == 0.0F) {
            continue;
        }
        double angle =
            std::atan2(static_cast<double>(d.y), static_cast<double>(d.x)) * 180.0 / std::numbers::pi;
        // atan2 gives -180 to 180, so the sign only tells which way the segment was drawn. From
        // (0, 0) to (0, 50) the difference is (0, -50), the angle -90 and the value compared 90.
        angle = std::abs(angle);
        bool square = false;
        for (const double right : {0.0, 90.0, 180.0, 270.0}) {
            square = square || std::abs(angle - right) <= 0.01;
        }
        if (!square) {
            return false;
        }
    }
    return true;
}

std::vector<Vector2> RoutingItem::GetBoundingBoxVertices(const std::vector<Vector2>& vertices) {
    const math::types::Bounds box = GetBoundingBox(vertices);
    const Vector3 lo = box.min();
    const Vector3 hi = box.max();
    // The first corner is repeated so that callers can walk the four edges as pairs k and k + 1
    // without treating the last one apart.
    return {{lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}, {lo.x, lo.y}, {lo.x, hi.y}};
}

// An index outside the line gives an empty result. For the segment (20, 30) to (120, 30) and a box
// from (50, 20) to (70, 40), the top and bottom edges give nothing, the right edge gives (70, 30)
// and then the left one (50, 30). The order follows the box and not the line, so callers must not
// take the first crossing as the one nearer to the line's start.
std::vector<Vector2> RoutingItem::GetIntersectionVertices(const std::vector<Vector2>& symbolVerticesWorld,
                                                          int e) const {
    std::vector<Vector2> out;
    const std::vector<Vector2> world = VerticesWorld();
    if (e < 1 || static_cast<std::size_t>(e) >= world.size()) {
        return out;
    }
    const std::vector<Vector2> box = GetBoundingBoxVertices(symbolVerticesWorld);
    const Vector3 a = V3(world[static_cast<std::size_t>(e) - 1]);
    const Vector3 b = V3(world[static_cast<std::size_t>(e)]);
    for (std::size_t k = 0; k + 1 < box.size(); ++k) {
        Vector3 crossing;
        const Vector3 c = V3(box[k]);
        const Vector3 d = V3(box[k + 1]);
        // LineLineIntersection takes a point and a direction for each line and knows no ends, so
        // the crossing must then be found on the line's segment and on the box edge as well.
        if (Math3D::LineLineIntersection(crossing, a, b - a, c, d - c) &&
            Math3D::IsPointInLineSegment(crossing, a, b, true, 0.0001F) &&
            Math3D::IsPointInLineSegment(crossing, c, d, true, 0.0001F)) {
            out.push_back(V2(crossing));
        }
    }
    return out;
}

// The first piece ends at the crossing nearest to the segment's start, the second begins at the
// one nearest to its end. With local vertices (0, 0), (100, 0), (100, 40), e = 1 and crossings
// that are (50, 0) and (30, 0) locally, the pieces are (0, 0), (30, 0) and (50, 0), (100, 0),
// (100, 40). A single crossing ends up in both. Both lists are in this line's coordinates, and
// both are empty when the index is out of range or there is no crossing.
std::pair<std::vector<Vector2>, std::vector<Vector2>> RoutingItem::GetNewRoutingVertices(
    const std::vector<Vector2>& crossings, int e) const {
    std::pair<std::vector<Vector2>, std::vector<Vector2>> out;
    const auto end = static_cast<std::size_t>(e);
    if (e < 1 || end >= Vertices.size() || crossings.empty()) {
        return out;
    }
    out.first.assign(Vertices.begin(), Vertices.begin() + e);
    std::size_t nearStart = 0;
    std::size_t nearEnd = 0;
    float bestStart = std::numeric_limits<float>::max();
    float bestEnd = std::numeric_limits<float>::max();
    std::vector<Vector2> local;
    for (std::size_t k = 0; k < crossings.size(); ++k) {
        local.push_back(ToLocal(crossings[k]));
        const float toStart = Vector2::Distance(local.back(), Vertices[end - 1]);
        const float toEnd = Vector2::Distance(local.back(), Vertices[end]);
        if (toStart < bestStart) {
            bestStart = toStart;
            nearStart = k;
        }
        if (toEnd < bestEnd) {
            bestEnd = toEnd;
            nearEnd = k;
        }
    }
    out.first.push_back(local[nearStart]);
    out.second.push_back(local[nearEnd]);
    out.second.insert(out.second.end(), Vertices.begin() + e, Vertices.end());
    return out;
}

// Call it on the piece that ends at the symbol, with the one that starts there as next. The two
// ends at the symbol are left out, which closes the gap: (20, 30), (50, 30) and (70, 30), (120,
// 30), (120, 70) become (20, 30), (120, 30), (120, 70) in world terms. The other line may have its
// own origin, hence the way through world coordinates.
std::vector<Vector2> RoutingItem::GetVertices(const RoutingItem& next) const {
    std::vector<Vector2> out;
    const std::vector<Vector2> own = VerticesWorld();
    const std::vector<Vector2> other = next.VerticesWorld();
    for (std::size_t i = 0; i + 1 < own.size(); ++i) {
        out.push_back(ToLocal(own[i]));
    }
    for (std::size_t i = 1; i < other.size(); ++i) {
        out.push_back(ToLocal(other[i]));
    }
    return out;
}

// Which end is at the symbol is judged by this line's vertex nearest to the outline. Vertex 0
// means the line starts there and the other one ends there; any other vertex is taken to mean the
// reverse. The run leaves out the ends at the symbol because those are what a move has to place
// anew. Too few vertices or an empty outline give an empty list.
std::vector<Vector2> RoutingItem::GetLineItemIntersectionVertex(const std::vector<Vector2>& other,
                                                                const std::vector<Vector2>& symbol) const {
    const std::vector<Vector2> own = VerticesWorld();
    if (own.size() < 2 || other.size() < 2 || symbol.empty()) {
        return {};
    }
    std::size_t nearest = 0;
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < own.size(); ++i) {
        for (std::size_t k = 0; k < symbol.size(); ++k) {
            const Vector2 a = symbol[k];
            // The last outline point is paired with itself, which keeps the index in range; the
            // outline is not closed here.
            const Vector2 b = symbol[k + 1 < symbol.size() ? k + 1 : k];
            const float distance =
                Vector2::Distance(V2(Math3D::ProjectPointOnLineSegment(V3(a), V3(b), V3(own[i]))), own[i]);
            if (distance < best) {
                best = distance;
                nearest = i;
            }
        }
    }
    if (nearest != 0) {
        return {own[own.size() - 2], other[1]};
    }
    return {own[1], other[other.size() - 2]};
}

// With pieces (20, 30), (50, 30) and (70, 30), (120, 30) the run is (20, 30) to (120, 30). A 20 x
// 20 symbol moved to (80, 30) then gives (90, 30) and (70, 30). Without a run there are no
// crossings.
std::vector<Vector2> RoutingItem::GetMoveIntersectionVertices(const std::vector<Vector2>& other,
                                                              const std::vector<Vector2>& symbol) const {
    std::vector<Vector2> out;
    const std::vector<Vector2> run = GetLineItemIntersectionVertex(other, symbol);
    if (run.size() != 2) {
        return out;
    }
    const std::vector<Vector2> box = GetBoundingBoxVertices(symbol);
    const Vector3 a = V3(run[0]);
    const Vector3 b = V3(run[1]);
    for (std::size_t k = 0; k + 1 < box.size(); ++k) {
        Vector3 crossing;
        const Vector3 c = V3(box[k]);
        const Vector3 d = V3(box[k + 1]);
        // A side of 0 is read as lying on the segment, for the run and the box edge alike.
        if (Math3D::LineLineIntersection(crossing, a, b - a, c, d - c) &&
            Math3D::PointOnWhichSideOfLineSegment(a, b, crossing) == 0 &&
            Math3D::PointOnWhichSideOfLineSegment(c, d, crossing) == 0) {
            out.push_back(V2(crossing));
        }
    }
    return out;
}

// Anything but exactly two crossings returns the vertices unchanged. For the piece (20, 30), (50,
// 30) and crossings (90, 30), (70, 30) the middle is (80, 30), so the last vertex is the end to
// move; its neighbour (20, 30) is nearer to (70, 30), and the end goes there.
std::vector<Vector2> RoutingItem::GetNewRoutingVertices(const RoutingItem& routing,
                                                        const std::vector<Vector2>& crossings) {
    std::vector<Vector2> vertices = routing.Vertices;
    const std::vector<Vector2> world = routing.VerticesWorld();
    if (crossings.size() != 2 || world.size() < 2 || world.size() != vertices.size()) {
        return vertices;
    }
    const Vector2 c0 = crossings[0];
    const Vector2 c1 = crossings[1];
    // The end at the symbol is the one nearer to the middle of its cut points; it takes the cut point on
    // the piece's own side, the one nearer to the vertex next to that end. (Judged by the end itself, a
    // pointer step longer than half the symbol would put the end onto the far cut point.)
    const Vector2 middle = (c0 + c1) * 0.5F;
    const std::size_t last = world.size() - 1;
    const std::size_t end =
        Vector2::Distance(world.front(), middle) < Vector2::Distance(world.back(), middle) ? 0 : last;
    const Vector2 neighbour = world[end == 0 ? 1 : last - 1];
    const Vector2 chosen = Vector2::Distance(neighbour, c0) <= Vector2::Distance(neighbour, c1) ? c0 : c1;
    vertices[end] = routing.ToLocal(chosen);
    return vertices;
}

// The callback runs before the item is built, so the position and vertices it sets shape the item
// from the start.
BaseSketchItem* RoutingFactory::CreateStandardItem(const std::function<void(BaseDescriptor&)>& callback) {
    auto descriptor = SketchItemFactory::CreateStandardDescriptor<RoutingDescriptor>(SketchItemType::Routing);
    if (callback) {
        callback(*descriptor);
    }
    return CreateSketchItem(*descriptor);
}

void RoutingFactory::Register() {
    SketchItemFactory::Register(SketchItemType::Routing, std::make_shared<RoutingFactory>());
}

BaseSketchItem* RoutingFactory::CreateSceneObject(BaseDescriptor&) {
    return CreateItemObjectOfNoSize("Routing").AddComponent<RoutingItem>();
}

void RoutingFactory::TransferDescriptorValues(BaseDescriptor& descriptor, BaseSketchItem& item) {
    GenericSketchItemFactory::TransferDescriptorValues(descriptor, item);
    auto& routing = dynamic_cast<RoutingItem&>(item);
    routing.AllowSnap = true;
    if (const auto* d = dynamic_cast<const RoutingDescriptor*>(&descriptor)) {
        // A descriptor without a usable line leaves the item's present vertices in place.
        if (d->Vertices && d->Vertices->size() >= 2) {
            routing.Vertices = *d->Vertices;
        }
        routing.ConvertedLinePathObjectId = d->ConvertedLinePathObjectId;
        routing.ConvertedLinePathMidpoint = d->ConvertedLinePathMidpoint;
        routing.ParentUid = d->ParentUid;
        // The GUIDs of the two ends are not copied to the item; they reach the controller with the
        // descriptor, after the other values are in place.
        SketchController::RebuildRoutingConnection(&routing, *d, View());
    }
}

// The parent is looked up from ParentUid through the view's id and the path index. If a step finds
// nothing, the line is finished without a parent and keeps its ParentUid. A line found to be its
// own owner is not hung under itself.
void RoutingFactory::FinishCreation(BaseDescriptor& descriptor, BaseSketchItem& item) {
    SorviPidView& view = View();
    auto& routing = dynamic_cast<RoutingItem&>(item);
    if (!routing.ParentUid.IsEmpty() && view.ElementContainer != nullptr) {
        const ElementIdentifier id = view.GetId(routing.ParentUid);
        if (id != ElementIdentifier::Empty) {
            if (SorviPidLinePath* path = view.ElementContainer->GetPath(id)) {
                if (auto* owner = GetRoutingFromLinePath(path); owner != nullptr && owner != &routing) {
                    routing.SetParent(owner);
                }
            }
        }
    }
    GenericSketchItemFactory::FinishCreation(descriptor, item);
}

RoutingItem* RoutingFactory::GetRoutingFromLinePath(const SorviPidLinePath* path) {
    return path != nullptr ? path->GetComponentInParent<RoutingItem>() : nullptr;
}

// An empty Guid means the line cannot be tied to an element, and the search for a saved line
// passes over it.
core::Guid RoutingFactory::GetTargetLinePathUid(const SorviPidLinePath& path) {
    const auto* ids = path.GetComponent<SorviPidIdContainer>();
    if (ids == nullptr) {
        ids = path.GetComponentInParent<SorviPidIdContainer>();
    }
    if (ids == nullptr) {
        core::Logger().LogWarning("Shouldn't happen. Path has no IdContainer " + path.name());
        return core::Guid();
    }
    if (ids->Id() == ElementIdentifier::Empty) {
        return core::Guid();
    }
    return SketchItemFactory::Services().Stores.GetUid(ids->Id());
}

// Tells apart lines that share one element's GUID. A single vertex stands for itself, and a line
// without vertices gives a default point.
Vector2 RoutingFactory::FirstSegmentMidpoint(const SorviPidLinePath& path) {
    const auto& v = path.OriginalVertices;
    if (v.size() < 2) {
        return v.empty() ? Vector2() : v.front();
    }
    return (v[0] + v[1]) / 2.0F;
}

// Works in order: find the sheet line, describe it unless a saved description came along, create
// the routing line, then remove the sheet line. A refusal comes before anything on the sheet has
// changed. Callers with a saved line may pass a null path, since the search fills it in.
RoutingItem* RoutingFactory::CreateFromExistingLinePath(SorviPidLinePath* path,
                                                        std::optional<core::Guid> parentUid,
                                                        const std::shared_ptr<RoutingDescriptor>& saved) {
    SorviPidView* view = SketchItemFactory::CurrentView();
    if (saved && view != nullptr) {
        for (SorviPidLinePath* candidate : view->GetComponentsInChildren<SorviPidLinePath>(true)) {
            const core::Guid uid = GetTargetLinePathUid(*candidate);
            // The GUID alone is not enough, because lines without an id container take the one of
            // the element above them and so can share it.
            if (!uid.IsEmpty() && uid == saved->ConvertedLinePathObjectId &&
                Vector2::Distance(FirstSegmentMidpoint(*candidate), saved->ConvertedLinePathMidpoint) <
                    ConvertedMidpointTolerance) {
                path = candidate;
                break;
            }
        }
    }
    if (path == nullptr) {
        core::Logger().LogWarning((saved ? saved->Name : std::string()) + " not found");
        return nullptr;
    }
    // The saved descriptor is shared and not copied, so the ids set further down also change the
    // caller's object.
    std::shared_ptr<RoutingDescriptor> descriptor = saved;
    if (!descriptor) {
        if (!RoutingItem::CheckVectices(path->OriginalVertices)) {
            return nullptr;
        }
        descriptor = SketchItemFactory::CreateStandardDescriptor<RoutingDescriptor>(SketchItemType::Routing);
        descriptor->Vertices = path->OriginalVertices;
        const auto* colour = path->GetComponent<SorviPidColor>();
        descriptor->Color = colour != nullptr ? colour->InitialColor() : path->color();
        descriptor->LineThickness = path->Thickness;
        descriptor->ConvertedLinePathObjectId = GetTargetLinePathUid(*path);
        descriptor->ConvertedLinePathMidpoint = FirstSegmentMidpoint(*path);
    }
    // The lines below this one, taken before the sheet line goes.
    std::vector<SorviPidLinePath*> below;
    for (SorviPidLinePath* sub : path->GetComponentsInChildren<SorviPidLinePath>(true)) {
        if (sub != path) {
            below.push_back(sub);
        }
    }
    RoutingItem* routing = nullptr;
    // An id container on the line itself makes it an element of its own, whose identity the
    // routing line takes over. Without one it is a part of something above and gets a ParentUid
    // instead.
    if (const auto* ids = path->GetComponent<SorviPidIdContainer>()) {
        if (!saved || descriptor->ObjectId == descriptor->ConvertedLinePathObjectId) {
            descriptor->ObjectId = SketchItemFactory::Services().Stores.GetUid(ids->Id());
        }
        routing = SketchItemFactory::CreateSketchItem<RoutingItem>(*descriptor);
        if (routing != nullptr && !saved) {
            for (SorviPidLinePath* sub : below) {
                // A line further down may have gone already, when an earlier round of this loop
                // converted the line above it.
                if (sub->isDestroyed()) {
                    continue;
                }
                engine::SceneObject* above = sub->sceneObject().parent();
                // A line directly under a routing item is that item's drawing, so the item is only
                // hung under the new one and not converted again.
                if (auto* converted = above != nullptr ? above->GetComponent<RoutingItem>() : nullptr) {
                    if (converted != routing) {
                        converted->SetParent(routing);
                    }
                } else {
                    (void)CreateFromExistingLinePath(sub, routing->ObjectId(), nullptr);
                }
            }
        }
    } else {
        // The caller's parent comes first. Otherwise the nearest container above is asked, except
        // for a saved line with an id and no parent, which stays without one.
        if (parentUid) {
            descriptor->ParentUid = *parentUid;
        } else if (descriptor->ObjectId.IsEmpty() || !descriptor->ParentUid.IsEmpty()) {
            if (const auto* ids = path->GetComponentInParent<SorviPidIdContainer>()) {
                descriptor->ParentUid = SketchItemFactory::Services().Stores.GetUid(ids->Id());
            }
        }
        routing = SketchItemFactory::CreateSketchItem<RoutingItem>(*descriptor);
    }
    if (view != nullptr && view->ElementContainer != nullptr) {
        // The index must let go of the path before its object is destroyed, or it would keep
        // pointing at a line that is gone.
        view->ElementContainer->RemoveLinePath(path);
    }
    engine::Destroy(&path->sceneObject());
    return routing;
}

}  // namespace qzr::pid::sketch
