/*
 * Opens one menu at a time on the screen canvas and runs the command behind the pressed button.
 * The manager instantiates a controller and calls Show, which builds a button for each option and
 * starts a routine that places the window a frame later. A button press or a press on the
 * background ends in Close, which destroys the menu; from then on OpenMenu reports none.
 */
#include "shell/ui/ContextMenuManager.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/ShellTemplates.h"

namespace qzr::shell {

// The command runs while the menu still counts as open, so a command that asks the same manager
// for another menu is refused.
void ContextMenuItem::Clicked() {
    if (OnClicked) {
        OnClicked();
    }
    if (Close) {
        Close();
    }
}

ContextMenuController::ContextMenuController() {
    Background = new DialogBackground(ScreenCanvasWidget());
    Background->setObjectName("ContextMenu");
    Background->Dimmed = false;
    Background->Clicked = [this] { Close(); };
    Window = new QFrame(Background);
    Window->setObjectName("Window");
    Window->setFrameShape(QFrame::StyledPanel);
    Window->setAutoFillBackground(true);
    _layout = new QVBoxLayout(Window);
    _layout->setContentsMargins(2, 2, 2, 2);
    _layout->setSpacing(0);
    SetWidget(Background, true);
}

void ContextMenuController::Show(QPoint position, const ContextMenuOptions& options) {
    for (const auto& [text, command] : options) {
        auto item = std::make_unique<ContextMenuItem>();
        item->DisplayText = text;
        item->OnClicked = command;
        item->Close = [this] { Close(); };
        item->SelectButton = new QPushButton(QString::fromStdString(text), Window);
        item->SelectButton->setFlat(true);
        item->SelectButton->setStyleSheet("text-align: left; padding: 4px 12px;");
        // The raw pointer holds because _items owns each item through a unique_ptr: growth of the
        // vector moves the pointers, not the items.
        QObject::connect(item->SelectButton, &QPushButton::clicked, item->SelectButton,
                         [raw = item.get()] { raw->Clicked(); });
        _layout->addWidget(item->SelectButton);
        item->SelectButton->show();
        _items.push_back(std::move(item));
    }
    Window->adjustSize();
    // Placed once the layout has sized the window; until then it stays out of sight.
    Window->move(-10000, -10000);
    // The lambda captures nothing and takes its values as parameters, because a coroutine copies
    // parameters into its frame, while captures would die with the lambda when Show returns.
    auto place = [](ContextMenuController* self, core::OwnerToken alive, QPoint point) -> core::Routine {
        co_yield nullptr;
        // The menu can be closed during the frame of waiting; the expired token then keeps Place
        // from running on a dead controller.
        if (!alive.expired()) {
            self->Place(point);
        }
    };
    core::ExecutionController::StartRoutine(place(this, lifetimeToken(), position));
}

void ContextMenuController::Place(QPoint point) {
    const QSize size = Window->sizeHint().expandedTo(Window->size());
    Window->resize(size);
    const QWidget* screen = Background;
    int x = point.x();
    int y = point.y();
    // On a canvas 640 wide, a menu 100 wide opened at x 630 would reach 730, so it moves to x 530
    // and its right edge meets the pointer.
    if (screen->width() < point.x() + size.width()) {
        x -= size.width();  // opens to the left of the point
    }
    if (screen->height() < point.y() + size.height()) {
        y -= size.height();  // opens upwards
    }
    Window->move(x, y);
}

void ContextMenuController::Close() {
    DestroyWindow();
}

void ContextMenuManager::ShowContextMenu(QPoint position, const ContextMenuOptions& options) {
    if (OpenMenu() != nullptr) {
        core::Logger().LogWarning("Trying to open a 2nd context menu");
        return;
    }
    RegisterDialogTemplates();
    auto* menu = engine::Templates::Instantiate<ContextMenuController>(ContextMenuController::TemplatePath,
                                                                       ScreenCanvasObject());
    _contextMenuWindow = menu;
    menu->Show(position, options);
}

ContextMenuController* ContextMenuManager::OpenMenu() const {
    ContextMenuController* menu = _contextMenuWindow.Get();
    return menu != nullptr && !menu->sceneObject().isDestroyed() ? menu : nullptr;
}

}  // namespace qzr::shell
