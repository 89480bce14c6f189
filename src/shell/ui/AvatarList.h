#pragma once

// The walk mode's panel of additional objects: the object files the package offers (a click imports one
// as an avatar to place), the walk and collision switches, and deleting or grounding the avatar that has
// the focus.

#include <QPointer>

#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Component.h"

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace qzr::model {
class ObjectRepository;
}

namespace qzr::shell {

class IAvatarController;
class UiToggle;

// One custom row: the name of a package object.
class AvatarCustomListItem {
public:
    AvatarCustomListItem(QWidget* parent, const std::string& name);
    std::string Name;
    QPushButton* TextElement = nullptr;
    void OnClick();
};

class AvatarListController : public engine::Component {
public:
    // The panel's widgets go into `parent`'s layout.
    explicit AvatarListController(QWidget* parent);
    ~AvatarListController() override;

    UiToggle* WalkModeToggle = nullptr;
    UiToggle* CollisionModeToggle = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* MoveToGroundButton = nullptr;
    QPointer<QWidget> CustomListItemParent;

    void Load(const model::ObjectRepository& repository);
    const std::vector<std::unique_ptr<AvatarCustomListItem>>& CustomItems() const { return _custom; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void FocusChanged(bool focused);
    void OnWalkMode(bool on);

    QVBoxLayout* _customLayout = nullptr;
    std::vector<std::unique_ptr<AvatarCustomListItem>> _custom;
    IAvatarController* _avatars = nullptr;
    core::Event<bool>::Token _focusToken = 0;
    core::GuiStateHandler::ChangedEvent::Token _stateToken = 0;
};

}  // namespace qzr::shell
