#pragma once

// The markup panel beside the view: the title with the open markup's name, the tool toggles, the colour
// and size of new strokes, the eight preset styles, undo and redo, the pictures of the markup and the
// button that applies and closes it. It binds itself to the target handler's active controller and
// shows the controller's state. Beside it, the pointer layer over the view that hands strokes to the
// controller while a draw mode is on, and the text entry window of the text tool.

#include <QDialog>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "annotations/markup/MarkupController.h"

class QComboBox;
class QLabel;
class QMainWindow;
class QPushButton;

namespace qzr::engine {
class EngineView;
}
namespace qzr::pid {
class IPdfTabBar;
}
namespace qzr::shell {
class ColorPickerManager;
class CommandTable;
}  // namespace qzr::shell
namespace qzr::trees {
class TreeManager;
}

namespace qzr::annotations {

// One tool toggle of the panel: on exactly while the bound controller draws in its MarkupMode. Showing the
// controller's mode never selects a mode; switching the toggle sets the controller's draw mode (none when
// switched off), and does nothing without a bound controller that has a markup open.
class ToolToggle final : public QToolButton {
    Q_OBJECT
public:
    ToolToggle(MarkupMode markupMode, QWidget* parent);

    MarkupMode Mode() const { return _markupMode; }
    QToolButton* Toggle() { return this; }
    void SetActiveController(MarkupController* controller);
    MarkupController* ActiveController() const { return _controller.Get(); }
    // The toggle is on exactly when `mode` is its own.
    void ShowMode(MarkupMode mode);
    void OnToggle(bool state);

private:
    MarkupMode _markupMode;
    engine::Ref<MarkupController> _controller;
};

// What the markup panel and its pointer layer reach of the program: the markup target handler, the object
// tree, the colour pickers and the PDF tabs; none while they are not there. The panel's installer makes the
// getters.
struct MarkupPanelServices {
    std::function<MarkupTargetHandler*()> TargetHandler;
    std::function<trees::TreeManager*()> Tree;
    std::function<shell::ColorPickerManager*()> ColorPickers;
    std::function<pid::IPdfTabBar*()> PdfTabs;

    MarkupTargetHandler* Handler() const { return TargetHandler ? TargetHandler() : nullptr; }
    trees::TreeManager* ObjectTree() const { return Tree ? Tree() : nullptr; }
    shell::ColorPickerManager* Pickers() const { return ColorPickers ? ColorPickers() : nullptr; }
    pid::IPdfTabBar* Pages() const { return PdfTabs ? PdfTabs() : nullptr; }
};

// The markup panel (its widget is the controller of the panel's parts).
class UiController : public QWidget {
    Q_OBJECT
public:
    explicit UiController(MarkupPanelServices services, QWidget* parent = nullptr);
    ~UiController() override;

    // Binds to a controller (or none) and shows its state.
    void SetActiveController(MarkupController* controller);
    MarkupController* ActiveController() const { return _controller.Get(); }

    QLabel* PanelTitle = nullptr;
    QWidget* ToolsGroup = nullptr;
    QWidget* ParametersGroup = nullptr;
    QWidget* PresetsGroup = nullptr;
    QPushButton* CloseMarkup = nullptr;
    QPushButton* ShowScreenshot = nullptr;
    QPushButton* ShowInitialScreenshot = nullptr;
    QPushButton* UndoButton = nullptr;
    QPushButton* RedoButton = nullptr;
    QPushButton* ColorParameter = nullptr;
    QComboBox* SizeParameter = nullptr;
    // One toggle per mode, in the order of the panel.
    std::vector<ToolToggle*> ToolToggles;
    std::vector<QPushButton*> PresetButtons;

    ToolToggle* Toggle(MarkupMode mode) const;
    // The dialog of the last picture shown, while it is open.
    QDialog* ScreenshotDialog() const { return _screenshotDialog; }

private:
    void Refresh();
    // The header and the name of the markup being edited.
    void ShowTitle();
    void ShowStyle(const Style& style);
    void ShowMode(MarkupMode mode);
    void OnColorClicked();
    void ShowPicture(const std::optional<std::vector<std::uint8_t>>& bytes);

    MarkupPanelServices _services;
    engine::Ref<MarkupController> _controller;
    MarkupPtr _markup;
    std::optional<core::Event<MarkupMode>::Token> _modeToken;
    std::optional<core::Event<const Style&>::Token> _styleToken;
    std::optional<core::Event<const std::string&>::Token> _nameToken;
    std::optional<core::Event<MarkupController*>::Token> _handlerToken;
    QString _templateTitle;
    bool _showing = false;
    QDialog* _screenshotDialog = nullptr;
};

struct MarkupPanelInstallation {
    UiController* Panel = nullptr;
    QWidget* Dock = nullptr;
};

// The panel in a dock that follows the GUI state ShowMarkupPanel, the pointer layer and the text window
// over `view`, the pictures of markups taken from the view, and the menu command ShowMarkupPanel: a new
// markup of the view in front, drawn at once (or, with a markup open, applying and closing it), a row of
// `commands`, which outlives the window.
MarkupPanelInstallation InstallMarkupPanel(QMainWindow& window, engine::EngineView& view,
                                           shell::CommandTable& commands);
// The same, reaching the program through `services`.
MarkupPanelInstallation AddMarkupPanel(QMainWindow& window, engine::EngineView& view,
                                       MarkupPanelServices services, shell::CommandTable& commands);

}  // namespace qzr::annotations
