#pragma once

// The scene the viewer starts with: the main camera, which shows the last picture of the 3D view, the
// camera that draws the model on demand, the sun, and the renderer's controllers; with a model package
// given (core::Globals::LoadedProjectPath), the start-up that opens it. Later start-up steps add the user
// interface to it.

#include <functional>
#include <memory>
#include <string>

#include "app/MenuCommandTable.h"
#include "shell/CommandTable.h"

namespace qzr::core {
class ExecutionController;
}
namespace qzr::engine {
class Camera;
class FontLibrary;
}  // namespace qzr::engine
namespace qzr::interaction::views {
class ModelStatsOverlay;
}
namespace qzr::interaction {
class CameraFittingController;
class MainCameraController;
class Selection;
}  // namespace qzr::interaction
namespace qzr::model::render {
class QualityController;
}
namespace qzr::trees {
class ObjectTypeRegistry;
}
namespace qzr::tools::vr {
class VrController;
}

namespace qzr::app {

class Setup;

// What the start scene hands the window: its main camera, the program's selection, the camera rig's main
// camera controller and its camera fitting (the last three owned by the 3D view's interaction rig, which
// lives as long as the scene; the window hands them to the user interfaces that read, move or fit the
// camera).
struct StartScene {
    engine::Camera* Camera = nullptr;
    interaction::Selection* Selection = nullptr;
    interaction::MainCameraController* MainCamera = nullptr;
    interaction::CameraFittingController* Fitting = nullptr;
    // The VR mode switch of the run, whose 2D interface the window hides while VR is on.
    tools::vr::VrController* Vr = nullptr;
    // The render quality of the run (which the settings set and show); it goes with the scene.
    std::function<model::render::QualityController*()> Quality;
    // The kinds of tree objects of the run (handed to CreateStartScene): every start-up's trees and the
    // window's panels register theirs in it.
    trees::ObjectTypeRegistry* Kinds = nullptr;
    // The job executor of the run (handed to CreateStartScene), which the 3D view's frames step and the
    // start-ups queue their jobs on.
    core::ExecutionController* Executor = nullptr;
    // The fonts of the run (handed to CreateStartScene), which every text of the scene and the window takes
    // its faces from.
    engine::FontLibrary* Fonts = nullptr;
    // The start-up of the package being opened or open, which holds what the libraries installed for it;
    // null on the start screen and once the scene has gone.
    std::function<Setup*()> OpenSetup;
    // The command table of the run, through which the menus and the hotkeys run their commands; the
    // window's installers and the start-ups set their rows in it. The scene's objects and the window hold
    // it, so this object is kept until both have gone.
    std::unique_ptr<shell::CommandTable> Commands;
    // The statistics overlay of the 3D view's aids, whose text and loading fill the window's overlays
    // show; null once the scene has gone.
    std::function<const interaction::views::ModelStatsOverlay*()> Stats;
};

// Creates the start scene in the current scene and returns its main camera, selection, main camera
// controller and camera fitting. It also hands the device class to the worker pool and switches the parallel
// loops on, so the window layer installs its screen information before it calls this. `kinds` is the
// registry of the tree objects' kinds of the run, `executor` its job executor and `fonts` its font library,
// which every start-up's texts take their faces from: all outlive the scene and the window.
StartScene CreateStartScene(trees::ObjectTypeRegistry& kinds, core::ExecutionController& executor,
                            engine::FontLibrary& fonts);

// Adds the start-up that opens the package at `path` to the start scene (once a start screen has chosen
// it). A start-up that failed without a trace makes way for it: it goes at the end of this frame and the
// new one comes in the next (run by the job executor, which must outlive start-ups: the window makes
// it). False when the start scene does not exist or a package is already being opened or open.
bool OpenModel(const std::string& path);

// The getters of the open package's services that the menu's commands act on: each answers the service of
// the start-up that is open when it is called (none without one).
MenuCommandServices OpenPackageMenuServices();

}  // namespace qzr::app
