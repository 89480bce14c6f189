#pragma once

// A view of the 3D scene as the running program holds it: the chosen aspects of the scene (camera,
// clipping, element states, highlight, active aspects, day-night cycle) in scene coordinates, single
// precision. Every part is optional: a view restores only what it holds. Lists and maps are shared
// between the stored and the running form of a view; a clone has lists and maps of its own.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "core/time/DateTime.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"

namespace qzr::interaction::views {

// The shown state and colours of one element.
struct ElementState {
    std::optional<bool> CheckState;
    std::optional<math::types::Color32> Color;
    std::optional<std::map<std::string, math::types::Color32>> AspectColors;

    friend bool operator==(const ElementState&, const ElementState&) = default;
};

using ElementStateMap = std::map<core::Guid, ElementState>;

class IViewModel;
using ViewPtr = std::shared_ptr<IViewModel>;

// The one view record of the program: the views of configuration files, the views the user saves in
// the object tree and the project files' views all read into it, and applying a view reads from it.
class IViewModel {
public:
    virtual ~IViewModel() = default;

    std::string Name;
    std::optional<math::types::Bounds> VolumeClippingBounds;
    std::optional<bool> VolumeClippingActive;
    std::optional<math::types::Vector3> CutoutPosition;
    std::optional<bool> CutoutActive;
    std::optional<math::types::Vector3> CameraPosition;
    std::optional<math::types::Quaternion> CameraRotation;
    std::optional<math::types::Vector3> CameraTarget;
    std::shared_ptr<std::vector<std::string>> ActiveAspects;
    std::shared_ptr<ElementStateMap> ObjectProperties;
    std::optional<bool> HighlightEnabled;
    std::shared_ptr<std::vector<core::Guid>> HighlightedElements;
    std::optional<double> DayNightCycleTimeMultiplier;
    std::optional<core::DateTime> DayNightCycleStartTime;

    // A copy with lists and maps of its own; the highlight is not copied.
    virtual ViewPtr Clone() const = 0;

protected:
    IViewModel() = default;
    IViewModel(const IViewModel&) = default;
    IViewModel& operator=(const IViewModel&) = default;
    // Copies what a clone keeps into `copy`.
    void CloneInto(IViewModel& copy) const;
};

// The view that the scene fills: what the views manager makes from the current scene and what project
// files read back.
class SettingsView final : public IViewModel {
public:
    ViewPtr Clone() const override;
};

// The parts of the scene a new view keeps, as the user ticks them in the save dialog.
struct ViewAreas {
    bool Camera = true;
    bool Clipping = true;
    bool ElementStates = true;
    bool Aspects = true;
    bool Highlight = true;
    bool DayNightCycle = true;

    friend bool operator==(const ViewAreas&, const ViewAreas&) = default;
};

}  // namespace qzr::interaction::views
