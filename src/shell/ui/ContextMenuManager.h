#pragma once

// The context menu: a small list of labelled commands that opens at the pointer. At most one is open; a
// press beside it closes it.

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/collections/OrderedMap.h"
#include "engine/scene/Ref.h"
#include "shell/ui/WidgetComponent.h"

class QFrame;
class QPushButton;
class QVBoxLayout;

namespace qzr::shell {

class DialogBackground;

// The entries in the order they were added: text to command.
using ContextMenuOptions = core::OrderedMap<std::string, std::function<void()>>;

class ContextMenuItem {
public:
    std::string DisplayText;
    QPushButton* SelectButton = nullptr;
    std::function<void()> OnClicked;
    std::function<void()> Close;

    // Runs the command, then closes the menu.
    void Clicked();
};

class ContextMenuController : public WidgetComponent {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/ContextMenu";

    ContextMenuController();

    QFrame* Window = nullptr;
    DialogBackground* Background = nullptr;

    // `position` is the pointer's position on the screen canvas.
    void Show(QPoint position, const ContextMenuOptions& options);
    void Close();

    const std::vector<std::unique_ptr<ContextMenuItem>>& Items() const { return _items; }

private:
    void Place(QPoint point);

    QVBoxLayout* _layout = nullptr;
    std::vector<std::unique_ptr<ContextMenuItem>> _items;
};

class ContextMenuManager {
public:
    void ShowContextMenu(QPoint position, const ContextMenuOptions& options);
    // The open menu, or null.
    ContextMenuController* OpenMenu() const;

private:
    engine::Ref<ContextMenuController> _contextMenuWindow;
};

}  // namespace qzr::shell
