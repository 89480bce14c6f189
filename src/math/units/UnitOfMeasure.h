#pragma once

#include <string>

namespace qzr::math {

// One unit of measure of symbol parameters: how a value in this unit relates to the base unit of its
// quantity, base = (value + Addendum) * Factor.
class UnitOfMeasure {
public:
    const std::string& PhysicalQuantity() const { return _physicalQuantity; }
    void SetPhysicalQuantity(std::string value) { _physicalQuantity = std::move(value); }

    const std::string& Space() const { return _space; }
    void SetSpace(std::string value) { _space = std::move(value); }

    // The key the unit is found by.
    const std::string& Symbol() const { return _symbol; }
    void SetSymbol(std::string value) { _symbol = std::move(value); }

    const std::string& Name() const { return _name; }
    void SetName(std::string value) { _name = std::move(value); }

    // Addendum and factor are kept as texts. Configuration workbooks are written with either decimal
    // separator, so a "," is stored as ".".
    const std::string& Addendum() const { return _addendum; }
    void SetAddendum(std::string value);

    const std::string& Factor() const { return _factor; }
    void SetFactor(std::string value);

    bool Standard() const { return _standard; }
    void SetStandard(bool value) { _standard = value; }

private:
    std::string _physicalQuantity;
    std::string _space;
    std::string _symbol;
    std::string _name;
    std::string _addendum = "0";
    std::string _factor = "1";
    bool _standard = false;
};

}  // namespace qzr::math
