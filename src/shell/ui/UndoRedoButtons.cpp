/*
 * Ties a button to the UndoRedoManager of the view in front. Start subscribes to tab and command
 * changes and then tries a first registration. Later events end in RegisterAt, which leaves the
 * previous manager, enters the new one and has it set the button's state. A click first compares
 * the registered manager with the current one and, if they differ, moves the partner buttons and
 * itself before taking the step. Managers are held weakly, so a button does not keep a closed
 * view's history alive.
 */
#include "shell/ui/UndoRedoButtons.h"

#include <QImage>
#include <QPixmap>

#include <vector>

#include "shell/ui/TabButtonController.h"

namespace qzr::shell {

using Id = interaction::UIID;

QIcon TintedIcon(const QIcon& icon, const QColor& color, const QSize& size) {
    if (icon.isNull()) {
        return icon;
    }
    // ARGB32 is not premultiplied, so colour and alpha can be scaled independently, and its pixels
    // have the layout of QRgb. Pixel (200, 100, 50, 255) tinted with 0.5 in all four channels
    // becomes (100, 50, 25, 128).
    QImage picture = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(qRound(qRed(p) * color.redF()), qRound(qGreen(p) * color.greenF()),
                            qRound(qBlue(p) * color.blueF()), qRound(qAlpha(p) * color.alphaF()));
        }
    }
    const QPixmap tinted = QPixmap::fromImage(picture);
    QIcon result;
    // Without a Disabled pixmap of its own, the icon would be greyed by Qt's style on top of the
    // tint.
    result.addPixmap(tinted, QIcon::Normal);
    result.addPixmap(tinted, QIcon::Disabled);
    result.addPixmap(tinted, QIcon::Active);
    return result;
}

namespace {

// The buttons alive now: a button that finds another view in front takes its partner along.
std::vector<UndoRedoButtonBase*>& Buttons() {
    static std::vector<UndoRedoButtonBase*> buttons;
    return buttons;
}

}  // namespace

UndoRedoButtonBase::UndoRedoButtonBase(QAbstractButton* button, Id id, Id undo, Id redo,
                                       CommandTable& commands, UndoRedoButtonServices services)
    : MenuItem(button, id), _undo(undo), _redo(redo), _commands(commands), _services(std::move(services)) {
    Buttons().push_back(this);
}

UndoRedoButtonBase::~UndoRedoButtonBase() {
    std::erase(Buttons(), this);
    // After OnDestroy the weak pointer is already empty and just the list entry is left to remove.
    if (auto manager = _manager.lock()) {
        manager->ForgetButton(this);
    }
}

QAbstractButton* UndoRedoButtonBase::Button() const {
    return qobject_cast<QAbstractButton*>(widget());
}

void UndoRedoButtonBase::Start() {
    if (QAbstractButton* button = Button()) {
        // The picture is kept before ActivateButton first replaces the button's icon. Each tint
        // starts from this original, so repeated state changes do not darken it step by step.
        if (image.isNull()) {
            image = button->icon();
        }
        // The button as context ends the connection when the widget goes first; the token covers
        // this object going first.
        QObject::connect(button, &QAbstractButton::clicked, button, [this, alive = lifetimeToken()] {
            if (!alive.expired()) {
                OnButtonClick();
            }
        });
    }
    if (TabButtonController* tabs = _services.Tabs ? _services.Tabs() : nullptr) {
        _tabs = tabs;
        _tabToken =
            tabs->OnTabChanged.Subscribe([this, alive = lifetimeToken()](const TabChangedEventArgs& e) {
                if (!alive.expired()) {
                    OnTabChanged(e);
                }
            });
    }
    // The feature that owns the histories may come after the menu: its commands announce it.
    _commandsToken = _commands.OnCommandsChanged().Subscribe([this, alive = lifetimeToken()](Id changed) {
        if (!alive.expired() && (changed == UIID || changed == Id::All)) {
            RegisterAtUnRedoManager();
        }
    });
    RegisterAtUnRedoManager();
}

void UndoRedoButtonBase::OnDestroy() {
    // Only while the bar subscribed to is still the window's: one gone took the subscription along.
    if (_tabs != nullptr && _services.Tabs && _services.Tabs() == _tabs) {
        _tabs->OnTabChanged.Unsubscribe(_tabToken);
    }
    _tabs = nullptr;
    _commands.OnCommandsChanged().Unsubscribe(_commandsToken);
    if (auto manager = _manager.lock()) {
        manager->ForgetButton(this);
    }
    _manager.reset();
    MenuItem::OnDestroy();
}

void UndoRedoButtonBase::RegisterAtUnRedoManager() {
    IUndoRedoHistories* histories = Histories();
    if (histories == nullptr) {
        return;
    }
    RegisterAt(histories->Current());
}

void UndoRedoButtonBase::RegisterAt(const std::shared_ptr<UndoRedoManager>& manager) {
    // A null manager leaves the previous registration in place, so a tab without such a view does
    // not change what the button stands for.
    if (!manager) {
        return;
    }
    if (auto previous = _manager.lock(); previous && previous != manager) {
        // The history left behind no longer sets this button's state.
        previous->ForgetButton(this);
    }
    _manager = manager;
    if (UIID == _redo) {
        manager->SetRedoButton(this);
    } else if (UIID == _undo) {
        manager->SetUndoButton(this);
    }
    manager->ValidateButtons();
}

void UndoRedoButtonBase::OnButtonClick() {
    if (UIID != _undo && UIID != _redo) {
        _commands.Execute(UIID);
        return;
    }
    IUndoRedoHistories* histories = Histories();
    const std::shared_ptr<UndoRedoManager> current = histories != nullptr ? histories->Current() : nullptr;
    if (!current) {
        return;
    }
    if (_manager.lock() != current) {
        // Both buttons of this history show the view in front from now on.
        const std::vector<UndoRedoButtonBase*> buttons = Buttons();
        // Partners are the buttons with the same undo id. The loop walks a copy, so a button added
        // to the shared list meanwhile cannot invalidate the iterators.
        for (UndoRedoButtonBase* button : buttons) {
            if (button != this && button->_undo == _undo && button->_manager.lock() != current) {
                button->RegisterAt(current);
            }
        }
        RegisterAt(current);
    }
    // The step goes to the manager fetched at the click, even if the button's state was set by
    // another one.
    if (UIID == _redo) {
        current->Redo();
    } else {
        current->Undo();
    }
}

void UndoRedoButtonBase::ActivateButton(bool show) {
    if (QAbstractButton* button = Button()) {
        button->setEnabled(show);
        if (!image.isNull()) {
            button->setIcon(TintedIcon(image, show ? activeColor : inactiveColor, button->iconSize()));
        }
    }
}

IUndoRedoHistories* UndoRedoButtonBase::Histories() const {
    return _services.Histories ? _services.Histories(_undo) : nullptr;
}

ConditionalButtonCommand::ConditionalButtonCommand(QAbstractButton* button, Id id, CommandTable& commands,
                                                   UndoRedoButtonServices services)
    : UndoRedoButtonBase(button, id, Id::SketchUndo, Id::SketchRedo, commands, std::move(services)) {}

void ConditionalButtonCommand::OnTabChanged(const TabChangedEventArgs& e) {
    // The history is looked up by the event's own tab, not through Current(), so the result does
    // not depend on which view counts as current during the event.
    IUndoRedoHistories* histories = Histories();
    if (histories != nullptr && e.NewValue != nullptr) {
        RegisterAt(histories->OfTab(e.NewValue->TabIdentifier));
    }
}

UnRedoConditionalButton::UnRedoConditionalButton(QAbstractButton* button, Id id, CommandTable& commands,
                                                 UndoRedoButtonServices services)
    : UndoRedoButtonBase(button, id, Id::SketchItemUndo, Id::SketchItemRedo, commands, std::move(services)) {}

void UnRedoConditionalButton::OnTabChanged(const TabChangedEventArgs&) {
    RegisterAtUnRedoManager();
}

}  // namespace qzr::shell
