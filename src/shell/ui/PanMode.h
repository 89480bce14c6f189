#pragma once

// The pan mode of the sheet views: while it is on, a drag with the left button moves the sheet. It keeps
// in step with its GUI state key, shows the pan cursor over the sheet, and ends on other user input: any
// other GUI state change, a right click, or a left click on another control than its own switch.

#include <QCursor>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>

#include "core/state/GuiStateHandler.h"
#include "engine/scene/Component.h"
#include "interaction/input/UiIds.h"
#include "shell/ModelSources.h"

class QWidget;

namespace qzr::shell {

// The cursor shown while a view's pan mode is on: the desktop's open hand (Qt draws it; this names it
// for the views that pan).
inline QCursor PanCursor() {
    return QCursor(Qt::OpenHandCursor);
}

class BasePanHandler : public QObject {
    Q_OBJECT

public:
    enum class UIType : std::int32_t { None = 0, SorviPid = 10, PDF = 20, Other = 30 };

    // `view` is the widget the sheets draw in; the mode's switch in the menu is found by the name of its
    // menu element (or set with SetPanToggle).
    // The mode's key is written into `guiState`.
    BasePanHandler(QWidget* view, QCursor panCursor, core::ConfigKey panToggleId, interaction::UIID panModeId,
                   GuiStateSource guiState);
    ~BasePanHandler() override;

    void SetPanToggle(QWidget* toggle) { _panToggle = toggle; }
    void UpdatePanMode();
    bool IsPanActive() const;
    bool PanMode() const { return _panMode; }
    bool PanCursorShown() const { return _cursorShown; }
    void TogglePanMode(std::optional<bool> forceState = std::nullopt);
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& args);
    UIType GetMouseOverUI() const;
    QWidget* GetMouseOverUIObject() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UIType Classify(QWidget* widget) const;
    // The mode's own switch in the menu (or a part of it): a click on it does not end the mode.
    bool IsOwnSwitch(QWidget* widget) const;

    QPointer<QWidget> _view;
    QPointer<QWidget> _panToggle;
    QCursor _panCursor;
    core::ConfigKey _panToggleId;
    GuiStateSource _guiState;
    interaction::UIID _panModeId;
    bool _panMode = false;
    bool _cursorShown = false;
    bool _leftHeld = false;
    core::GuiStateHandler::ChangedEvent::Token _stateToken = 0;
};

// Runs a pan handler's per-frame step.
class PanModeUpdater : public engine::Component {
public:
    explicit PanModeUpdater(BasePanHandler* handler) : Handler(handler) {}
    QPointer<BasePanHandler> Handler;

protected:
    void Update() override {
        if (Handler) {
            Handler->UpdatePanMode();
        }
    }
};

}  // namespace qzr::shell
