/*
 * Provides a colour panel, made of a grid of swatches, an opacity slider and three buttons, and
 * the listeners that apply its colour to a target. User input passes through ColorSetter, which
 * combines a swatch with the slider's opacity and tells its listener; the listener writes to the
 * selected objects, the sheets or the sketch items. In the other direction a listener raises its
 * source colour event when the selection changes, and the panel reads the colour back without
 * reporting it. The listener is made before the panel, and lifetime tokens guard handlers that may
 * outlive their component.
 */
#include "shell/ui/ColorSetter.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLayout>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <string>

#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/SceneObject.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/ColorControllers.h"
#include "model/render/ISelectionController.h"
#include "model/render/ISorviPidColouring.h"
#include "shared/colors/ColorHelper.h"
#include "shell/UIMapping.h"
#include "shell/ui/ColorFromObjectPicker.h"
#include "shell/ui/ColorPickerManager.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/ShellInstaller.h"
#include "shell/ui/TermBinding.h"

namespace qzr::shell {

namespace {

using math::types::Color;

// Also the answer when there is no colour to show or the selected objects differ.
constexpr Color kWhite{1, 1, 1, 1};

void Paint(QToolButton* button, const Color& color) {
    const math::types::Color32 c(color);
    button->setStyleSheet(QString("background-color: rgb(%1, %2, %3);").arg(c.r).arg(c.g).arg(c.b));
}

template <class Service>
Service* Read(const std::function<Service*()>& getter) {
    return getter ? getter() : nullptr;
}

}  // namespace

// Turns the slider's signals and mouse events into begin and end events. As a child of the slider
// it is deleted with it and can be found by Of. The first sliderMoved after a press opens a drag;
// the flag keeps later moves from opening it again.
SliderUpdateHandler::SliderUpdateHandler(QSlider* slider) : QObject(slider) {
    setObjectName("SliderUpdateHandler");
    slider->installEventFilter(this);
    QObject::connect(slider, &QSlider::sliderMoved, this, [this] {
        if (!_dragging) {
            _dragging = true;
            BeginDrag.Invoke();
        }
    });
}

SliderUpdateHandler* SliderUpdateHandler::Of(QSlider* slider) {
    return slider == nullptr ? nullptr
                             : slider->findChild<SliderUpdateHandler*>(QString(), Qt::FindDirectChildrenOnly);
}

// A click without movement gives BeginUpdate and EndUpdate alone; a drag adds BeginDrag and
// EndDrag, with EndDrag last. The event is passed to the base class, which lets it through, so the
// slider still handles it.
bool SliderUpdateHandler::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        BeginUpdate.Invoke();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        EndUpdate.Invoke();
        if (_dragging) {
            _dragging = false;
            EndDrag.Invoke();
        }
    }
    return QObject::eventFilter(watched, event);
}

OpacitySetter::OpacitySetter(QSlider* slider, interaction::UIID opacityUiid)
    : OpacityUIID(opacityUiid), _slider(slider) {}

void OpacitySetter::Start() {
    if (_slider) {
        QObject::connect(_slider, &QSlider::valueChanged, _slider,
                         [this, alive = lifetimeToken()](int value) {
                             if (!alive.expired()) {
                                 OnOpacityChange(static_cast<float>(value));
                             }
                         });
    }
}

int OpacitySetter::Value() const {
    return _slider ? _slider->value() : 0;
}

// Setting the slider emits valueChanged when the number differs, so once Start has run the value
// read is written back to the same setting.
void OpacitySetter::Initialise() {
    if (_slider) {
        _slider->setValue(UIMapping::GetValue<std::int32_t>(OpacityUIID));
    }
}

void OpacitySetter::Reset() {
    if (_slider) {
        _slider->setValue(100);
    }
}

void OpacitySetter::OnOpacityChange(float c) {
    UIMapping::SetValue(OpacityUIID, static_cast<std::int32_t>(c));
}

FixedColorButton::FixedColorButton(QToolButton* button, const Color& color, ColorSetter* setter)
    : Setter(setter), _button(button), _color(color) {
    Paint(button, color);
}

void FixedColorButton::OnClick() {
    // In the colour choose mode the click belongs to the pipette.
    if (ColorFromObjectPicker* picker = Setter != nullptr ? Setter->Pipette() : nullptr;
        picker != nullptr && picker->IsInColorChooseMode()) {
        picker->PickFromSwatch(math::types::Color32(_color));
        return;
    }
    if (Setter != nullptr) {
        Setter->OnColorChange(_color);
    }
}

std::vector<Color> ColorSetter::SwatchColors() {
    // The strong colours of the palette (the last of each of its rows), then white, grey and black.
    std::vector<Color> colors;
    // The palette is read as rows of seven, and index row * 7 + 6 is a row's last entry: 6, 13, 20
    // and so on. Entries beyond the last full row are skipped. A palette of 70, say, would give 10
    // colours, and the greys would make it 13.
    const auto& palette = model::render::ColorController::AvailableColors();
    for (std::size_t row = 0; row < palette.size() / 7; ++row) {
        colors.push_back(shared::ColorHelper::GetColorFromHex(palette[row * 7 + 6]));
    }
    for (const char* grey : {"#ffffff", "#7f7f7f", "#000000"}) {
        colors.push_back(shared::ColorHelper::GetColorFromHex(grey));
    }
    return colors;
}

ColorSetter::ColorSetter(ColorSetterListener* listener, QWidget* parent, ColorSetterServices services)
    : Listener(listener), _services(std::move(services)) {
    auto* root = new QWidget(parent);
    root->setObjectName("ColorSetter");
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* grid = new QGridLayout();
    grid->setSpacing(1);
    const std::vector<Color> colors = SwatchColors();
    _swatches.reserve(colors.size());
    for (std::size_t i = 0; i < colors.size(); ++i) {
        auto* button = new QToolButton(root);
        button->setObjectName(QString("Swatch%1").arg(i));
        button->setFixedSize(22, 22);
        grid->addWidget(button, static_cast<int>(i / 7), static_cast<int>(i % 7));
        _swatches.emplace_back(button, colors[i], this);
    }
    // The handlers look a swatch up by index, so they do not depend on the addresses of the
    // vector's elements.
    for (std::size_t i = 0; i < _swatches.size(); ++i) {
        QObject::connect(_swatches[i].Button(), &QToolButton::clicked, root,
                         [this, i] { _swatches[i].OnClick(); });
    }
    layout->addLayout(grid);
    Slider = new QSlider(Qt::Horizontal, root);
    Slider->setObjectName("OpacitySlider");
    Slider->setRange(0, 100);
    Slider->setValue(100);
    new SliderUpdateHandler(Slider);
    layout->addWidget(Slider);
    // One a row, across the side menu like its other commands: side by side, the longer captions of some
    // languages were cut at both ends.
    auto* buttons = new QVBoxLayout();
    buttons->setSpacing(1);
    // The callback keeps the bare pointers, so pass literals. The caption is both part of the term
    // and the second argument of MenuText: "Picker" gives the term Shell/MainMenu/TXT_Picker.
    const auto button = [&](const char* name, const char* caption, const char* term, const char* tip) {
        auto* b = new QToolButton(root);
        b->setObjectName(name);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        BindTerms(b, [b, caption, term, tip] {
            b->setText(
                QString::fromStdString(MenuText(std::string("Shell/MainMenu/TXT_") + caption, caption)));
            b->setToolTip(QString::fromStdString(MenuText(term, tip)));
        });
        buttons->addWidget(b);
        return b;
    };
    PickerButton = button("PickerButton", "Picker", "LeftMenu/Colorize/TT_AdvancedColorSelection",
                          "Advanced colour selection");
    ResetButton = button("ResetButton", "Reset", "LeftMenu/Colorize/TT_ClearStyle", "Clear style");
    ResetAllButton =
        button("ResetAllButton", "Resetall", "LeftMenu/Colorize/TT_ResetAllColors", "Reset all colours");
    layout->addLayout(buttons);
    QObject::connect(PickerButton, &QToolButton::clicked, root, [this] { OnShowColorPicker(); });
    QObject::connect(ResetButton, &QToolButton::clicked, root, [this] { OnResetButtonClicked(); });
    QObject::connect(ResetAllButton, &QToolButton::clicked, root, [this] { OnResetAllButtonClicked(); });
    _widget = root;
}

float ColorSetter::SliderValue() const {
    return static_cast<float>(Slider->value()) / 100.0F;
}

// Rounds to the slider's whole percent, so an alpha of 128/255 (about 0.502) sets 50, and
// SliderValue then answers 0.5.
void ColorSetter::SetSliderValue(float value) {
    Slider->setValue(static_cast<int>(std::lround(value * 100.0F)));
}

// Connects the panel to its listener. OnInitialised comes first so that the listener can set the
// panel up, then its colour is taken over; the slider is connected after that, so this first value
// is not reported as a user's change.
void ColorSetter::Start() {
    if (Listener == nullptr) {
        return;
    }
    Listener->OnInitialised(*this);
    _sliderDragInProgress = false;
    SetColor(Listener->GetSourceColor(), true);
    QObject::connect(Slider, &QSlider::valueChanged, Slider, [this](int value) {
        if (!_silent) {
            OnOpacityChange(static_cast<float>(value) / 100.0F);
        }
    });
    // A drag of the handle sends passing changes and ends in one final change.
    if (SliderUpdateHandler* drags = SliderUpdateHandler::Of(Slider)) {
        const auto alive = lifetimeToken();
        drags->BeginDrag.Subscribe([this, alive] {
            if (!alive.expired()) {
                BeginDrag();
            }
        });
        drags->EndDrag.Subscribe([this, alive] {
            if (!alive.expired()) {
                EndDrag();
            }
        });
    }
    // The listener may go first (a component beside this one): the handler checks this panel is still
    // there, and the panel never reaches back into the listener when it goes.
    _sourceToken = Listener->OnSourceColorChanged.Subscribe([this, alive = lifetimeToken()] {
        if (!alive.expired()) {
            HandleSourceColorChanged();
        }
    });
}

// Clearing Listener turns later clicks and slider moves into no-ops for the listener. The widget
// is hidden at once because deleteLater acts when control returns to the event loop.
void ColorSetter::OnDestroy() {
    Listener = nullptr;
    if (_widget) {
        _widget->hide();
        _widget->deleteLater();
    }
}

// Stores the colour and moves the slider to its alpha. With notification a changed slider value is
// reported as an opacity change; the colour itself is not reported either way.
void ColorSetter::SetColor(const Color& color, bool withNotification) {
    _color = color;
    if (withNotification) {
        SetSliderValue(color.a);
    } else {
        // The signal arrives during setValue, so raising the flag around the call is enough to
        // silence it.
        _silent = true;
        SetSliderValue(color.a);
        _silent = false;
    }
}

// The swatch gives red, green and blue, the slider the alpha: red with the slider at 40 is
// reported as (1, 0, 0, 0.4). A click is a final change, not a preview.
void ColorSetter::OnColorChange(const Color& color) {
    _color = Color(color.r, color.g, color.b, SliderValue());
    if (Listener != nullptr) {
        Listener->OnColorChange(_color, false);
    }
}

void ColorSetter::OnOpacityChange(float value) {
    _color.a = value;
    if (Listener != nullptr) {
        Listener->OnOpacityChange(value, _sliderDragInProgress);
    }
}

// The flag is cleared before the value is sent again, which turns the last passing value into the
// final one even if the slider did not move since.
void ColorSetter::EndDrag() {
    _sliderDragInProgress = false;
    OnOpacityChange(SliderValue());
}

void ColorSetter::EnableOpacity(bool enableOpacity) {
    Slider->setEnabled(enableOpacity);
}

void ColorSetter::Reset() {
    SetSliderValue(1.0F);
}

// The listener resets first and is then asked for the resulting colour. It is set silently, as a
// reported slider change would put an opacity back on what was just reset.
void ColorSetter::OnResetButtonClicked() {
    if (Listener != nullptr) {
        Listener->OnResetClicked();
        SetColor(Listener->GetSourceColor(), false);
    }
}

void ColorSetter::OnResetAllButtonClicked() {
    if (Listener != nullptr) {
        Listener->OnResetAllClicked();
    }
}

void ColorSetter::HandleSourceColorChanged() {
    if (Listener != nullptr) {
        SetColor(Listener->GetSourceColor(), false);
    }
}

// Opens the full picker with callbacks that go straight to the listener. The picker is a window of
// its own and can still be open when this panel is gone, so the callbacks test the panel's token
// first.
void ColorSetter::OnShowColorPicker() {
    ColorPickerManager* pickers = Read(_services.Pickers);
    if (pickers == nullptr || Listener == nullptr) {
        return;
    }
    // Remembered so that Cancel can put it back after previews have changed the source.
    const Color atOpening = Listener->GetSourceColor();
    ColorSetterListener* listener = Listener;
    auto alive = lifetimeToken();
    pickers->ShowColorPicker(
        [listener, alive] { return alive.expired() ? kWhite : listener->GetSourceColor(); },
        [listener, alive](const std::string& code, float opacity, bool preview) {
            if (alive.expired()) {
                return;
            }
            // The code carries no alpha, so the opacity travels in a call of its own, ahead of the
            // colour; an empty code means no colour.
            listener->OnOpacityChange(opacity, true);
            listener->OnColorChange(
                code.empty() ? std::nullopt : std::optional(shared::ColorHelper::GetColorFromHex(code)),
                preview);
        },
        [listener, alive] {
            if (!alive.expired()) {
                listener->OnColorChange(std::nullopt, false);
            }
        },
        [listener, alive, atOpening] {
            if (!alive.expired()) {
                listener->OnColorChange(atOpening, true);
            }
        });
}

// The stored pointer is compared with the current controller before use: if the service answers
// another one or none, the old controller may be gone and is left alone. After OnDestroy the
// pointer is null and nothing is done here.
ColoriseObject::~ColoriseObject() {
    if (_selection != nullptr && CurrentSelection() == _selection) {
        _selection->OnSelectionChanged().Unsubscribe(_selectionToken);
    }
}

// Subscribes once the observer hands over the selection controller, and raises the event at once
// because something may already be selected.
void ColoriseObject::Start() {
    core::InitializationObserver::Observe<model::render::ISelectionController>(
        [this](model::render::ISelectionController* selection) {
            _selection = selection;
            // The selection's event may outlive this component: the handler checks that it is still there.
            _selectionToken = selection->OnSelectionChanged().Subscribe([this, alive = lifetimeToken()] {
                if (!alive.expired()) {
                    RaiseOnSourceColorChangedEvent();
                }
            });
            RaiseOnSourceColorChangedEvent();
        },
        lifetimeToken());
}

void ColoriseObject::OnDestroy() {
    if (_selection != nullptr && CurrentSelection() == _selection) {
        _selection->OnSelectionChanged().Unsubscribe(_selectionToken);
    }
    _selection = nullptr;
}

// Errors are logged here, because an exception must not pass through the Qt signal that led to
// this call.
void ColoriseObject::OnColorChange(const std::optional<Color>& color, bool) {
    if (auto* markup = Read(_services.Markup)) {
        try {
            markup->SetMarkupColor(color);
        } catch (const std::exception& error) {
            core::Logger().LogError(error.what());
        }
    }
}

void ColoriseObject::OnOpacityChange(float opacity, bool) {
    if (auto* markup = Read(_services.Markup)) {
        try {
            markup->SetMarkupOpacity(static_cast<std::int32_t>(opacity * 100.0F));
        } catch (const std::exception& error) {
            core::Logger().LogError(error.what());
        }
    }
}

void ColoriseObject::OnResetClicked() {
    OnColorChange(std::nullopt, false);
}

// Clears the fill colour of all 3D elements in the storage, selected or not, whereas
// OnResetClicked goes through the markup service.
void ColoriseObject::OnResetAllClicked() {
    model::elements::MasterElementStorage* elements = Read(_services.Elements);
    if (elements == nullptr) {
        return;
    }
    for (const auto& id : elements->AllThreeDElements()) {
        elements->SetFilledColor(id, std::nullopt);
    }
}

// Answers the colour shared by the selected objects. Objects without a colour, or whose colour
// cannot be calculated, are passed over: red, none and red give red, while red and blue give
// white. The alpha counts too, so the same red at two opacities also gives white.
Color ColoriseObject::GetSourceColor() {
    model::elements::MasterElementStorage* elements = Read(_services.Elements);
    model::render::ISelectionController* selection = CurrentSelection();
    if (elements == nullptr || selection == nullptr) {
        return kWhite;
    }
    std::optional<math::types::Color32> candidate;
    for (const auto& id : selection->SelectedObjectIds()) {
        std::optional<math::types::Color32> color;
        try {
            color = elements->CalculateCurrentPrimaryColor(id);
        } catch (const std::exception&) {
            color.reset();
        }
        if (!color) {
            continue;
        }
        if (!candidate) {
            candidate = color;
        } else if (!(candidate->r == color->r && candidate->g == color->g && candidate->b == color->b &&
                     candidate->a == color->a)) {
            return kWhite;
        }
    }
    return candidate ? Color(*candidate) : kWhite;
}

ColorisePidObject::~ColorisePidObject() {
    Unsubscribe();
}

void ColorisePidObject::Start() {
    core::InitializationObserver::Observe<model::render::ISorviPidColouring>(
        [this](model::render::ISorviPidColouring* sheets) {
            _sheets = sheets;
            // The viewer's event may outlive this component: the handler checks that it is still there.
            _sheetToken = sheets->OnSelectionChanged().Subscribe([this, alive = lifetimeToken()] {
                if (!alive.expired()) {
                    RaiseOnSourceColorChangedEvent();
                }
            });
            RaiseOnSourceColorChangedEvent();
        },
        lifetimeToken());
}

void ColorisePidObject::OnDestroy() {
    Unsubscribe();
}

// Called from OnDestroy and again from the destructor; the null set at the end makes the second
// call do nothing. A viewer that the service no longer answers is not touched.
void ColorisePidObject::Unsubscribe() {
    if (_sheets != nullptr && Sheets() == _sheets) {
        _sheets->OnSelectionChanged().Unsubscribe(_sheetToken);
    }
    _sheets = nullptr;
}

// A missing colour is handled as a reset, so the full picker's Reset button and the panel's own
// end in the same call.
void ColorisePidObject::OnColorChange(const std::optional<Color>& color, bool) {
    if (!color) {
        OnResetClicked();
    } else if (auto* sheets = Sheets()) {
        sheets->ColorChanged(color, 1, false);
    }
}

void ColorisePidObject::OnOpacityChange(float opacity, bool) {
    if (auto* sheets = Sheets()) {
        // A reset passes no colour either, so the last argument tells the two apart: at opacity 1
        // the calls differ in nothing else.
        sheets->ColorChanged(std::nullopt, opacity, true);
    }
}

void ColorisePidObject::OnResetClicked() {
    if (auto* sheets = Sheets()) {
        sheets->ColorChanged(std::nullopt, 1, false);
    }
}

void ColorisePidObject::OnResetAllClicked() {
    if (auto* sheets = Sheets()) {
        sheets->UndoColor();
    }
}

Color ColorisePidObject::GetSourceColor() {
    auto* sheets = Sheets();
    const std::optional<Color> shared = sheets != nullptr ? sheets->SelectedSharedColor() : std::nullopt;
    return shared.value_or(kWhite);
}

// The registration is tied to this component's token. When the selection becomes empty, the last
// item's colour is kept and the panel is not told.
void ColoriseSketchItem::Start() {
    if (core::MessageManager* messages = Read(_messages)) {
        messages->Register<SketchItemSelectionChangeData>(
            core::MessageType::SketchItemSelectionChange, lifetimeToken(),
            [this](const SketchItemSelectionChangeData& change, const core::MessageInfo&) {
                _currentItem = change.Current;
                if (_currentItem) {
                    _sourceColor = _currentItem->GetColor();
                    RaiseOnSourceColorChangedEvent();
                }
            });
    }
}

void ColoriseSketchItem::OnInitialised(ColorSetter& colorSetter) {
    _colorSetter = &colorSetter;
    colorSetter.EnableOpacity(true);
}

ISketchItemsController* ColoriseSketchItem::Items() {
    ISketchController* sketches = Read(_sketches);
    return sketches != nullptr ? sketches->CurrentItemsController() : nullptr;
}

void ColoriseSketchItem::OnColorChange(const std::optional<Color>& color, bool preview) {
    if (auto* items = Items()) {
        items->ChangeColor(color, true, preview);
    }
}

// Passes the preview flag on, unlike the object and sheet listeners, so the items controller can
// tell a drag's passing values from the final one.
void ColoriseSketchItem::OnOpacityChange(float opacity, bool preview) {
    if (auto* items = Items()) {
        items->ChangeOpacity(opacity, preview);
    }
}

void ColoriseSketchItem::OnResetClicked() {
    _sourceColor = kWhite;
    if (auto* items = Items()) {
        items->ChangeColor(std::nullopt, false, false);
    }
}

void ColoriseSketchItem::OnResetAllClicked() {
    if (auto* items = Items()) {
        items->ResetAllColors();
    }
}

namespace {

// Copies the picker pointer and the pipette getter, so the result does not depend on the services
// object staying alive.
ColorSetterServices SetterServices(const ShellServices& services) {
    ColorSetterServices setter;
    setter.Pickers = [pickers = services.ColorPickers] { return pickers; };
    setter.Pipette = services.Pipette;
    return setter;
}

}  // namespace

QWidget* CreatePidColorPanel(QWidget* parent, engine::SceneObject* parentObject,
                             const ShellServices& services) {
    engine::SceneObject* object = engine::SceneObject::Create("PidColorPanel", parentObject);
    auto* listener = object->AddComponent<ColorisePidObject>(services.SheetColouring);
    auto* setter = object->AddComponent<ColorSetter>(listener, parent, SetterServices(services));
    QWidget* panel = setter->widget();
    panel->setObjectName("PidColorPanel");
    return panel;
}

QWidget* CreateObjectColorPanel(QWidget* parent, engine::SceneObject* parentObject,
                                interaction::Selection* selection, const ShellServices& services) {
    engine::SceneObject* object = engine::SceneObject::Create("ObjectColorPanel", parentObject);
    auto* listener = object->AddComponent<ColoriseObject>(
        ColoriseServices{services.ObjectSelection, services.Markup, services.Elements});
    auto* setter = object->AddComponent<ColorSetter>(listener, parent, SetterServices(services));
    QWidget* panel = setter->widget();
    panel->setObjectName("ObjectColorPanel");
    // The store buttons join the setter's own layout below its buttons and are given the same
    // setter as the swatches.
    panel->layout()->addWidget(CreateColorStoreRow(panel, object, setter, 4, selection, services));
    const auto follow = [panel](bool shown) { panel->setVisible(shown); };
    // The event reports later changes, so the present visibility is applied by hand.
    const core::GuiStateHandler* store = services.GuiState ? services.GuiState() : nullptr;
    follow(store != nullptr && store->Is(core::ConfigKey::ColorPopupVisible));
    // This event is not tied to the panel: the token ends the handler with the setter, and the
    // QPointer covers a widget deleted before it.
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [panel = QPointer<QWidget>(panel)](core::GuiStateHandler& store,
                                           const core::GuiStateChangedEventArgs& args) {
            if (args.Key == core::ConfigKey::ColorPopupVisible && panel) {
                panel->setVisible(store.Is(core::ConfigKey::ColorPopupVisible));
            }
        },
        setter->lifetimeToken());
    return panel;
}

}  // namespace qzr::shell
