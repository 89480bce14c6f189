/*
 * Lets the user place figures, vehicles and custom objects in the 3D view and act on the one in
 * focus. A built-in entry turns a drag from its button into pickup, drag and drop calls on the
 * avatar controller; a custom entry imports its object on a click and then sends the pointer
 * through an interceptor to the same calls. The avatar controller comes and goes with the model,
 * so most paths ask a source for it at the moment of use. AvatarListController builds the panel in
 * its constructor, connects it in Start and keeps the walk toggle in step with the flight mode.
 * AvatarControl places two small buttons over the selected avatar every frame.
 */
#include "shell/ui/AvatarList.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/ModeType.h"
#include "engine/scene/Scene.h"
#include "interaction/camera/MainCameraController.h"
#include "model/files/ObjectRepository.h"
#include "shell/IAvatarController.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/InputInterceptor.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/TwoLineButton.h"
#include "shell/ui/UiControls.h"
#include "shell/ui/WidgetComponent.h"

namespace qzr::shell {

namespace {

using Terms = ScriptLocalization::RightMenu_Avatars;
// The flight mode value that stands for walking. The toggle is on exactly when a change brings
// this text.
constexpr const char* kWalk = "walk";

std::string FlightMode(const GuiStateSource& guiState) {
    const core::GuiStateHandler* state = guiState();
    // Without a state handler the mode reads as empty, which differs from kWalk and so counts as
    // not walking.
    return state != nullptr ? state->GetValue<std::string>(core::ConfigKey::FlightMode) : std::string();
}

void SetFlightMode(const GuiStateSource& guiState, const std::string& mode) {
    if (core::GuiStateHandler* state = guiState()) {
        state->Set(core::ConfigKey::FlightMode, core::Value(mode));
    }
}

// The 3D view's pixel under a point of the desktop, from the view's bottom left as its camera counts them
// (the screen canvas lies over the view).
math::types::Vector2 ScreenPoint(const QPoint& global) {
    const QWidget* canvas = ScreenCanvasWidget();
    if (canvas == nullptr) {
        // With no canvas to measure against, the desktop position is passed on unscaled and
        // unflipped.
        return {static_cast<float>(global.x()), static_cast<float>(global.y())};
    }
    const QPoint local = canvas->mapFromGlobal(global);
    const double ratio = canvas->devicePixelRatioF();
    // Qt counts logical pixels from the top, so y is turned over and both are scaled to device
    // pixels. On a canvas 600 high with ratio 2, the local point (100, 50) becomes (200, (600 -
    // 50) * 2) = (200, 1100).
    return {static_cast<float>(local.x() * ratio),
            static_cast<float>((canvas->height() - local.y()) * ratio)};
}

// The built-in figures and vehicles with their captions.
const std::vector<std::pair<AvatarCharacterType, std::string (*)()>>& BuiltIns() {
    using T = AvatarCharacterType;
    using L = ScriptLocalization::App_AvatarList;
    // Holds functions rather than texts, so a caption is looked up when asked for and can follow
    // the language. The list is built once, and its order is the order of the rows.
    static const std::vector<std::pair<T, std::string (*)()>> entries{
        {T::Worker, &L::TXT_Worker},
        {T::Worker2, &L::TXT_Worker2},
        {T::Streetsweeper, &ScriptLocalization::RightMenu_Avatars_Crew::TT_Streetsweeper},
        {T::Bulldozer, &ScriptLocalization::RightMenu_Avatars_Vehicles::TT_Bulldozer},
        {T::Forklift, &ScriptLocalization::RightMenu_Avatars_Vehicles::TT_Forklift1},
        {T::Forklift2, &L::TXT_Forklift2},
        {T::Steamroller, &L::TXT_Steamroller},
        {T::ConcreteMixer, &L::TXT_ConcreteMixer},
        {T::Truck1, &ScriptLocalization::RightMenu_Avatars_Vehicles::TT_Truck1},
        {T::Truck2, &L::TXT_Truck2},
        {T::Truck3, &L::TXT_Truck3},
        {T::Crane, &ScriptLocalization::RightMenu_Avatars_Vehicles::TT_Crane},
        {T::Crane2, &L::TXT_Crane2},
        {T::Container, &Terms::TT_Container},
        {T::Container2, &L::TXT_Container2},
        {T::Container3, &L::TXT_Container3},
        {T::Container4, &L::TXT_Container4},
        {T::Container5, &L::TXT_Container5},
    };
    return entries;
}

}  // namespace

AvatarListItem::AvatarListItem(QWidget* parent, AvatarCharacterType id, const std::string& caption,
                               AvatarSource avatars)
    : QObject(parent), Id(id), _avatars(std::move(avatars)) {
    Toggle = new QToolButton(parent);
    Toggle->setObjectName(QString("AvatarListItem%1").arg(static_cast<int>(id)));
    Toggle->setCheckable(true);
    Toggle->setText(QString::fromStdString(caption));
    Toggle->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The filter sees the button's mouse events first and can keep a drag from it.
    Toggle->installEventFilter(this);
    // The toggle's own handler does nothing: the drag picks the figure up.
    QObject::connect(Toggle, &QToolButton::toggled, this, [](bool) {});
}

void AvatarListItem::ReleaseToggle() {
    // Blocks the button's signals until the end of the method, so unchecking it is not reported as
    // a toggle by the user.
    const QSignalBlocker quiet(Toggle);
    Toggle->setChecked(false);
}

// Follows one left-button gesture from press to release. Until the pointer has moved far enough
// the events go on to the button and make an ordinary click. From then on they go to the avatar
// controller and the button no longer sees them.
bool AvatarListItem::eventFilter(QObject* watched, QEvent* event) {
    IAvatarController* avatars = _avatars();
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                _pressing = true;
                _dragging = false;
                // Kept in desktop coordinates, which stay comparable when the pointer leaves the
                // button.
                _pressed = mouse->globalPosition().toPoint();
            }
            break;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->globalPosition().toPoint();
            // The distance is |dx| + |dy|. If the start distance is 10, a press at (100, 100) and
            // a move to (106, 103) gives 9 and is still a click; (106, 104) gives 10 and starts
            // the drag.
            if (_pressing && !_dragging &&
                (at - _pressed).manhattanLength() >= QApplication::startDragDistance()) {
                _dragging = true;
                if (avatars != nullptr) {
                    // The figure is chosen first, then the press is reported at the point where it
                    // really began. The same move event continues below as the first drag step, at
                    // the current point.
                    avatars->ActivatePickup(Id);
                    avatars->OnPointerDown(ScreenPoint(_pressed));
                }
            }
            if (_dragging && avatars != nullptr) {
                avatars->OnDrag(ScreenPoint(at));
            }
            // Holds even without a controller: once a drag has begun, the button must not take its
            // end for a click.
            if (_dragging) {
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Copied before the flags are cleared, so the gesture is over before the controller is
            // told and the next press starts fresh.
            const bool dragged = _dragging;
            _pressing = false;
            _dragging = false;
            if (dragged) {
                if (avatars != nullptr) {
                    avatars->OnPointerUp(ScreenPoint(mouse->globalPosition().toPoint()));
                }
                // The button saw the press but will not see this release, so it would go on
                // looking pressed. Its checked state does not change, as no click took place.
                Toggle->setDown(false);
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

AvatarControl::AvatarControl(QWidget* parent, const interaction::IMainCameraInterface* camera,
                             AvatarSource avatars, GuiStateSource guiState)
    : _camera(camera), _avatars(std::move(avatars)), _guiState(std::move(guiState)) {
    Container = new QWidget(parent);
    Container->setObjectName("AvatarControl");
    auto* layout = new QHBoxLayout(Container);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* remove = new QToolButton(Container);
    remove->setObjectName("AvatarControlDelete");
    remove->setText("\u2715");
    BindToolTip(remove, &Terms::TT_DeleteCurrentObject);
    auto* ground = new QToolButton(Container);
    ground->setObjectName("AvatarControlGround");
    ground->setText("\u2913");
    BindToolTip(ground, &Terms::TT_MoveCurrentObjectToGround);
    layout->addWidget(remove);
    layout->addWidget(ground);
    // Captures a copy of the source instead of this object, and the connection ends with
    // Container. The click therefore depends on nothing else of the AvatarControl.
    QObject::connect(remove, &QToolButton::clicked, Container, [source = _avatars] {
        if (IAvatarController* avatars = source()) {
            avatars->DeleteFocusedAvatar();
        }
    });
    QObject::connect(ground, &QToolButton::clicked, Container, [source = _avatars] {
        if (IAvatarController* avatars = source()) {
            avatars->MoveFocusedAvatarToGround();
        }
    });
    // Gives the hidden container its real size, which LateUpdate needs to centre it.
    Container->adjustSize();
    Container->hide();
}

// Decides anew each frame whether the buttons show and where, so they follow both the avatar and
// the camera. Being late in the frame, it is meant to see the positions that the frame ended with.
void AvatarControl::LateUpdate() {
    if (!Container) {
        return;
    }
    const IAvatarController* avatars = _avatars();
    const std::optional<math::types::Vector3> avatar =
        avatars != nullptr ? avatars->SelectedAvatarPosition() : std::nullopt;
    const interaction::IMainCameraInterface* camera = _camera;
    // Needs a selected avatar and a camera that is not walking. The mode is an extra condition
    // that applies only when there is a state handler to ask.
    bool shown = avatar.has_value() && camera != nullptr && !camera->IsWalkMode();
    if (shown) {
        if (const core::GuiStateHandler* state = _guiState()) {
            const auto mode = state->GetValue<core::ModeType>(core::ConfigKey::Mode);
            shown = mode == core::ModeType::Default3DViewer || mode == core::ModeType::SketchMode;
        }
    }
    if (!shown) {
        Container->hide();
        return;
    }
    const math::types::Vector2 pixel = camera->GetScreenPosition(*avatar);
    // The camera gives device pixels and widgets are placed in logical ones. With pixel x 800,
    // ratio 2 and a container 60 wide, the left edge is 800 / 2 - 60 / 2 = 370, which centres it
    // on the avatar.
    const double ratio =
        Container->parentWidget() != nullptr ? Container->parentWidget()->devicePixelRatioF() : 1.0;
    Container->move(static_cast<int>(pixel.x / ratio) - Container->width() / 2,
                    static_cast<int>(pixel.y / ratio) - Container->height() / 2);
    Container->show();
    // Keeps the buttons above sibling widgets that were raised since the last frame.
    Container->raise();
}

void AvatarControl::OnDestroy() {
    if (Container) {
        Container->hide();
        Container->deleteLater();
    }
}

AvatarCustomListItem::AvatarCustomListItem(QWidget* parent, const std::string& name, AvatarSource avatars)
    : Name(name), _avatars(std::move(avatars)) {
    TextElement = new QPushButton(QString::fromStdString(name), parent);
    TextElement->setObjectName("AvatarCustomListItem");
    TextElement->setFlat(true);
    QObject::connect(TextElement, &QPushButton::clicked, TextElement, [this] { OnClick(); });
}

// Looks the controller up in the instance locator at every event, for callers that have no source
// of their own.
void FollowPointerWithPickup() {
    FollowPointerWithPickup([] { return core::InstanceLocator::Resolve<IAvatarController>(); });
}

// Puts up an interceptor that forwards press, drag and release to the avatar controller, for
// objects whose pickup did not begin with a drag from a button. It lasts for one gesture.
void FollowPointerWithPickup(AvatarSource avatars) {
    InputInterceptor* interceptor = InputInterceptor::Create();
    // Found at each event: the controller goes with the model, perhaps while the blocker is up.
    interceptor->OnPointerDownHandler = [avatars](const InterceptedPointerEvent& event) {
        if (IAvatarController* target = avatars()) {
            target->OnPointerDown(event.position);
        }
    };
    interceptor->OnDragHandler = [avatars](const InterceptedPointerEvent& event) {
        if (IAvatarController* target = avatars()) {
            target->OnDrag(event.position);
        }
    };
    interceptor->OnPointerUpHandler = [avatars, interceptor](const InterceptedPointerEvent& event) {
        // Comes before the controller is asked for, so the release removes the interceptor even
        // when the model has gone. Otherwise it would go on catching the pointer with nothing to
        // move.
        interceptor->sceneObject().ownerScene().Destroy(&interceptor->sceneObject());
        if (IAvatarController* target = avatars()) {
            target->OnPointerUp(event.position);
        }
    };
}

void AvatarCustomListItem::OnClick() {
    // Without the avatar controller (and its importer) a click does nothing.
    if (IAvatarController* avatars = _avatars()) {
        // The pickup is requested before the interceptor exists, so the first press it forwards
        // already concerns this object.
        avatars->ImportAndPickUp(Name);
        // The imported object follows the pointer from the next press in the view until it is let go.
        FollowPointerWithPickup(_avatars);
    }
}

// Only builds the widgets and their layout. Nothing reacts before Start, apart from the drags and
// clicks that the list entries handle themselves.
AvatarListController::AvatarListController(QWidget* parent, AvatarSource avatars, GuiStateSource guiState)
    : _avatarSource(std::move(avatars)), _guiState(std::move(guiState)) {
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
    // Their captions are long in some languages: they take a second line rather than be cut.
    DeleteButton = new TwoLineButton(&Terms::TT_DeleteCurrentObject, root);
    DeleteButton->setObjectName("DeleteAvatar");
    MoveToGroundButton = new TwoLineButton(&Terms::TT_MoveCurrentObjectToGround, root);
    MoveToGroundButton->setObjectName("MoveAvatarToGround");
    auto* builtIn = new QWidget(root);
    builtIn->setObjectName("AvatarBuiltInList");
    auto* grid = new QGridLayout(builtIn);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    // One a row: side by side, names like "Street sweeper" were cut in a narrow side menu. The names
    // follow a change of language.
    int index = 0;
    for (const auto& [type, caption] : BuiltIns()) {
        auto* item = new AvatarListItem(builtIn, type, caption(), _avatarSource);
        // The caption passed to the constructor is the text at this moment; the binding is what
        // keeps it current.
        BindText(item->Toggle, caption);
        grid->addWidget(item->Toggle, index, 0);
        _builtIn.emplace_back(item);
        ++index;
    }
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
    layout->addWidget(builtIn);
    layout->addWidget(CustomListItemParent);
    // A parent with another kind of layout, or none, still owns the panel but does not arrange it.
    if (auto* box = qobject_cast<QBoxLayout*>(parent != nullptr ? parent->layout() : nullptr)) {
        box->addWidget(root);
    }
}

AvatarListController::~AvatarListController() = default;

void AvatarListController::Start() {
    // The handler uses this object, so it first checks that the component is still alive; the
    // toggle may outlast it.
    WalkModeToggle->OnValueChanged().Subscribe([this, alive = lifetimeToken()](const bool& on) {
        if (!alive.expired()) {
            OnWalkMode(on);
        }
    });
    CollisionModeToggle->OnValueChanged().Subscribe(
        [source = _avatarSource, alive = lifetimeToken()](const bool& on) {
            // Asks the source at each change, so it reaches the controller of the model that is
            // open then.
            if (IAvatarController* avatars = source(); avatars && !alive.expired()) {
                avatars->SetCollisionModeActive(on);
            }
        });
    QObject::connect(DeleteButton, &QPushButton::clicked, DeleteButton, [this] {
        // _avatars is null until the observer below delivers a controller, and again after
        // OnDestroy. The focus is checked as well, since it may have gone since the button was
        // enabled.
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
                // Set silently because the mode has already changed. A normal set would call
                // OnWalkMode, which on switching off would put the previous mode in place of the
                // one just chosen.
                WalkModeToggle->SetValueSilently(args.GetNewValue<std::string>() == kWalk);
            }
        },
        lifetimeToken());
    // Everything that needs a focused avatar starts disabled. This stands before the observers, so
    // that a state reported through FocusChanged comes later and is the one that remains.
    WalkModeToggle->SetInteractable(false);
    DeleteButton->setEnabled(false);
    MoveToGroundButton->setEnabled(false);
    core::InitializationObserver::Observe<model::ObjectRepository>(
        [this](model::ObjectRepository* repository) { Load(*repository); }, lifetimeToken());
    core::InitializationObserver::Observe<IAvatarController>(
        [this](IAvatarController* avatars) {
            // Kept for the two buttons and for leaving the event in OnDestroy.
            _avatars = avatars;
            _focusToken =
                avatars->OnFocusedAvatarChanged().Subscribe([this](bool focused) { FocusChanged(focused); });
            // The event tells only of changes, so an avatar that already has the focus must be
            // asked for once.
            FocusChanged(avatars->HasFocusedAvatar());
        },
        lifetimeToken());
}

void AvatarListController::OnDestroy() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_stateToken);
    // The stored pointer is compared with the current controller before it is used. If the model
    // took the controller along, the source gives something else and the old pointer is not
    // followed.
    if (_avatars != nullptr && _avatarSource() == _avatars) {
        _avatars->OnFocusedAvatarChanged().Unsubscribe(_focusToken);
    }
    _avatars = nullptr;
}

// Rebuilds the list of custom objects from the repository's file names, dropping the earlier
// entries first. With an error the list is hidden and stays empty.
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
        // Each entry is held by _custom while its button is a child of CustomListItemParent. The
        // click handler uses the entry, so the entry must stay as long as its button can be
        // clicked.
        auto item = std::make_unique<AvatarCustomListItem>(CustomListItemParent, name, _avatarSource);
        _customLayout->addWidget(item->TextElement);
        _custom.push_back(std::move(item));
    }
}

void AvatarListController::FocusChanged(bool focused) {
    WalkModeToggle->SetInteractable(focused);
    DeleteButton->setEnabled(focused);
    MoveToGroundButton->setEnabled(focused);
}

// Turns the toggle into a flight mode. On sets walking, and off returns to the mode the camera had
// before.
void AvatarListController::OnWalkMode(bool on) {
    if (on) {
        // Leaves the state alone when it already says "walk", so no needless change is announced.
        if (FlightMode(_guiState) != kWalk) {
            SetFlightMode(_guiState, kWalk);
        }
        return;
    }
    const std::string previous = interaction::MainCameraController::PreviousCameraModeName();
    // If the remembered mode is itself "walk" there is no other mode to return to, and the state
    // is not written.
    if (previous != kWalk) {
        SetFlightMode(_guiState, previous);
    }
}

}  // namespace qzr::shell
