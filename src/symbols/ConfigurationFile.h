#pragma once

// The symbol interpreter's configuration workbook: units, reserved words, symbol attributes, piping
// port mappings and aspects. Loading fills the interpreter's shared tables, which are only read
// afterwards.

#include <cstdint>
#include <string>
#include <vector>

#include "model/files/SymbolProperties.h"
#include "shared/spreadsheet/RangeValue.h"
#include "shared/spreadsheet/Workbook.h"

namespace qzr::symbols {

using SymbolProperty = model::Velqorin::BulkLoadFile::SymbolProperty;

class ConfigurationFile {
public:
    ConfigurationFile() = delete;

    // The reserved words shown in blue, each followed by one space, after a leading space.
    static std::string BlueKeywords;
    static std::vector<std::string> ReservedWords;
    // The symbol attributes in the order they were added; one of the same interface and attribute name
    // (letter case ignored) as an earlier one is dropped.
    static std::vector<SymbolProperty> SymbolAttributes;
    static bool AddSymbolAttribute(SymbolProperty property);

    // False when a required sheet is missing; the tables keep what was filled before. A port row naming
    // an unknown code, or an aspect bit number that is not a whole number of 0 to 30, is a
    // base::FormatError.
    static bool Load(shared::workbook::Workbook& workbook, bool fullLoad);
    // The trimmed invariant text of a cell of a value array (from 1), defaultValue when empty.
    static std::string GetValue(const shared::workbook::ValueArray& array, std::int32_t row,
                                std::int32_t column, const std::string& defaultValue);
};

}  // namespace qzr::symbols
