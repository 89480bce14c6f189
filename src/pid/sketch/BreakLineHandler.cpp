/*
 * Turns the clicked part of a sheet line into a break line once the user has agreed. The press
 * gathers the line's paths, splits them into runs, picks the runs to take and looks for symbols
 * between them, all before anything on the sheet is restructured. The answer to the message box
 * may come much later, so the callback holds the handler by shared pointer and checks lifetime
 * tokens before it touches the view or the paths. The line is broken first, then the symbols kept
 * in _componentsToBreak, both through PerformBreakLine, which describes the new item by path names
 * and lets the item factory build it.
 */
#include "pid/sketch/BreakLineHandler.h"

#include <algorithm>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/SceneObject.h"
#include "pid/sketch/BreakLineItem.h"
#include "pid/sketch/BreakLineSearch.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/ColorDefinitions.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"

namespace qzr::pid::sketch {

namespace {

std::string Term(const std::string& key) {
    return SketchItemFactory::Services().Program.LocalizeTerm(key);
}

// Looks both ways in the scene tree: a path taken by a break line hangs at or below the item's
// object, while a path still on the sheet may have a broken one beneath it.
bool HoldsBreakLine(const SorviPidLinePath& path) {
    return path.GetComponentInParent<BreakLineItem>() != nullptr ||
           path.GetComponentInChildren<BreakLineItem>(true) != nullptr;
}

// Selects the new break line three frames on, once the sheet has settled.
core::Routine SelectLater(SorviPidView* view, core::OwnerToken alive, ElementIdentifier id) {
    co_yield nullptr;
    co_yield nullptr;
    co_yield nullptr;
    // The view is held as a raw pointer across three frames and may be gone by now, so the token
    // decides before it is touched. The parameters are taken by value because the coroutine
    // outlives its caller's locals.
    if (!alive.expired()) {
        view->State().UpdateSelection({id}, true);
    }
}

// The identifier containers of the colliders within a unit of the point, without those of the excluded
// paths, in the order the colliders were switched on.
std::vector<SorviPidIdContainer*> GetContainerHits(Vector2 point,
                                                   const std::vector<SorviPidLinePath*>& excluded) {
    static constexpr std::size_t BufferSize = 256;
    std::vector<engine::Collider2D*> buffer(BufferSize, nullptr);
    // The last argument is a bit mask, hence the shift of the layer number. The returned count
    // bounds the index into the buffer, so colliders beyond 256 are not considered.
    const int count = engine::Physics2D::OverlapCircleNonAlloc(
        point, 1.0F, buffer, 1 << SorviPidElementHighlighter::SorviPidLayer);
    std::vector<SorviPidIdContainer*> out;
    for (int i = 0; i < count; ++i) {
        engine::Collider2D* collider = buffer[static_cast<std::size_t>(i)];
        if (collider == nullptr) {
            continue;
        }
        const auto* line = collider->GetComponentInChildren<SorviPidLinePath>();
        if (line != nullptr && std::find(excluded.begin(), excluded.end(), line) != excluded.end()) {
            continue;
        }
        // A container with several colliders in the circle is listed once for each of them, so
        // callers must cope with repeats.
        if (auto* ids = collider->GetComponentInParent<SorviPidIdContainer>()) {
            out.push_back(ids);
        }
    }
    return out;
}

}  // namespace

std::vector<std::vector<SorviPidLinePath*>> BreakLineHandler::DetermineComponentsConnectedToBreakLineSegments(
    const std::vector<SorviPidLinePath*>& candidates, const std::vector<std::vector<std::size_t>>& segments,
    const std::vector<std::size_t>& relevant) {
    std::vector<std::vector<SorviPidLinePath*>> out;
    // A symbol has to lie between two runs, so with fewer than two there is nothing to look for.
    if (relevant.size() < 2) {
        return out;
    }
    std::vector<BreakLineSearch::Path> points;
    points.reserve(candidates.size());
    for (const SorviPidLinePath* candidate : candidates) {
        points.push_back(candidate->OriginalVertices);
    }
    // The paths of the runs themselves also have colliders at these points. Without leaving them
    // out, the line would be found as a symbol between its own runs.
    std::vector<SorviPidLinePath*> excluded;
    std::vector<std::vector<Vector2>> ends;
    for (std::size_t s : relevant) {
        for (std::size_t index : segments[s]) {
            excluded.push_back(candidates[index]);
        }
        ends.push_back(BreakLineSearch::ResolvEdgepointsOfSegment(segments[s], points));
    }
    // Each pair of runs is compared once, end against end, and a container counts when it is hit
    // near both. Take p3 from x 70 to 100, p4 from 110 to 140 and a valve drawn from 100 to 110:
    // the valve is hit at 100 and at 110 and is kept. If p4 is not among the relevant runs, its
    // end is never probed and the valve stays out.
    for (std::size_t i = 0; i < ends.size(); ++i) {
        for (std::size_t j = i + 1; j < ends.size(); ++j) {
            for (const Vector2& p : ends[i]) {
                const auto nearP = GetContainerHits(p, excluded);
                for (const Vector2& q : ends[j]) {
                    for (SorviPidIdContainer* container : GetContainerHits(q, excluded)) {
                        if (std::find(nearP.begin(), nearP.end(), container) == nearP.end()) {
                            continue;
                        }
                        auto paths = container->GetComponentsInChildren<SorviPidLinePath>(true);
                        // Lists without a path are dropped here, which is what lets the later code
                        // call front() on a component unchecked.
                        if (!paths.empty()) {
                            out.push_back(std::move(paths));
                        }
                    }
                }
            }
        }
    }
    return out;
}

std::vector<SorviPidLinePath*> BreakLineHandler::DeterminePathsForBreakLine(SorviPidLinePath& path,
                                                                            RoutingItem*& routing) {
    // A routing line spreads its paths below its own object, so the search starts there; otherwise
    // it starts at the element's path and takes what hangs below it.
    routing = RoutingFactory::GetRoutingFromLinePath(&path);
    const engine::SceneObject& root = routing != nullptr ? routing->sceneObject() : path.sceneObject();
    std::vector<SorviPidLinePath*> out;
    for (SorviPidLinePath* candidate : root.GetComponentsInChildren<SorviPidLinePath>(true)) {
        if (!candidate->IsEmptyPath()) {
            out.push_back(candidate);
        }
    }
    return out;
}

void BreakLineHandler::TryPerformBreakLine() {
    SorviPidView* view = _view;
    if (view == nullptr || view->ElementContainer == nullptr || view->ElementHighlighter == nullptr) {
        return;
    }
    const auto& selection = view->SelectedElements();
    if (selection.size() != 1) {
        return;
    }
    // Copied out, because the selection is cleared further down while the identifier is still
    // needed for restoring it and as the break line's parent.
    const ElementIdentifier selectedObjectId = *selection.begin();
    SorviPidLinePath* path = view->ElementContainer->GetPath(selectedObjectId);
    SorviPidLinePath* clicked = view->ElementHighlighter->LastClickedLinePath;
    if (path == nullptr || clicked == nullptr) {
        return;
    }
    RoutingItem* routing = nullptr;
    const std::vector<SorviPidLinePath*> candidates = DeterminePathsForBreakLine(*path, routing);
    // Kept parallel to the candidates: the search works on positions, and the indices it returns
    // are used to look up the paths again.
    std::vector<BreakLineSearch::Path> points;
    points.reserve(candidates.size());
    for (const SorviPidLinePath* candidate : candidates) {
        points.push_back(candidate->OriginalVertices);
    }
    const auto segments = BreakLineSearch::DetermineSegments(points);
    view->State().ClearSelection(true);
    const auto at = std::find(candidates.begin(), candidates.end(), clicked);
    if (at == candidates.end()) {
        return;
    }
    std::vector<std::size_t> relevant;
    // The click position decides the direction. On p3 from x 70 to 100, a click at 73 has its far
    // end at 100 and takes p3 and p4; a click at 97 has it at 70 and takes p1, p2 and p3.
    const auto indices = BreakLineSearch::ResolveBreakLinePaths(
        segments, points, static_cast<std::size_t>(at - candidates.begin()),
        view->ElementHighlighter->LastClickedLinePathCoordinate, &relevant);
    _componentsToBreak = DetermineComponentsConnectedToBreakLineSegments(candidates, segments, relevant);
    if (indices.empty()) {
        return;
    }
    std::vector<SorviPidLinePath*> paths;
    paths.reserve(indices.size());
    for (std::size_t index : indices) {
        paths.push_back(candidates[index]);
    }
    auto* boxes = SketchItemFactory::Services().Program.Messagebox();
    if (boxes == nullptr) {
        return;
    }
    const auto restore = [view, alive = view->lifetimeToken(), selectedObjectId] {
        if (!alive.expired()) {
            view->State().UpdateSelection({selectedObjectId}, true);
        }
    };
    // The line's paths and the symbols' paths are checked, coloured and watched together, but
    // `paths` stays separate since the symbols get break lines of their own. A path may occur
    // twice here, which does no harm to these steps.
    std::vector<SorviPidLinePath*> all = paths;
    for (const auto& component : _componentsToBreak) {
        all.insert(all.end(), component.begin(), component.end());
    }
    // One path that already belongs to a break line refuses the whole operation, symbols included.
    if (std::any_of(all.begin(), all.end(), [](const SorviPidLinePath* p) { return HoldsBreakLine(*p); })) {
        boxes->ShowMessage(Term(CantBreakTerm), Term(TitleTerm), restore);
        return;
    }
    for (SorviPidLinePath* p : all) {
        if (auto* colour = p->GetComponent<SorviPidColor>()) {
            colour->ApplyColor(ColorDefinitions::MouseOverColor());
        }
    }
    // The paths may go with the sheet while the question is open.
    std::vector<core::OwnerToken> alivePaths;
    for (const SorviPidLinePath* p : all) {
        alivePaths.push_back(p->lifetimeToken());
    }
    // Watched apart from the paths: a routing line that has gone does not stop the break, it is
    // just passed on as null.
    const core::OwnerToken routingAlive = routing != nullptr ? routing->lifetimeToken() : core::OwnerToken();
    // shared_from_this needs the handler to be owned by a shared_ptr; a handler on the stack would
    // throw here. The captured pointer keeps _componentsToBreak alive until the answer.
    boxes->ShowYesNo(
        Term(QuestionTerm), Term(TitleTerm), platform::MessageBoxResult::Yes, platform::MessageBoxResult::No,
        [self = shared_from_this(), alive = view->lifetimeToken(), selectedObjectId, paths, alivePaths,
         routing, routingAlive, restore](platform::MessageBoxResult answer) {
            if (answer != platform::MessageBoxResult::Yes) {
                restore();
                return;
            }
            // One lost path is enough to give up, since the runs were worked out for the full set.
            if (alive.expired() || std::any_of(alivePaths.begin(), alivePaths.end(),
                                               [](const core::OwnerToken& t) { return t.expired(); })) {
                return;
            }
            self->PerformBreakLine(selectedObjectId, paths, routingAlive.expired() ? nullptr : routing);
            // Each symbol between the runs becomes a break line of its own; one found between several
            // pairs of runs is broken once.
            for (const auto& component : self->_componentsToBreak) {
                if (HoldsBreakLine(*component.front())) {
                    continue;
                }
                // Without an identifier container the symbol is broken off with the empty
                // identifier, which leaves the descriptor without a parent set here.
                const auto* ids = component.front()->GetComponentInParent<SorviPidIdContainer>();
                self->PerformBreakLine(ids != nullptr ? ids->Id() : ElementIdentifier::Empty, component,
                                       nullptr);
            }
        });
}

BreakLineItem* BreakLineHandler::PerformBreakLine(const ElementIdentifier& selectedObjectId,
                                                  const std::vector<SorviPidLinePath*>& segment,
                                                  RoutingItem* routing) {
    if (_view == nullptr || segment.empty()) {
        return nullptr;
    }
    auto descriptor =
        SketchItemFactory::CreateStandardDescriptor<BreakLineDescriptor>(SketchItemType::BreakLine);
    if (selectedObjectId != ElementIdentifier::Empty) {
        descriptor->ParentUid = SketchItemFactory::Services().Stores.GetUid(selectedObjectId);
    }
    std::vector<std::string> names;
    bool onRouting = false;
    // Paths are handed over by object name, so the same descriptor can rebuild the break line on a
    // freshly read sheet, where the old pointers mean nothing. One path on a routing line is
    // enough to treat the whole break as such.
    for (const SorviPidLinePath* path : segment) {
        names.push_back(path->sceneObject().name());
        onRouting = onRouting || path->Routing;
    }
    descriptor->PathNames = names;
    auto* item = SketchItemFactory::CreateSketchItem<BreakLineItem>(*descriptor);
    if (const auto& clear = SketchItemFactory::Services().ClearUndoHistory) {
        clear(*_view);
    }
    if (item == nullptr) {
        return nullptr;
    }
    if (routing != nullptr || onRouting) {
        // The routing line carries the break line's identity.
        SorviPidSketchItems::Of(*_view).Remove(item);
    }
    // Selection is delayed and by identifier, so it also runs for an item just taken out of the
    // sheet's item list.
    core::ExecutionController::StartRoutine(SelectLater(_view, _view->lifetimeToken(), item->ElementId));
    return item;
}

}  // namespace qzr::pid::sketch
