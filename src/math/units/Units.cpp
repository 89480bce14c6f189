#include "math/units/Units.h"

#include <algorithm>

#include "math/algebra/Helper.h"
#include "math/text/NumberText.h"

namespace qzr::math {

namespace {

struct Parsed {
    const UnitOfMeasure* unit;
    double value;
    double addendum;
    double factor;
};

std::optional<Parsed> Prepare(const std::string& value, std::string_view symbol) {
    const UnitOfMeasure* unit = Units::Find(symbol);
    if (unit == nullptr || !Helper::IsNumeric(value)) {
        return std::nullopt;
    }
    return Parsed{unit, Helper::DoubleParseInvariant(value), Helper::DoubleParseInvariant(unit->Addendum()),
                  Helper::DoubleParseInvariant(unit->Factor())};
}

}  // namespace

std::vector<UnitOfMeasure>& Units::Items() {
    static std::vector<UnitOfMeasure> items;
    return items;
}

void Units::Clear() {
    Items().clear();
}

void Units::Add(UnitOfMeasure unit) {
    Items().push_back(std::move(unit));
}

const UnitOfMeasure* Units::Find(std::string_view symbol) {
    const auto& items = Items();
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const UnitOfMeasure& u) { return u.Symbol() == symbol; });
    return it == items.end() ? nullptr : &*it;
}

std::string Units::ConvertToBase(const std::string& value, std::string_view targetUnitOfMeasure) {
    auto p = Prepare(value, targetUnitOfMeasure);
    if (!p) {
        return value;
    }
    return FormatDouble((p->value + p->addendum) * p->factor);
}

std::string Units::ConvertFromBase(const std::string& value, std::string_view targetUnitOfMeasure) {
    auto p = Prepare(value, targetUnitOfMeasure);
    if (!p) {
        return value;
    }
    return FormatDouble(p->value / p->factor - p->addendum);
}

}  // namespace qzr::math
