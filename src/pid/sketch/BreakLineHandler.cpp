#include "pid/sketch/BreakLineHandler.h"

#include <algorithm>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "pid/sketch/BreakLineItem.h"
#include "pid/sketch/BreakLineSearch.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/ColorDefinitions.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"

namespace qzr::pid::sketch {

namespace {

std::string Term(const std::string& key) {
    const auto* localizer = core::InstanceLocator::Resolve<platform::ITermLocalizer>();
    return localizer != nullptr ? localizer->Localize(key) : key;
}

bool HoldsBreakLine(const SorviPidLinePath& path) {
    return path.GetComponentInParent<BreakLineItem>() != nullptr ||
           path.GetComponentInChildren<BreakLineItem>(true) != nullptr;
}

// Selects the new break line three frames on, once the sheet has settled.
core::Routine SelectLater(SorviPidView* view, core::OwnerToken alive, ElementIdentifier id) {
    co_yield nullptr;
    co_yield nullptr;
    co_yield nullptr;
    if (!alive.expired()) {
        view->State().UpdateSelection({id}, true);
    }
}

}  // namespace

std::vector<SorviPidLinePath*> BreakLineHandler::DeterminePathsForBreakLine(SorviPidLinePath& path,
                                                                            RoutingItem*& routing) {
    routing = path.GetComponentInParent<RoutingItem>();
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
    const ElementIdentifier selectedObjectId = *selection.begin();
    SorviPidLinePath* path = view->ElementContainer->GetPath(selectedObjectId);
    SorviPidLinePath* clicked = view->ElementHighlighter->LastClickedLinePath;
    if (path == nullptr || clicked == nullptr) {
        return;
    }
    RoutingItem* routing = nullptr;
    const std::vector<SorviPidLinePath*> candidates = DeterminePathsForBreakLine(*path, routing);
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
    const auto indices = BreakLineSearch::ResolveBreakLinePaths(
        segments, points, static_cast<std::size_t>(at - candidates.begin()),
        view->ElementHighlighter->LastClickedLinePathCoordinate);
    if (indices.empty()) {
        return;
    }
    std::vector<SorviPidLinePath*> paths;
    paths.reserve(indices.size());
    for (std::size_t index : indices) {
        paths.push_back(candidates[index]);
    }
    auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>();
    if (boxes == nullptr) {
        return;
    }
    const auto restore = [view, alive = view->lifetimeToken(), selectedObjectId] {
        if (!alive.expired()) {
            view->State().UpdateSelection({selectedObjectId}, true);
        }
    };
    if (std::any_of(paths.begin(), paths.end(),
                    [](const SorviPidLinePath* p) { return HoldsBreakLine(*p); })) {
        boxes->ShowMessage(Term(CantBreakTerm), Term(TitleTerm), restore);
        return;
    }
    for (SorviPidLinePath* p : paths) {
        if (auto* colour = p->GetComponent<SorviPidColor>()) {
            colour->ApplyColor(ColorDefinitions::MouseOverColor());
        }
    }
    // The paths may go with the sheet while the question is open.
    std::vector<core::OwnerToken> alivePaths;
    for (const SorviPidLinePath* p : paths) {
        alivePaths.push_back(p->lifetimeToken());
    }
    const core::OwnerToken routingAlive = routing != nullptr ? routing->lifetimeToken() : core::OwnerToken();
    boxes->ShowYesNo(
        Term(QuestionTerm), Term(TitleTerm), platform::MessageBoxResult::Yes, platform::MessageBoxResult::No,
        [self = shared_from_this(), alive = view->lifetimeToken(), selectedObjectId, paths, alivePaths,
         routing, routingAlive, restore](platform::MessageBoxResult answer) {
            if (answer != platform::MessageBoxResult::Yes) {
                restore();
                return;
            }
            if (alive.expired() || std::any_of(alivePaths.begin(), alivePaths.end(),
                                               [](const core::OwnerToken& t) { return t.expired(); })) {
                return;
            }
            self->PerformBreakLine(selectedObjectId, paths, routingAlive.expired() ? nullptr : routing);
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
        descriptor->ParentUid = SorviPidUtilities::GetUid(selectedObjectId);
    }
    std::vector<std::string> names;
    bool onRouting = false;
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
    core::ExecutionController::StartRoutine(SelectLater(_view, _view->lifetimeToken(), item->ElementId));
    return item;
}

}  // namespace qzr::pid::sketch
