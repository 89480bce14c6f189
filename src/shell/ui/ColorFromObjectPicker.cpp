/*
 * Runs a pipette mode that takes a colour from a selected 3D object or from a swatch and stores it
 * in a numbered slot. ColorPickerChooserButton toggles the mode, and ColorPickerStoreButton names
 * the slot that receives the colour. Colour and slot may arrive in either order: SetColorToButton
 * runs after both and acts once the two are known, then flips the mode. The picker reports back
 * through ColorChanged and ColorChooseModeToggled, from which the buttons refresh themselves.
 * CreateColorStoreRow puts the widgets and their components together and reuses a picker that
 * already exists.
 */
#include "shell/ui/ColorFromObjectPicker.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <exception>

#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "engine/scene/SceneObject.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/ISelectionController.h"
#include "shell/Statusbar.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/ColorSetter.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/ShellInstaller.h"

namespace qzr::shell {

namespace {

using math::types::Color32;
using Hints = ScriptLocalization::Shell_UIColorPickerInfo;

// The pipette: white where the picked colour shows, a dark outline, its tip (the hot spot) at (0, 0).
QImage PipetteImage() {
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Without smoothing each body pixel has exactly the fill colour. ColorizeTexture compares
    // exact values, so blended edge pixels would keep their old colour when the cursor is tinted.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(QColor(255, 255, 255));
    const QPoint body[] = {{0, 0}, {3, 1}, {16, 14}, {14, 16}, {1, 3}};
    painter.drawPolygon(body, 5);
    // The bulb uses the outline colour and not the body fill, so it stays dark when the body is
    // tinted.
    painter.setBrush(QColor(40, 40, 40));
    painter.drawEllipse(QPoint(18, 18), 4, 4);
    return image;
}

// Without a state handler the 3D view is assumed, so picking still works.
bool InThreeDView(const core::GuiStateHandler* state) {
    if (state == nullptr) {
        return true;
    }
    const auto mode = state->GetValue<core::ModeType>(core::ConfigKey::Mode);
    return mode == core::ModeType::Default3DViewer || mode == core::ModeType::SketchMode;
}

}  // namespace

ColorFromObjectPicker::~ColorFromObjectPicker() {
    core::InstanceLocator::UnregisterInstance(this);
}

void ColorFromObjectPicker::Awake() {
    core::InstanceLocator::RegisterInstance<ColorFromObjectPicker>(this, true);
    core::InitializationObserver::Observe<model::render::ISelectionController>(
        [this](model::render::ISelectionController* selection) {
            _selection = selection;
            // The handler captures this, so it checks the lifetime token before it calls into the
            // picker.
            _selectionToken = selection->OnSelectionChanged().Subscribe([this, alive = lifetimeToken()] {
                if (!alive.expired()) {
                    OnSelectionChanged();
                }
            });
        },
        lifetimeToken());
    _mouseIconPickCursorPrefab = PipetteImage();
    // The cursor is a separate copy and the prefab is never tinted, which leaves a clean image to
    // start from for each new colour.
    _mouseIconPickCursor = _mouseIconPickCursorPrefab.copy();
}

bool ColorFromObjectPicker::In3DView() const {
    return InThreeDView(_services.GuiState ? _services.GuiState() : nullptr);
}

void ColorFromObjectPicker::OnDestroy() {
    // The stored pointer is compared with the current controller before it is used. If the
    // controller has been replaced or is gone, the pointer is not dereferenced.
    if (_selection != nullptr && CurrentSelection() == _selection) {
        _selection->OnSelectionChanged().Unsubscribe(_selectionToken);
    }
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. _cursorSet
    // records whether this picker still owes one.
    if (_cursorSet) {
        QApplication::restoreOverrideCursor();
        _cursorSet = false;
    }
    if (_statusMessage) {
        _statusMessage->Dispose();
    }
    core::InstanceLocator::UnregisterInstance(this);
}

// Flips the mode; the argument does not say on or off. It tells whether a picked colour is meant
// for an element directly or for a slot, which decides the hint text, and it is reset to false
// when the mode ends.
void ColorFromObjectPicker::ToggleColorChooseMode(bool directColorInjection) {
    const bool wasOn = _isInColorChooseMode;
    _directColorInjection = directColorInjection;
    _isInColorChooseMode = !_isInColorChooseMode;
    if (wasOn) {
        _colorToInject = NoColor;
        _mouseIconPickCursor = _mouseIconPickCursorPrefab.copy();
        if (_cursorSet) {
            QApplication::restoreOverrideCursor();
            _cursorSet = false;
        }
        _directColorInjection = false;
    }
    // The mode flag already has its new value when the listeners run, so one that asks
    // IsInColorChooseMode gets an answer that fits the event.
    ColorChooseModeToggled.Invoke(_isInColorChooseMode);
    _colorPicked = false;
    // The object remembered from an earlier pick is dropped on both transitions, so a new round
    // starts without one. When the mode has just ended, a selection change caused by this call is
    // ignored by OnSelectionChanged.
    ClearSelection();
    UpdateHint();
}

void ColorFromObjectPicker::ClearSelection() {
    // The visible selection is cleared just in the 3D view, but the remembered object is forgotten
    // in any case.
    if (interaction::Selection* selection = _threeDSelection.Get(); selection != nullptr && In3DView()) {
        selection->ClearSelection();
    }
    _currentSelection.reset();
}

Color32 ColorFromObjectPicker::GetColor(std::int32_t buttonIndex) const {
    // Slots are created when a colour is first stored, so a button may well ask for one that does
    // not exist yet; it then gets DefaultColor.
    if (buttonIndex < 0 || static_cast<std::size_t>(buttonIndex) >= _storedColors.size()) {
        return DefaultColor;
    }
    return _storedColors[static_cast<std::size_t>(buttonIndex)];
}

// If no colour has been picked yet, the index stays set and the next picked colour goes straight
// into that slot.
void ColorFromObjectPicker::SetButtonIndexToInject(std::int32_t index) {
    _buttonIndexToInjectColor = index;
    SetColorToButton();
}

// Grows the list up to and including the index and never shrinks it: index 2 on an empty list
// gives three entries of DefaultColor. The index must not be negative; SetColorToButton rejects
// such values before it calls this.
void ColorFromObjectPicker::FillEmptyColorButtonSlots(std::int32_t buttonIndex) {
    while (_storedColors.size() < static_cast<std::size_t>(buttonIndex) + 1) {
        _storedColors.push_back(DefaultColor);
    }
}

void ColorFromObjectPicker::ColorizeTexture(QImage& texture, const Color32& oldColor,
                                            const Color32& newColor) {
    const QRgb from = qRgba(oldColor.r, oldColor.g, oldColor.b, oldColor.a);
    const QRgb to = qRgba(newColor.r, newColor.g, newColor.b, newColor.a);
    for (int y = 0; y < texture.height(); ++y) {
        for (int x = 0; x < texture.width(); ++x) {
            // All four channels, alpha included, must match, so transparent and outline pixels
            // stay as they are.
            if (texture.pixel(x, y) == from) {
                texture.setPixel(x, y, to);
            }
        }
    }
}

void ColorFromObjectPicker::SetColorToInject(const Color32& color) {
    _colorToInject = color;
    if (!IsNoColor(color)) {
        // Has to be set before SetColorToButton runs, since that method does nothing until a
        // colour counts as picked. NoColor does not count.
        _colorPicked = true;
    }
    SetColorToButton();
    // Starts again from the prefab, because a cursor already tinted red has no DefaultColor pixels
    // left to replace with the next colour.
    _mouseIconPickCursor = _mouseIconPickCursorPrefab.copy();
    ColorizeTexture(_mouseIconPickCursor, DefaultColor, _colorToInject);
    if (_cursorSet) {
        // Replaces the cursor on top of the stack without pushing another one, so a single restore
        // is still enough.
        QApplication::changeOverrideCursor(QCursor(QPixmap::fromImage(_mouseIconPickCursor), 0, 0));
    }
    UpdateHint();
}

void ColorFromObjectPicker::PickFromSwatch(const Color32& color) {
    // Forgets a slot that was waiting, so the swatch colour is held until the user chooses a slot
    // and is not stored at once.
    _buttonIndexToInjectColor = -1;
    SetColorToInject(color);
}

// Does nothing until there is both a slot and a valid picked colour. For slot 1 with one colour
// stored so far, the list grows to two entries, entry 1 takes the colour, the listeners are told,
// and the mode is flipped.
void ColorFromObjectPicker::SetColorToButton() {
    if (_buttonIndexToInjectColor < 0 || !_colorPicked || IsNoColor(_colorToInject)) {
        return;
    }
    FillEmptyColorButtonSlots(_buttonIndexToInjectColor);
    _storedColors[static_cast<std::size_t>(_buttonIndexToInjectColor)] = _colorToInject;
    // Sent after the colour is stored, because ColorPickerStoreButton reads it back through
    // GetColor while handling the event.
    ColorChanged.Invoke(_buttonIndexToInjectColor);
    _colorToInject = NoColor;
    _buttonIndexToInjectColor = -1;
    // The false stands for "no direct injection". It is the call itself that ends the running
    // mode.
    ToggleColorChooseMode(false);
}

// A fill colour set on the object wins over its calculated primary colour. A missing storage, no
// remembered object or an exception from the lookup all give an empty result, so a failed lookup
// just means that nothing is picked.
std::optional<Color32> ColorFromObjectPicker::GetColorFromThreeDObject() const {
    model::elements::MasterElementStorage* elements = _services.Elements ? _services.Elements() : nullptr;
    if (!_currentSelection || elements == nullptr) {
        return std::nullopt;
    }
    try {
        if (const auto filled = elements->GetFilledColor(*_currentSelection)) {
            return filled;
        }
        return elements->CalculateCurrentPrimaryColor(*_currentSelection);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void ColorFromObjectPicker::TryToPickColor() {
    if (!_isInColorChooseMode || !In3DView()) {
        return;
    }
    // When no colour is found, the mode stays on and _colorPicked stays false, so the next
    // selection change tries again.
    if (const auto color = GetColorFromThreeDObject()) {
        SetColorToInject(*color);
    }
}

void ColorFromObjectPicker::OnSelectionChanged() {
    if (!_isInColorChooseMode || _selection == nullptr) {
        return;
    }
    const auto selected = _selection->SelectedObjectIds();
    // Of several selected objects just the first is used. An empty selection keeps the object
    // remembered before.
    if (!selected.empty()) {
        _currentSelection = selected.front();
    }
    // Once a colour is picked, further selections no longer replace it during this round, so the
    // user can select objects without losing it.
    if (!_colorPicked) {
        TryToPickColor();
    }
}

void ColorFromObjectPicker::Update() {
    if (!_isInColorChooseMode) {
        return;
    }
    const QCursor cursor(QPixmap::fromImage(_mouseIconPickCursor), 0, 0);
    // Pushes the cursor once per round, on the first update after the mode starts. Later colour
    // changes go through SetColorToInject, which swaps the cursor in place.
    if (!_cursorSet) {
        QApplication::setOverrideCursor(cursor);
        _cursorSet = true;
    }
}

void ColorFromObjectPicker::UpdateHint() {
    // The previous message is removed first, so the picker shows at most one hint at a time and
    // none outside the mode.
    if (_statusMessage) {
        _statusMessage->Dispose();
        _statusMessage.reset();
    }
    if (!_isInColorChooseMode) {
        return;
    }
    // The hint follows the next step: first pick a colour, then choose either an element or a slot
    // button, depending on _directColorInjection.
    const std::string text = !ValidColor()           ? Hints::TXT_ChooseColorInfo()
                             : _directColorInjection ? Hints::TXT_ChooseElementToInject()
                                                     : Hints::TXT_ChooseButtonToInject();
    _statusMessage = Statusbar::Register(text, std::nullopt, false, true);
}

void ColorPickerChooserButton::Start() {
    if (_button) {
        _button->setCheckable(true);
        QObject::connect(_button, &QToolButton::clicked, _button, [this, alive = lifetimeToken()] {
            if (!alive.expired()) {
                OnClick();
            }
        });
    }
    core::InitializationObserver::Observe<ColorFromObjectPicker>(
        [this](ColorFromObjectPicker* picker) {
            // A click flips a checkable button by itself, so its state is set again from the
            // picker. This also releases it when the mode ends by storing a colour. setChecked
            // does not emit clicked, so it cannot toggle the mode again.
            picker->ColorChooseModeToggled.Subscribe([button = _button](bool on) {
                if (button) {
                    button->setChecked(on);
                }
            });
        },
        lifetimeToken());
}

void ColorPickerChooserButton::OnClick() {
    // The picker is looked up at each click, so the button does nothing while there is none.
    if (ColorFromObjectPicker* picker = _pipette ? _pipette() : nullptr) {
        picker->ToggleColorChooseMode(directColorInjection);
    }
}

void ColorPickerStoreButton::Start() {
    core::InitializationObserver::Observe<ColorFromObjectPicker>(
        [this](ColorFromObjectPicker* picker) {
            colorPicker = picker;
            _changedToken =
                picker->ColorChanged.Subscribe([this, alive = lifetimeToken()](std::int32_t index) {
                    if (!alive.expired()) {
                        OnColorChanged(index);
                    }
                });
            _modeToken = picker->ColorChooseModeToggled.Subscribe([this, alive = lifetimeToken()](bool on) {
                if (!alive.expired()) {
                    ColorChooseModeToggled(on);
                }
            });
            // Shows the slot's present colour at once, since the picker may have stored one before
            // this button subscribed. It needs colorPicker to be set, as done above.
            OnColorChanged(pickerStoreButtonIndex);
        },
        lifetimeToken());
    if (_button) {
        QObject::connect(_button, &QToolButton::clicked, _button, [this, alive = lifetimeToken()] {
            if (!alive.expired()) {
                OnClick();
            }
        });
    }
}

void ColorPickerStoreButton::OnDestroy() {
    // Unsubscribes just when the current picker is still the one subscribed to; otherwise the held
    // pointer is left alone.
    if (colorPicker != nullptr && _pipette && _pipette() == colorPicker) {
        colorPicker->ColorChanged.Unsubscribe(_changedToken);
        colorPicker->ColorChooseModeToggled.Unsubscribe(_modeToken);
    }
}

void ColorPickerStoreButton::OnColorChanged(std::int32_t index) {
    // Each store button hears about all slots and reacts to its own index alone.
    if (index != pickerStoreButtonIndex || colorPicker == nullptr || !_button) {
        return;
    }
    const Color32 c = colorPicker->GetColor(index);
    // Alpha is left out, so a translucent stored colour is shown opaque.
    _button->setStyleSheet(QString("background-color: rgb(%1, %2, %3);").arg(c.r).arg(c.g).arg(c.b));
}

void ColorPickerStoreButton::ColorChooseModeToggled(bool) {}

void ColorPickerStoreButton::OnClick() {
    if (colorPicker == nullptr) {
        return;
    }
    // In pipette mode a click names this slot as the target: it stores a colour already picked, or
    // waits for the next one.
    if (colorPicker->IsInColorChooseMode()) {
        colorPicker->SetButtonIndexToInject(pickerStoreButtonIndex);
    } else if (_setter != nullptr) {
        // Outside the mode the slot is a swatch of its stored colour.
        _setter->OnColorChange(math::types::Color(colorPicker->GetColor(pickerStoreButtonIndex)));
    }
}

// The widgets belong to the row, while their behaviour sits in components on scene objects under
// parentObject. The slots are numbered from 0 to count - 1, so with a count of 4 the last button
// stands for index 3.
QWidget* CreateColorStoreRow(QWidget* parent, engine::SceneObject* parentObject, ColorSetter* setter,
                             int count, interaction::Selection* selection, const ShellServices& services) {
    auto* row = new QWidget(parent);
    row->setObjectName("ColorStoreRow");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // A second row finds the picker made for the first one through services.Pipette and shares it,
    // so buttons with the same index in both rows show the same colour. The selection argument is
    // used just when a picker is created here.
    if (!services.Pipette || services.Pipette() == nullptr) {
        engine::SceneObject::Create("ColorFromObjectPicker", parentObject)
            ->AddComponent<ColorFromObjectPicker>(
                selection, PipetteServices{services.GuiState, services.ObjectSelection, services.Elements});
    }
    auto* chooser = new QToolButton(row);
    chooser->setObjectName("ColorPickerChooserButton");
    chooser->setText(QString::fromStdString(MenuText("Shell/MainMenu/TXT_Pipette", "Pipette")));
    chooser->setToolTip(
        QString::fromStdString(MenuText("LeftMenu/Colorize/TT_ColorPicker", "Colour picker")));
    layout->addWidget(chooser);
    engine::SceneObject::Create("ColorPickerChooserButton", parentObject)
        ->AddComponent<ColorPickerChooserButton>(chooser, services.Pipette);
    for (int i = 0; i < count; ++i) {
        auto* button = new QToolButton(row);
        button->setObjectName(QString("ColorPickerStoreButton%1").arg(i));
        button->setFixedSize(22, 22);
        button->setToolTip(
            QString::fromStdString(MenuText("LeftMenu/Colorize/TXT_CustomColors", "Custom colours")));
        layout->addWidget(button);
        engine::SceneObject::Create("ColorPickerStoreButton", parentObject)
            ->AddComponent<ColorPickerStoreButton>(button, i, setter, services.Pipette);
    }
    // Takes up the spare width, so the buttons stay together at the start of the row.
    layout->addStretch(1);
    return row;
}

}  // namespace qzr::shell
