#pragma once

// The markup part of the annotations: the target handler on its scene object "MarkupTargetHandler", the
// screen canvas of 3D markups with its overlay camera, the markup tree kind and its container reader, and
// what the targets need of the program (cameras, sheets, tabs, the status bar).

#include <functional>
#include <memory>

#include "engine/scene/Ref.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::engine {
class Camera;
class FontLibrary;
}  // namespace qzr::engine

namespace qzr::interaction {
class IMainCameraInterface;
class IViewTargetFactory;
}  // namespace qzr::interaction
namespace qzr::trees {
class ObjectTypeRegistry;
}

namespace qzr::annotations {

class MarkupTargetHandler;
struct TargetEnvironment;

struct MarkupInstallation {
    engine::Ref<MarkupTargetHandler> Handler;
    // What the markup targets reach of the program; every target the handler, the tree's readers and the
    // view target factory make is given it. Emptied when the installation goes.
    std::shared_ptr<TargetEnvironment> Targets;
    // The targets of the views for the libraries that place their own things in them (points of
    // interest), registered in the instance locator as interaction::IViewTargetFactory.
    std::shared_ptr<interaction::IViewTargetFactory> ViewTargets;
    // The tree's kinds, where the markup kind is registered (they outlive the installation).
    trees::ObjectTypeRegistry* Kinds = nullptr;
    void Uninstall();
};

// `viewCamera` is the camera of the 3D view (none before it exists), which the markups of the 3D view draw
// over; `mainCamera` (or none: `viewCamera` moves instead) is the main camera they move and halt, which
// outlives the installation. It fills `targets`, the markup targets' environment, and keeps it. The markup
// kind goes into `kinds`, the tree's kinds, which outlive the installation; the markup panel is shown
// through `guiState`; the markups' texts take their faces from `fonts`, which outlive the installation.
MarkupInstallation InstallMarkup(interaction::IMainCameraInterface* mainCamera,
                                 std::function<engine::Camera*()> viewCamera,
                                 std::shared_ptr<TargetEnvironment> targets, trees::ObjectTypeRegistry& kinds,
                                 core::GuiStateHandler* guiState, engine::FontLibrary& fonts);

// The view targets that the markups use, made for the view a tab shows now (the 3D view, the sheet in
// front) or read from their saved form; each is given `environment`.
std::shared_ptr<interaction::IViewTargetFactory> MakeViewTargetFactory(
    std::shared_ptr<const TargetEnvironment> environment);

}  // namespace qzr::annotations
