#pragma once

// The small colour editor the colouring features share: fixed swatches, an opacity slider, a button that
// opens the full colour picker and reset buttons. The panel knows nothing of what it colours; it talks to
// one listener, which supplies the colour to show and applies what the user chooses.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>
#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "interaction/input/UiIds.h"
#include "math/types/Color.h"
#include "shell/ISketchColouring.h"
#include "shell/ModelSources.h"

class QSlider;
class QToolButton;

namespace qzr::interaction {
class Selection;
}
namespace qzr::model::render {
class ISelectionController;
class ISorviPidColouring;
class MarkupColorController;
}  // namespace qzr::model::render

namespace qzr::shell {

class ColorFromObjectPicker;
class ColorPickerManager;
class ColorSetter;
struct ShellServices;

// What a colour setter reaches, each read when it acts (none: passed over): the full colour picker its
// button opens, and the pipette, which takes a swatch's colour while its colour choose mode is on.
struct ColorSetterServices {
    std::function<ColorPickerManager*()> Pickers;
    std::function<ColorFromObjectPicker*()> Pipette;
};

// Reports what the pointer does on a slider: pressing and releasing it (BeginUpdate, EndUpdate) and the
// begin and end of a drag of its handle (BeginDrag, EndDrag). It lives on the slider (as its child).
class SliderUpdateHandler : public QObject {
public:
    explicit SliderUpdateHandler(QSlider* slider);

    // The handler a slider carries, if any.
    static SliderUpdateHandler* Of(QSlider* slider);

    core::Event<> BeginUpdate;
    core::Event<> EndUpdate;
    core::Event<> BeginDrag;
    core::Event<> EndDrag;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _dragging = false;
};

// An opacity slider bound to the integer GUI state value of a menu element: Initialise shows the value,
// moving the slider writes it, Reset sets it to 100.
class OpacitySetter : public engine::Component {
public:
    OpacitySetter(QSlider* slider, interaction::UIID opacityUiid);

    interaction::UIID OpacityUIID;
    int Value() const;
    void Initialise();
    void Reset();
    void OnOpacityChange(float c);

protected:
    void Start() override;

private:
    QPointer<QSlider> _slider;
};

class ColorSetterListener {
public:
    virtual ~ColorSetterListener() = default;

    // Raised when the colour to show has changed.
    core::Event<> OnSourceColorChanged;

    virtual void OnInitialised(ColorSetter& colorSetter) { (void)colorSetter; }
    // Preview marks a passing change while the user still works; false a final one.
    virtual void OnColorChange(const std::optional<math::types::Color>& color, bool preview) = 0;
    virtual void OnOpacityChange(float opacity, bool preview) = 0;
    virtual void OnResetClicked() = 0;
    virtual void OnResetAllClicked() = 0;
    virtual math::types::Color GetSourceColor() = 0;

    void RaiseOnSourceColorChangedEvent() { OnSourceColorChanged.Invoke(); }
};

// One swatch: a button showing its colour, which it gives its panel when clicked.
class FixedColorButton {
public:
    FixedColorButton(QToolButton* button, const math::types::Color& color, ColorSetter* setter);

    QToolButton* Button() const { return _button; }
    const math::types::Color& ColorImage() const { return _color; }
    ColorSetter* Setter = nullptr;
    void OnClick();

private:
    QToolButton* _button;
    math::types::Color _color;
};

class ColorSetter final : public engine::Component {
public:
    // The panel's swatches, from the program's palette of strong colours and greys.
    static std::vector<math::types::Color> SwatchColors();

    ColorSetter(ColorSetterListener* listener, QWidget* parent, ColorSetterServices services);

    // The panel's widget; it goes with the component.
    QWidget* widget() const { return _widget.data(); }

    ColorSetterListener* Listener = nullptr;
    QSlider* Slider = nullptr;  // 0 to 100: the opacity in percent
    QToolButton* PickerButton = nullptr;
    QToolButton* ResetButton = nullptr;
    QToolButton* ResetAllButton = nullptr;

    const math::types::Color& CurrentColor() const { return _color; }
    // The pipette, when there is one.
    ColorFromObjectPicker* Pipette() const { return _services.Pipette ? _services.Pipette() : nullptr; }
    float SliderValue() const;
    void SetColor(const math::types::Color& color, bool withNotification);
    void OnColorChange(const math::types::Color& color);
    void OnOpacityChange(float value);
    void BeginDrag() { _sliderDragInProgress = true; }
    void EndDrag();
    void EnableOpacity(bool enableOpacity);
    void Reset();
    void OnResetButtonClicked();
    void OnResetAllButtonClicked();
    void OnShowColorPicker();
    void HandleSourceColorChanged();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void SetSliderValue(float value);

    ColorSetterServices _services;
    QPointer<QWidget> _widget;
    std::vector<FixedColorButton> _swatches;
    math::types::Color _color{1, 1, 1, 1};
    bool _sliderDragInProgress = false;
    bool _silent = false;
    core::Event<>::Token _sourceToken = 0;
};

// What the colour target of the 3D model reaches of the open model, each read when it acts (none while no
// model is open): the selection of its objects, their markup colours and the elements.
struct ColoriseServices {
    std::function<model::render::ISelectionController*()> Selection;
    std::function<model::render::MarkupColorController*()> Markup;
    ElementsSource Elements;
};

// The colour target of the selected objects of the 3D model: shows their shared colour and gives them
// the markup colour and opacity the user chooses.
class ColoriseObject : public engine::Component, public ColorSetterListener {
public:
    explicit ColoriseObject(ColoriseServices services) : _services(std::move(services)) {}
    ~ColoriseObject() override;

    void OnColorChange(const std::optional<math::types::Color>& color, bool preview) override;
    void OnOpacityChange(float opacity, bool preview) override;
    void OnResetClicked() override;
    void OnResetAllClicked() override;
    // The current primary colour all selected objects share; white when none is selected or they differ.
    math::types::Color GetSourceColor() override;

protected:
    // For a target of other things, which replaces every action of this one.
    ColoriseObject() = default;

    void Start() override;
    void OnDestroy() override;

private:
    model::render::ISelectionController* CurrentSelection() const {
        return _services.Selection ? _services.Selection() : nullptr;
    }

    ColoriseServices _services;
    model::render::ISelectionController* _selection = nullptr;
    core::Event<>::Token _selectionToken = 0;
};

// The colour target of the selected elements of the open P&ID sheet (through the sheet viewer's
// ISorviPidColouring): shows their shared colour and gives them the colour and opacity the user chooses;
// with none selected the text markers of the loaded sheets take them.
class ColorisePidObject : public ColoriseObject {
public:
    // The sheets are those of `sheets`, the open package's P&ID viewer (none: nothing is coloured).
    explicit ColorisePidObject(std::function<model::render::ISorviPidColouring*()> sheets)
        : _sheetsOf(std::move(sheets)) {}
    ~ColorisePidObject() override;

    void OnColorChange(const std::optional<math::types::Color>& color, bool preview) override;
    void OnOpacityChange(float opacity, bool preview) override;
    void OnResetClicked() override;
    void OnResetAllClicked() override;
    math::types::Color GetSourceColor() override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Unsubscribe();

    model::render::ISorviPidColouring* Sheets() const { return _sheetsOf(); }

    std::function<model::render::ISorviPidColouring*()> _sheetsOf;
    model::render::ISorviPidColouring* _sheets = nullptr;
    core::Event<>::Token _sheetToken = 0;
};

// The colour target of text markers on the sheets: it reports red and applies nothing.
class ColorisePidTextMarker : public ColoriseObject {
public:
    void OnColorChange(const std::optional<math::types::Color>&, bool) override {}
    void OnOpacityChange(float, bool) override {}
    void OnResetClicked() override {}
    void OnResetAllClicked() override {}
    math::types::Color GetSourceColor() override { return math::types::Color(1, 0, 0, 1); }

protected:
    void Start() override {}
    void OnDestroy() override {}
};

// The colour target of the selected items of the 3D sketch: shows the colour of the item last selected
// (white after a reset) and colours the selected items of the current sketch view.
class ColoriseSketchItem : public engine::Component, public ColorSetterListener {
public:
    // The items are those of the sketch controller `sketches` answers; `messages` tells of the selection.
    ColoriseSketchItem(MessagesSource messages, std::function<ISketchController*()> sketches)
        : _messages(std::move(messages)), _sketches(std::move(sketches)) {}

    void OnInitialised(ColorSetter& colorSetter) override;
    void OnColorChange(const std::optional<math::types::Color>& color, bool preview) override;
    void OnOpacityChange(float opacity, bool preview) override;
    void OnResetClicked() override;
    void OnResetAllClicked() override;
    math::types::Color GetSourceColor() override { return _sourceColor; }

    const std::shared_ptr<ISketchItem>& CurrentItem() const { return _currentItem; }

protected:
    void Start() override;

private:
    ISketchItemsController* Items();

    MessagesSource _messages;
    std::function<ISketchController*()> _sketches;
    std::shared_ptr<ISketchItem> _currentItem;
    ColorSetter* _colorSetter = nullptr;
    math::types::Color _sourceColor{1, 1, 1, 1};
};

// The colour panel of the 3D menu: a colour setter on the selected objects, under `parent`, shown while
// the GUI state key ColorPopupVisible of the shell's store is set; its colour picker clears `selection`,
// the 3D view's.
QWidget* CreateObjectColorPanel(QWidget* parent, engine::SceneObject* parentObject,
                                interaction::Selection* selection, const ShellServices& services);
// The colour panel of the P&ID menu: a colour setter on the selected sheet elements of the shell's sheet
// colouring, under `parent`.
QWidget* CreatePidColorPanel(QWidget* parent, engine::SceneObject* parentObject,
                             const ShellServices& services);

}  // namespace qzr::shell
