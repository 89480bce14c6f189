#pragma once

// The side menus' collapsible groups and the view mode's hold on them. The groups of a menu behave as an
// accordion through their controller: expanding one expands the top menu and collapses every other group
// that is not sticky; opening a sub-panel closes the other open panels. Mode activators and menu
// switchers show the menus and groups that belong to the current view mode.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/state/ConfigKey.h"
#include "core/state/ModeType.h"
#include "engine/scene/Component.h"
#include "interaction/input/UiIds.h"
#include "shell/ModelSources.h"
#include "shell/ui/MenuItems.h"

namespace qzr::shell {

enum class IMenuGroupType : std::int32_t {
    Undefined = -1,
    File = 1,
    Comment = 3,
    Configuration = 4,
    Performance = 5,
    Search = 6,
    Avatars = 7,
    Attributes = 8,
    LineTracking = 9,
    ColorizeObject = 10,
    ProjectTreeView = 11,
    Views = 12,
    Clipping = 13,
    Aspects = 14,
    SketchObjectProperties = 15,
    SketchPalette = 16,
    Measure = 17,
    Packages = 18,
    ClashDetection = 19,
    ColorizePidObject = 20,
    SorviPidTextMarker = 21,
    CustomAttributes = 22,
    SorviPidLineGap = 23,
    SVGComment = 24,
    SketchTree = 25,
    ProjectionSphere = 26,
    Ticketing = 27,
    Markup = 28,
    SprayMode = 29,
    Tree = 30,
    MenuTabs = 31,
    Workflow = 32,
    ColorizePidSketchLayer = 33,
};

class IMenuGroup {
public:
    virtual ~IMenuGroup() = default;
    // Another group of `type` was expanded (`val`) or collapsed.
    virtual void OnMenuGroupChange(IMenuGroupType type, bool val) = 0;
};

// A group that expands and collapses, and shows only in some modes.
class IExpandableMenuGroup {
public:
    virtual ~IExpandableMenuGroup() = default;
    virtual bool IsExpanded() const = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsVisibleAndExpanded() const = 0;
};

class IModeActivatorTarget {
public:
    virtual ~IModeActivatorTarget() = default;
    virtual void HandleActivationChanged(bool active) = 0;
};

class TopMenuButtonController;
class ShowSubPanelButton;

class MenuGroupsController : public engine::Component {
public:
    explicit MenuGroupsController(TopMenuButtonController* topMenu = nullptr) : TopMenuController(topMenu) {}
    TopMenuButtonController* TopMenuController;

    void RegisterMenuGroup(IMenuGroup* group);
    void UnregisterMenuGroup(IMenuGroup* group);
    void OnMenuGroupChange(IMenuGroupType type, bool val);
    void CloseAllMenus(IMenuGroup* incoming);
    void CloseAllMenus();
    const std::vector<IMenuGroup*>& Groups() const { return _groups; }

private:
    std::vector<IMenuGroup*> _groups;
};

class AbstractMenuGroup : public engine::Component, public IMenuGroup, public IExpandableMenuGroup {
public:
    IMenuGroupType Type = IMenuGroupType::Undefined;
    bool Sticky = false;
    bool OpenAtStartup = false;
    MenuGroupsController* Controller = nullptr;

    void OnMenuGroupChange(IMenuGroupType type, bool val) override;
    virtual void SetIsExpanded(bool value) = 0;
    bool IsVisibleAndExpanded() const override { return IsVisible() && IsExpanded(); }

protected:
    void Start() override;
    void OnDestroy() override;
};

// A group with a header button that expands and collapses its content. Until a mode activates it, it
// counts as not visible.
class WidgetMenuGroup : public AbstractMenuGroup, public IModeActivatorTarget {
public:
    // `header` toggles the group; `content` is what it shows while expanded.
    WidgetMenuGroup(QAbstractButton* header, QWidget* content);

    QPointer<QAbstractButton> Header;
    QPointer<QWidget> Content;
    QPointer<QWidget> CollapsedHeader;
    // The group's resize handle, shown only while the group is shown and may be resized.
    QPointer<QWidget> PanelSlider;
    QPointer<QWidget> FocusOn;
    bool AllowResizeInitialValue = true;

    bool IsExpanded() const override { return _expanded; }
    void SetIsExpanded(bool value) override { SetState(value); }
    bool IsVisible() const override { return _modeActivated; }

    void HandleActivationChanged(bool active) override;
    virtual void SetState(bool expanded);
    void ToggleState() { SetState(!IsExpanded()); }
    void OnExpandButtonClick() { SetState(true); }
    void OnCollapseButtonClick() { SetState(false); }
    bool AllowResize() const { return _allowResize; }
    void SetAllowResize(bool value);
    void UpdateVisibilityStates();

protected:
    void Start() override;

private:
    bool _expanded = false;
    bool _modeActivated = false;
    bool _allowResize = true;
};

// A group bound both ways to the boolean key of its element identifier.
class ConfigWidgetMenuGroup : public WidgetMenuGroup {
public:
    ConfigWidgetMenuGroup(QAbstractButton* header, QWidget* content, interaction::UIID id);
    interaction::UIID UIID;
    bool Inverse = false;

    void SetState(bool expanded) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::uint64_t _token = 0;
    bool _listening = false;
};

// A button elsewhere in the menu that opens or closes a group, then gives the focus to a field.
class WidgetMenuControlButton : public engine::Component {
public:
    WidgetMenuControlButton(QAbstractButton* button, WidgetMenuGroup* group);
    WidgetMenuGroup* MenuGroup;
    QPointer<QWidget> FocusOn;
};

// A group whose content is a pop-up lifted onto the screen canvas while it is open.
class SubPanelMenuGroup : public AbstractMenuGroup {
public:
    explicit SubPanelMenuGroup(QWidget* popup) : Popup(popup) {}
    QPointer<QWidget> Popup;
    QPointer<QWidget> RootCanvas;
    std::function<void(bool)> OnExpand;

    bool IsExpanded() const override { return _expanded; }
    void SetIsExpanded(bool value) override;
    bool IsVisible() const override { return true; }
    void ToggleOpenClosePopup();
    void OnCloseButtonClick() { ToggleOpenClosePopup(); }

protected:
    void Start() override;

private:
    QPointer<QWidget> _home;
    bool _expanded = false;
};

// A button that opens a pop-up sub-panel beside it on the screen canvas and closes the other menus.
class ShowSubPanelButton : public engine::Component, public IMenuGroup {
public:
    ShowSubPanelButton(QAbstractButton* button, QWidget* popup);

    QPointer<QAbstractButton> Button;
    QPointer<QWidget> Popup;
    QPointer<QWidget> RootCanvas;
    float OffsetY = 0.0F;

    void OnMenuGroupChange(IMenuGroupType, bool) override {}
    bool IsExpanded() const { return _expanded; }
    bool IsVisible() const { return true; }
    bool IsVisibleAndExpanded() const { return IsExpanded(); }
    void OnPanelButtonClick();
    // Closes the pop-up one frame later.
    void ClosePopup();
    void SetState(bool open);

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    MenuGroupsController* _controller = nullptr;
    bool _expanded = false;
    core::RoutineHandle _closing;
};

// A sub-panel whose pop-up offers a choice: choosing shows the choice's text on the button and closes it.
class ShowToggleGroupButton : public ShowSubPanelButton {
public:
    using ShowSubPanelButton::ShowSubPanelButton;

    void SelectAndClose(const QString& caption);

protected:
    void Start() override;

private:
    QString _fallback;
};

// Collapses and expands the top menu bar, follows a GUI state key for it, and hides the bar where it is
// not narrower than the screen.
class TopMenuButtonController : public engine::Component, public IModeActivatorTarget {
public:
    // The visibility key is written into `guiState`.
    TopMenuButtonController(QWidget* topMenu, QAbstractButton* expandButton, QAbstractButton* collapseButton,
                            GuiStateSource guiState);

    QPointer<QWidget> TopMenu;
    QPointer<QAbstractButton> ExpandButton;
    QPointer<QAbstractButton> CollapseButton;
    bool InitialMenuState = true;
    core::ConfigKey VisibilityKey = core::ConfigKey::Unknown;

    bool IsExpanded() const { return _expanded; }
    void SetIsExpanded(bool value);
    bool VisibleByMenuActivator() const { return _visibleByMenuActivator; }
    void SetVisibleByMenuActivator(bool value);
    bool VisibleByModeActivator() const { return _visibleByModeActivator; }
    void SetVisibleByModeActivator(bool value);
    void HandleActivationChanged(bool active) override { SetVisibleByModeActivator(active); }
    void OnCollapseButtonClick() { SetIsExpanded(false); }
    void OnExpandButtonClick() { SetIsExpanded(true); }
    void UpdateVisibility();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool _expanded = true;
    bool _visibleByMenuActivator = true;
    bool _visibleByModeActivator = true;
    GuiStateSource _guiState;
    std::uint64_t _token = 0;
    bool _listening = false;
};

// The menu element activator of the top menu: drives the bar's own flag instead of hiding an object.
class TopMenuButtonActivator : public MenuItemActivator {
public:
    TopMenuButtonActivator(interaction::UIID id, TopMenuButtonController* controller)
        : MenuItemActivator(id), Controller(controller) {}
    TopMenuButtonController* Controller;

    void SetActiveState(bool newValue) override;

protected:
    void HideOnAttach() override;
};

// Shows its object (or tells its target) whether it belongs to the current view mode.
class ModeObjectActivator : public engine::Component {
public:
    // Active in the given modes, starting from the mode `guiState` holds; with a target, the target is told
    // instead of the object shown or hidden.
    ModeObjectActivator(const std::vector<core::ModeType>& activeIn, GuiStateSource guiState,
                        IModeActivatorTarget* target = nullptr);

    bool ThreeD = false;
    bool SorviPid = false;
    bool SketchMode = false;
    bool DocumentMode = false;
    bool DrawingMode = false;
    bool Screenshot = false;
    bool Photo = false;
    bool Drawing = false;
    IModeActivatorTarget* Target = nullptr;

    void OnChange(core::ModeType mode);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    GuiStateSource _guiState;
    std::uint64_t _token = 0;
};

// Shows the one menu that belongs to the current view mode.
class MenuSwitcher : public engine::Component {
public:
    // Starts from the mode `guiState` holds.
    explicit MenuSwitcher(GuiStateSource guiState) : _guiState(std::move(guiState)) {}

    engine::SceneObject* Default3DViewer = nullptr;
    engine::SceneObject* SketchMenu = nullptr;
    engine::SceneObject* PdfMenu = nullptr;
    engine::SceneObject* SorviPidMenu = nullptr;
    engine::SceneObject* WorkflowsMenu = nullptr;

    void SwitchMenu(core::ModeType mode);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    GuiStateSource _guiState;
    std::uint64_t _token = 0;
};

}  // namespace qzr::shell
