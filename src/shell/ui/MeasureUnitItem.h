#pragma once

// A toggle that stands for one unit of length. It is on while the GUI state GlobalMeasureUnit names its
// unit; switched on (clicked, or by its button group), it makes its unit the unit of every length the
// program shows, which writes GlobalMeasureUnit, and the user's configuration file keeps it. Switching
// it off does nothing: in an exclusive group the toggle of the next unit switches it off.

#include <QAbstractButton>
#include <QObject>
#include <QPointer>

#include <string_view>

#include "core/messages/Lifetime.h"
#include "core/state/GuiStateHandler.h"
#include "core/units/UnitSystemConverter.h"

namespace qzr::shell {

class MeasureUnitItem : public QObject {
public:
    // Drives `toggle`, which owns the item; `unit` is not Undefined. `store` is the GUI state store (none:
    // the toggle shows no unit at first, and the unit chosen goes to the converter alone).
    MeasureUnitItem(QAbstractButton* toggle, core::UnitType unit, core::GuiStateHandler* store);
    ~MeasureUnitItem() override;

    core::UnitType UnitType() const { return _unit; }
    // Whether `text` is exactly the name of the item's unit.
    bool IsOwnUnitType(std::string_view text) const;

private:
    void Show();
    void OnToggled(bool on);

    QPointer<QAbstractButton> _toggle;
    core::UnitType _unit;
    core::GuiStateHandler* _store;
    core::Lifetime _lifetime;
    core::GuiStateHandler::ChangedEvent::Token _token = 0;
    bool _showing = false;
};

}  // namespace qzr::shell
