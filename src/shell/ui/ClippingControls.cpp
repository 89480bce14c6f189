/*
 * Builds the clipping section of the menu and ties its widgets to the clipping controller and the
 * GUI state store. CreateClippingControls lays out the widgets and hands them to components in the
 * scene tree. User input goes down to the controller or its managers, while the chooser, the
 * settings toggle and the sliders take what they show from the store's change event, where they
 * watch their own keys. Because both directions meet in the same widgets, signal blockers, the
 * _listening flag and Qt's silence on unchanged values keep a display update from being taken for
 * input.
 */
#include "shell/ui/ClippingControls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InitializationObserver.h"
#include "core/units/UnitSystemConverter.h"
#include "engine/scene/SceneObject.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/clipping/GridMeasurementController.h"
#include "interaction/clipping/VolumeClippingManager.h"
#include "interaction/selection/Selection.h"
#include "math/text/NumberText.h"
#include "model/files/VolumeRepository.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ui/MainMenu.h"

namespace qzr::shell {

namespace {

using interaction::clipping::ClippingController;
using interaction::clipping::ClippingMode;

// Calls into the clipping controller the controls are handed (none: nothing); a mode whose owner is not in
// the scene (no model open) is logged.
template <typename F>
void Clipping(const ClippingControlServices& services, F&& call) {
    if (services.Clipping == nullptr) {
        return;
    }
    // The call runs before this function returns, so callers may pass lambdas that capture their
    // locals by reference. Exceptions derived from std::exception end here as a warning, and the
    // caller then goes on as if the call had returned.
    try {
        call(*services.Clipping);
    } catch (const std::exception& error) {
        core::Logger().LogWarning(std::string("Clipping: ") + error.what());
    }
}

// Asks the source at every use instead of keeping the pointer, because the store belongs to the
// open model and may be gone or be another one at the next call. An unset source and a source
// without a store both give null.
core::GuiStateHandler* Store(const ClippingControlServices& services) {
    return services.GuiState ? services.GuiState() : nullptr;
}

bool Is(const ClippingControlServices& services, core::ConfigKey key) {
    const core::GuiStateHandler* store = Store(services);
    return store != nullptr && store->GetValue<bool>(key);
}

void SetKey(const ClippingControlServices& services, core::ConfigKey key, bool value) {
    if (core::GuiStateHandler* store = Store(services)) {
        store->Set(key, value);
    }
}

}  // namespace

// --- AbstractClippingRangeSlider ---------------------------------------------------------------------

AbstractClippingRangeSlider::AbstractClippingRangeSlider(QSlider* slider, QLabel* text,
                                                         ClippingControlServices services)
    : _services(std::move(services)), _slider(slider), _text(text) {}

ClippingRangeSliderHandle::ClippingRangeSliderHandle(QSlider* slider) {
    if (slider != nullptr) {
        _released = QObject::connect(slider, &QSlider::sliderReleased, slider, [this] { OnPointerUp(); });
    }
}

ClippingRangeSliderHandle::~ClippingRangeSliderHandle() {
    // The lambda holds this object's address, and the slider can live longer, so the connection
    // has to go before the object does.
    QObject::disconnect(_released);
}

void ClippingRangeSliderHandle::OnPointerUp() {
    core::Logger().LogDebug(PointerUpMessage);
}

AbstractClippingRangeSlider::~AbstractClippingRangeSlider() = default;

// Sets the slider up before it is connected, so the range and the zero position raise no change at
// the controller. The stored offset is read last; if there is one, it replaces that zero position
// and fills the label.
void AbstractClippingRangeSlider::Start() {
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            GuiStateHandler_OnGuiStateChanged(args);
        },
        lifetimeToken());
    if (_slider) {
        // Slider positions are indexes into Steps, not offsets: five steps give the range 0 to 4.
        // An empty list would give 0 to -1, which Qt narrows to the single position 0.
        _slider->setRange(0, static_cast<int>(Steps.size()) - 1);
        _slider->setValue(0);
        QObject::connect(_slider, &QSlider::valueChanged, _slider, [this](int position) {
            // ShowValue clears _listening while it moves the slider; without this test a value
            // that came from the store would be sent back to the controller as if the user had
            // chosen it.
            if (_listening) {
                OnSliderValueChanged(position);
            }
        });
        _handle = std::make_unique<ClippingRangeSliderHandle>(_slider);
        _listening = true;
    }
    if (core::MessageManager* messages = _services.Messages ? _services.Messages() : nullptr) {
        // Going back to position 0 happens with _listening on, so a slider that stood elsewhere
        // passes the first step on through OnSliderValueChanged. One that is at 0 already raises
        // no signal and changes nothing.
        messages->Register<std::string>(core::MessageType::BeforeLoadSettings, lifetimeToken(),
                                        [this](const std::string&, const core::MessageInfo&) {
                                            if (_slider) {
                                                _slider->setValue(0);
                                            }
                                        });
    }
    if (core::GuiStateHandler* store = Store(_services)) {
        if (const auto value = store->GetValue<std::optional<float>>(StateKey())) {
            ShowValue(*value);
        }
    }
}

void AbstractClippingRangeSlider::OnDestroy() {
    _listening = false;
    if (_slider) {
        // Both lambdas on the slider, the one from Start and the one of _handle, use the slider
        // itself as context, so this one call cuts them together. They hold pointers to the
        // component and its handle and must not run once these are gone.
        QObject::disconnect(_slider, nullptr, _slider, nullptr);
    }
}

// Turns a position into the offset stored at that index. With steps 0, 0.5 and 1, say, position 2
// gives 1, while position 3 or -1 gives -1, the value for a position outside the list.
float AbstractClippingRangeSlider::ConvertSliderValueToValue(int position) {
    if (position >= 0 && static_cast<std::size_t>(position) < Steps.size()) {
        return Steps[static_cast<std::size_t>(position)];
    }
    return -1.0F;
}

void AbstractClippingRangeSlider::OnSliderValueChanged(int position) {
    if (core::GuiStateHandler::IsInitialized()) {
        ChangeValue(ConvertSliderValueToValue(position));
    }
}

// Moves the slider and writes the label without sending the value to the controller. The match is
// exact, with no rounding to the nearest step: with steps 0, 0.5 and 1, the value 0.5 gives
// position 1 and the text for 0.5, while 0.7 gives position 0 and the text for 0.
void AbstractClippingRangeSlider::ShowValue(float value) {
    _listening = false;
    int position = 0;
    for (std::size_t i = 0; i < Steps.size(); ++i) {
        if (Steps[i] == value) {
            position = static_cast<int>(i);
            break;
        }
    }
    const float step = Steps.empty() ? 0.0F : Steps[static_cast<std::size_t>(position)];
    const float shown = Steps.empty() || Steps[static_cast<std::size_t>(position)] != value ? 0.0F : step;
    if (_slider) {
        _slider->setValue(position);
    }
    if (_text) {
        const double converted = core::UnitSystemConverter::ConvertToUserDefinedUnitDouble(shown);
        _text->setText(
            QString::fromStdString(math::ToInvariantString(converted) + "\n" +
                                   std::string(core::ToString(core::UnitSystemConverter::Unit()))));
    }
    _listening = true;
}

void AbstractClippingRangeSlider::GuiStateHandler_OnGuiStateChanged(
    const core::GuiStateChangedEventArgs& args) {
    // A new unit leaves the offset as it is, so the step under the slider is looked up and shown
    // again just to rewrite the label.
    if (args.Key == core::ConfigKey::GlobalMeasureUnit &&
        ClippingSettingsHandler::IsClippingActive(_services)) {
        ShowValue(ConvertSliderValueToValue(_slider ? _slider->value() : 0));
    } else if (args.Key == StateKey()) {
        if (core::GuiStateHandler* store = Store(_services)) {
            ShowValue(store->GetValue<float>(StateKey()));
        }
    }
}

void VolumeClippingRangeSlider::ChangeValue(float value) {
    if (auto* volume =
            _services.Clipping != nullptr ? _services.Clipping->VolumeClippingManager() : nullptr) {
        volume->SetClippingOffset(value);
    }
}

float SmartClippingRangeSlider::ConvertSliderValueToValue(int position) {
    const float value = AbstractClippingRangeSlider::ConvertSliderValueToValue(position);
    if (position < 0 || static_cast<std::size_t>(position) >= Steps.size()) {
        core::Logger().LogWarning("slider value = " + std::to_string(position));
    }
    return value;
}

void SmartClippingRangeSlider::ChangeValue(float value) {
    Clipping(_services,
             [value](ClippingController& controller) { controller.SetSorviVolumeClippingOffset(value); });
}

// --- ClippingModesToggleGroupButton ------------------------------------------------------------------

ClippingModesToggleGroupButton::ClippingModesToggleGroupButton(QToolButton* button, QWidget* popup,
                                                               QWidget* parent,
                                                               interaction::Selection* selection,
                                                               ClippingControlServices services)
    : _toggle(button),
      _popup(popup),
      _parent(parent),
      _selection(selection),
      _services(std::move(services)) {}

void ClippingModesToggleGroupButton::Start() {
    if (_toggle) {
        _toggle->setCheckable(true);
        QObject::connect(_toggle, &QToolButton::clicked, _toggle, [this] { OnPanelButtonClick(); });
    }
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            OnGuiStateChanged(args);
        },
        lifetimeToken());
    SelectAndClose(nullptr);
}

void ClippingModesToggleGroupButton::OnClippingModeButtonClick(ClippingModeType type) {
    if (type == ClippingModeType::None) {
        core::Logger().LogWarning("Clipping mode None should not occur!");
        return;
    }
    SetMode(type);
}

// Applies a mode and then updates the button. Asking for the mode that is already set returns at
// once, so neither the controller nor the widgets are touched again.
void ClippingModesToggleGroupButton::SetMode(ClippingModeType newMode) {
    if (newMode == _mode) {
        return;
    }
    _mode = newMode;
    // The ids are copied before the controller runs, so a selection that changes during the call
    // does not alter the list it works on. Without a selection object the list is empty;
    // ClippingModeButton has already refused an empty selection for the two modes that use it.
    const interaction::Selection* selected = Selection();
    const auto selection =
        selected != nullptr ? selected->SelectedObjects() : std::vector<model::elements::ElementIdentifier>();
    switch (newMode) {
        case ClippingModeType::VolumeClipping:
            Clipping(_services,
                     [&](ClippingController& controller) { controller.SetVolumeClipping(selection); });
            // Has to follow the controller call: ClippingSettingsHandler opens its panels for this
            // key only if VolumeClippingApply is true by then, and otherwise keeps them closed.
            SetKey(_services, core::ConfigKey::VolumeClippingEditMode, true);
            break;
        case ClippingModeType::SorviClipping:
            Clipping(_services,
                     [&](ClippingController& controller) { controller.SetSorviVolumeClipping(selection); });
            SetKey(_services, core::ConfigKey::SorviClippingEditMode, true);
            break;
        case ClippingModeType::GridMeasure:
            // The grid takes no selection, and its edit mode is not switched on here, unlike that
            // of the other two modes.
            Clipping(_services, [](ClippingController& controller) { controller.SetGridMeasureClipping(); });
            break;
        case ClippingModeType::None:
            DisableAll();
            break;
    }
    // Tests _mode and not newMode, because a state change raised by the calls above can come back
    // through OnGuiStateChanged and set _mode before this line is reached. None must not be used
    // as an index into ActiveSprites, hence the separate branch.
    if (_mode == ClippingModeType::None) {
        SelectAndClose(nullptr);
    } else {
        SelectAndClose(&ActiveSprites[static_cast<std::size_t>(_mode)]);
    }
}

// Brings the three widgets in line with one state: a caption means a mode is on, null means none.
// _parent is the hint label, shown only without a mode, and the popup closes in both cases. The
// sprite is plain text here and becomes the button's caption.
void ClippingModesToggleGroupButton::SelectAndClose(const std::string* sprite) {
    if (_parent) {
        _parent->setVisible(sprite == nullptr);
    }
    if (_toggle) {
        const QSignalBlocker blocker(_toggle);
        _toggle->setChecked(sprite != nullptr);
        _toggle->setText(QString::fromStdString(sprite != nullptr ? *sprite : NoneSprite));
    }
    if (_popup) {
        _popup->setVisible(false);
    }
}

void ClippingModesToggleGroupButton::OnPanelButtonClick() {
    if (_mode != ClippingModeType::None) {
        DeactivateClipping();
        return;
    }
    if (_popup) {
        _popup->setVisible(!_popup->isVisible());
    }
    if (_toggle) {
        // Qt has already flipped the checkable button when clicked arrives, so its mark is set
        // again from the popup: open means checked, closed or absent means unchecked.
        const QSignalBlocker blocker(_toggle);
        _toggle->setChecked(_popup && _popup->isVisible());
    }
}

void ClippingModesToggleGroupButton::DeactivateClipping() {
    SetMode(ClippingModeType::None);
    // Needed although SetMode ends the same way: with no mode set, SetMode returns early, and a
    // popup left open would stay open.
    SelectAndClose(nullptr);
    if (_toggle) {
        const QSignalBlocker blocker(_toggle);
        _toggle->setChecked(false);
    }
}

void ClippingModesToggleGroupButton::DisableAll() {
    Clipping(_services, [](ClippingController& controller) { controller.DisableClipping(); });
}

// Follows changes made elsewhere, such as a box picked in the volume list, which does not pass
// through SetMode. It writes _mode directly, because calling SetMode would send the mode to the
// controller a second time.
void ClippingModesToggleGroupButton::OnGuiStateChanged(const core::GuiStateChangedEventArgs& args) {
    ClippingModeType type = ClippingModeType::None;
    switch (args.Key) {
        case core::ConfigKey::VolumeClippingApply:
            type = ClippingModeType::VolumeClipping;
            break;
        case core::ConfigKey::SorviClippingApply:
            type = ClippingModeType::SorviClipping;
            break;
        case core::ConfigKey::GridMeasure:
            type = ClippingModeType::GridMeasure;
            break;
        default:
            return;
    }
    if (Is(_services, args.Key)) {
        _mode = type;
        SelectAndClose(&ActiveSprites[static_cast<std::size_t>(type)]);
    } else {
        _mode = ClippingModeType::None;
        SelectAndClose(nullptr);
    }
}

// --- ClippingModeButton ------------------------------------------------------------------------------

DeactivateClippingButton::DeactivateClippingButton(QToolButton* button,
                                                   ClippingModesToggleGroupButton* chooser)
    : ClippingModeButtonGroup(chooser), _button(button) {
    if (_button) {
        QObject::connect(_button, &QToolButton::clicked, _button, [this] {
            if (ClippingModeButtonGroup != nullptr) {
                ClippingModeButtonGroup->DeactivateClipping();
            }
        });
    }
}

ClippingModeButton::ClippingModeButton(QToolButton* button, ClippingModeType type,
                                       ClippingModesToggleGroupButton* chooser)
    : Type(type), ToggleGroupButton(chooser), _button(button) {
    if (_button) {
        QObject::connect(_button, &QToolButton::clicked, _button, [this] { OnButtonClick(); });
    }
}

// Answers whether something is selected and, if not, tells the user through the message box. A
// missing chooser or selection object counts as nothing selected; without a box service the
// refusal is silent.
bool ClippingModeButton::ValidateSelection() {
    if (const interaction::Selection* selection =
            ToggleGroupButton != nullptr ? ToggleGroupButton->Selection() : nullptr;
        selection != nullptr && selection->SelectedObjectsCount() > 0) {
        return true;
    }
    if (platform::IMessageBoxService* boxes =
            ToggleGroupButton != nullptr ? ToggleGroupButton->Services().Boxes : nullptr) {
        boxes->ShowError(MenuText("UIScripts/Clipping/ClippingModeButton/TXT_SelectAnObjectFirst",
                                  "Select an object first."));
    }
    return false;
}

void ClippingModeButton::OnButtonClick() {
    // These two modes are handed the selected objects, the grid is not. A refusal leaves before
    // SetMode, so the popup stays open and the user can select something and click again.
    if ((Type == ClippingModeType::VolumeClipping || Type == ClippingModeType::SorviClipping) &&
        !ValidateSelection()) {
        return;
    }
    if (ToggleGroupButton != nullptr) {
        ToggleGroupButton->OnClippingModeButtonClick(Type);
    }
}

// --- ClippingSettingsHandler -------------------------------------------------------------------------

ClippingSettingsHandler::ClippingSettingsHandler(QToolButton* toggle, QWidget* parent, QWidget* volumePanel,
                                                 QWidget* smartPanel, QWidget* gridPanel,
                                                 ClippingControlServices services)
    : _toggle(toggle),
      _parent(parent),
      _volumePanel(volumePanel),
      _smartPanel(smartPanel),
      _gridPanel(gridPanel),
      _services(std::move(services)) {}

bool ClippingSettingsHandler::IsClippingActive(const ClippingControlServices& services) {
    return core::GuiStateHandler::IsInitialized() && (Is(services, core::ConfigKey::GridMeasure) ||
                                                      Is(services, core::ConfigKey::VolumeClippingApply) ||
                                                      Is(services, core::ConfigKey::SorviClippingApply));
}

void ClippingSettingsHandler::Start() {
    if (_toggle) {
        _toggle->setCheckable(true);
        QObject::connect(_toggle, &QToolButton::toggled, _toggle, [this](bool value) { OnToggle(value); });
    }
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            OnGuiStateChanged(args);
        },
        lifetimeToken());
    Refresh(ClippingModeType::None, false, false);
}

// Runs for a user's click and also when Refresh changes the check mark. The controller's active
// mode picks the call, not _type, so in mode None a toggle goes nowhere. When the new edit mode
// comes back as a key change, Refresh finds the check mark already right, Qt raises no second
// toggled signal, and the round ends.
void ClippingSettingsHandler::OnToggle(bool value) {
    if (_services.Clipping == nullptr) {
        return;
    }
    switch (_services.Clipping->ActiveClippingMode()) {
        case ClippingMode::Volume:
            Clipping(_services, [value](ClippingController& controller) {
                controller.SetVolumeClippingEditingMode(value);
            });
            break;
        case ClippingMode::GridMeasure:
            Clipping(_services,
                     [value](ClippingController& controller) { controller.SetGridMeasureEditMode(value); });
            break;
        case ClippingMode::Sorvi:
            Clipping(_services, [value](ClippingController& controller) {
                controller.SetSorviVolumeClippingEditMode(value);
            });
            break;
        case ClippingMode::None:
            break;
    }
}

// Either key of a pair leads to the same call, with both values read afresh from the store, so it
// does not matter whether the apply key or the edit key is reported last.
void ClippingSettingsHandler::OnGuiStateChanged(const core::GuiStateChangedEventArgs& args) {
    switch (args.Key) {
        case core::ConfigKey::GridMeasure:
        case core::ConfigKey::GridMeasureEditMode:
            Refresh(ClippingModeType::GridMeasure, Is(_services, core::ConfigKey::GridMeasure),
                    Is(_services, core::ConfigKey::GridMeasureEditMode));
            break;
        case core::ConfigKey::VolumeClippingEditMode:
        case core::ConfigKey::VolumeClippingApply:
            Refresh(ClippingModeType::VolumeClipping, Is(_services, core::ConfigKey::VolumeClippingApply),
                    Is(_services, core::ConfigKey::VolumeClippingEditMode));
            break;
        case core::ConfigKey::SorviClippingApply:
        case core::ConfigKey::SorviClippingEditMode:
            Refresh(ClippingModeType::SorviClipping, Is(_services, core::ConfigKey::SorviClippingApply),
                    Is(_services, core::ConfigKey::SorviClippingEditMode));
            break;
        default:
            break;
    }
}

// type picks the panel, allowed says whether that mode is applied, and shown whether it is being
// edited. For VolumeClipping with allowed true and shown false, the toggle is enabled but
// unchecked, and the container stays hidden with the volume panel ready inside it; when shown
// becomes true, the container appears. With allowed false the container is hidden and the toggle
// is disabled, whatever shown says.
void ClippingSettingsHandler::Refresh(ClippingModeType type, bool allowed, bool shown) {
    _type = allowed ? type : ClippingModeType::None;
    if (_volumePanel) {
        _volumePanel->setVisible(type == ClippingModeType::VolumeClipping);
    }
    if (_smartPanel) {
        _smartPanel->setVisible(type == ClippingModeType::SorviClipping);
    }
    if (_gridPanel) {
        _gridPanel->setVisible(type == ClippingModeType::GridMeasure);
    }
    const bool disabled = _type == ClippingModeType::None;
    if (_toggle) {
        _toggle->setEnabled(!disabled);
        _toggle->setStyleSheet(disabled ? QString("color: rgba(%1, %2, %3, %4)")
                                              .arg(DisabledColor[0])
                                              .arg(DisabledColor[1])
                                              .arg(DisabledColor[2])
                                              .arg(DisabledColor[3] / 255.0)
                                        : QString());
        // Fires the toggle's handling, which passes the edit mode on.
        _toggle->setChecked(!disabled && shown);
    }
    if (_parent) {
        _parent->setVisible(!disabled && shown);
    }
}

// --- ClippingVolumeSelectionButton -------------------------------------------------------------------

ClippingVolumeSelectionButton::ClippingVolumeSelectionButton(QComboBox* dropdown,
                                                             ClippingControlServices services)
    : _dropdown(dropdown), _services(std::move(services)) {}

void ClippingVolumeSelectionButton::Start() {
    if (_dropdown) {
        _dropdown->setVisible(false);
        // activated is raised for a user's pick, also for the item that is already current, so the
        // same volume can be applied again; currentIndexChanged would miss that and would react to
        // changes made by code.
        QObject::connect(_dropdown, qOverload<int>(&QComboBox::activated), _dropdown,
                         [this](int index) { OnValueChanged(index); });
    }
    core::InitializationObserver::Observe<model::VolumeRepository>(
        [this](model::VolumeRepository* repository) {
            if (repository == nullptr || repository->Error() || !_dropdown) {
                return;
            }
            // The list and the dropdown are emptied and filled together, because OnValueChanged
            // uses the dropdown's index to find the box in _currentVolumes.
            _currentVolumes.clear();
            const QSignalBlocker blocker(_dropdown);
            _dropdown->clear();
            for (const auto& [name, box] : repository->Volumes()) {
                _currentVolumes.emplace_back(name, box);
                _dropdown->addItem(QString::fromStdString(name));
            }
            // No entry is current at first, so the placeholder text shows and no volume looks
            // applied.
            _dropdown->setCurrentIndex(-1);
            _dropdown->setVisible(!_currentVolumes.empty());
        },
        lifetimeToken());
}

void ClippingVolumeSelectionButton::OnValueChanged(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _currentVolumes.size()) {
        return;
    }
    const math::types::Bounds box = _currentVolumes[static_cast<std::size_t>(index)].second;
    Clipping(_services, [&box](ClippingController& controller) { controller.SetVolumeClipping(box, true); });
}

// --- CoordinateDisplay -------------------------------------------------------------------------------

void CoordinateDisplay::Update() {
    auto* grid = _services.Clipping != nullptr ? _services.Clipping->GridMeasurementController() : nullptr;
    if (!_label) {
        return;
    }
    const bool shown = grid != nullptr && grid->Active() && grid->CoordinateTextShown();
    const QString text = shown ? QString::fromStdString(grid->CoordinateText()) : QString();
    if (_label->text() != text) {
        _label->setText(text);
    }
    // Compares with the label's visibility relative to its parent; isVisible would be false
    // whenever the settings panel is closed, and the label would then be shown anew at each
    // update.
    if (_label->isVisibleTo(_label->parentWidget()) != shown) {
        _label->setVisible(shown);
    }
}

// --- The controls ------------------------------------------------------------------------------------

namespace {

QToolButton* Button(QWidget* parent, QLayout* layout, const char* name, const std::string& caption,
                    const std::string& tooltip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QString::fromStdString(caption));
    button->setToolTip(QString::fromStdString(tooltip));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(button);
    return button;
}

QWidget* Panel(QWidget* parent, QLayout* layout, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(1);
    layout->addWidget(panel);
    return panel;
}

// Makes one slider row and the component that drives it. The name serves three times:
// VolumeClippingOffset names the scene object, VolumeClippingOffsetSlider the slider and
// VolumeClippingOffsetLabel the label. T has to take a slider, a label and the services in its
// constructor, and the panel must have a layout already.
template <typename T>
T* AddSlider(QWidget* panel, engine::SceneObject* object, const char* name, const std::string& tooltip,
             const ClippingControlServices& services) {
    auto* row = new QWidget(panel);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, row);
    slider->setObjectName(QString(name) + "Slider");
    slider->setToolTip(QString::fromStdString(tooltip));
    auto* label = new QLabel(row);
    label->setObjectName(QString(name) + "Label");
    rowLayout->addWidget(slider, 1);
    rowLayout->addWidget(label);
    panel->layout()->addWidget(row);
    return engine::SceneObject::Create(name, object)->AddComponent<T>(slider, label, services);
}

}  // namespace

// The parent must have a layout, as it is used without a test. Widgets appear in the order in
// which they are added here. Each component goes onto its own child of the given scene object, and
// the chooser has to exist before the mode buttons and the off button, which are given a pointer
// to it.
void CreateClippingControls(QWidget* parent, engine::SceneObject* object, interaction::Selection* selection,
                            const ClippingControlServices& services) {
    QLayout* layout = parent->layout();
    const std::string box = MenuText("App/Clipping/TXT_Box", "Box");
    const std::string aroundSelection = MenuText("App/Clipping/TXT_Selection", "Around the selection");
    const std::string grid = MenuText("App/Clipping/TXT_Grid", "Measurement grid");

    QToolButton* chooserButton =
        Button(parent, layout, "ClippingModes", MenuText("App/Clipping/TXT_Clipping", "Clipping"),
               MenuText("LeftMenu/ClippingMode/TT_ChooseClippingMode", "Choose clipping mode"));
    QWidget* popup = Panel(parent, layout, "ClippingModesPopup");
    // Shown while no mode is applied: the hint of what the chooser does.
    auto* hint = new QLabel(QString::fromStdString(MenuText("LeftMenu/ClippingMode/TT_ChooseClippingMode",
                                                            "Choose clipping mode")),
                            parent);
    hint->setObjectName("ClippingModeHint");
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* chooser =
        engine::SceneObject::Create("ClippingModes", object)
            ->AddComponent<ClippingModesToggleGroupButton>(chooserButton, popup, hint, selection, services);
    // SetMode and OnGuiStateChanged index this by the number of the mode, so the order here must
    // match ClippingModeType. The same strings caption the mode buttons, so the chooser shows the
    // name the user clicked.
    chooser->ActiveSprites = {box, aroundSelection, grid};
    chooser->NoneSprite = MenuText("App/Clipping/TXT_Clipping", "Clipping");
    struct Mode {
        const char* Name;
        ClippingModeType Type;
        std::string Caption;
        std::string Tooltip;
    };
    for (const Mode& mode :
         {Mode{"ClippingModeVolume", ClippingModeType::VolumeClipping, box,
               MenuText("LeftMenu/ClippingMode/TT_VolumeClipping", "Volume clipping")},
          Mode{"ClippingModeSorvi", ClippingModeType::SorviClipping, aroundSelection,
               MenuText("LeftMenu/ClippingMode/TT_SorviClipping", "Clip around the selection")},
          Mode{"ClippingModeGrid", ClippingModeType::GridMeasure, grid,
               MenuText("LeftMenu/ClippingMode/TT_InverseClipping", "Inverse clipping")}}) {
        QToolButton* button = Button(popup, popup->layout(), mode.Name, mode.Caption, mode.Tooltip);
        engine::SceneObject::Create(mode.Name, object)
            ->AddComponent<ClippingModeButton>(button, mode.Type, chooser);
    }

    QToolButton* off =
        Button(parent, layout, "DeactivateClipping", MenuText("App/Clipping/TXT_Off", "Clipping off"),
               MenuText("LeftMenu/ClippingSettings/TT_DeaktivateClipping", "Turn clipping off"));
    engine::SceneObject::Create("DeactivateClipping", object)
        ->AddComponent<DeactivateClippingButton>(off, chooser);

    QToolButton* settings =
        Button(parent, layout, "ClippingSettings", MenuText("App/Clipping/TXT_Edit", "Edit clipping"),
               MenuText("LeftMenu/ClippingSettings/TT_CustomizeClipping", "Customise clipping"));
    QWidget* panels = Panel(parent, layout, "ClippingSettingsPanels");
    QWidget* volumePanel = Panel(panels, panels->layout(), "VolumeClippingPanel");
    AddSlider<VolumeClippingRangeSlider>(volumePanel, object, "VolumeClippingOffset",
                                         MenuText("LeftMenu/ClippingSettings/TT_Slider1", "Offset"),
                                         services);
    QToolButton* copy = Button(
        volumePanel, volumePanel->layout(), "SaveVolumeToClipboard",
        MenuText("App/Clipping/TXT_CopyBox", "Copy box"),
        MenuText("LeftMenu/ClippingSettings/TT_SaveVolumeToClipboard", "Copy clipping volume to clipboard"));
    // Keeps the controller's plain pointer, so the controller must outlive the button. The manager
    // is asked for at the click, which gives the one that is current then.
    QObject::connect(copy, &QToolButton::clicked, copy, [clipping = services.Clipping] {
        if (auto* volume = clipping != nullptr ? clipping->VolumeClippingManager() : nullptr) {
            volume->SaveVolumeToClipboard();
        }
    });
    QWidget* smartPanel = Panel(panels, panels->layout(), "SmartClippingPanel");
    AddSlider<SmartClippingRangeSlider>(smartPanel, object, "SorviClippingOffset",
                                        MenuText("LeftMenu/ClippingSettings/TT_Slider2", "Offset"), services);
    QWidget* gridPanel = Panel(panels, panels->layout(), "GridMeasurePanel");
    QToolButton* planes =
        Button(gridPanel, gridPanel->layout(), "ShowGridMeasurePlanesGrid",
               MenuText("App/Clipping/TXT_GridLines", "Grid lines"),
               MenuText("LeftMenu/ClippingSettings/TT_ShowHideGridPlanes", "Show or hide grid planes"));
    planes->setCheckable(true);
    // The lambda takes its own copy of services, since the reference passed to this function may
    // be gone by the time of a click.
    QObject::connect(planes, &QToolButton::toggled, planes, [services](bool on) {
        Clipping(services,
                 [on](ClippingController& controller) { controller.SetGridMeasureGridVisibility(on); });
    });
    auto* coordinates = new QLabel(gridPanel);
    coordinates->setObjectName("CoordinateDisplay");
    coordinates->setWordWrap(true);
    gridPanel->layout()->addWidget(coordinates);
    engine::SceneObject::Create("CoordinateDisplay", object)
        ->AddComponent<CoordinateDisplay>(coordinates, services);
    engine::SceneObject::Create("ClippingSettings", object)
        ->AddComponent<ClippingSettingsHandler>(settings, panels, volumePanel, smartPanel, gridPanel,
                                                services);

    auto* volumes = new QComboBox(parent);
    volumes->setObjectName("ClippingVolumes");
    volumes->setPlaceholderText(
        QString::fromStdString(MenuText("App/Clipping/TXT_NamedVolume", "Named volume")));
    layout->addWidget(volumes);
    engine::SceneObject::Create("ClippingVolumes", object)
        ->AddComponent<ClippingVolumeSelectionButton>(volumes, services);
}

}  // namespace qzr::shell
