#pragma once

// Asking the user for a colour without knowing the dialogs: the full colour picker window (a colour
// control with transparency and the buttons OK, Reset, Cancel and Close), which reports every change as a
// preview and a final colour on OK, and the simple colour popup built on the colour setter panel, which
// reports a chosen colour and closes at once. Colours travel as "#RRGGBB" plus an opacity from 0 to 1.

#include <functional>
#include <optional>
#include <string>

#include "core/jobs/Routine.h"
#include "engine/scene/Ref.h"
#include "math/types/Color.h"
#include "shell/ui/ColorSetter.h"
#include "shell/ui/WidgetComponent.h"

class QColorDialog;
class QPushButton;
class QVBoxLayout;

namespace qzr::shell {

class CommandTable;

class DialogBackground;

class ColorPickerUIHandler final : public WidgetComponent {
public:
    using GetColor = std::function<math::types::Color()>;
    using ChangeAction = std::function<void(const std::string& color, float opacity, bool preview)>;

    ColorPickerUIHandler();

    QColorDialog* ColorPicker = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* ResetButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* CloseButton = nullptr;
    DialogBackground* Background = nullptr;

    void Show(GetColor getCurrentColor, ChangeAction changeAction, std::function<void()> resetAction,
              std::function<void()> cancelAction, std::function<void()> closeAction);
    void OnOKButtonClicked();
    void OnResetButtonClicked();
    void OnCancelButtonClicked();
    void OnCloseButtonClicked();
    void OnColorChanged(const math::types::Color& colour);

private:
    core::Routine Refresh();
    math::types::Color ControlColor() const;
    void SetControlColor(const math::types::Color& color);

    GetColor _getCurrentColor;
    ChangeAction _changeAction;
    std::function<void()> _resetAction;
    std::function<void()> _cancelAction;
    std::function<void()> _closeAction;
    bool _ignoreColorChangedEvent = false;
};

// The listener of the popup's colour setter: the popup's caller.
class ConfigColorSetter final : public ColorSetterListener {
public:
    using ChangeAction = std::function<void(const std::optional<std::string>& color, float opacity)>;

    void Show(ColorPickerUIHandler::GetColor getCurrentColor, ChangeAction onChange,
              std::function<void()> onReset, std::function<void()> onClose, bool enableOpacity);

    void OnInitialised(ColorSetter& colorSetter) override;
    void OnColorChange(const std::optional<math::types::Color>& color, bool preview) override;
    void OnOpacityChange(float opacity, bool preview) override;
    void OnResetClicked() override;
    void OnResetAllClicked() override;
    math::types::Color GetSourceColor() override;
    void OnCloseButtonClick();

private:
    ColorSetter* _colorSetter = nullptr;
    ColorPickerUIHandler::GetColor _getCurrentColor;
    ChangeAction _onChange;
    std::function<void()> _onReset;
    std::function<void()> _onClose;
    bool _enableOpacity = true;
};

// The popup's window: a colour setter on a ConfigColorSetter, with a close button.
class SimpleColorPopup final : public WidgetComponent {
public:
    SimpleColorPopup();
    ConfigColorSetter Listener;
    ColorSetter* Setter = nullptr;
    // The pickers that opened the popup (the setter's full colour picker) and the pipette its swatches
    // feed.
    ColorPickerManager* Pickers = nullptr;
    std::function<ColorFromObjectPicker*()> Pipette;

protected:
    void Awake() override;

private:
    QVBoxLayout* _setterHost = nullptr;
    QWidget* _panel = nullptr;
};

class ColorPickerManager {
public:
    static constexpr const char* ColorPickerPath = "Prefabs/UI/ColorPicker";
    static constexpr const char* SimpleColorPopupPath = "Prefabs/UI/SimpleColorPopup";

    // The popup's swatches feed the pipette `pipette` answers while its colour choose mode is on (none: no
    // pipette).
    explicit ColorPickerManager(std::function<ColorFromObjectPicker*()> pipette = {})
        : _pipette(std::move(pipette)) {}

    void ShowColorPicker(ColorPickerUIHandler::GetColor getCurrentColor,
                         ColorPickerUIHandler::ChangeAction onChange, std::function<void()> onReset,
                         std::function<void()> onCancel);
    void ShowColorPopup(ColorPickerUIHandler::GetColor getCurrentColor,
                        ConfigColorSetter::ChangeAction onChange, std::function<void()> onReset,
                        bool enableOpacity);
    void CloseColorPicker();
    void OnCloseSimpleColorPopup();
    void OnResetButtonClicked(const std::function<void()>& resetAction);
    void OnCancelButtonClicked() { CloseColorPicker(); }

    ColorPickerUIHandler* CurrentColorPickerWindow() const;
    SimpleColorPopup* CurrentSimpleColorPopup() const;

private:
    std::function<ColorFromObjectPicker*()> _pipette;
    engine::Ref<ColorPickerUIHandler> _currentColorPickerWindow;
    engine::Ref<SimpleColorPopup> _currentSimpleColorPopup;
};

// The menu commands that edit a colour key (and an opacity key) of the GUI state `guiState` answers through
// the popup of `pickers`, which outlives the commands.
void InstallColorPickerCommands(CommandTable& commands, ColorPickerManager& pickers, GuiStateSource guiState);

}  // namespace qzr::shell
