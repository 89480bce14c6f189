#pragma once

// The clipping controls of the menu: the mode chooser with its three mode buttons, the button that turns
// clipping off, the settings toggle with the settings panel of the applied mode, the offset sliders of
// box clipping and of clipping to the selection, the named volumes of the package and the grid
// measurement's pointer label. They call the clipping controller and follow the GUI state keys the
// clipping modes publish, so clipping started elsewhere (a saved view) shows here too.

#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/state/GuiStateHandler.h"
#include "engine/scene/Component.h"
#include "interaction/selection/Selection.h"
#include "math/types/Bounds.h"
#include "shell/ui/ClippingControlServices.h"

class QComboBox;
class QLabel;
class QSlider;
class QToolButton;
class QWidget;

namespace qzr::engine {
class SceneObject;
}

namespace qzr::shell {

enum class ClippingModeType : std::int32_t {
    None = -1,
    VolumeClipping = 0,
    SorviClipping = 1,
    GridMeasure = 2
};

// The handle of an offset slider: its letting go is logged.
class ClippingRangeSliderHandle {
public:
    explicit ClippingRangeSliderHandle(QSlider* slider);
    ~ClippingRangeSliderHandle();
    ClippingRangeSliderHandle(const ClippingRangeSliderHandle&) = delete;
    ClippingRangeSliderHandle& operator=(const ClippingRangeSliderHandle&) = delete;

    static constexpr const char* PointerUpMessage =
        "<color=blue><b>VolumeClippingRangeSlider</b></color>: POINTER UP";
    void OnPointerUp();

private:
    QMetaObject::Connection _released;
};

// An offset slider: its positions are the Steps, the GUI state key is the truth it shows.
class AbstractClippingRangeSlider : public engine::Component {
public:
    AbstractClippingRangeSlider(QSlider* slider, QLabel* text, ClippingControlServices services);
    ~AbstractClippingRangeSlider() override;

    std::vector<float> Steps{0.0F, 0.3F, 1.0F, 2.0F, 3.0F, 5.0F, 8.0F, 10.0F, 15.0F, 20.0F, 25.0F};

    // The step at the position; -1 outside the steps.
    virtual float ConvertSliderValueToValue(int position);
    virtual void ChangeValue(float value) = 0;
    // Shows a value of the GUI state without feeding it back.
    void ShowValue(float value);

    QSlider* slider() const { return _slider.data(); }
    QLabel* text() const { return _text.data(); }

protected:
    virtual core::ConfigKey StateKey() const = 0;
    void Start() override;
    void OnDestroy() override;
    void GuiStateHandler_OnGuiStateChanged(const core::GuiStateChangedEventArgs& args);

    const ClippingControlServices _services;

private:
    void OnSliderValueChanged(int position);

    QPointer<QSlider> _slider;
    QPointer<QLabel> _text;
    std::unique_ptr<ClippingRangeSliderHandle> _handle;
    bool _listening = false;
};

class VolumeClippingRangeSlider final : public AbstractClippingRangeSlider {
public:
    using AbstractClippingRangeSlider::AbstractClippingRangeSlider;
    void ChangeValue(float value) override;

protected:
    core::ConfigKey StateKey() const override { return core::ConfigKey::VolumeClippingOffset; }
};

class SmartClippingRangeSlider final : public AbstractClippingRangeSlider {
public:
    using AbstractClippingRangeSlider::AbstractClippingRangeSlider;
    float ConvertSliderValueToValue(int position) override;
    void ChangeValue(float value) override;

protected:
    core::ConfigKey StateKey() const override { return core::ConfigKey::SorviClippingOffset; }
};

// The chooser: its button opens the choices while no mode is applied and ends clipping while one is.
class ClippingModesToggleGroupButton final : public engine::Component {
public:
    // The modes around the selection clip around what is selected in `selection`, the 3D view's.
    ClippingModesToggleGroupButton(QToolButton* button, QWidget* popup, QWidget* parent,
                                   interaction::Selection* selection, ClippingControlServices services);

    // The caption the button shows for each applied mode (VolumeClipping, SorviClipping, GridMeasure).
    std::array<std::string, 3> ActiveSprites;
    std::string NoneSprite;
    ClippingModeType Mode() const { return _mode; }
    // The selection the modes clip around, while it is there.
    interaction::Selection* Selection() const { return _selection.Get(); }
    // What the controls reach, which the mode buttons use as well.
    const ClippingControlServices& Services() const { return _services; }

    void OnClippingModeButtonClick(ClippingModeType type);
    void OnPanelButtonClick();
    void DeactivateClipping();
    void SetMode(ClippingModeType newMode);
    void SelectAndClose(const std::string* sprite);
    void DisableAll();

protected:
    void Start() override;

private:
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& args);

    QPointer<QToolButton> _toggle;
    QPointer<QWidget> _popup;
    QPointer<QWidget> _parent;
    interaction::SelectionHandle _selection;
    const ClippingControlServices _services;
    ClippingModeType _mode = ClippingModeType::None;
};

class ClippingModeButton final : public engine::Component {
public:
    ClippingModeButton(QToolButton* button, ClippingModeType type, ClippingModesToggleGroupButton* chooser);

    ClippingModeType Type;
    ClippingModesToggleGroupButton* ToggleGroupButton;

    void OnButtonClick();
    // False, with the error box, when nothing is selected.
    bool ValidateSelection();

private:
    QPointer<QToolButton> _button;
};

// The "Clipping off" button: a click ends clipping through the mode chooser.
class DeactivateClippingButton final : public engine::Component {
public:
    DeactivateClippingButton(QToolButton* button, ClippingModesToggleGroupButton* chooser);

    ClippingModesToggleGroupButton* ClippingModeButtonGroup;

private:
    QPointer<QToolButton> _button;
};

// The settings toggle: opens the settings panel of the applied mode and switches its edit mode.
class ClippingSettingsHandler final : public engine::Component {
public:
    ClippingSettingsHandler(QToolButton* toggle, QWidget* parent, QWidget* volumePanel, QWidget* smartPanel,
                            QWidget* gridPanel, ClippingControlServices services);

    // Whether a clipping mode is applied in the GUI state store `services` answer.
    static bool IsClippingActive(const ClippingControlServices& services);

    std::array<std::uint8_t, 4> DisabledColor{153, 153, 153, 204};
    ClippingModeType Type() const { return _type; }
    QWidget* VolumeClippingPanel() const { return _volumePanel.data(); }
    QWidget* SmartClippingPanel() const { return _smartPanel.data(); }
    QWidget* GridMeasurePanel() const { return _gridPanel.data(); }

protected:
    void Start() override;

private:
    void OnToggle(bool value);
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& args);
    void Refresh(ClippingModeType type, bool allowed, bool shown);

    QPointer<QToolButton> _toggle;
    QPointer<QWidget> _parent;
    QPointer<QWidget> _volumePanel;
    QPointer<QWidget> _smartPanel;
    QPointer<QWidget> _gridPanel;
    const ClippingControlServices _services;
    ClippingModeType _type = ClippingModeType::None;
    bool _refreshing = false;
};

// The package's named volumes; choosing one clips to it.
class ClippingVolumeSelectionButton final : public engine::Component {
public:
    ClippingVolumeSelectionButton(QComboBox* dropdown, ClippingControlServices services);

    const std::vector<std::pair<std::string, math::types::Bounds>>& CurrentVolumes() const {
        return _currentVolumes;
    }
    void OnValueChanged(int index);

protected:
    void Start() override;

private:
    QPointer<QComboBox> _dropdown;
    const ClippingControlServices _services;
    std::vector<std::pair<std::string, math::types::Bounds>> _currentVolumes;
};

// The pointer label of the grid measurement.
class CoordinateDisplay final : public engine::Component {
public:
    CoordinateDisplay(QLabel* label, ClippingControlServices services)
        : _label(label), _services(std::move(services)) {}

protected:
    void Update() override;

private:
    QPointer<QLabel> _label;
    const ClippingControlServices _services;
};

// Builds the clipping controls into `layout` under `parent`, their components under `object`; they reach
// what `services` hold.
void CreateClippingControls(QWidget* parent, engine::SceneObject* object, interaction::Selection* selection,
                            const ClippingControlServices& services);

}  // namespace qzr::shell
