/*
 * Finds, for each opaque white line path, the coloured lines close to it and asks the element
 * factory for a closer wherever two of a line's collider ends face each other across the white
 * one. FillLineGaps first removes the old closers, then passes each white path to TryToFillGap,
 * which turns its bounds into a physics query and reduces the hits to distinct top-most lines.
 * HandleIntersection then tests pairs of collider ends by gap length, direction and distance to
 * the white path. View has to be set beforehand, and Awake has to have built the layer mask, or
 * the query has no layer to search.
 */
#include "pid/view/SorviPidGapHandler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "core/state/GuiStateHandler.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid {

namespace {

// Enough for every line near one crossing; more hits than this are not looked at.
constexpr std::size_t kMaxCandidates = 4096;

// An object without a rectangle counts as lying at the origin, so it adds nothing to a sum of
// positions.
Vector2 AnchoredOf(const engine::SceneObject& object) {
    const auto* rect = object.GetComponent<engine::RectTransform>();
    return rect != nullptr ? rect->anchoredPosition() : Vector2();
}

Vector2 SizeOf(const engine::SceneObject& object) {
    const auto* rect = object.GetComponent<engine::RectTransform>();
    return rect != nullptr ? rect->sizeDelta() : Vector2();
}

// The top-most line path among the path and its ancestors.
SorviPidLinePath* TopMostLinePath(SorviPidLinePath* path) {
    // The walk goes on to the root, so an ancestor that is no line path does not end it.
    SorviPidLinePath* top = path;
    for (engine::SceneObject* up = path->sceneObject().parent(); up != nullptr; up = up->parent()) {
        if (auto* line = up->GetComponent<SorviPidLinePath>()) {
            top = line;
        }
    }
    return top;
}

// The distance to the infinite line through a segment, or to its start when the segment has no length.
float DistanceToLine(const Vector2& p, const Vector2& a, const Vector2& b) {
    const Vector2 d = b - a;
    const float length = d.magnitude();
    if (length == 0.0F) {
        return (p - a).magnitude();
    }
    // The cross product divided by the segment's length. With a = (0, 0), b = (10, 0) and p = (3,
    // 4) this is |10 * 4 - 0 * 3| / 10 = 4, and p = (25, 4) also gives 4, because the line runs on
    // past b.
    return std::abs(d.x * (p.y - a.y) - d.y * (p.x - a.x)) / length;
}

float DistanceToCollider(const Vector2& p, const engine::EdgeCollider2D& edge, const Vector2& offset) {
    // Infinity leaves the caller's running minimum unchanged, so a collider without a segment
    // never counts as near.
    if (edge.points.size() < 2) {
        return std::numeric_limits<float>::infinity();
    }
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i + 1 < edge.points.size(); ++i) {
        best = std::min(best, DistanceToLine(p, edge.points[i] + offset, edge.points[i + 1] + offset));
    }
    return best;
}

}  // namespace

// A layer mask has one bit per layer, so layer 10 becomes 1 << 10 = 1024.
void SorviPidGapHandler::Awake() {
    _layerMask = 1 << SorviPidElementHighlighter::SorviPidLayer;
}

void SorviPidGapHandler::Start() {
    if (const core::GuiStateHandler* store = GuiState;
        store != nullptr && !store->Get(core::ConfigKey::SorviPidMaxGapSize).IsNone()) {
        // Read only after the IsNone check; without a store or a stored value MaxGapSize keeps
        // what it had.
        MaxGapSize = store->GetValue<int>(core::ConfigKey::SorviPidMaxGapSize);
    }
    // A later change only replaces the limit. Closers already drawn stay as they are until the
    // gaps are filled again.
    _guiStateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            if (e.Key == core::ConfigKey::SorviPidMaxGapSize && !e.NewValue.IsNone()) {
                MaxGapSize = e.GetNewValue<int>();
            }
        },
        lifetimeToken());
}

void SorviPidGapHandler::OnDestroy() {
    // The callback captures this, so the subscription must not outlive the handler.
    if (_guiStateToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiStateToken);
        _guiStateToken.reset();
    }
}

bool SorviPidGapHandler::IsGapObject(const SorviPidLinePath& linePath) {
    const auto* part = linePath.GetComponent<SorviPidColor>();
    if (part == nullptr) {
        return false;
    }
    const math::types::Color c = part->CurrentBaseColor();
    const float dr = c.r - 1.0F;
    const float dg = c.g - 1.0F;
    const float db = c.b - 1.0F;
    const float da = c.a - 1.0F;
    // Squared distance to (1, 1, 1, 1), compared with a squared tolerance to save the root. One
    // 8-bit step in a single channel is about 0.0039 and already fails, so near-white or slightly
    // transparent lines are not taken as gaps.
    return dr * dr + dg * dg + db * db + da * da < 0.00001F * 0.00001F;
}

Vector2 SorviPidGapHandler::GetLinePathsAbsoluteAnchoredPosition(const SorviPidLinePath& linePath) {
    Vector2 sum = AnchoredOf(linePath.sceneObject());
    for (engine::SceneObject* up = linePath.sceneObject().parent(); up != nullptr; up = up->parent()) {
        // Positions of ancestors that are no line paths are left out of the sum.
        if (up->GetComponent<SorviPidLinePath>() != nullptr) {
            sum = sum + AnchoredOf(*up);
        }
    }
    return sum;
}

void SorviPidGapHandler::DeleteLineGaps() {
    if (View == nullptr || View->ElementContainer == nullptr) {
        return;
    }
    // The selection is cleared while the closers still exist, so a selected closer is released
    // before it is destroyed.
    if (View->ElementHighlighter != nullptr) {
        View->ElementHighlighter->ClearCompleteSelection(false);
    }
    View->ElementContainer->DestroyGapClosers();
}

void SorviPidGapHandler::FillLineGaps() {
    // Removing the old closers first keeps repeated calls from stacking them; it also means that
    // filling clears the selection.
    DeleteLineGaps();
    if (View == nullptr || View->ElementContainer == nullptr) {
        return;
    }
    for (SorviPidLinePath* path : View->ElementContainer->AllPaths()) {
        if (path != nullptr && !path->isDestroyed() && IsGapObject(*path)) {
            TryToFillGap(path);
        }
    }
}

void SorviPidGapHandler::TryToFillGap(SorviPidLinePath* white) {
    if (white == nullptr || white->isDestroyed() || View == nullptr) {
        return;
    }
    // Without an edge collider DistanceToPath would return infinity for each point, so no pair of
    // ends could pass.
    if (white->GetComponentsInChildren<engine::EdgeCollider2D>().empty()) {
        return;
    }
    const Vector2 anchor = AnchoredOf(white->sceneObject());
    Vector2 low = anchor - CollisionSearchOffset;
    // The margin is added on both sides: an anchor of (100, 50) with size (30, 4) and the default
    // offset of 7 gives the area (93, 43) to (137, 61). The loop below only ever widens it for the
    // child rectangles.
    Vector2 high = anchor + CollisionSearchOffset + SizeOf(white->sceneObject());
    for (engine::RectTransform* rect : white->GetComponentsInChildren<engine::RectTransform>()) {
        if (&rect->sceneObject() == &white->sceneObject()) {
            continue;
        }
        const Vector2 at = anchor + rect->anchoredPosition();
        low = Vector2(std::min(low.x, at.x - CollisionSearchOffset.x),
                      std::min(low.y, at.y - CollisionSearchOffset.y));
        const Vector2 end = at + CollisionSearchOffset + rect->sizeDelta();
        high = Vector2(std::max(high.x, end.x), std::max(high.y, end.y));
    }
    // The search runs in world space: the element container's frame carries the sheet's placement.
    const engine::Transform& frame = View->ElementContainer->transform();
    const auto a = frame.TransformPoint({low.x, low.y, 0});
    const auto b = frame.TransformPoint({high.x, high.y, 0});
    std::vector<engine::Collider2D*> hits(kMaxCandidates);
    const int count =
        engine::Physics2D::OverlapAreaNonAlloc({a.x, a.y}, {b.x, b.y}, hits, _layerMask, -1.0F, 1.0F);
    std::vector<SorviPidLinePath*> candidates;
    std::unordered_set<SorviPidLinePath*> seen;
    for (int i = 0; i < count; ++i) {
        auto* edge = dynamic_cast<engine::EdgeCollider2D*>(hits[static_cast<std::size_t>(i)]);
        if (edge == nullptr) {
            continue;
        }
        const Vector2 size = SizeOf(edge->sceneObject());
        // Width and height are added, so a 12 by 6 object (18) is dropped while a flat 30 by 0
        // line is kept.
        if (size.x + size.y < MinimumCollidedRecognitionSize) {
            continue;
        }
        auto* line = edge->GetComponent<SorviPidLinePath>();
        if (line == nullptr || IsGapObject(*line)) {
            continue;
        }
        // Hits on several branches of one line lead to the same top-most path, and the set lets it
        // through once; otherwise its gaps would be closed repeatedly.
        line = TopMostLinePath(line);
        if (seen.insert(line).second) {
            candidates.push_back(line);
        }
    }
    for (SorviPidLinePath* line : candidates) {
        // Ends of the same collider are never paired, so a line needs at least two colliders to
        // have a gap.
        if (line->GetComponentsInChildren<engine::EdgeCollider2D>().size() > 1) {
            HandleIntersection(*white, *line);
        }
    }
}

std::vector<SorviPidGapHandler::ColliderEnd> SorviPidGapHandler::ColliderEnds(const SorviPidLinePath& line) {
    std::vector<ColliderEnd> ends;
    for (SorviPidLinePath* path : line.GetComponentsInChildren<SorviPidLinePath>()) {
        // Closers are no ends of the drawn line; counting them would let new closers attach to
        // earlier ones.
        if (path->GapFiller) {
            continue;
        }
        // Points are kept relative to the given line, so its own position is left out here and
        // added by HandleIntersection.
        const Vector2 offset =
            &path->sceneObject() == &line.sceneObject() ? Vector2() : AnchoredOf(path->sceneObject());
        for (engine::EdgeCollider2D* edge : path->GetComponents<engine::EdgeCollider2D>()) {
            const auto& p = edge->points;
            if (p.size() < 2) {
                continue;
            }
            const std::size_t n = p.size();
            // Each collider adds its last point, then its first, so an even index and the next one
            // belong together; HandleIntersection relies on this order. Both directions follow the
            // collider's point order.
            ends.push_back({p[n - 1] + offset, (p[n - 1] - p[n - 2]).normalized()});
            ends.push_back({p[0] + offset, (p[1] - p[0]).normalized()});
        }
    }
    return ends;
}

float SorviPidGapHandler::DistanceToPath(const Vector2& point, const SorviPidLinePath& white) {
    const Vector2 whiteAnchor = AnchoredOf(white.sceneObject());
    float best = std::numeric_limits<float>::infinity();
    for (SorviPidLinePath* path : white.GetComponentsInChildren<SorviPidLinePath>()) {
        Vector2 offset = AnchoredOf(path->sceneObject());
        // A child's position is relative to the white path, so the white path's own anchor is
        // added to it.
        if (&path->sceneObject() != &white.sceneObject()) {
            offset = offset + whiteAnchor;
        }
        for (engine::EdgeCollider2D* edge : path->GetComponents<engine::EdgeCollider2D>()) {
            best = std::min(best, DistanceToCollider(point, *edge, offset));
        }
    }
    return best;
}

void SorviPidGapHandler::HandleIntersection(const SorviPidLinePath& white, SorviPidLinePath& line) {
    if (View == nullptr || View->UiElementFactory == nullptr) {
        return;
    }
    const std::vector<ColliderEnd> ends = ColliderEnds(line);
    const Vector2 anchor = GetLinePathsAbsoluteAnchoredPosition(line);
    const auto maxGap = static_cast<float>(MaxGapSize);
    SorviPidLinePath* target = TopMostLinePath(&line);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        for (std::size_t j = i + 1; j < ends.size(); ++j) {
            // The two ends of one collider never close a gap between themselves.
            if (i % 2 == 0 && j == i + 1) {
                continue;
            }
            // A gap exactly as long as the limit still passes.
            if ((ends[i].Point - ends[j].Point).magnitude() > maxGap) {
                continue;
            }
            // Colliders may be drawn in opposite senses, so the sign of the dot product is
            // ignored. The bound of 0.99 allows about 8 degrees between the directions.
            if (std::abs(Vector2::Dot(ends[i].Direction, ends[j].Direction)) < 0.99F) {
                continue;
            }
            // The anchor brings the line-relative ends to the white path's coordinates. With a
            // limit of 10, ends at (100, 50) and (108, 50) and a vertical white line at x = 104,
            // the gap is 8 and both distances are 4, so a closer is made.
            if (DistanceToPath(ends[i].Point + anchor, white) > maxGap ||
                DistanceToPath(ends[j].Point + anchor, white) > maxGap) {
                continue;
            }
            // The ends are handed over still relative to the line, with the anchor passed
            // separately.
            View->UiElementFactory->CreateGapCloser(line, *target, ends[i].Point, ends[j].Point, anchor);
        }
    }
}

}  // namespace qzr::pid
