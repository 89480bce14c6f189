#pragma once

// What the animation editor and player docks work with; a getter gives none while its service is not
// there: the animation service of the loaded model, the points of interest (their selection selects the
// editor's rows), the file chooser of saving and loading, the colour pickers of colour values, and the
// GUI state whose animation keys follow the docks.

#include <functional>
#include <string>

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::shell {
class ColorPickerManager;
class FileChooserManager;
}  // namespace qzr::shell

namespace qzr::tools {

class PointOfInterestController;
namespace animation {
class AnimationPersistenceManager;
}

struct AnimationPanelServices {
    std::function<animation::AnimationPersistenceManager*()> Animations;
    std::function<PointOfInterestController*()> PointsOfInterest;
    std::function<shell::FileChooserManager*()> FileChooser;
    std::function<shell::ColorPickerManager*()> ColorPickers;
    std::function<core::GuiStateHandler*()> GuiState;
};

// The file type of saved animations, which the docks' file choosers offer.
std::string AnimationFileExtension();

}  // namespace qzr::tools
