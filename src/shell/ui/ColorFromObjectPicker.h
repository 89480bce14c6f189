#pragma once

// A pipette for colours: in its colour choose mode the user takes the colour of a selected object of the
// 3D view, or of a swatch, and stores it in one of the store buttons, which from then on act as swatches
// of that colour. While the mode is on the cursor is a pipette tinted with the picked colour and the
// status bar tells the next step. Stored colours live for the program's run only.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QImage>
#include <QPointer>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "interaction/selection/Selection.h"
#include "math/types/Color.h"
#include "math/types/Color32.h"
#include "model/ids/ElementIdentifier.h"
#include "shell/ModelSources.h"

#include <QToolButton>

namespace qzr::model::render {
class ISelectionController;
}

namespace qzr::shell {

class ColorSetter;
class StatusMessage;
struct ShellServices;

// What the pipette reaches of the open model, each read when it acts (none while no model is open): the
// GUI state (it picks only in the 3D view), the selection of the model's objects and their elements.
struct PipetteServices {
    GuiStateSource GuiState;
    std::function<model::render::ISelectionController*()> Selection;
    ElementsSource Elements;
};

class ColorFromObjectPicker final : public engine::Component {
public:
    // The fully transparent black colour stands for "no colour".
    static constexpr math::types::Color32 NoColor{0, 0, 0, 0};
    static constexpr math::types::Color32 DefaultColor{255, 255, 255, 255};

    // Picking clears `selection`, the 3D view's (none: nothing to clear).
    ColorFromObjectPicker(interaction::Selection* selection, PipetteServices services)
        : _services(std::move(services)), _threeDSelection(selection) {}
    ~ColorFromObjectPicker() override;

    bool IsInColorChooseMode() const { return _isInColorChooseMode; }
    bool IsDirectColorInjectionMode() const { return _directColorInjection; }
    void ToggleColorChooseMode(bool directColorInjection);
    math::types::Color32 GetColor(std::int32_t buttonIndex) const;
    void SetButtonIndexToInject(std::int32_t index);
    bool ValidColor() const { return !IsNoColor(_colorToInject); }
    void SetColorToInject(const math::types::Color32& color);
    // A swatch clicked while the mode is on: its colour is the picked one.
    void PickFromSwatch(const math::types::Color32& color);
    void SetColorToButton();
    void TryToPickColor();
    void FillEmptyColorButtonSlots(std::int32_t buttonIndex);
    std::optional<math::types::Color32> GetColorFromThreeDObject() const;
    // Every pixel of `oldColor` takes `newColor`.
    static void ColorizeTexture(QImage& texture, const math::types::Color32& oldColor,
                                const math::types::Color32& newColor);
    const QImage& CursorImage() const { return _mouseIconPickCursor; }

    core::Event<bool> ColorChooseModeToggled;
    core::Event<std::int32_t> ColorChanged;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static bool IsNoColor(const math::types::Color32& c) {
        return c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0;
    }
    void OnSelectionChanged();
    void ClearSelection();
    void UpdateHint();
    bool In3DView() const;
    model::render::ISelectionController* CurrentSelection() const {
        return _services.Selection ? _services.Selection() : nullptr;
    }

    PipetteServices _services;

    std::vector<math::types::Color32> _storedColors;
    std::int32_t _buttonIndexToInjectColor = -1;
    math::types::Color32 _colorToInject = NoColor;
    bool _isInColorChooseMode = false;
    std::optional<model::elements::ElementIdentifier> _currentSelection;
    bool _colorPicked = false;
    bool _directColorInjection = false;
    QImage _mouseIconPickCursorPrefab;
    QImage _mouseIconPickCursor;
    bool _cursorSet = false;
    model::render::ISelectionController* _selection = nullptr;
    interaction::SelectionHandle _threeDSelection;
    core::Event<>::Token _selectionToken = 0;
    std::shared_ptr<StatusMessage> _statusMessage;
};

// The button that switches the colour choose mode on and off.
class ColorPickerChooserButton final : public engine::Component {
public:
    // Switches the mode of the pipette `pipette` answers.
    ColorPickerChooserButton(QToolButton* button, std::function<ColorFromObjectPicker*()> pipette)
        : _button(button), _pipette(std::move(pipette)) {}
    bool directColorInjection = false;
    void OnClick();

protected:
    void Start() override;

private:
    QPointer<QToolButton> _button;
    std::function<ColorFromObjectPicker*()> _pipette;
};

// One stored colour slot: while the mode is on a click stores the picked colour in it; otherwise it is a
// swatch of its stored colour for its panel.
class ColorPickerStoreButton final : public engine::Component {
public:
    // The slot of the pipette `pipette` answers.
    ColorPickerStoreButton(QToolButton* button, std::int32_t index, ColorSetter* setter,
                           std::function<ColorFromObjectPicker*()> pipette)
        : pickerStoreButtonIndex(index), _button(button), _setter(setter), _pipette(std::move(pipette)) {}
    std::int32_t pickerStoreButtonIndex = 0;
    void OnClick();
    void OnColorChanged(std::int32_t index);
    void ColorChooseModeToggled(bool modeActive);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    QPointer<QToolButton> _button;
    ColorSetter* _setter;
    std::function<ColorFromObjectPicker*()> _pipette;
    ColorFromObjectPicker* colorPicker = nullptr;
    core::Event<std::int32_t>::Token _changedToken = 0;
    core::Event<bool>::Token _modeToken = 0;
};

// Adds the chooser and `count` store buttons for `setter` to `parent`, on scene objects under `parentObject`;
// the pipette made with the first row (the shell's pipette, reached through `services`) clears
// `selection`, the 3D view's, as it picks.
QWidget* CreateColorStoreRow(QWidget* parent, engine::SceneObject* parentObject, ColorSetter* setter,
                             int count, interaction::Selection* selection, const ShellServices& services);

}  // namespace qzr::shell
