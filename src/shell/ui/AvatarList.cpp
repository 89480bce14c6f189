#include "shell/ui/AvatarList.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "interaction/camera/MainCameraController.h"
#include "model/files/ObjectRepository.h"
#include "shell/IAvatarController.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {

namespace {

using Terms = ScriptLocalization::RightMenu_Avatars;
constexpr const char* kWalk = "walk";

std::string FlightMode() {
    const auto* state = core::GuiStateHandler::Instance();
    return state != nullptr ? state->GetValue<std::string>(core::ConfigKey::FlightMode) : std::string();
}

void SetFlightMode(const std::string& mode) {
    if (auto* state = core::GuiStateHandler::Instance()) {
        state->Set(core::ConfigKey::FlightMode, core::Value(mode));
    }
}

}  // namespace

AvatarCustomListItem::AvatarCustomListItem(QWidget* parent, const std::string& name) : Name(name) {
    TextElement = new QPushButton(QString::fromStdString(name), parent);
    TextElement->setObjectName("AvatarCustomListItem");
    TextElement->setFlat(true);
    QObject::connect(TextElement, &QPushButton::clicked, TextElement, [this] { OnClick(); });
}

void AvatarCustomListItem::OnClick() {
    // Without the avatar controller (and its importer) a click does nothing.
    if (auto* avatars = core::InstanceLocator::Resolve<IAvatarController>()) {
        avatars->ImportAndPickUp(Name);
    }
}

AvatarListController::AvatarListController(QWidget* parent) {
    auto* root = new QWidget(parent);
    root->setObjectName("AvatarList");
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(root);
    BindText(title, &Terms::TXT_AdditionalObjects);
    auto* walk = new QCheckBox(root);
    walk->setObjectName("WalkMode");
    walk->setText(QString::fromStdString(ScriptLocalization::App_AvatarList::TXT_Walk()));
    WalkModeToggle = new UiToggle(walk);
    auto* collision = new QCheckBox(root);
    collision->setObjectName("CollisionMode");
    BindText(collision, &Terms::TT_ToggleCollisionMode);
    CollisionModeToggle = new UiToggle(collision);
    DeleteButton = new QPushButton(root);
    DeleteButton->setObjectName("DeleteAvatar");
    BindText(DeleteButton, &Terms::TT_DeleteCurrentObject);
    MoveToGroundButton = new QPushButton(root);
    MoveToGroundButton->setObjectName("MoveAvatarToGround");
    BindText(MoveToGroundButton, &Terms::TT_MoveCurrentObjectToGround);
    CustomListItemParent = new QWidget(root);
    CustomListItemParent->setObjectName("AvatarCustomList");
    _customLayout = new QVBoxLayout(CustomListItemParent);
    _customLayout->setContentsMargins(0, 0, 0, 0);
    _customLayout->setSpacing(0);
    layout->addWidget(title);
    layout->addWidget(walk);
    layout->addWidget(collision);
    layout->addWidget(DeleteButton);
    layout->addWidget(MoveToGroundButton);
    layout->addWidget(CustomListItemParent);
    if (auto* box = qobject_cast<QBoxLayout*>(parent != nullptr ? parent->layout() : nullptr)) {
        box->addWidget(root);
    }
}

AvatarListController::~AvatarListController() = default;

void AvatarListController::Start() {
    WalkModeToggle->OnValueChanged().Subscribe([this, alive = lifetimeToken()](const bool& on) {
        if (!alive.expired()) {
            OnWalkMode(on);
        }
    });
    CollisionModeToggle->OnValueChanged().Subscribe([alive = lifetimeToken()](const bool& on) {
        if (auto* avatars = core::InstanceLocator::Resolve<IAvatarController>();
            avatars && !alive.expired()) {
            avatars->SetCollisionModeActive(on);
        }
    });
    QObject::connect(DeleteButton, &QPushButton::clicked, DeleteButton, [this] {
        if (_avatars != nullptr && _avatars->HasFocusedAvatar()) {
            _avatars->DeleteFocusedAvatar();
        }
    });
    QObject::connect(MoveToGroundButton, &QPushButton::clicked, MoveToGroundButton, [this] {
        if (_avatars != nullptr && _avatars->HasFocusedAvatar()) {
            _avatars->MoveFocusedAvatarToGround();
        }
    });
    _stateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == core::ConfigKey::FlightMode && args.HasNewValue()) {
                WalkModeToggle->SetValueSilently(args.GetNewValue<std::string>() == kWalk);
            }
        },
        lifetimeToken());
    WalkModeToggle->SetInteractable(false);
    DeleteButton->setEnabled(false);
    MoveToGroundButton->setEnabled(false);
    core::InitializationObserver::Observe<model::ObjectRepository>(
        [this](model::ObjectRepository* repository) { Load(*repository); }, lifetimeToken());
    core::InitializationObserver::Observe<IAvatarController>(
        [this](IAvatarController* avatars) {
            _avatars = avatars;
            _focusToken =
                avatars->OnFocusedAvatarChanged().Subscribe([this](bool focused) { FocusChanged(focused); });
            FocusChanged(avatars->HasFocusedAvatar());
        },
        lifetimeToken());
}

void AvatarListController::OnDestroy() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_stateToken);
    if (_avatars != nullptr && core::InstanceLocator::Resolve<IAvatarController>() == _avatars) {
        _avatars->OnFocusedAvatarChanged().Unsubscribe(_focusToken);
    }
    _avatars = nullptr;
}

void AvatarListController::Load(const model::ObjectRepository& repository) {
    _custom.clear();
    if (!CustomListItemParent) {
        return;
    }
    if (repository.Error()) {
        CustomListItemParent->hide();
        return;
    }
    for (const std::string& name : repository.ObjectFiles()) {
        auto item = std::make_unique<AvatarCustomListItem>(CustomListItemParent, name);
        _customLayout->addWidget(item->TextElement);
        _custom.push_back(std::move(item));
    }
}

void AvatarListController::FocusChanged(bool focused) {
    WalkModeToggle->SetInteractable(focused);
    DeleteButton->setEnabled(focused);
    MoveToGroundButton->setEnabled(focused);
}

void AvatarListController::OnWalkMode(bool on) {
    if (on) {
        if (FlightMode() != kWalk) {
            SetFlightMode(kWalk);
        }
        return;
    }
    const std::string previous = interaction::MainCameraController::PreviousCameraModeName();
    if (previous != kWalk) {
        SetFlightMode(previous);
    }
}

}  // namespace qzr::shell
