/*
 * Asks the user for a colour in a full picker or a small swatch popup and hands the answer back
 * through the caller's callbacks. The manager makes a window from a template on demand, keeps a
 * reference to it and refuses a second of the same kind while the first is open. A window reports
 * to the caller first and then calls its close callback, which leads back to the manager to
 * destroy it and drop the reference. Menu commands tie the popup to colour and opacity keys of the
 * GUI state.
 */
#include "shell/ui/ColorPickerManager.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "math/types/Color32.h"
#include "shared/colors/ColorHelper.h"
#include "shell/CommandTable.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/ShellTemplates.h"

namespace qzr::shell {

namespace {

using math::types::Color;
using Texts = ScriptLocalization::Resources_Prefabs_UI_ColorPicker;

std::string Code(const Color& color) {
    return shared::ColorHelper::GetHexFromColor(math::types::Color32(color), false);
}

// Goes through 8-bit channels, so the control holds one of 256 steps a channel and a colour read
// back may differ slightly from the one set.
QColor ToQColor(const Color& color) {
    const math::types::Color32 c(color);
    return QColor(c.r, c.g, c.b, c.a);
}

Color FromQColor(const QColor& color) {
    return Color(static_cast<float>(color.redF()), static_cast<float>(color.greenF()),
                 static_cast<float>(color.blueF()), static_cast<float>(color.alphaF()));
}

// Registers a factory that makes a scene object with one Handler component. Callers may repeat
// this before an instantiation, since a path already known is left alone. The factory keeps the
// bare name pointer, so pass a literal or another string that outlives the registration.
template <class Handler>
void RegisterWindow(const char* path, const char* name) {
    if (engine::Templates::Contains(path)) {
        return;
    }
    engine::Templates::Register(path, [name](engine::SceneObject* parent) {
        engine::SceneObject* root = engine::SceneObject::Create(name, parent);
        root->AddComponent<Handler>();
        return root;
    });
}

}  // namespace

ColorPickerUIHandler::ColorPickerUIHandler() {
    const DialogFrame frame = MakeDialogFrame("ColorPicker");
    Background = frame.Background;
    Background->Dimmed = false;
    ColorPicker = new QColorDialog(frame.Panel);
    ColorPicker->setObjectName("ColorPickerControl");
    // A dialog is a top-level window by default; this flag makes it an ordinary child widget that
    // can sit in the panel's layout.
    ColorPicker->setWindowFlags(Qt::Widget);
    // The control's own buttons are off because the window has its own row below, and a native
    // dialog could not be embedded in the panel.
    ColorPicker->setOptions(QColorDialog::NoButtons | QColorDialog::ShowAlphaChannel |
                            QColorDialog::DontUseNativeDialog);
    frame.Layout->addWidget(ColorPicker);
    auto* buttons = new QHBoxLayout();
    const auto button = [&](const char* name, const std::string& text) {
        auto* b = new QPushButton(QString::fromStdString(text), frame.Panel);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    OkButton = button("OkButton", Texts::TXT_OK());
    ResetButton = button("ResetButton", Texts::TXT_Reset());
    CancelButton = button("CancelButton", ScriptLocalization::Shell_ColorPicker::TXT_Cancel());
    CloseButton = button("CloseButton", ScriptLocalization::Shell_ColorPicker::TXT_Close());
    frame.Layout->addLayout(buttons);
    QObject::connect(OkButton, &QPushButton::clicked, OkButton, [this] { OnOKButtonClicked(); });
    QObject::connect(ResetButton, &QPushButton::clicked, ResetButton, [this] { OnResetButtonClicked(); });
    QObject::connect(CancelButton, &QPushButton::clicked, CancelButton, [this] { OnCancelButtonClicked(); });
    QObject::connect(CloseButton, &QPushButton::clicked, CloseButton, [this] { OnCloseButtonClicked(); });
    QObject::connect(ColorPicker, &QColorDialog::currentColorChanged, ColorPicker,
                     [this](const QColor& color) { OnColorChanged(FromQColor(color)); });
    SetWidget(Background, true);
}

Color ColorPickerUIHandler::ControlColor() const {
    return FromQColor(ColorPicker->currentColor());
}

void ColorPickerUIHandler::SetControlColor(const Color& color) {
    ColorPicker->setCurrentColor(ToQColor(color));
}

// Takes over the callbacks, puts the caller's colour into the control and starts Refresh, which
// sets it once more after a yield. getCurrentColor is required; the other callbacks may be empty.
void ColorPickerUIHandler::Show(GetColor getCurrentColor, ChangeAction changeAction,
                                std::function<void()> resetAction, std::function<void()> cancelAction,
                                std::function<void()> closeAction) {
    _getCurrentColor = std::move(getCurrentColor);
    _changeAction = std::move(changeAction);
    _resetAction = std::move(resetAction);
    _cancelAction = std::move(cancelAction);
    _closeAction = std::move(closeAction);
    // Stays set until Refresh has run, so filling the control is not reported to the caller as a
    // preview.
    _ignoreColorChangedEvent = true;
    SetControlColor(_getCurrentColor());
    core::ExecutionController::StartRoutine(Refresh());
}

core::Routine ColorPickerUIHandler::Refresh() {
    // Taken before the yield, so that afterwards the routine can tell whether the window went away
    // in the meantime.
    auto alive = lifetimeToken();
    co_yield nullptr;
    if (alive.expired() || sceneObject().isDestroyed()) {
        co_return;
    }
    _ignoreColorChangedEvent = true;
    SetControlColor(_getCurrentColor());
    ColorPicker->update();
    _ignoreColorChangedEvent = false;
}

void ColorPickerUIHandler::OnColorChanged(const Color& colour) {
    if (!_ignoreColorChangedEvent && _changeAction) {
        _changeAction(Code(colour), colour.a, true);
    }
}

// Sends the colour once more with preview false, even if nothing was changed, and closes
// afterwards: the close action destroys this window, so it has to come last.
void ColorPickerUIHandler::OnOKButtonClicked() {
    const Color color = ControlColor();
    if (_changeAction) {
        _changeAction(Code(color), color.a, false);
    }
    if (_closeAction) {
        _closeAction();
    }
}

// After the reset the control reads the caller's colour again. ColorPickerManager's reset action
// closes the window as well; Refresh then finds the scene object destroyed and leaves the control
// alone.
void ColorPickerUIHandler::OnResetButtonClicked() {
    if (_resetAction) {
        _resetAction();
    }
    core::ExecutionController::StartRoutine(Refresh());
}

void ColorPickerUIHandler::OnCancelButtonClicked() {
    if (_cancelAction) {
        _cancelAction();
    }
    if (_closeAction) {
        _closeAction();
    }
}

void ColorPickerUIHandler::OnCloseButtonClicked() {
    OnCancelButtonClicked();
}

// Works on either side of the setter's start. If OnInitialised has already run, the opacity switch
// and the colour are applied here; otherwise the stored values are picked up when the setter
// starts.
void ConfigColorSetter::Show(ColorPickerUIHandler::GetColor getCurrentColor, ChangeAction onChange,
                             std::function<void()> onReset, std::function<void()> onClose,
                             bool enableOpacity) {
    _getCurrentColor = std::move(getCurrentColor);
    _onChange = std::move(onChange);
    _onReset = std::move(onReset);
    _onClose = std::move(onClose);
    _enableOpacity = enableOpacity;
    if (_colorSetter != nullptr) {
        _colorSetter->EnableOpacity(_enableOpacity);
        _colorSetter->SetColor(GetSourceColor(), false);
    }
}

void ConfigColorSetter::OnInitialised(ColorSetter& colorSetter) {
    _colorSetter = &colorSetter;
    colorSetter.EnableOpacity(_enableOpacity);
}

math::types::Color ConfigColorSetter::GetSourceColor() {
    return _getCurrentColor ? _getCurrentColor() : Color(1, 1, 1, 1);
}

void ConfigColorSetter::OnColorChange(const std::optional<Color>& color, bool) {
    if (_onChange) {
        if (color) {
            _onChange(Code(*color), color->a);
        } else {
            _onChange(std::nullopt, 1.0F);
        }
    }
    // Closing destroys the popup this listener is a member of, so it comes after the report.
    if (_onClose) {
        _onClose();
    }
}

// Sends the current source colour along with the new opacity, since the callback takes both. The
// popup stays open, so the slider can be moved further.
void ConfigColorSetter::OnOpacityChange(float opacity, bool) {
    if (_onChange) {
        _onChange(Code(GetSourceColor()), opacity);
    }
}

void ConfigColorSetter::OnResetClicked() {
    if (_onReset) {
        _onReset();
    }
    if (_onClose) {
        _onClose();
    }
}

// The popup edits a single colour, so resetting all is the same as resetting it.
void ConfigColorSetter::OnResetAllClicked() {
    OnResetClicked();
}

void ConfigColorSetter::OnCloseButtonClick() {
    if (_onClose) {
        _onClose();
    }
}

// Builds the frame and the close button. The colour setter is a component and needs the scene
// object, so it is added in Awake, with the layout and panel kept here for that.
SimpleColorPopup::SimpleColorPopup() {
    const DialogFrame frame = MakeDialogFrame("SimpleColorPopup");
    frame.Background->Dimmed = false;
    frame.Background->Clicked = [this] { Listener.OnCloseButtonClick(); };
    auto* close = new QToolButton(frame.Panel);
    close->setObjectName("CloseButton");
    close->setText(QString::fromStdString(ScriptLocalization::Shell_ColorPicker::TXT_Close()));
    frame.Layout->addWidget(close, 0, Qt::AlignRight);
    QObject::connect(close, &QToolButton::clicked, close, [this] { Listener.OnCloseButtonClick(); });
    _setterHost = frame.Layout;
    _panel = frame.Panel;
    SetWidget(frame.Background, true);
}

void SimpleColorPopup::Awake() {
    // Read when used: the pickers and the pipette are handed over once the popup is made.
    Setter = sceneObject().AddComponent<ColorSetter>(
        &Listener, _panel,
        ColorSetterServices{[this] { return Pickers; }, [this] { return Pipette ? Pipette() : nullptr; }});
    _setterHost->insertWidget(0, Setter->widget());
}

// The reference can still answer a window whose scene object is already destroyed; such a window
// counts as closed, so that a new one may be opened.
ColorPickerUIHandler* ColorPickerManager::CurrentColorPickerWindow() const {
    ColorPickerUIHandler* window = _currentColorPickerWindow.Get();
    return window != nullptr && !window->sceneObject().isDestroyed() ? window : nullptr;
}

SimpleColorPopup* ColorPickerManager::CurrentSimpleColorPopup() const {
    SimpleColorPopup* popup = _currentSimpleColorPopup.Get();
    return popup != nullptr && !popup->sceneObject().isDestroyed() ? popup : nullptr;
}

// While a window is open the call is dropped with a warning: the new callbacks are not kept and
// the open window goes on serving its first caller.
void ColorPickerManager::ShowColorPicker(ColorPickerUIHandler::GetColor getCurrentColor,
                                         ColorPickerUIHandler::ChangeAction onChange,
                                         std::function<void()> onReset, std::function<void()> onCancel) {
    if (CurrentColorPickerWindow() != nullptr) {
        core::Logger().LogWarning("Trying to open a 2nd color picker window");
        return;
    }
    RegisterWindow<ColorPickerUIHandler>(ColorPickerPath, "ColorPicker");
    auto* window =
        engine::Templates::Instantiate<ColorPickerUIHandler>(ColorPickerPath, ScreenCanvasObject());
    _currentColorPickerWindow = window;
    // The reset action is wrapped so that it also closes the window. The window's callbacks point
    // to this manager, which must therefore outlive it.
    window->Show(
        std::move(getCurrentColor), std::move(onChange), [this, onReset] { OnResetButtonClicked(onReset); },
        std::move(onCancel), [this] { CloseColorPicker(); });
}

void ColorPickerManager::ShowColorPopup(ColorPickerUIHandler::GetColor getCurrentColor,
                                        ConfigColorSetter::ChangeAction onChange,
                                        std::function<void()> onReset, bool enableOpacity) {
    if (CurrentSimpleColorPopup() != nullptr) {
        core::Logger().LogWarning("Trying to open a 2nd color popup");
        return;
    }
    RegisterWindow<SimpleColorPopup>(SimpleColorPopupPath, "SimpleColorPopup");
    auto* popup =
        engine::Templates::Instantiate<SimpleColorPopup>(SimpleColorPopupPath, ScreenCanvasObject());
    _currentSimpleColorPopup = popup;
    popup->Pickers = this;
    popup->Pipette = _pipette;
    popup->Listener.Show(
        std::move(getCurrentColor), std::move(onChange), std::move(onReset),
        [this] { OnCloseSimpleColorPopup(); }, enableOpacity);
}

void ColorPickerManager::CloseColorPicker() {
    if (ColorPickerUIHandler* window = CurrentColorPickerWindow()) {
        window->DestroyWindow();
    }
    _currentColorPickerWindow.Reset();
}

void ColorPickerManager::OnCloseSimpleColorPopup() {
    if (SimpleColorPopup* popup = CurrentSimpleColorPopup()) {
        popup->DestroyWindow();
    }
    _currentSimpleColorPopup.Reset();
}

// The caller's action runs while the window still exists; an empty one means Reset merely closes.
void ColorPickerManager::OnResetButtonClicked(const std::function<void()>& resetAction) {
    if (resetAction) {
        resetAction();
    }
    CloseColorPicker();
}

namespace {

// A menu command that edits a colour key, and with an opacity key its opacity in percent, through the
// popup.
void SetPopupCommand(CommandTable& commands, ColorPickerManager& pickers, const GuiStateSource& guiState,
                     interaction::UIID id, core::ConfigKey colorKey,
                     std::optional<core::ConfigKey> opacityKey) {
    commands.Set(id, [&pickers, guiState, colorKey, opacityKey] {
        core::GuiStateHandler* store = guiState ? guiState() : nullptr;
        if (store == nullptr) {
            return;
        }
        pickers.ShowColorPopup(
            [guiState, colorKey, opacityKey] {
                // The state is asked for again in each callback, as the model may have been closed
                // since the popup opened.
                core::GuiStateHandler* state = guiState();
                Color color =
                    state != nullptr
                        ? shared::ColorHelper::GetColorFromHex(state->GetValue<std::string>(colorKey))
                        : Color(1, 1, 1, 1);
                // The opacity key replaces the alpha of the stored colour: 40 becomes 0.4.
                if (state != nullptr && opacityKey) {
                    color.a = static_cast<float>(state->GetValue<std::int32_t>(*opacityKey)) / 100.0F;
                }
                return color;
            },
            [guiState, colorKey, opacityKey](const std::optional<std::string>& code, float opacity) {
                core::GuiStateHandler* state = guiState();
                if (state == nullptr) {
                    return;
                }
                // A missing code leaves the colour key as it is, while the opacity below is still
                // written.
                if (code) {
                    state->Set(colorKey, *code);
                }
                if (opacityKey) {
                    // Clamped and then cut to whole percent: 0.5 gives 50, 128/255 (about 0.502)
                    // also gives 50, and 1.3 gives 100.
                    state->Set(*opacityKey,
                               static_cast<std::int32_t>(std::clamp(opacity, 0.0F, 1.0F) * 100.0F));
                }
            },
            [guiState, colorKey] {
                if (core::GuiStateHandler* state = guiState()) {
                    // An empty value clears the colour key; the opacity key keeps its number.
                    state->Set(colorKey, core::Value());
                }
            },
            opacityKey.has_value());
    });
}

}  // namespace

void InstallColorPickerCommands(CommandTable& commands, ColorPickerManager& pickers,
                                GuiStateSource guiState) {
    SetPopupCommand(commands, pickers, guiState, interaction::UIID::HighlightColour,
                    core::ConfigKey::HighlightStyle, core::ConfigKey::HighlightOpacity);
    SetPopupCommand(commands, pickers, guiState, interaction::UIID::BackgroundItemColour,
                    core::ConfigKey::BackgroundItemStyle, core::ConfigKey::BackgroundItemOpacity);
}

}  // namespace qzr::shell
