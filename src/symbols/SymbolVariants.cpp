// Loading a symbol definition workbook: the node XML of the sheet "Code" and the variant table of the
// sheet "Symbol" (or "Variants"), and applying a variant's values to the tree.

#include <stdexcept>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/expressions/Formula.h"
#include "math/symbols/Base.h"
#include "math/units/Units.h"
#include "shared/spreadsheet/Worksheet.h"
#include "symbols/CellText.h"
#include "symbols/ConfigurationFile.h"
#include "symbols/Symbol.h"
#include "symbols/SymbolText.h"

namespace qzr::symbols {
namespace {

// Bounds both scans of the variant sheet: without "Start" the search ends in an error, and without
// "End" the table stops at this row.
constexpr std::int32_t kLastTableRow = 65536;

}  // namespace

// Loads the tree, fills Variants, then applies the first variant, in that order, because the table
// rules depend on the version and on the shapes counted while loading. A missing "Code" sheet
// gives false; a missing variant sheet or "Start" row throws after the tree has been loaded.
bool Symbol::LoadExcelFile(shared::workbook::Workbook& workbook) {
    ShapeCounter.fill(0);
    auto code = workbook.Worksheets()["Code"];
    if (code == nullptr) {
        return false;
    }
    const std::string a2 = CellText(*code, 2, 1);
    const bool numbered = math::Helper::IsNumeric(a2);
    const std::int32_t version = numbered ? math::Helper::IntParseInvariant(a2) : 0;
    std::string xml;
    // The XML is spread down column A and joined without a separator, so a piece may end in the
    // middle of a tag. The first empty cell ends it.
    for (std::int32_t row = numbered ? 3 : 2;; ++row) {
        const auto part = CellText(*code, row, 1);
        if (part.empty()) {
            break;
        }
        xml += part;
    }
    if (version == 1 || version == 2) {
        LoadXml(xml, true);
        // The nodes must exist before they can be renamed, so this follows LoadXml. The header and
        // mapping code below gives the table the same PipingPort names.
        for (int n = 1; n <= 30; ++n) {
            RenameTree("Project.Symbol.Parameters.PipePort" + std::to_string(n),
                       "Project.Symbol.Parameters.PipingPort" + std::to_string(n));
        }
    } else if (version == 17) {
        LoadXml(xml, false);
    } else if (version != 0) {
        LoadXml(xml, true);
    }

    auto sheet = workbook.Worksheets()["Symbol"];
    if (sheet == nullptr) {
        sheet = workbook.Worksheets()["Variants"];
    }
    if (sheet == nullptr) {
        throw base::FormatError("The symbol workbook has no sheet \"Symbol\" or \"Variants\"");
    }
    // Columns may already exist at this point, so the header loop adds just the absent ones.
    // "Name" is not added here and must already be a column.
    Variants.ClearRows();
    std::int32_t start = 1;
    while (CellText(*sheet, start, 1) != "Start") {
        if (++start > kLastTableRow) {
            throw base::FormatError("The variant sheet has no \"Start\" row");
        }
    }
    const std::int32_t header = start + 1;
    // names[c] belongs to sheet column c + 2: "Name" is in column B, and a header "L1" in column C
    // becomes names[1]. Column A is left to the markers "Start", "Mapping" and "End".
    std::vector<std::string> names{"Name"};
    for (std::int32_t k = 1;; ++k) {
        std::string name = CellText(*sheet, header, k + 2);
        if (name.empty()) {
            break;
        }
        if (name.starts_with("PipePort")) {
            name = "PipingPort" + name.substr(8);
        }
        if (!Variants.HasColumn(name)) {
            Variants.AddColumn(name);
        }
        names.push_back(name);
    }
    for (std::int32_t row = header + 1; row <= kLastTableRow && CellText(*sheet, row, 1) != "End"; ++row) {
        if (CellText(*sheet, row, 2).empty()) {
            continue;
        }
        const bool mapping = CellText(*sheet, row, 1) == "Mapping";
        std::size_t added = 0;
        for (std::size_t c = 0; c < names.size(); ++c) {
            std::string value = CellText(*sheet, row, static_cast<std::int32_t>(c) + 2);
            if (mapping) {
                // "pp:PipePort1" becomes "PP:PipingPort1", which then passes the next test; its
                // tail "1" fills blank cells of that column in the rows read so far. Variants must
                // therefore stand above the mapping row. The mapping row's own cell may be filled
                // too, but is overwritten below.
                if (text::StartsWithIgnoreCase(value, "pp:pipeport")) {
                    value = "PP:PipingPort" + value.substr(11);
                }
                if (text::StartsWithIgnoreCase(value, "pp:pipingport")) {
                    for (std::size_t earlier = 0; earlier < Variants.RowCount(); ++earlier) {
                        auto& cell = Variants.Cell(earlier, names[c]);
                        if (cell.empty()) {
                            cell = value.substr(13);
                        }
                    }
                }
            }
            if (c == 0) {
                Variants.AddRow();
                added = Variants.RowCount() - 1;
            }
            Variants.Cell(added, names[c]) = value;
        }
    }
    if (version <= 5) {
        // ShapeCounter was zeroed at the top, so this count comes from the present load. With
        // three table rows, DatumPoint2 receives "2", "2" and, in the last row, "DP:DP2".
        const auto datumPoints = ShapeCounter[20];
        for (std::int32_t n = 1; n <= datumPoints; ++n) {
            const auto column = "DatumPoint" + std::to_string(n);
            if (!Variants.HasColumn(column)) {
                Variants.AddColumn(column);
            }
            for (std::size_t row = 0; row < Variants.RowCount(); ++row) {
                Variants.Cell(row, column) =
                    row + 1 == Variants.RowCount() ? "DP:DP" + std::to_string(n) : std::to_string(n);
            }
        }
    }
    TransferRow(0);
    Sticky = true;
    workbook.Close();
    return true;
}

// Writes one variant into the tree, taking the column types from the last table row, the mapping.
// An index out of range, a row with the reserved name or a tree without the name node leaves the
// tree unchanged.
void Symbol::TransferRow(std::int32_t rowIndex) {
    if (rowIndex < 0 || rowIndex >= RowCount()) {
        return;
    }
    const auto& row = Variants.Row(static_cast<std::size_t>(rowIndex));
    if (row[0] == "Skelvane") {
        return;
    }
    auto* nameCell = GetTreeCell("Project.Settings.Description.Name");
    if (Tree.GetById("Project.Settings.Description.Name") == nullptr || nameCell == nullptr) {
        return;
    }
    nameCell->Formula = "'" + row[0];
    const auto& mapping = Variants.Row(Variants.RowCount() - 1);
    const auto& columns = Variants.Columns();
    for (std::size_t c = 1; c < columns.size(); ++c) {
        TransferParameter(row[c], columns[c], mapping[c]);
    }
}

// The first character decides: a digit or minus sign means a number to convert, while everything
// else, including an empty value, is stored as text behind an apostrophe. With type "LenM:L1" and
// that attribute in mm, "500" is written as "0.5".
void Symbol::TransferParameter(const std::string& formattedValue, const std::string& columnName,
                               const std::string& columnType) {
    const char first = formattedValue.empty() ? '\0' : formattedValue[0];
    if (!(first >= '0' && first <= '9') && first != '-') {
        SetTreeParameter(columnName, "'" + formattedValue);
        return;
    }
    std::string unit;
    const auto attributeName = columnType.substr(0, std::min<std::size_t>(4, columnType.size()));
    for (const auto& attribute : ConfigurationFile::SymbolAttributes) {
        // An empty columnType, as AddVariantColumn passes, would otherwise match a blank attribute
        // name and pick up its unit.
        if (attribute.AttributeName.empty()) {
            continue;
        }
        if (attribute.AttributeName == attributeName) {
            unit = attribute.PrimaryUnits;
            break;
        }
    }
    std::string v = math::Units::ConvertToBase(formattedValue, unit);
    // A port value may carry a mapping name: "1:DN50" copies the fields of DN50 below the port
    // node and leaves "1" as the port's own value. An unknown name copies nothing, but the number
    // is still written.
    if (columnType.starts_with("PP:") && text::Contains(v, ":")) {
        const auto colon = v.find(':');
        const auto key = v.substr(colon + 1);
        for (const auto& mapping : math::Base::PipingPortMappings) {
            if (mapping.Name != key) {
                continue;
            }
            SetTreeParameter(columnName + ".Name", mapping.Name.value_or(""));
// The field name serves both as struct member and as node name, so the two must stay identical.
#define QZR_WRITE_PORT_FIELD(field) SetTreeParameter(columnName + "." #field, mapping.field);
            QZR_PIPING_PORT_FIELDS(QZR_WRITE_PORT_FIELD)
#undef QZR_WRITE_PORT_FIELD
            break;
        }
        v = v.substr(0, colon);
    }
    SetTreeParameter(columnName, v);
}

// Mapping rows, known by their reserved names, receive the type code plus the node name; other
// rows receive the value, which also goes into the tree without a unit. With no rows yet, the tree
// is not touched.
void Symbol::AddVariantColumn(const std::string& keyChild, const std::string& no1,
                              const std::string& shortCode) {
    // A node loaded again (a second load of the same symbol) keeps its column.
    if (!Variants.HasColumn(keyChild)) {
        Variants.AddColumn(keyChild);
    }
    for (std::size_t row = 0; row < Variants.RowCount(); ++row) {
        const auto& name = Variants.Row(row)[0];
        if (name == "SmartPlant_3D" || name == "SmartPlant 3D" || name == "Skelvane") {
            Variants.Cell(row, keyChild) = shortCode + keyChild;
        } else {
            Variants.Cell(row, keyChild) = no1;
            TransferParameter(no1, keyChild, "");
        }
    }
}

// Renames a node, its descendants and the references to them in formulas. Matches need the exact
// key or a following dot, so renaming PipePort1 leaves PipePort10 alone.
void Symbol::RenameTree(const std::string& oldKey, const std::string& newKey) {
    constexpr std::size_t kParametersPrefix = 26;  // "Project.Symbol.Parameters."
    constexpr std::size_t kSymbolPrefix = 15;      // "Project.Symbol."
    // Gives an empty string for a short key, where substr could throw.
    const auto dropped = [](const std::string& key, std::size_t count) {
        return key.size() > count ? key.substr(count) : std::string();
    };
    const auto rename = [&](const std::string& key) -> std::string {
        if (key == oldKey) {
            return newKey;
        }
        if (key.starts_with(oldKey + ".")) {
            return newKey + key.substr(oldKey.size());
        }
        return key;
    };
    for (std::size_t i = 0; i < Tree.Count(); ++i) {
        auto& row = Tree[i];
        row.SetParentId(rename(row.ParentId()));
        row.SetId(rename(row.Id()));
        auto* cell = row.AttachedTreeCell();
        if (cell == nullptr) {
            continue;
        }
        // The added space lets a name at the very end of the formula match; requiring a space or
        // parenthesis after the key keeps longer names intact.
        std::string f = text::Trim(text::Replace(cell->Formula + " ", oldKey + " ", newKey + " "));
        f = text::Trim(text::Replace(f, oldKey + ")", newKey + ")"));
        const auto shortOld = dropped(oldKey, kParametersPrefix);
        if (!shortOld.empty() && text::Contains(base::Ascii::Lower(f), base::Ascii::Lower(shortOld))) {
            f = text::Trim(text::Replace(f + " ", dropped(oldKey + " ", kSymbolPrefix),
                                         dropped(newKey + " ", kSymbolPrefix)));
            f = text::Replace(f, dropped(oldKey + ".", kSymbolPrefix), dropped(newKey + ".", kSymbolPrefix));
            if (oldKey.size() >= kParametersPrefix && oldKey.compare(kSymbolPrefix, 11, "Parameters.") == 0) {
                const auto shortNew = dropped(newKey, kParametersPrefix);
                // Spaces around parentheses turn short names into separate words:
                // "(PipePort1.NPD)" becomes " ( PipePort1.NPD ) ", where " PipePort1." can be
                // found. PrettyPrint then lays the formula out again.
                f = text::Trim(text::Replace(f, "(", " ( "));
                f = " " + text::Trim(text::Replace(f, ")", " ) ")) + " ";
                f = text::Replace(f, " " + shortOld + " ", " " + shortNew + " ");
                f = text::Replace(f, " " + shortOld + ".", " " + shortNew + ".");
                f = math::Formula(text::Trim(f)).PrettyPrint();
            }
        }
        cell->Formula = f;
    }
}

// The result starts with an apostrophe, the text mark of formulas. Input that does not split into
// four parts, or that raises an exception, yields 1.0.0.0.
std::string Symbol::GetProjectVersion(const std::string& version) {
    try {
        std::string kept;
        for (std::size_t i = 2; i < version.size(); ++i) {
            kept += version[i] == '.' || version[i] == '0' ? version[i] : '.';
        }
        // One pass is not enough, since matches do not overlap: "...." becomes ".." first and "."
        // on the next turn.
        while (text::Contains(kept, "..")) {
            kept = text::Replace(kept, "..", ".");
        }
        std::vector<std::string> parts;
        for (std::size_t start = 0;;) {
            const auto dot = kept.find('.', start);
            parts.push_back(kept.substr(start, dot - start));
            if (dot == std::string::npos) {
                break;
            }
            start = dot + 1;
        }
        if (parts.size() != 4) {
            return "'1.0.0.0";
        }
        std::string result = "'";
        for (std::size_t i = 0; i < 4; ++i) {
            if (!math::Helper::IsNumeric(parts[i])) {
                parts[i] = i == 0 ? "1" : "0";
            }
            result += (i == 0 ? "" : ".") + parts[i];
        }
        return result;
    } catch (const std::exception&) {
        return "'1.0.0.0";
    }
}

}  // namespace qzr::symbols
