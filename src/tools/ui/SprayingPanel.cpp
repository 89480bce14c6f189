/*
 * Builds the dock panel that tunes the spray can, colour and display of the open spraying and
 * exports it, together with the slider-and-number field it uses for radius and distance. The
 * SprayMode GUI state drives the panel: on binds the current controller and shows the dock, off
 * hides it, and the close button or a tab change merely sets that state to false. Services are
 * looked up through functions when needed, because the controller can be absent or replaced while
 * the panel lives. Lengths stay in the internal unit on their way to the can; only the text field
 * uses the user's unit. For exports the panel registers a save chooser that yields either a local
 * path or a temporary file whose bytes go to a browser client.
 */
#include "tools/ui/SprayingPanel.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/units/UnitSystemConverter.h"
#include "math/text/NumberText.h"
#include "model/render/ColorControllers.h"
#include "platform/access/CustomIO.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/Texts.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TabButtonController.h"
#include "tools/spraying/SprayingController.h"
#include "tools/spraying/SprayingExport.h"

namespace qzr::tools {

using spraying::SprayingController;

namespace {

QString Text(const char* key) {
    return QString::fromStdString(shell::Localize(key));
}

using FailureTeller = std::function<void(const std::string&)>;

// Logs the failure and shows it in a box of `boxes` (none: logged only).
FailureTeller ExportFailureTeller(std::function<platform::IMessageBoxService*()> boxes) {
    // The box service is looked up at the moment of a failure, not when the teller is made, so a
    // service that becomes available later is still used.
    return [boxes = std::move(boxes)](const std::string& text) {
        core::Logger().LogError(text);
        if (auto* shown = boxes ? boxes() : nullptr) {
            shown->ShowMessage(
                text, shell::Localize("ControllerScripts/Sketches/DGNExporter/TXT_ErrorWhileSaving"), {});
        }
    };
}

// The instance's temporary file of an export for a browser client's `target`; none when no temporary folder
// can be made (told to the user).
std::optional<spraying::SprayingClientTarget> ClientExportTarget(platform::RequestPath target,
                                                                 const FailureTeller& tell) {
    // The name is taken here because the target itself is moved into the finishing step below.
    const std::string name = shell::ChosenFileName(target);
    // Shared by the copies of the finishing step: the folder goes with the first finish, or with the last
    // copy when the export never finishes.
    auto folder = std::make_shared<std::unique_ptr<QTemporaryDir>>(std::make_unique<QTemporaryDir>());
    if (!(*folder)->isValid()) {
        tell("The sprayings cannot be exported to " + name + ": no temporary folder (" +
             (*folder)->errorString().toStdString() + ")");
        return std::nullopt;
    }
    spraying::SprayingClientTarget written;
    // The file on disk has a fixed name inside its own folder; the name the client chose travels
    // separately and is used for messages only.
    written.Path = (*folder)->filePath("Sprayings.qzrc").toStdString();
    written.Name = name;
    // Finish must run after the export has written and closed its file. It reads the file into
    // memory, deletes the folder and then sends the bytes, so the sending never depends on the
    // temporary file. An empty inner pointer marks that one of the copies has already finished.
    written.Finish = [folder, target = std::move(target), name, tell,
                      path = written.Path](const std::optional<std::string>& failure) {
        if (!*folder) {
            return;  // finished before
        }
        std::vector<std::uint8_t> bytes;
        std::optional<std::string> unreadable;
        if (!failure) {
            // A read error is only noted here and told further down, so that the folder is removed
            // on this path too.
            try {
                bytes = platform::CustomIO::FileReadAllBytes(path);
            } catch (const std::exception& error) {
                unreadable = error.what();
            }
        }
        // The bytes are in memory (or there are none to send): the temporary file goes now.
        folder->reset();
        // A failed export sends nothing and is not told from here; the folder is gone by now
        // either way.
        if (failure) {
            return;
        }
        if (unreadable) {
            tell("The sprayings' export " + name + " cannot be read back: " + *unreadable);
            return;
        }
        shell::SendToClient(
            target, std::move(bytes), [name, tell](const std::optional<std::string>& sendFailure) {
                if (sendFailure) {
                    tell(*sendFailure);
                } else {
                    core::Logger().Log("The sprayings' export " + name + " was sent to the browser client");
                }
            });
    };
    return written;
}

// Another tab than the 3D view's finishes the open spraying.
core::Routine FinishOpenSpraying(SprayingController* open, core::GuiStateHandler* state) {
    // An inactive controller leaves the state alone, so changing tabs without an open spraying
    // raises no state change from here.
    if (open != nullptr && open->Active() && state != nullptr) {
        state->Set(core::ConfigKey::SprayMode, false);
    }
    co_return;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// The slider

SprayingSlider::SprayingSlider(const QString& name, const QString& label, double min, double max,
                               QWidget* parent)
    : QWidget(parent), _min(min), _max(max), _label(label) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _title = new QLabel(this);
    _title->setObjectName(name + "Title");
    layout->addWidget(_title);
    auto* row = new QHBoxLayout();
    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setObjectName(name + "Slider");
    _slider->setRange(0, Steps);
    _input = new QLineEdit(this);
    _input->setObjectName(name + "Input");
    _input->setMaximumWidth(70);
    row->addWidget(_slider, 1);
    row->addWidget(_input);
    layout->addLayout(row);
    // Both ways of input end in OnValueChanged: a slider move passes through the step, a typed
    // number does not. The text is taken on editingFinished, so half-typed numbers never reach the
    // can.
    QObject::connect(_slider, &QSlider::valueChanged, this, [this](int step) { OnSliderValueChanged(step); });
    QObject::connect(_input, &QLineEdit::editingFinished, this, [this] { OnInputChanged(); });
    UpdateUnit();
    _unitToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            // The stored length is in the internal unit, so a unit change only redraws the title
            // and the number; the slider stays put and OnValueChanged is not called.
            if (args.Key == core::ConfigKey::GlobalMeasureUnit) {
                UpdateUnit();
                ShowLength();
            }
        });
}

SprayingSlider::~SprayingSlider() {
    // The event is static and outlives this widget, and its handler holds this, so it has to be
    // unsubscribed before the widget goes.
    if (_unitToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_unitToken);
    }
}

void SprayingSlider::SetLabel(const QString& label) {
    // The title is the label plus the unit, so a new label means building the whole text again.
    _label = label;
    UpdateUnit();
}

void SprayingSlider::UpdateUnit() {
    _title->setText(_label + " (" +
                    QString::fromUtf8(core::ToString(core::UnitSystemConverter::Unit()).data()) + ")");
}

void SprayingSlider::ShowLength() {
    _quiet = true;
    _input->setText(
        QString::number(core::UnitSystemConverter::ConvertToUserDefinedUnitDouble(_length), 'f', 2));
    _quiet = false;
}

// Spreads the lengths logarithmically over the slider, giving small values as much room as large
// ones. Position and length share the range min to max and agree at both ends. With 0.01 to 10,
// the middle position 5.005 gives about 0.316, the geometric mean, not 5. Both bounds must be
// above zero and differ, or the logarithm or the division breaks down. The clamp catches rounding
// at the ends.
double SprayingSlider::PositionToLength(double min, double max, double position) {
    const double scale = (std::log(max) - std::log(min)) / (max - min);
    return std::clamp(std::exp(std::log(min) + scale * (position - min)), min, max);
}

double SprayingSlider::LengthToPosition(double min, double max, double length) {
    // Written as a negation so that NaN lands here as well as zero and negative lengths, none of
    // which has a usable logarithm.
    if (!(length > 0.0)) {
        return min;
    }
    const double scale = (std::log(max) - std::log(min)) / (max - min);
    // The inverse of PositionToLength: with 0.01 to 10, a length of 0.1 is one of three decades
    // up, so its position is 0.01 + 9.99 / 3 = 3.34. Lengths outside the range end at its bounds.
    return std::clamp((std::log(length) - std::log(min)) / scale + min, min, max);
}

void SprayingSlider::SetPosition(double position) {
    const int step = static_cast<int>(std::lround((position - _min) / (_max - _min) * Steps));
    // QSlider emits valueChanged only when the value really changes. Calling the handler directly
    // for an equal step makes sure the text and the listener still get the value, which a newly
    // bound controller relies on.
    if (step == _slider->value()) {
        OnSliderValueChanged(step);
    } else {
        _slider->setValue(step);
    }
}

void SprayingSlider::OnSliderValueChanged(int step) {
    if (_quiet) {
        return;
    }
    // The range is a double and is multiplied first, so dividing by Steps does not truncate.
    const double position = _min + (_max - _min) * step / Steps;
    _length = PositionToLength(_min, _max, position);
    ShowLength();
    if (OnValueChanged) {
        OnValueChanged(static_cast<float>(_length));
    }
}

void SprayingSlider::OnInputChanged() {
    if (_quiet) {
        return;
    }
    const auto typed = math::TryParseDouble(_input->text().toStdString(), math::NumberStyles::Any);
    // Text that is no number, or an infinite one, leaves the length, the slider and the listener
    // as they were.
    if (!typed || !std::isfinite(*typed)) {
        return;
    }
    // Going to a position and back limits the typed value to the range: with 0.01 to 10 in the
    // internal unit, 50 becomes 10, and 0 or -3 becomes 0.01.
    const double position =
        LengthToPosition(_min, _max, core::UnitSystemConverter::ConvertUIUnitToInternalUnit(*typed));
    _length = PositionToLength(_min, _max, position);
    if (OnValueChanged) {
        OnValueChanged(static_cast<float>(_length));
    }
    // The slider can only show the nearest step. Without the quiet flag its signal would replace
    // the exact typed length by that step's length and call the listener a second time.
    _quiet = true;
    _slider->setValue(static_cast<int>(std::lround((position - _min) / (_max - _min) * Steps)));
    _quiet = false;
}

// ---------------------------------------------------------------------------------------------------------
// The panel

SprayingPanel::SprayingPanel(QWidget* parent, SprayingPanelServices services)
    : QDockWidget(parent), _services(std::move(services)) {
    setObjectName("SprayingPanel");
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    auto* head = new QHBoxLayout();
    _title = new QLabel(content);
    _title->setObjectName("PanelTitle");
    _close = new QPushButton(content);
    _close->setObjectName("CloseButton");
    head->addWidget(_title, 1);
    head->addWidget(_close);
    layout->addLayout(head);
    _color = new QPushButton(content);
    _color->setObjectName("SprayColor");
    layout->addWidget(_color);
    _radius = new SprayingSlider("Radius", Text("Spraying/TXT_Radius"), 0.01, 10.0, content);
    _distance = new SprayingSlider("Distance", Text("Spraying/TXT_Distance"), 0.01, 10.0, content);
    layout->addWidget(_radius);
    layout->addWidget(_distance);
    _showOnly = new QCheckBox(content);
    _showOnly->setObjectName("ShowOnlySelectedElement");
    _clipping = new QCheckBox(content);
    _clipping->setObjectName("AutomaticVolumeClipping");
    layout->addWidget(_showOnly);
    layout->addWidget(_clipping);
    // The open spraying alone to the shape exchange file (a spraying object's Save writes them all).
    _export = new QPushButton(content);
    _export->setObjectName("ExportButton");
    // Run once now and again on each change of the texts, so every text that depends on the
    // language belongs in here. The titled element may have been destroyed since, so its lifetime
    // token is checked before its name is read; without it the plain title is shown.
    const auto localize = [this] {
        setWindowTitle(Text("Spraying/TXT_Spraying"));
        _title->setText(TitleOf(_titled != nullptr && !_titledAlive.expired() ? _titled : nullptr));
        _close->setText(Text("Spraying/TXT_Close"));
        _color->setText(Text("Spraying/TXT_Color"));
        _radius->SetLabel(Text("Spraying/TXT_Radius"));
        _distance->SetLabel(Text("Spraying/TXT_Distance"));
        _showOnly->setText(Text("Spraying/TXT_ShowOnlySpraying"));
        _clipping->setText(Text("Spraying/TXT_ClipToSpraying"));
        _export->setText(Text("Spraying/TXT_ExportOpenSpraying"));
        _export->setToolTip(Text("Spraying/TT_ExportSpraying"));
    };
    localize();
    _localizeToken = shell::OnLocalizeTexts().Subscribe(localize);
    layout->addWidget(_export);
    layout->addStretch(1);
    setWidget(content);

    // Moves made while no controller or can exists are dropped here; Bind later sets the positions
    // again, which sends the values to the new can.
    _radius->OnValueChanged = [this](float value) {
        if (auto* controller = Controller(); controller != nullptr && controller->Can() != nullptr) {
            controller->Can()->SetRadius(value);
        }
    };
    _distance->OnValueChanged = [this](float value) {
        if (auto* controller = Controller(); controller != nullptr && controller->Can() != nullptr) {
            controller->Can()->Distance = value;
        }
    };
    QObject::connect(_close, &QPushButton::clicked, this, [this] {
        auto* controller = Controller();
        if (controller == nullptr || !controller->Active()) {
            return;
        }
        // Finishing the edit saves the painting into its descriptor and closes it.
        if (core::GuiStateHandler* state = _services.GuiState ? _services.GuiState() : nullptr) {
            state->Set(core::ConfigKey::SprayMode, false);
        }
    });
    QObject::connect(_export, &QPushButton::clicked, this, [this] {
        if (auto* controller = Controller(); controller != nullptr && controller->Active()) {
            spraying::SaveSprayingsWithChooser(*controller, spraying::SprayingExportType::Single);
        }
    });
    QObject::connect(_showOnly, &QCheckBox::toggled, this,
                     [this](bool on) { SetBackgroundHighlighting(on); });
    QObject::connect(_clipping, &QCheckBox::toggled, this, [this](bool on) {
        if (auto* controller = Controller(); controller != nullptr && controller->Spraying() != nullptr) {
            controller->Spraying()->SetAutomaticClipping(on);
        }
    });
    QObject::connect(_color, &QPushButton::clicked, this, [this] {
        auto* controller = Controller();
        if (controller == nullptr || controller->Spraying() == nullptr) {
            return;
        }
        const math::types::Color32 now = controller->Spraying()->Color();
        // The dialog is modal but runs its own event loop, so the model can change while it is
        // open. That is why the controller is looked up again afterwards instead of reusing the
        // pointer. Cancelling gives an invalid colour and changes nothing.
        const QColor chosen = QColorDialog::getColor(QColor(now.r, now.g, now.b, now.a), this, "Spray colour",
                                                     QColorDialog::ShowAlphaChannel);
        if (chosen.isValid() && (controller = Controller()) != nullptr && controller->Spraying() != nullptr) {
            controller->Spraying()->SetColor(math::types::Color32(
                static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
                static_cast<std::uint8_t>(chosen.blue()), static_cast<std::uint8_t>(chosen.alpha())));
        }
    });
    _ui.ChooseSavePath = [chooserOf = _services.FileChooser,
                          tell = ExportFailureTeller(_services.MessageBoxes)](
                             const std::string& extensions, std::function<void(const std::string&)> local,
                             std::function<void(spraying::SprayingClientTarget)> client) {
        // Without a chooser neither callback runs and the export simply does not start.
        if (auto* chooser = chooserOf ? chooserOf() : nullptr) {
            chooser->ShowWithClientRoute(
                shell::OpenSaveEnum::Save, extensions,
                shell::FileChooserManager::StringCallback(std::move(local)),
                shell::FileChooserManager::PathCallback([client, tell](platform::RequestPath target) {
                    // When no temporary folder can be made, the failure has already been told and
                    // the client callback is not called.
                    if (auto written = ClientExportTarget(std::move(target), tell)) {
                        client(std::move(*written));
                    }
                }));
        }
    };
    // The panel outlives each model, and so does what it offers.
    core::InstanceLocator::MarkLongLived<spraying::SprayingUserInterface>();
    // The registry gets a pointer to a member of this panel, so the destructor has to take it out
    // again.
    core::InstanceLocator::RegisterInstance<spraying::SprayingUserInterface>(&_ui, false);
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            if (e.Key == core::ConfigKey::SprayMode) {
                FollowSprayMode(e.GetNewValue<bool>());
            }
        });
}

SprayingPanel::~SprayingPanel() {
    if (_localizeToken) {
        shell::OnLocalizeTexts().Unsubscribe(*_localizeToken);
    }
    core::InstanceLocator::UnregisterInstance<spraying::SprayingUserInterface>(&_ui);
    // Drops the rename subscription, whose handler writes to the title label. The label still
    // exists here, as Qt deletes child widgets only after this body.
    UpdateTitle(nullptr);
    // The stored tab controller is touched only if the service still returns that same one;
    // otherwise the pointer may no longer be valid.
    if (_tabToken && _tabs != nullptr && _services.Tabs && _services.Tabs() == _tabs) {
        _tabs->OnTabChanging.Unsubscribe(*_tabToken);
    }
    if (_guiToken) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(*_guiToken);
    }
    if (SprayingController* controller = Controller();
        controller != nullptr && controller->Spraying() != nullptr) {
        if (_elementToken) {
            controller->Spraying()->OnActiveElementChanged.Unsubscribe(*_elementToken);
        }
    }
}

SprayingController* SprayingPanel::Controller() const {
    return _services.Controller ? _services.Controller() : nullptr;
}

// Connects the panel to the current controller when spray mode is switched on. The same controller
// as last time returns at once, so reopening a spraying neither subscribes twice nor resets the
// brush the user has set.
void SprayingPanel::Bind() {
    SprayingController* controller = Controller();
    if (controller == _bound) {
        return;
    }
    _bound = controller;
    _elementToken.reset();
    if (controller == nullptr || controller->Spraying() == nullptr) {
        return;
    }
    controller->MutableDependencies().SetBackgroundHighlighting = [this](bool on) {
        SetBackgroundHighlighting(on);
    };
    // Asks the checkbox at the time of the call, so the controller sees its present state, not the
    // one at binding.
    controller->MutableDependencies().ShowOnlySelected = [this] { return _showOnly->isChecked(); };
    _elementToken = controller->Spraying()->OnActiveElementChanged.Subscribe(
        [this](spraying::SprayedElement* element) { UpdateTitle(element); });
    // The checkbox keeps its state across models, while the signal fires only on a toggle; a new
    // controller therefore has to be told the current setting.
    controller->Spraying()->SetAutomaticClipping(_clipping->isChecked());
    // Another tab than the 3D view's finishes the open spraying; the change goes on at once.
    if (auto* tabs = _services.Tabs ? _services.Tabs() : nullptr; tabs != nullptr && tabs != _tabs) {
        _tabs = tabs;
        // The handler holds copies of the service functions instead of the panel and looks the
        // controller up at each tab change.
        _tabToken = tabs->OnTabChanging.Subscribe(
            [controller = _services.Controller, state = _services.GuiState](shell::TabChangingEventArgs&) {
                return FinishOpenSpraying(controller ? controller() : nullptr, state ? state() : nullptr);
            });
    }
    // The brush starts at two thirds of the sliders' way.
    _radius->SetPosition(_radius->Slider() != nullptr ? 10.0 / 1.5 : 0.0);
    // On the logarithmic scale two thirds of the way is two of the three decades from 0.01 to 10,
    // so the brush starts at about 1 in the internal unit, apart from the rounding to a step.
    // Setting the position also passes the value to the can.
    _distance->SetPosition(10.0 / 1.5);
}

void SprayingPanel::FollowSprayMode(bool on) {
    if (on) {
        // Binding comes before showing, so the panel appears with the brush values already set.
        Bind();
        show();
        raise();
    } else {
        hide();
    }
}

void SprayingPanel::UpdateTitle(spraying::SprayedElement* element) {
    // The old element is unsubscribed before it is replaced, and only while its token says it is
    // alive; a destroyed element must not be touched. A null element leaves the plain title and no
    // subscription.
    if (_titled != nullptr && !_titledAlive.expired() && _nameToken) {
        _titled->OnNameChanged.Unsubscribe(*_nameToken);
    }
    _nameToken.reset();
    _titled = element;
    _titledAlive = element != nullptr ? element->LifetimeToken() : core::OwnerToken();
    if (element != nullptr) {
        // A rename of the open spraying shows at once.
        _nameToken = element->OnNameChanged.Subscribe(
            [this, element](const std::string&) { _title->setText(TitleOf(element)); });
    }
    _title->setText(TitleOf(element));
}

QString SprayingPanel::TitleOf(spraying::SprayedElement* element) {
    QString title = Text("Spraying/TXT_Spraying");
    if (element != nullptr) {
        // With the text "Spraying" and an element named "Wall 3" this gives "Spraying (Wall 3)".
        title += " (" + QString::fromStdString(element->DisplayName()) + ")";
    }
    return title;
}

// Reached from the checkbox and, through the dependency set in Bind, from the controller.
// Switching on passes an empty set, so no element is named for the highlight; switching off clears
// it.
void SprayingPanel::SetBackgroundHighlighting(bool value) {
    auto* background = _services.Background ? _services.Background() : nullptr;
    if (background == nullptr) {
        return;
    }
    if (value) {
        background->SetHighlight(std::unordered_set<model::elements::ElementIdentifier>{});
    } else {
        background->ClearHighlight();
    }
}

}  // namespace qzr::tools
