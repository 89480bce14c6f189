#pragma once

// Which kinds of objects may be added in the current tab view: the add-object menu offers a kind only when
// the dependency table lets the selected object hold it and it is available here. Every question is
// answered anew from the kinds' rules, the tab that is in front and the device.

#include <functional>
#include <map>

#include "interaction/input/UiIds.h"
#include "trees/ObjectTypes.h"

namespace qzr::trees {

class ObjectAvailabilityMapping {
public:
    using TabViewType = interaction::TabViewType;

    // What the rules ask of the program: the view type of the selected tab (the 3D tab when none is
    // known), whether it runs on a desktop system and whether the device has a camera.
    struct Environment {
        std::function<TabViewType()> CurrentTab;
        bool Desktop = true;
        std::function<bool()> HasCamera;
    };

    explicit ObjectAvailabilityMapping(Environment environment);

    // Recomputes the map for `parentType` and answers for `type`.
    bool IsAvailable(ObjectTypes type, ObjectTypes parentType);
    void RefreshMapping(ObjectTypes parentType);
    // Recomputes for the model root and logs "Object availability missing for ObjectTypes: " with each
    // kind that has no entry.
    void CheckError();

    void SetCurrentTab(std::function<TabViewType()> currentTab) {
        _environment.CurrentTab = std::move(currentTab);
    }
    const std::map<ObjectTypes, bool>& Mapping() const { return _availabilityMapping; }

private:
    std::map<ObjectTypes, bool> _availabilityMapping;
    Environment _environment;
};

}  // namespace qzr::trees
