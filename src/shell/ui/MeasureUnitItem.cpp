#include "shell/ui/MeasureUnitItem.h"

#include <string>

#include "shell/settings/UserConfiguration.h"

namespace qzr::shell {

MeasureUnitItem::MeasureUnitItem(QAbstractButton* toggle, core::UnitType unit, core::GuiStateHandler* store)
    : QObject(toggle), _toggle(toggle), _unit(unit), _store(store) {
    toggle->setCheckable(true);
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == core::ConfigKey::GlobalMeasureUnit && args.HasNewValue() &&
                IsOwnUnitType(args.NewValue.ToString())) {
                Show();
            }
        },
        _lifetime.Token());
    QObject::connect(toggle, &QAbstractButton::toggled, this, &MeasureUnitItem::OnToggled);
    // The unit in force when the panel is made.
    if (_store != nullptr && IsOwnUnitType(_store->Get(core::ConfigKey::GlobalMeasureUnit).ToString())) {
        Show();
    }
}

MeasureUnitItem::~MeasureUnitItem() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
}

bool MeasureUnitItem::IsOwnUnitType(std::string_view text) const {
    return _unit != core::UnitType::Undefined && text == core::ToString(_unit);
}

void MeasureUnitItem::Show() {
    // The group switches the other units off. The unit is in force already: nothing is written, and the
    // user's file keeps only what the user chose.
    if (_toggle && !_toggle->isChecked()) {
        _showing = true;
        _toggle->setChecked(true);
        _showing = false;
    }
}

void MeasureUnitItem::OnToggled(bool on) {
    if (!on || _showing) {
        return;
    }
    core::UnitSystemConverter::SetUnit(_unit);
    if (_store != nullptr) {
        settings::UserConfiguration::RecordGuiState(core::ConfigKey::GlobalMeasureUnit,
                                                    _store->Get(core::ConfigKey::GlobalMeasureUnit));
    }
}

}  // namespace qzr::shell
