#pragma once

// The walk mode's panel of additional objects: the object files the package offers (a click imports one
// as an avatar to place), the walk and collision switches, and deleting or grounding the avatar that has
// the focus.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Component.h"
#include "shell/IAvatarController.h"
#include "shell/ModelSources.h"

class QEvent;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::model {
class ObjectRepository;
}

namespace qzr::shell {

class IAvatarController;
class UiToggle;

// One built-in entry: a figure or vehicle that the user drags into the 3D view, where the avatar controller
// places it.
// Lays a blocker over the screen whose press, drags and release go to the avatar controller, so that the
// avatar being picked up (an imported object, say) follows the pointer until the user lets go; the
// blocker goes with the release.
void FollowPointerWithPickup(AvatarSource avatars);
// The same with the avatar controller registered now.
void FollowPointerWithPickup();

class AvatarListItem : public QObject {
public:
    // A drag of the entry picks its figure up in the controller of `avatars`.
    AvatarListItem(QWidget* parent, AvatarCharacterType id, const std::string& caption, AvatarSource avatars);

    AvatarCharacterType Id;
    QToolButton* Toggle = nullptr;
    // Switches the entry's toggle off without running its handler (the avatar controller calls it once
    // the figure is placed).
    void ReleaseToggle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AvatarSource _avatars;
    QPoint _pressed;
    bool _pressing = false;
    bool _dragging = false;
};

// The floating control of the selected avatar: over the 3D view at the avatar's screen point while
// exactly one avatar is selected, the camera is not walking and the 3D viewer or the sketch mode is on.
class AvatarControl : public engine::Component {
public:
    // Stands over the selected avatar in the picture of `camera`, the main camera (none: it stays hidden),
    // which outlives the component; the avatar is the one selected in `avatars`, and the view mode is read
    // from `guiState`.
    AvatarControl(QWidget* parent, const interaction::IMainCameraInterface* camera, AvatarSource avatars,
                  GuiStateSource guiState);

    QPointer<QWidget> Container;

protected:
    void LateUpdate() override;
    void OnDestroy() override;

private:
    const interaction::IMainCameraInterface* _camera;
    AvatarSource _avatars;
    GuiStateSource _guiState;
};

// One custom row: the name of a package object.
class AvatarCustomListItem {
public:
    // A click imports the object and picks it up in the controller of `avatars`.
    AvatarCustomListItem(QWidget* parent, const std::string& name, AvatarSource avatars);
    std::string Name;
    QPushButton* TextElement = nullptr;
    void OnClick();

private:
    AvatarSource _avatars;
};

class AvatarListController : public engine::Component {
public:
    // The panel's widgets go into `parent`'s layout; they act on the controller of `avatars` and switch the
    // flight mode in `guiState`.
    AvatarListController(QWidget* parent, AvatarSource avatars, GuiStateSource guiState);
    ~AvatarListController() override;

    UiToggle* WalkModeToggle = nullptr;
    UiToggle* CollisionModeToggle = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* MoveToGroundButton = nullptr;
    QPointer<QWidget> CustomListItemParent;

    void Load(const model::ObjectRepository& repository);
    const std::vector<std::unique_ptr<AvatarCustomListItem>>& CustomItems() const { return _custom; }
    const std::vector<QPointer<AvatarListItem>>& BuiltInItems() const { return _builtIn; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void FocusChanged(bool focused);
    void OnWalkMode(bool on);

    QVBoxLayout* _customLayout = nullptr;
    std::vector<std::unique_ptr<AvatarCustomListItem>> _custom;
    std::vector<QPointer<AvatarListItem>> _builtIn;
    AvatarSource _avatarSource;
    GuiStateSource _guiState;
    IAvatarController* _avatars = nullptr;
    core::Event<bool>::Token _focusToken = 0;
    core::GuiStateHandler::ChangedEvent::Token _stateToken = 0;
};

}  // namespace qzr::shell
