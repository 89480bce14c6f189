#pragma once

// Menu controls that show one GUI state key and write the user's changes back into the store; the
// features listen to the store, not to the controls. Each control carries its menu element identifier
// and finds its key through UIMapping.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "core/jobs/ExecutionController.h"
#include "core/messages/Event.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Component.h"
#include "interaction/input/UiIds.h"
#include "shell/CommandTable.h"
#include "shell/ModelSources.h"
#include "shell/UIMapping.h"

namespace qzr::model::render {
class DayNightCycle;
}

namespace qzr::shell {

class UiToggle;
class UiSlider;

// The base of the bound controls: listens to the store from Start until it is destroyed.
class GuiStateBoundControl : public engine::Component {
public:
    interaction::UIID UIID = interaction::UIID::Undefined;

protected:
    void ListenToStore();
    void OnDestroy() override;
    virtual void OnStoreChanged(const core::GuiStateChangedEventArgs& args) = 0;

private:
    core::GuiStateHandler::ChangedEvent::Token _token = 0;
    bool _listening = false;
};

// A toggle that shows the mapped boolean key (negated with Inverse) and writes every change.
class ToggleConfigKey : public GuiStateBoundControl {
public:
    explicit ToggleConfigKey(UiToggle* toggle) : _toggle(toggle) {}
    bool Inverse = false;

protected:
    void Start() override;
    void OnStoreChanged(const core::GuiStateChangedEventArgs& args) override;

private:
    UiToggle* _toggle;
    bool _restoring = false;
};

// A toggle that runs its element's command instead of writing the store; with SynchronizeConfig it
// follows the mapped key.
class ToggleCommand : public GuiStateBoundControl {
public:
    // Runs the toggle command of its element in `commands`, which the feature that owns it sets when it
    // starts (an element without one does nothing).
    ToggleCommand(UiToggle* toggle, CommandTable& commands) : _toggle(toggle), _commands(commands) {}
    bool SynchronizeConfig = false;
    bool Inverse = false;

protected:
    void Start() override;
    void OnStoreChanged(const core::GuiStateChangedEventArgs& args) override;

private:
    UiToggle* _toggle;
    CommandTable& _commands;
};

// A slider that shows the mapped key as a float and writes changes, at once or after DebounceTime
// seconds without a further change.
class SliderConfigKey : public GuiStateBoundControl {
public:
    explicit SliderConfigKey(UiSlider* slider) : _slider(slider) {}
    float DebounceTime = 0.0F;
    QPointer<QLabel> DebouncedSliderInfoText;

protected:
    void Start() override;
    void OnDisable() override;
    void OnStoreChanged(const core::GuiStateChangedEventArgs& args) override;

private:
    void SetSlider(float value);
    void OnSliderChanged(float value);
    void ShowStoredAfterVeto(float written);
    void StopDebounce();

    UiSlider* _slider;
    core::RoutineHandle _debounce;
    bool _debouncing = false;
};

// A number field that shows the mapped key and writes it when editing ends.
class TextInputItem : public GuiStateBoundControl {
public:
    enum class UnderlyingData : std::int32_t { Int = 1, Float = 2 };
    enum class Validation : std::int32_t { None, Integer, Decimal, Alphanumeric, Name, EmailAddress };

    // Reads and writes the key of its element in `guiState`; the day and night cycle's time multiplier is
    // written into the cycle of `dayNightCycle` (none: nothing is written).
    TextInputItem(QLineEdit* field, GuiStateSource guiState,
                  std::function<model::render::DayNightCycle*()> dayNightCycle)
        : _field(field), _guiState(std::move(guiState)), _dayNightCycle(std::move(dayNightCycle)) {}
    UnderlyingData DataType = UnderlyingData::Int;
    Validation CharacterValidation = Validation::None;
    bool ConsiderUserUnit = false;

    // Puts the text into the field and handles it as the end of editing.
    void SetValue(const std::string& text);

protected:
    void Start() override;
    void OnStoreChanged(const core::GuiStateChangedEventArgs& args) override;

private:
    void EndEdit(const std::string& text);
    void RefreshUserUnitValue();
    void ShowDouble(double value);
    void ShowStoredAfterVeto(core::ConfigKey key, const core::Value& written);

    QPointer<QLineEdit> _field;
    GuiStateSource _guiState;
    std::function<model::render::DayNightCycle*()> _dayNightCycle;
};

}  // namespace qzr::shell
