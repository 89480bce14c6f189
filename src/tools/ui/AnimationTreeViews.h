#pragma once

// The window's animation panels follow the GUI state (`AnimationViewsController`): the editor opens on the
// open animation when EditingAnimation comes on and closes when it goes off or when AnimationActive goes
// off; the player shows while AnimationActive is on and the editor is closed, and hides when it goes off.
// The animations of the object tree open them this way.

#include <QPointer>

#include "core/state/GuiStateHandler.h"

class QMainWindow;

namespace qzr::tools {

class AnimationEditorPanel;
class AnimationPlayerPanel;
namespace animation {
class AnimationEditorController;
class AnimationPlayerController;
}  // namespace animation

class AnimationViewsController {
public:
    // Follows the GUI state for the window's two animation docks while both live.
    explicit AnimationViewsController(QMainWindow& window);
    ~AnimationViewsController();
    AnimationViewsController(const AnimationViewsController&) = delete;
    AnimationViewsController& operator=(const AnimationViewsController&) = delete;

    static bool IsAnimationActive();
    static bool IsEditModeActive();

    // The player bound to the loaded model's animation and shown (none without a model or a player).
    animation::AnimationPlayerController* GetOrCreatePlayerView();
    // The editor on the open animation (none without a model or an editor).
    animation::AnimationEditorController* GetOrCreateEditorView();
    void RemovePlayerView();
    // Closes the editor after the change in hand (its own close switches EditingAnimation off first).
    void RemoveEditorView();

private:
    void OnGuiStateChanged(core::GuiStateHandler& state, const core::GuiStateChangedEventArgs& e);
    AnimationEditorPanel* Editor() const;
    AnimationPlayerPanel* Player() const;

    QPointer<QMainWindow> _window;
    core::GuiStateHandler::ChangedEvent::Token _token = 0;
};

// Makes the window's views controller, registered in the instance locator while the window lives.
void InstallAnimationTreeViews(QMainWindow& window);

}  // namespace qzr::tools
