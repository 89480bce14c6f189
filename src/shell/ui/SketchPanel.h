#pragma once

// The create toggles of the P&ID sheets' sketch panel: switching one on starts the create mode of its
// item type on the sheet in front, switching it off ends it, and every toggle follows the create mode
// when something else changes it (an item placed, a line finished, a right click).

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/scene/Component.h"
#include "shell/SketchPanelModes.h"
#include "shell/ui/MenuGroups.h"

class QAbstractButton;
class QLayout;
class QWidget;

namespace qzr::shell {

class UiToggle;

// The create modes of the sheets' sketches (none while no sheets are open).
using SketchCreateModesSource = std::function<IPidSketchCreateModes*()>;

class CreateSketchToggle final : public engine::Component {
public:
    CreateSketchToggle(UiToggle* toggle, std::int32_t type, SketchCreateModesSource modes)
        : _toggle(toggle), _modes(std::move(modes)), Type(type) {}

    void OnToggleButtonClick(bool on);
    // The create mode announced on the message bus.
    void OnSketchMode(std::int32_t type);

protected:
    void Start() override;

private:
    UiToggle* _toggle = nullptr;
    SketchCreateModesSource _modes;

public:
    const std::int32_t Type;
};

// The rotate toggle: on, the selected item on the sheet in front shows its rotate and mirror handles
// instead of its resize handles. It follows the rotate mode when something else ends it (a closed tab).
class CreateSketchRotateToggle final : public engine::Component {
public:
    CreateSketchRotateToggle(UiToggle* toggle, SketchCreateModesSource modes)
        : _toggle(toggle), _modes(std::move(modes)) {}

    void OnToggleButtonClick(bool on);
    // The rotate mode announced on the message bus.
    void OnRotateMode(bool rotate);
    // Interactable (and shown in full colour) or not.
    void ShowButton(bool show);

protected:
    void Start() override;

private:
    UiToggle* _toggle = nullptr;
    SketchCreateModesSource _modes;
};

// The sheet menu's sketch group, bound to the GUI state SorviPidShowSketchObjectsPanel: expanding or
// collapsing it stores the state, and the state set elsewhere (the sketch's close button) expands or
// collapses it. It is the menu's widget group with that binding, not a separate component beside it.
class ToggleSketchPanel final : public ConfigWidgetMenuGroup {
public:
    ToggleSketchPanel(QAbstractButton* header, QWidget* content);
};

// The create toggles (rectangle, circle, routing line, valve), the rotate toggle and the break line button
// in the panel's widget, their parts under `parent`; they act on the create modes `modes` answers.
void AddPidSketchCreateToggles(engine::SceneObject* parent, QWidget* widget, QLayout* layout,
                               const SketchCreateModesSource& modes);

}  // namespace qzr::shell
