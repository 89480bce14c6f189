/*
 * Builds a dock panel that shows the opacity and the recent spheres of a projection sphere
 * controller and sends the user's changes back to it. Widget signals go to the Handle methods,
 * controller events to the On methods, and the latter block the widget's signals while they update
 * it, so a change does not echo back. The controller can be replaced while the panel lives, so it
 * is held by a reference and bound again through SetController. `_entries` mirrors the rows of the
 * dropdown and turns a chosen row back into its sphere.
 */
#include "tools/ui/ProjectionSpherePanel.h"

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "core/services/InitializationObserver.h"
#include "core/state/GuiStateHandler.h"
#include "shell/Texts.h"
#include "tools/mapping/TwoDToThreeDController.h"
#include "tools/projection/ProjectionSphereController.h"

namespace qzr::tools::projectionsphere {

namespace {

// Prefixes the key with this panel's group, so "TT_UnlockProjectionSphere" is looked up as
// "RightMenu/ProjectionSphere/TT_UnlockProjectionSphere".
QString Term(const char* name) {
    return QString::fromStdString(shell::Localize(std::string("RightMenu/ProjectionSphere/") + name));
}

}  // namespace

UiHandler::UiHandler(QWidget* parent, std::function<ProjectionSphereController*()> controllers)
    : QDockWidget(Term("TXT_ProjectionSphereHeader"), parent), _controllers(std::move(controllers)) {
    setObjectName("ProjectionSpherePanel");
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    auto* header = new QLabel(Term("TXT_ProjectionSphereHeader"), content);
    header->setObjectName("ProjectionSphereHeader");
    layout->addWidget(header);
    RecentSpheresDropdown = new QComboBox(content);
    RecentSpheresDropdown->setObjectName("RecentSpheresDropdown");
    RecentSpheresDropdown->setToolTip(Term("TT_ChooseFromRecentSpheres"));
    layout->addWidget(RecentSpheresDropdown);
    Slider = new QSlider(Qt::Horizontal, content);
    Slider->setObjectName("ProjectionSphereOpacity");
    // Percent, as the controller's opacity.
    Slider->setRange(0, 100);
    // Comes after setRange, since a slider's default maximum of 99 would clamp it, and before the
    // connections below, so this starting value is not sent to a controller.
    Slider->setValue(100);
    layout->addWidget(Slider);
    LeaveSphereMode = new QPushButton(Term("TT_UnlockProjectionSphere"), content);
    LeaveSphereMode->setObjectName("LeaveSphereMode");
    LeaveSphereMode->setToolTip(Term("TT_UnlockProjectionSphere"));
    layout->addWidget(LeaveSphereMode);
    layout->addStretch(1);
    setWidget(content);

    connect(Slider, &QSlider::valueChanged, this,
            [this](int value) { HandleOpacityChanged(static_cast<float>(value)); });
    // Qt reports -1 when no row is selected, which becomes an empty option. The signal comes only
    // when the index changes, so picking the row already shown does nothing.
    connect(RecentSpheresDropdown, &QComboBox::currentIndexChanged, this, [this](int index) {
        HandleRecentSphereSelected(index < 0 ? std::nullopt : std::optional<std::int32_t>(index));
    });
    connect(LeaveSphereMode, &QPushButton::clicked, this, [this] {
        // The actions may change the list (a service that goes): walk a copy.
        const auto actions = _leaveActions;
        for (const auto& action : actions) {
            action();
        }
    });

    core::InitializationObserver::Observe<ProjectionSphereController>(
        [this](ProjectionSphereController* controller) { SetController(controller); }, _lifetime.Token());
    core::InitializationObserver::Observe<TwoDToThreeDController>(
        [this](TwoDToThreeDController* mapping) { SetMappingController(mapping); }, _lifetime.Token());
    _guiStateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == core::ConfigKey::ProjectionSphereShowUi) {
                FollowShowState();
            }
        },
        _lifetime.Token());
}

// The GUI state event is static and can outlive the panel, so its subscription is given back here;
// the controller's events follow in Unbind, as their callbacks capture `this`.
UiHandler::~UiHandler() {
    if (_guiStateToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiStateToken);
    }
    _lifetime.End();
    Unbind();
}

// A controller that has gone took its events with it, so the tokens are used only while the
// reference still finds one.
void UiHandler::Unbind() {
    if (ProjectionSphereController* controller = _controller.Get()) {
        controller->OnOpacityChanged.Unsubscribe(_opacityToken);
        controller->OnActiveSphereChanged.Unsubscribe(_activeToken);
    }
    _controller = {};
}

// Null or the controller already bound changes nothing, so repeated announcements do not subscribe
// twice. Another one replaces the old, whose tokens must be given back before they are
// overwritten.
void UiHandler::SetController(ProjectionSphereController* controller) {
    if (controller == nullptr || controller == _controller.Get()) {
        return;
    }
    Unbind();
    _controller = engine::Ref<ProjectionSphereController>(controller);
    _opacityToken =
        controller->OnOpacityChanged.Subscribe([this](float opacity) { OnOpacityChanged(opacity); });
    _activeToken = controller->OnActiveSphereChanged.Subscribe(
        [this](ProjectionSphere* sphere) { OnActiveSphereChanged(sphere); });
    // The leave action finds the controller of the moment: a reloaded model brings a new one.
    if (!_controllerActionAdded) {
        // Set once for the panel's life, so binding a second controller does not add a second
        // leave action.
        _controllerActionAdded = true;
        _leaveActions.push_back([this] {
            if (ProjectionSphereController* current = _controller.Get()) {
                current->ExitActiveSphere();
            }
        });
    }
    // The events tell only later changes, so the current state is pulled in here. The sphere comes
    // last: if one is active, its own alpha decides the slider's position.
    OnOpacityChanged(controller->Opacity());
    OnActiveSphereChanged(controller->ActiveSphere());
}

// Keeps the raw pointer together with a weak token of the controller's lifetime; once that has
// expired, the action stays in the list but does nothing.
void UiHandler::SetMappingController(TwoDToThreeDController* mapping) {
    if (mapping == nullptr) {
        return;
    }
    std::weak_ptr<void> alive = mapping->Lifetime();
    _leaveActions.push_back([mapping, alive] {
        if (!alive.expired()) {
            mapping->DeactivateActiveProjectionSphere();
        }
    });
}

// Binds before showing, so the panel appears already filled. Hiding it keeps the controller bound
// and the widgets up to date.
void UiHandler::FollowShowState() {
    const bool show = core::GuiStateHandler::Is(core::ConfigKey::ProjectionSphereShowUi);
    // A model loaded again brings a controller of its own.
    if (show && _controller.Get() == nullptr) {
        SetController(_controllers ? _controllers() : nullptr);
    }
    setVisible(show);
}

void UiHandler::HandleOpacityChanged(float /*value*/) {
    if (ProjectionSphereController* controller = _controller.Get()) {
        controller->ChangeOpacity(static_cast<float>(Slider->value()));
    }
}

// The slider holds whole percents, so 42.6 shows as 43. Without the blocker that rounded 43 would
// go back to the controller as a new opacity.
void UiHandler::OnOpacityChanged(float opacity) {
    const QSignalBlocker quiet(Slider);
    Slider->setValue(static_cast<int>(std::lround(opacity)));
}

void UiHandler::OnActiveSphereChanged(ProjectionSphere* sphere) {
    RefreshRecentSpheresDropdown();
    if (sphere != nullptr && Slider != nullptr) {
        const QSignalBlocker quiet(Slider);
        // Alpha is a fraction and the slider a percentage: 0.35 becomes 35.
        Slider->setValue(static_cast<int>(std::lround(sphere->Alpha() * 100.0F)));
    }
}

void UiHandler::RefreshRecentSpheresDropdown() {
    if (RecentSpheresDropdown == nullptr) {
        return;
    }
    // Clearing and filling move the current index, and each move would otherwise count as the user
    // choosing a sphere.
    const QSignalBlocker quiet(RecentSpheresDropdown);
    RecentSpheresDropdown->clear();
    _entries.clear();
    ProjectionSphereController* controller = _controller.Get();
    if (controller == nullptr) {
        return;
    }
    int chosen = -1;
    for (ProjectionSphere* sphere : controller->RecentSpheres) {
        if (sphere == controller->ActiveSphere()) {
            // Taken before the push, the size is the row this sphere is about to get: with two
            // entries already listed, the active one becomes row 2.
            chosen = static_cast<int>(_entries.size());
        }
        _entries.push_back(sphere);
        RecentSpheresDropdown->addItem(QString::fromStdString(sphere->Name()));
    }
    // Needed even for -1: Qt selects the first row added to an empty box, which would show a
    // sphere as active when none of the listed ones is.
    RecentSpheresDropdown->setCurrentIndex(chosen);
}

void UiHandler::HandleRecentSphereSelected(std::optional<std::int32_t> index) {
    ProjectionSphereController* controller = _controller.Get();
    if (!index || RecentSpheresDropdown == nullptr || controller == nullptr ||
        *index >= static_cast<std::int32_t>(_entries.size())) {
        return;
    }
    // Entering from the list leaves the history as it is.
    controller->SetActiveSphere(_entries[static_cast<std::size_t>(*index)], false, false);
}

}  // namespace qzr::tools::projectionsphere
