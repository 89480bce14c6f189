/*
 * Passes each tab change to the render controller by casting the shell's tab kind to the
 * renderer's own enum, so the numbers of both must agree; the assertions stop the build when Root,
 * Sketch or SorviPid differ.
 */
#include "app/ui/ThreeDViewTabs.h"

#include "model/render/RenderController.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::app {

namespace {

using model::render::RenderController;

static_assert(RenderController::RootTab ==
              static_cast<RenderController::TabViewType>(shell::TabViewType::Root));
static_assert(RenderController::SketchTab ==
              static_cast<RenderController::TabViewType>(shell::TabViewType::Sketch));
static_assert(RenderController::SorviPidTab ==
              static_cast<RenderController::TabViewType>(shell::TabViewType::SorviPid));

}  // namespace

void FollowTabsInThreeDView(shell::TabButtonController& tabs) {
    tabs.OnTabChanged.Subscribe([](const shell::TabChangedEventArgs& e) {
        // A change that leaves no tab is reported as Root.
        const shell::TabViewType kind =
            e.NewValue != nullptr ? e.NewValue->ViewType() : shell::TabViewType::Root;
        RenderController::OnTabChanged(static_cast<RenderController::TabViewType>(kind));
    });
}

}  // namespace qzr::app
