/*
 * Keeps the editor and player docks in step with two GUI state flags, one for an active animation
 * and one for editing. A change of either flag arrives in OnGuiStateChanged, which opens or
 * removes the matching dock. The docks are looked up in the window by name on each use, never
 * created or stored here, so every path copes with a missing one.
 */
#include "tools/ui/AnimationTreeViews.h"

#include <QDockWidget>
#include <QMainWindow>
#include <memory>

#include "core/services/InstanceLocator.h"
#include "tools/ui/AnimationEditorPanel.h"
#include "tools/ui/AnimationPlayerPanel.h"

namespace qzr::tools {

AnimationViewsController::AnimationViewsController(QMainWindow& window) : _window(&window) {
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler& state, const core::GuiStateChangedEventArgs& e) {
            OnGuiStateChanged(state, e);
        });
}

// The subscribed callback captures `this`, so it must not outlive the object.
AnimationViewsController::~AnimationViewsController() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
}

bool AnimationViewsController::IsAnimationActive() {
    return core::GuiStateHandler::Is(core::ConfigKey::AnimationActive);
}

bool AnimationViewsController::IsEditModeActive() {
    return core::GuiStateHandler::Is(core::ConfigKey::EditingAnimation);
}

// By name: the docks have no meta-object of their own, so a search by type would take any dock.
AnimationEditorPanel* AnimationViewsController::Editor() const {
    // The cast gives null both when no dock has the name and when the one found is of another
    // type.
    return _window ? dynamic_cast<AnimationEditorPanel*>(_window->findChild<QDockWidget*>("AnimationEditor"))
                   : nullptr;
}

AnimationPlayerPanel* AnimationViewsController::Player() const {
    return _window ? dynamic_cast<AnimationPlayerPanel*>(_window->findChild<QDockWidget*>("AnimationPlayer"))
                   : nullptr;
}

// Null without a player dock or a loaded model; in both cases nothing is shown.
animation::AnimationPlayerController* AnimationViewsController::GetOrCreatePlayerView() {
    AnimationPlayerPanel* player = Player();
    if (player == nullptr || !player->BindLoadedModel()) {
        return nullptr;
    }
    player->show();
    player->raise();
    return player->Controller();
}

// An open animation is kept: the loaded model is opened only when there is no controller yet. The
// result can still be null afterwards.
animation::AnimationEditorController* AnimationViewsController::GetOrCreateEditorView() {
    AnimationEditorPanel* editor = Editor();
    if (editor == nullptr) {
        return nullptr;
    }
    if (editor->Controller() == nullptr) {
        editor->OpenLoadedModel();
    }
    return editor->Controller();
}

void AnimationViewsController::RemovePlayerView() {
    if (AnimationPlayerPanel* player = Player()) {
        player->hide();
    }
}

void AnimationViewsController::RemoveEditorView() {
    AnimationEditorPanel* editor = Editor();
    if (editor == nullptr || editor->Controller() == nullptr) {
        return;
    }
    // Closing is queued so that it runs from the event loop and not inside the state change that
    // asked for it. By then the editor may be gone or already closed, for instance by an earlier
    // queued request, hence the second check.
    QMetaObject::invokeMethod(
        editor,
        [guarded = QPointer<AnimationEditorPanel>(editor)] {
            if (guarded && guarded->Controller() != nullptr) {
                guarded->Close();
                guarded->hide();
            }
        },
        Qt::QueuedConnection);
}

void AnimationViewsController::OnGuiStateChanged(core::GuiStateHandler& state,
                                                 const core::GuiStateChangedEventArgs& e) {
    if (!_window ||
        (e.Key != core::ConfigKey::EditingAnimation && e.Key != core::ConfigKey::AnimationActive)) {
        return;
    }
    const bool on = e.GetNewValue<bool>();
    // An editor counts as open when it has a controller, whether or not its dock is visible.
    const bool editing = Editor() != nullptr && Editor()->Controller() != nullptr;
    if (e.Key == core::ConfigKey::EditingAnimation) {
        if (on && !editing) {
            GetOrCreateEditorView();
        } else if (!on && editing) {
            RemoveEditorView();
        }
        return;
    }
    if (!on) {
        // With the animation gone (its last sketch closed, say) the editor goes as well.
        RemoveEditorView();
        RemovePlayerView();
    } else if (!editing && !state.GetValue<bool>(core::ConfigKey::EditingAnimation)) {
        GetOrCreatePlayerView();
    }
}

void InstallAnimationTreeViews(QMainWindow& window) {
    auto views = std::make_shared<AnimationViewsController>(window);
    core::InstanceLocator::RegisterInstance<AnimationViewsController>(views, true);
    // The captured pointer keeps the controller alive as long as the connection exists, so it is
    // still valid when it is unregistered.
    QObject::connect(&window, &QObject::destroyed, [views] {
        core::InstanceLocator::UnregisterInstance<AnimationViewsController>(views.get());
    });
}

}  // namespace qzr::tools
