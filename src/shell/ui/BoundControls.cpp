/*
 * Ties toggles, sliders and text fields to keys of the GUI state store, in both directions. A
 * user's edit is written to the key that UIMapping gives for the element, and a change event from
 * the store brings the widget up to date. A write can be refused, and then no change event
 * corrects the widget, so the controls that write a key read it back and show what is stored.
 * Start shows the stored value before it connects the toggle or slider, so that this first display
 * is not taken for an edit.
 */
#include "shell/ui/BoundControls.h"

#include <QDoubleValidator>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include <utility>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/units/UnitSystemConverter.h"
#include "math/text/NumberText.h"
#include "model/render/DayNightCycle.h"
#include "shell/UIMapping.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {

using core::ConfigKey;
using interaction::UIID;

namespace {

// fromStdString reads the bytes as UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The event is static and reports changes of all keys, so each OnStoreChanged has to compare the
// key before it reads the value, whose type depends on the key.
void GuiStateBoundControl::ListenToStore() {
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) { OnStoreChanged(args); },
        lifetimeToken());
    _listening = true;
}

// A control destroyed before its Start holds no valid token; the flag keeps it from unsubscribing
// one, and makes a second call harmless.
void GuiStateBoundControl::OnDestroy() {
    if (_listening) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
        _listening = false;
    }
}

// A missing mapping is only logged, and the toggle is connected all the same. `!= Inverse`
// converts both ways: with Inverse set, a stored true shows as off, and switching the toggle on
// writes false.
void ToggleConfigKey::Start() {
    if (UIID == UIID::Undefined || !UIMapping::HasKey(UIID)) {
        core::Logger().LogError("Toggle type not set [" + UiidName(UIID) +
                                "] or no mapping for Configkey defined");
    }
    if (core::GuiStateHandler::IsInitialized()) {
        _toggle->SetIsOn(UIMapping::GetBoolValue(UIID) != Inverse);
    }
    // The toggle can outlive this component. The token is tested first because `_restoring` is
    // already a member of the object that may be gone.
    _toggle->OnValueChanged().Subscribe([this, alive = lifetimeToken()](const bool& on) {
        if (alive.expired() || _restoring) {
            return;
        }
        UIMapping::SetValue(UIID, on != Inverse);
        // A vetoed write leaves the store as it was: show what it holds, not the refused choice.
        const bool stored = UIMapping::GetBoolValue(UIID);
        // Without a mapping or an initialized store there is no stored choice to go back to.
        // Example with Inverse set: switching on writes false, the veto leaves true, and the
        // toggle is set to true != true, which is off.
        if (UIMapping::HasKey(UIID) && core::GuiStateHandler::IsInitialized() && stored != (on != Inverse)) {
            // SetIsOn raises the toggle's event again; the flag stops that nested call from
            // writing a second time.
            _restoring = true;
            _toggle->SetIsOn(stored != Inverse);
            _restoring = false;
        }
    });
    ListenToStore();
}

// If this flips the toggle, its handler writes back the value just reported: v is shown as v !=
// Inverse, and undoing that gives v again.
void ToggleConfigKey::OnStoreChanged(const core::GuiStateChangedEventArgs& args) {
    if (args.Key == UIMapping::Get(UIID)) {
        _toggle->SetIsOn(args.GetNewValue<bool>() != Inverse);
    }
}

void ToggleCommand::Start() {
    if (UIID == UIID::Undefined) {
        core::Logger().LogError("Toggle type not set [" + UiidName(UIID) +
                                "] or no mapping for Configkey defined");
    }
    if (SynchronizeConfig && core::GuiStateHandler::IsInitialized()) {
        // Set silently, since showing the key must not run the command.
        _toggle->SetValueSilently(UIMapping::GetBoolValue(UIID) != Inverse);
    }
    _toggle->OnValueChanged().Subscribe([this, alive = lifetimeToken()](const bool& on) {
        // A command that writes its key flips the other toggles of its element, whose handlers would run
        // it again from inside itself (and two toggles of one element would never stop): while an
        // element's command runs, its toggles only show the key.
        if (!alive.expired()) {
            _commands.Toggle(UIID, on != Inverse);
        }
    });
    ListenToStore();
}

// Without SynchronizeConfig the toggle keeps its own state, whatever happens to the key.
void ToggleCommand::OnStoreChanged(const core::GuiStateChangedEventArgs& args) {
    if (SynchronizeConfig && args.Key == UIMapping::Get(UIID)) {
        _toggle->SetValueSilently(args.GetNewValue<bool>() != Inverse);
    }
}

void SliderConfigKey::Start() {
    if (UIID == UIID::Undefined || !UIMapping::HasKey(UIID)) {
        core::Logger().LogError("Slider type not set [" + UiidName(UIID) +
                                "] or no mapping for Configkey defined");
    }
    if (core::GuiStateHandler::IsInitialized()) {
        SetSlider(UIMapping::GetValue<float>(UIID));
    }
    _slider->OnValueChanged().Subscribe([this, alive = lifetimeToken()](const float& value) {
        if (!alive.expired()) {
            OnSliderChanged(value);
        }
    });
    ListenToStore();
}

// An inactive slider is left where it stands, so a store change that arrives meanwhile does not
// move it.
void SliderConfigKey::SetSlider(float value) {
    if (isActiveAndEnabled()) {
        _slider->SetValue(value);
    }
}

// Writes at once when DebounceTime is zero, otherwise only after the slider has rested that long.
// With 0.3 seconds and values at 0, 0.1 and 0.2 seconds, the first two waits are stopped and one
// write follows at 0.5.
void SliderConfigKey::OnSliderChanged(float value) {
    if (!isActiveAndEnabled()) {
        return;
    }
    if (DebounceTime == 0.0F) {
        UIMapping::SetValue(UIID, value);
        ShowStoredAfterVeto(value);
        return;
    }
    StopDebounce();
    if (DebouncedSliderInfoText) {
        DebouncedSliderInfoText->setText(Q(math::FormatFloat(value)));
    }
    // The lambda captures nothing on purpose: a coroutine's parameters are kept in its frame,
    // whereas captures would stay in `wait`, which is gone when this method returns. `self` is a
    // bare pointer, so the token has to be tested before it is used.
    auto wait = [](SliderConfigKey* self, core::OwnerToken alive, double seconds, float v) -> core::Routine {
        co_yield core::WaitForSeconds{seconds};
        if (!alive.expired()) {
            // Cleared before the write, because the store's event can lead back through SetSlider
            // to OnSliderChanged, and StopDebounce would then stop the very routine that is
            // running.
            self->_debouncing = false;
            UIMapping::SetValue(self->UIID, v);
            self->ShowStoredAfterVeto(v);
        }
    };
    _debounce = core::ExecutionController::StartRoutine(wait(this, lifetimeToken(), DebounceTime, value));
    _debouncing = true;
}

// If 0.8 is refused and the store holds 0.5, the slider goes back to 0.5. Should that be written
// in turn, stored and written are equal and the exchange ends.
void SliderConfigKey::ShowStoredAfterVeto(float written) {
    if (UIMapping::HasKey(UIID) && core::GuiStateHandler::IsInitialized()) {
        const float stored = UIMapping::GetValue<float>(UIID);
        if (stored != written) {
            SetSlider(stored);
        }
    }
}

void SliderConfigKey::StopDebounce() {
    if (_debouncing) {
        core::ExecutionController::StopRoutine(_debounce);
        _debouncing = false;
    }
}

// A value still waiting is dropped, not written early.
void SliderConfigKey::OnDisable() {
    // The wait belongs to the slider's object: hiding it ends the wait.
    StopDebounce();
}

void SliderConfigKey::OnStoreChanged(const core::GuiStateChangedEventArgs& args) {
    if (args.Key == UIMapping::Get(UIID)) {
        SetSlider(args.GetNewValue<float>());
    }
}

// The validators limit what can be typed, not what is complete: an empty text or a lone "-" passes
// the number patterns and is sorted out when EndEdit parses it. They are children of the field and
// are deleted with it.
void TextInputItem::Start() {
    switch (CharacterValidation) {
        case Validation::Integer:
            _field->setValidator(new QRegularExpressionValidator(QRegularExpression("[-+]?[0-9]*"), _field));
            _field->setInputMethodHints(Qt::ImhDigitsOnly);
            break;
        case Validation::Decimal:
            // One separator, point or comma, may stand anywhere among the digits, so ".5" and "5."
            // pass and "1.2.3" does not.
            _field->setValidator(
                new QRegularExpressionValidator(QRegularExpression("[-+]?[0-9]*[.,]?[0-9]*"), _field));
            _field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            break;
        case Validation::Alphanumeric:
            _field->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9]*"), _field));
            break;
        case Validation::Name:
            // Takes letters of any script, unlike the alphanumeric pattern, which is limited to
            // ASCII. The hyphen stands last so that it means itself and not a range.
            _field->setValidator(new QRegularExpressionValidator(QRegularExpression("[\\p{L} '-]*"), _field));
            break;
        case Validation::EmailAddress:
            _field->setValidator(new QRegularExpressionValidator(
                QRegularExpression("[A-Za-z0-9!#$%&'*+/=?^_`{|}~.@-]*"), _field));
            break;
        case Validation::None:
            break;
    }
    if (UIID == UIID::Undefined || !UIMapping::HasKey(UIID)) {
        core::Logger().LogError("Text input type not set [" + UiidName(UIID) +
                                "] or no mapping for Configkey defined");
        // setText bypasses the validator, so the word shows even in a field for digits.
        _field->setText("ERROR");
    }
    if (ConsiderUserUnit &&
        (DataType != UnderlyingData::Float || CharacterValidation != Validation::Decimal)) {
        core::Logger().LogError("ConsiderUserUnit only supported for DataType Float and Validation Decimal");
    }
    // editingFinished comes with Return or the loss of focus, so half-typed numbers are not
    // written. The connection ends with the field; the token covers the component going first.
    QObject::connect(_field, &QLineEdit::editingFinished, _field, [this, alive = lifetimeToken()] {
        if (!alive.expired() && _field) {
            EndEdit(_field->text().toStdString());
        }
    });
    ListenToStore();
    if (core::GuiStateHandler::IsInitialized()) {
        // Fills only fields with ConsiderUserUnit; the others keep their text until their key
        // changes.
        RefreshUserUnitValue();
    }
}

// setText does not raise editingFinished, so the edit is ended by hand.
void TextInputItem::SetValue(const std::string& text) {
    if (_field) {
        _field->setText(Q(text));
    }
    EndEdit(text);
}

// Text that does not parse leaves the store untouched. Otherwise the number is converted from the
// user's unit if asked for, written, and compared with what the store then holds.
void TextInputItem::EndEdit(const std::string& text) {
    core::GuiStateHandler* store = _guiState();
    if (store == nullptr) {
        return;
    }
    // An element without mapping writes to the key Unknown itself (UIMapping::SetValue would drop it).
    const ConfigKey key = UIMapping::Get(UIID);
    if (DataType == UnderlyingData::Float) {
        std::optional<double> value = math::TryParseDouble(text, math::NumberStyles::Any);
        if (!value) {
            return;
        }
        if (ConsiderUserUnit) {
            *value = core::UnitSystemConverter::ConvertUIUnitToInternalUnit(*value);
        }
        // Returns before the store is written, so there is no veto to look for on this path.
        if (UIID == UIID::DayNightCycleTimeMultiplier) {
            // The day-night cycle stores its multiplier itself; without the cycle nothing happens.
            if (model::render::DayNightCycle* cycle = _dayNightCycle ? _dayNightCycle() : nullptr) {
                cycle->SetTimeMultiplier(*value);
            }
            return;
        }
        store->Set(key, *value);
        ShowStoredAfterVeto(key, *value);
        return;
    }
    const std::optional<std::int32_t> value = math::TryParseInt32(text);
    if (!value) {
        return;
    }
    // A conversion can give fractions, so even an integer field stores a double here.
    if (ConsiderUserUnit) {
        const double internal =
            core::UnitSystemConverter::ConvertUIUnitToInternalUnit(static_cast<double>(*value));
        store->Set(key, internal);
        ShowStoredAfterVeto(key, internal);
    } else {
        store->Set(key, *value);
        ShowStoredAfterVeto(key, *value);
    }
}

void TextInputItem::ShowStoredAfterVeto(ConfigKey key, const core::Value& written) {
    const core::GuiStateHandler* store = _guiState();
    if (store == nullptr || store->Get(key) == written || !_field) {
        return;
    }
    // A vetoed (or replaced) write: the field shows what the store holds.
    if (DataType == UnderlyingData::Int && !ConsiderUserUnit) {
        _field->setText(Q(std::to_string(store->GetValue<std::int32_t>(key))));
    } else {
        ShowDouble(store->GetValue<double>(key));
    }
}

// Reverses EndEdit's conversion: the store keeps the internal unit, the field shows the user's.
void TextInputItem::ShowDouble(double value) {
    if (ConsiderUserUnit) {
        value = core::UnitSystemConverter::ConvertToUserDefinedUnitDouble(value);
    }
    if (_field) {
        _field->setText(Q(math::FormatDouble(value, "F")));
    }
}

void TextInputItem::RefreshUserUnitValue() {
    const core::GuiStateHandler* store = _guiState();
    if (ConsiderUserUnit && store != nullptr && core::GuiStateHandler::IsInitialized()) {
        ShowDouble(store->GetValue<double>(UIMapping::Get(UIID)));
    }
}

// setText raises no editingFinished, so showing a change does not write it back.
void TextInputItem::OnStoreChanged(const core::GuiStateChangedEventArgs& args) {
    if (args.Key == UIMapping::Get(UIID) && _field) {
        if (DataType == UnderlyingData::Int) {
            _field->setText(Q(std::to_string(args.GetNewValue<std::int32_t>())));
        } else {
            ShowDouble(args.GetNewValue<double>());
        }
    }
    // A new measure unit changes the number shown while the stored value stays the same, so it is
    // read and converted afresh.
    if (args.Key == ConfigKey::GlobalMeasureUnit) {
        RefreshUserUnitValue();
    }
}

}  // namespace qzr::shell
