#include "tools/ui/AnimationTreeViews.h"

#include <QMainWindow>
#include <QPointer>

#include "core/state/GuiStateHandler.h"
#include "tools/ui/AnimationEditorPanel.h"
#include "tools/ui/AnimationPlayerPanel.h"

namespace qzr::tools {

void InstallAnimationTreeViews(QMainWindow& window) {
    const auto token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [main = QPointer<QMainWindow>(&window)](core::GuiStateHandler& state,
                                                const core::GuiStateChangedEventArgs& e) {
            if (!main ||
                (e.Key != core::ConfigKey::EditingAnimation && e.Key != core::ConfigKey::AnimationActive)) {
                return;
            }
            // By name: the docks have no meta-object of their own, so a search by type would take any dock.
            auto* editor = dynamic_cast<AnimationEditorPanel*>(main->findChild<QDockWidget*>("AnimationEditor"));
            auto* player = dynamic_cast<AnimationPlayerPanel*>(main->findChild<QDockWidget*>("AnimationPlayer"));
            const bool on = e.GetNewValue<bool>();
            const bool editing = editor != nullptr && editor->Controller() != nullptr;
            if (e.Key == core::ConfigKey::EditingAnimation) {
                if (on && editor != nullptr && !editing) {
                    editor->OpenLoadedModel();
                } else if (!on && editing) {
                    // After the change in hand: the editor's own close switches the key off first.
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
                return;
            }
            if (player == nullptr) {
                return;
            }
            if (on && !editing && !state.GetValue<bool>(core::ConfigKey::EditingAnimation)) {
                if (player->BindLoadedModel()) {
                    player->show();
                    player->raise();
                }
            } else if (!on) {
                player->hide();
            }
        });
    QObject::connect(&window, &QObject::destroyed,
                     [token] { core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(token); });
}

}  // namespace qzr::tools
