#pragma once

// The shell's templates, registered in engine::Templates under their resource paths.

namespace qzr::engine {
class SceneObject;
}

namespace qzr::shell {

// Registers the dialog templates ("Prefabs/UI/MessageBox", ...) once; later calls do nothing.
void RegisterDialogTemplates();

// The scene object that dialogs are made under: the one named "ScreenCanvas", or none (a root).
engine::SceneObject* ScreenCanvasObject();

}  // namespace qzr::shell
