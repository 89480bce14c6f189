/*
 * Turns the bytes of an XLSX package into ExcelSheet objects. Read follows the relationship files
 * from the package root to the workbook part, and from there to the shared strings, the styles and
 * the worksheets. Strings and styles are loaded before the sheets because cells refer to both by
 * index. Parts are parsed in place, so a document is usable only while the byte buffer beside it
 * lives. One budget serves the archive and the cell texts. Malformed XML, references and values
 * end in base::FormatError, while an absent relationships, strings or styles part just leaves its
 * table empty.
 */
#include "shared/spreadsheet/XlsxReader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/Ascii.h"
#include "base/Errors.h"

namespace qzr::shared {

namespace {

// Element and attribute names may carry any namespace prefix.
std::string_view LocalName(const char* name) {
    // "x:row" gives "row", and a name without a colon comes back whole. Text nodes have an empty
    // name in pugixml, so they match none of the names this reader compares with.
    std::string_view n(name);
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Returns the first child element with this local name, or a null node. pugixml answers calls on a
// null node with empty results, so nested lookups such as Child(Child(sheet, "cellXfs"), "xf")
// need no check in between.
pugi::xml_node Child(pugi::xml_node node, std::string_view name) {
    for (auto child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element && LocalName(child.name()) == name) {
            return child;
        }
    }
    return {};
}

// The relationship id attribute ("r:id" under whatever prefix the file binds).
std::string_view RelationshipId(pugi::xml_node node) {
    // An unprefixed "id" is passed over because the relationship id is a namespaced attribute.
    // "sheetId" does not match either, since the whole local name is compared.
    for (auto attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const std::string_view name(attribute.name());
        if (name != "id" && LocalName(attribute.name()) == "id") {
            return attribute.value();
        }
    }
    return {};
}

// The document keeps pointers into `buffer` instead of copies, because it is parsed in place. The
// caller must leave the buffer unchanged while it uses the document, and declare it first so that
// it is destroyed last.
pugi::xml_document ParseXml(ZipArchiveReader& archive, std::size_t entry, std::vector<std::uint8_t>& buffer) {
    buffer = archive.Read(entry);
    pugi::xml_document document;
    // parse_default leaves out parse_doctype: a DTD is skipped, never read, and only the predefined
    // and numeric character references are expanded.
    const auto result =
        document.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        throw base::FormatError(std::string("Workbook part is not valid XML: ") +
                                archive.EntryNames()[entry]);
    }
    return document;
}

// Resolves a relationship target to an archive entry name: "xl" with "worksheets/sheet1.xml" gives
// "xl/worksheets/sheet1.xml", and "xl" with "../custom/a.xml" gives "custom/a.xml".
std::string JoinPath(std::string_view baseDir, std::string_view target) {
    // A leading slash means the path starts at the package root, so `baseDir` plays no part. Entry
    // names carry no such slash, hence it is cut off.
    if (!target.empty() && target.front() == '/') {
        return std::string(target.substr(1));
    }
    std::vector<std::string> parts;
    auto push = [&](std::string_view path) {
        std::size_t start = 0;
        while (start <= path.size()) {
            auto end = path.find('/', start);
            if (end == std::string_view::npos) {
                end = path.size();
            }
            const auto part = path.substr(start, end - start);
            if (part == "..") {
                // A ".." with nothing left to remove is dropped, so a result cannot climb above
                // the package root.
                if (!parts.empty()) {
                    parts.pop_back();
                }
            } else if (!part.empty() && part != ".") {
                parts.emplace_back(part);
            }
            start = end + 1;
        }
    };
    push(baseDir);
    push(target);
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty()) {
            joined += '/';
        }
        joined += part;
    }
    return joined;
}

// "xl/workbook.xml" gives "xl". A name without a slash gives an empty string, which stands for the
// package root.
std::string DirectoryOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// Relationship id -> (type, full part name) of the part `partName`.
std::unordered_map<std::string, std::pair<std::string, std::string>> ReadRelationships(
    ZipArchiveReader& archive, const std::string& partName) {
    std::unordered_map<std::string, std::pair<std::string, std::string>> relationships;
    // The relationships of a part lie in a "_rels" folder beside it: "xl/workbook.xml" leads to
    // "xl/_rels/workbook.xml.rels". An empty `partName` leads to "_rels/.rels", the relationships
    // of the package itself.
    const auto dir = DirectoryOf(partName);
    const auto file = partName.substr(dir.empty() ? 0 : dir.size() + 1);
    const auto entry = archive.Find(JoinPath(dir, "_rels/" + file + ".rels"));
    if (!entry) {
        return relationships;
    }
    std::vector<std::uint8_t> buffer;
    const auto document = ParseXml(archive, *entry, buffer);
    for (auto rel = Child(document, "Relationships").first_child(); rel; rel = rel.next_sibling()) {
        if (LocalName(rel.name()) != "Relationship") {
            continue;
        }
        const std::string_view type = rel.attribute("Type").value();
        const std::string_view target = rel.attribute("Target").value();
        const std::string_view mode = rel.attribute("TargetMode").value();
        // An external target lies outside the archive, so it must not be resolved to an entry
        // name.
        if (mode == "External") {
            continue;
        }
        // Targets are relative to the folder of the part that owns the relationships, not to the
        // "_rels" folder. If an id occurs twice, the later entry replaces the earlier one.
        relationships[rel.attribute("Id").value()] = {std::string(type), JoinPath(dir, target)};
    }
    return relationships;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Strings in the file escape characters that XML cannot hold as "_xHHHH_".
std::string Unescape(std::string_view text) {
    if (text.find("_x") == std::string_view::npos) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // An escape is seven characters long, so i + 6 must still be inside the text. Anything
        // that only resembles one, such as "_x12_", is copied through character by character.
        if (text[i] == '_' && i + 6 < text.size() && text[i + 1] == 'x' && text[i + 6] == '_' &&
            std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                        text.begin() + static_cast<std::ptrdiff_t>(i) + 6,
                        [](char c) { return base::Ascii::IsHexDigit(c); })) {
            // Four hex digits reach at most 0xFFFF, so one to three UTF-8 bytes are enough:
            // "_x0041_" becomes "A", and "_x00E9_" becomes the bytes C3 A9.
            unsigned code = 0;
            std::from_chars(text.data() + i + 2, text.data() + i + 6, code, 16);
            if (code < 0x80) {
                out += static_cast<char>(code);
            } else if (code < 0x800) {
                out += static_cast<char>(0xC0 | (code >> 6));
                out += static_cast<char>(0x80 | (code & 0x3F));
            } else {
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
            }
            // Skipping the whole escape keeps its output from being read again: "_x005F_x000D_"
            // yields "_" for the first seven characters, then "x000D_" unchanged, so the result is
            // the literal text "_x000D_".
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The text of a shared or inline string: a plain <t>, or the runs <r><t> (phonetic runs left out).
std::string StringItemText(pugi::xml_node item) {
    std::string text;
    for (auto child = item.first_child(); child; child = child.next_sibling()) {
        const auto name = LocalName(child.name());
        // Runs are joined in file order, so "<r><t>ab</t></r><r><t>cd</t></r>" gives "abcd".
        // Phonetic runs are "rPh" elements and match neither name.
        if (name == "t") {
            text += child.text().get();
        } else if (name == "r") {
            text += Child(child, "t").text().get();
        }
    }
    return Unescape(text);
}

// std::from_chars ignores the locale but takes neither leading spaces nor a plus sign, so these
// are stripped first.
std::optional<double> ParseNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12abc" fails because parsing stops at "a", and "1e400"
    // fails as out of range.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// "AB12" -> row 11, column 27.
bool ParseReference(std::string_view reference, std::int32_t& row, std::int32_t& column) {
    std::size_t i = 0;
    std::int64_t col = 0;
    while (i < reference.size() && base::Ascii::IsLetter(reference[i])) {
        // Letters count as digits 1 to 26 with no zero: "AB" is 1 * 26 + 2 = 28, which becomes
        // column 27 below. Checking the limit after each letter keeps a long run of letters from
        // overflowing; the row digits are treated the same way.
        col = col * 26 + (base::Ascii::Upper(reference[i]) - 'A' + 1);
        if (col > ExcelSheet::MaxColumns) {
            return false;
        }
        ++i;
    }
    std::int64_t r = 0;
    const std::size_t digits = i;
    while (i < reference.size() && base::Ascii::IsDigit(reference[i])) {
        r = r * 10 + (reference[i] - '0');
        if (r > ExcelSheet::MaxRows) {
            return false;
        }
        ++i;
    }
    // Refuses trailing characters, a missing column ("12"), a missing row ("AB") and row zero
    // ("A0"). `digits` is the position where the letters ended. The outputs are untouched on
    // failure.
    if (i != reference.size() || digits == 0 || i == digits || r == 0) {
        return false;
    }
    row = static_cast<std::int32_t>(r - 1);
    column = static_cast<std::int32_t>(col - 1);
    return true;
}

// Tells for each cell format whether its numbers are dates. A cell's "s" attribute is the index
// into this vector.
struct Styles {
    std::vector<bool> dateStyle;  // by cell format (xf) index
};

Styles ReadStyles(ZipArchiveReader& archive, const std::string& partName) {
    Styles styles;
    const auto entry = archive.Find(partName);
    if (!entry) {
        // Without a styles part no number cell can be recognised as a date, so all of them stay
        // plain numbers.
        return styles;
    }
    std::vector<std::uint8_t> buffer;
    const auto document = ParseXml(archive, *entry, buffer);
    const auto sheet = Child(document, "styleSheet");
    std::unordered_map<std::int32_t, std::string> customFormats;
    for (auto format = Child(Child(sheet, "numFmts"), "numFmt"); format; format = format.next_sibling()) {
        customFormats[format.attribute("numFmtId").as_int()] = format.attribute("formatCode").value();
    }
    for (auto xf = Child(Child(sheet, "cellXfs"), "xf"); xf; xf = xf.next_sibling()) {
        // Only real "xf" elements may add an entry. One for a comment or text node in between
        // would shift the index of the formats after it.
        if (LocalName(xf.name()) != "xf") {
            continue;
        }
        const auto id = xf.attribute("numFmtId").as_int();
        const auto custom = customFormats.find(id);
        // A format id without a custom code is passed with an empty one, so the id alone decides.
        styles.dateStyle.push_back(XlsxReader::IsDateFormat(
            id, custom != customFormats.end() ? std::string_view(custom->second) : ""));
    }
    return styles;
}

void ReadSheet(ZipArchiveReader& archive, std::size_t entry, const std::vector<std::string>& sharedStrings,
               const Styles& styles, bool date1904, ZipReadBudget& budget, ExcelSheet& sheet) {
    std::vector<std::uint8_t> buffer;
    const auto document = ParseXml(archive, entry, buffer);
    const auto data = Child(Child(document, "worksheet"), "sheetData");
    // Starts one before the first row, because a row without an "r" attribute is counted on from
    // the one before it.
    std::int32_t rowIndex = -1;
    for (auto row = data.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || LocalName(row.name()) != "row") {
            continue;
        }
        const auto r = row.attribute("r");
        // Row numbers in the file start at 1. After r="5" (index 4), a row without the attribute
        // gets index 5. An "r" of zero, or one that is no number, becomes -1 and is refused below.
        rowIndex = r ? r.as_int() - 1 : rowIndex + 1;
        if (rowIndex < 0 || rowIndex >= ExcelSheet::MaxRows) {
            throw base::FormatError("Row number outside the sheet");
        }
        std::int32_t columnIndex = -1;
        for (auto cell = row.first_child(); cell; cell = cell.next_sibling()) {
            if (cell.type() != pugi::node_element || LocalName(cell.name()) != "c") {
                continue;
            }
            std::int32_t cellRow = rowIndex;
            if (const auto ref = cell.attribute("r")) {
                // The reference also sets the column from which following cells without a
                // reference are counted. Its row must agree with the enclosing row element, so
                // "B3" inside row 2 is an error.
                if (!ParseReference(ref.value(), cellRow, columnIndex) || cellRow != rowIndex) {
                    throw base::FormatError(std::string("Invalid cell reference: ") + ref.value());
                }
            } else {
                // The column advances before the value is looked at, so a cell skipped below for
                // having no value still holds its place.
                ++columnIndex;
            }
            const std::string_view type = cell.attribute("t").value();
            const auto v = Child(cell, "v");
            const std::string_view text = v.text().get();
            ExcelValue value;
            if (type == "s") {
                if (!v) {
                    continue;
                }
                // A cell without <v> was skipped above, but one with an empty <v> takes the
                // default -1 and ends in the error below.
                const auto index = v.text().as_llong(-1);
                if (index < 0 || static_cast<std::size_t>(index) >= sharedStrings.size()) {
                    throw base::FormatError("Shared string index out of range");
                }
                value = sharedStrings[static_cast<std::size_t>(index)];
            } else if (type == "inlineStr") {
                // Inline strings hold their text in an <is> element of the same form as a shared
                // string item, not in <v>.
                const auto is = Child(cell, "is");
                if (!is) {
                    continue;
                }
                value = StringItemText(is);
            } else if (type == "str" || type == "e") {
                // Covers the text result of a formula and error values such as "#DIV/0!", both of
                // which are kept as strings.
                if (!v) {
                    continue;
                }
                value = Unescape(text);
            } else if (type == "b") {
                if (!v) {
                    continue;
                }
                value = text == "1" || text == "true";
            } else if (type == "d") {
                if (text.empty()) {
                    continue;
                }
                const auto date = XlsxReader::ParseIsoDate(text);
                if (!date) {
                    throw base::FormatError("Invalid date cell: " + std::string(text));
                }
                value = *date;
            } else {
                if (text.empty()) {
                    continue;
                }
                const auto number = ParseNumber(text);
                if (!number) {
                    throw base::FormatError("Invalid number cell: " + std::string(text));
                }
                // A missing "s" means format 0. An index outside the table is no error: the cell
                // just counts as not a date.
                const auto style = cell.attribute("s").as_llong(0);
                const bool isDate = style >= 0 && static_cast<std::size_t>(style) < styles.dateStyle.size() &&
                                    styles.dateStyle[style];
                std::optional<core::DateTime> date;
                // FromSerial gives nothing for a number that no date can express. The cell then
                // keeps the plain number instead of failing the whole workbook.
                if (isDate) {
                    date = XlsxReader::FromSerial(*number, date1904);
                }
                if (date) {
                    value = *date;
                } else {
                    value = *number;
                }
            }
            // Every cell holds its own copy of a shared string, so a short sheet that repeats a long
            // string could otherwise expand without bound.
            if (const auto* copied = std::get_if<std::string>(&value)) {
                // This must come before Append, since `copied` points into `value`, which is moved
                // from there.
                budget.TakeBytes(copied->size());
            }
            sheet.Append(rowIndex, columnIndex, std::move(value));
        }
    }
}

// Relationship types are URIs whose beginning differs between the transitional and the strict form
// of the format, so only the last segment is compared. The leading slash makes that segment match
// as a whole.
constexpr std::string_view kOfficeDocument = "/officeDocument";
constexpr std::string_view kWorksheet = "/worksheet";
constexpr std::string_view kSharedStrings = "/sharedStrings";
constexpr std::string_view kStyles = "/styles";

}  // namespace

// The id is checked first, so a number in these ranges counts as a date whatever its code says.
// Other formats are scanned up to the first date or time letter: "yyyy-mm-dd" is settled at its
// first "y", while "0.00E+00" runs to the end and is no date.
bool XlsxReader::IsDateFormat(std::int32_t id, std::string_view code) {
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
        (id >= 50 && id <= 58)) {
        return true;
    }
    if (code.empty()) {
        return false;
    }
    // Only the first section counts; quoted texts, escaped characters and bracketed colours and
    // conditions are no date parts, but elapsed times ([h], [mm], [ss]) are.
    bool inQuotes = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (inQuotes) {
            inQuotes = c != '"';
            continue;
        }
        switch (c) {
            case '"':
                inQuotes = true;
                break;
            case '\\':
            case '_':
            case '*':
                // The character after a backslash, an underscore or an asterisk is literal text, a
                // width or a fill, so the "d" in "0\d" must not count as a day.
                ++i;
                break;
            case ';':
                // A date letter in the first section would have returned already, so reaching its
                // end means there was none.
                return false;
            case '[': {
                const auto close = code.find(']', i);
                if (close == std::string_view::npos) {
                    return false;
                }
                const auto inside = code.substr(i + 1, close - i - 1);
                // std::all_of is true for an empty range, so without the first test "[]" would
                // pass as an elapsed time.
                if (!inside.empty() && std::all_of(inside.begin(), inside.end(), [](char ch) {
                        const char l = base::Ascii::Lower(ch);
                        return l == 'h' || l == 'm' || l == 's';
                    })) {
                    return true;
                }
                // Jumps over the bracket, since the "d" in "[Red]0.00" would otherwise make that
                // format a date.
                i = close;
                break;
            }
            default: {
                const char l = base::Ascii::Lower(c);
                if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's') {
                    return true;
                }
                if (l == 'g' && code.substr(i).size() >= 7) {
                    std::string word(code.substr(i, 7));
                    std::transform(word.begin(), word.end(), word.begin(), ::tolower);
                    if (word == "general") {
                        i += 6;
                    }
                }
            }
        }
    }
    return false;
}

// ReadSheet treats a text refused here as a FormatError, unlike a serial number out of range,
// which it keeps as a number.
std::optional<core::DateTime> XlsxReader::ParseIsoDate(std::string_view text) {
    return core::DateTime::TryParse(text, core::DateTimeStyles::RoundtripKind);
}

// Automation dates count from 1899-12-30. Serial 1 is raised to 2, which is 1900-01-01, and 59 to
// 60, which is 1900-02-28. Serial 60, the day that never was, stays 60 and also lands on 28
// February. From 61, 1 March 1900, both counts agree.
std::optional<core::DateTime> XlsxReader::FromSerial(double serial, bool date1904) {
    // std::from_chars accepts "inf" and "nan", so such values can arrive here from a number cell.
    if (!std::isfinite(serial)) {
        return std::nullopt;
    }
    if (date1904) {
        // Day 0 of the 1904 system is 1904-01-01, which is automation date 1462.
        serial += 1462;
    } else if (serial >= 1 && serial < 60) {
        // The 1900 date system counts a 29 February 1900 that never was; days before it are one
        // day later than an automation date of the same number.
        serial += 1;
    }
    // These bounds are the range of automation dates, from the year 100 to the end of 9999.
    if (serial <= -657435.0 || serial >= 2958466.0) {
        return std::nullopt;
    }
    try {
        return core::DateTime::FromOADate(serial);
    } catch (const base::Error&) {
        return std::nullopt;
    }
}

std::vector<ExcelSheet> XlsxReader::Read(std::span<const std::uint8_t> bytes, const ZipReadLimits& limits) {
    // The same budget goes to the archive and later to ReadSheet, so cell texts draw on what the
    // inflated parts have left.
    ZipReadBudget budget(limits);
    ZipArchiveReader archive(bytes, budget);

    std::string workbookPart = "xl/workbook.xml";
    // The package relationships may name another workbook part. The usual path above is only the
    // fallback for when they name none.
    for (const auto& [id, rel] : ReadRelationships(archive, "")) {
        if (EndsWith(rel.first, kOfficeDocument)) {
            workbookPart = rel.second;
        }
    }
    const auto workbookEntry = archive.Find(workbookPart);
    if (!workbookEntry) {
        throw base::FormatError("Not a workbook: no " + workbookPart);
    }
    std::vector<std::uint8_t> workbookBuffer;
    const auto workbookXml = ParseXml(archive, *workbookEntry, workbookBuffer);
    const auto workbook = Child(workbookXml, "workbook");
    const std::string_view date1904Text = Child(workbook, "workbookPr").attribute("date1904").value();
    const bool date1904 = date1904Text == "1" || date1904Text == "true";

    const auto relationships = ReadRelationships(archive, workbookPart);
    const auto workbookDir = DirectoryOf(workbookPart);
    // The usual names beside the workbook part apply unless a relationship points elsewhere.
    std::string sharedStringsPart = JoinPath(workbookDir, "sharedStrings.xml");
    std::string stylesPart = JoinPath(workbookDir, "styles.xml");
    for (const auto& [id, rel] : relationships) {
        if (EndsWith(rel.first, kSharedStrings)) {
            sharedStringsPart = rel.second;
        } else if (EndsWith(rel.first, kStyles)) {
            stylesPart = rel.second;
        }
    }

    std::vector<std::string> sharedStrings;
    if (const auto entry = archive.Find(sharedStringsPart)) {
        std::vector<std::uint8_t> buffer;
        const auto document = ParseXml(archive, *entry, buffer);
        for (auto item = Child(document, "sst").first_child(); item; item = item.next_sibling()) {
            if (item.type() == pugi::node_element && LocalName(item.name()) == "si") {
                // An item without text is still added, because cells address the strings by
                // position.
                sharedStrings.push_back(StringItemText(item));
            }
        }
    }
    const auto styles = ReadStyles(archive, stylesPart);

    std::vector<ExcelSheet> sheets;
    for (auto sheet = Child(Child(workbook, "sheets"), "sheet"); sheet; sheet = sheet.next_sibling()) {
        if (sheet.type() != pugi::node_element || LocalName(sheet.name()) != "sheet") {
            continue;
        }
        // A sheet element carries only a relationship id. One that leads to no worksheet is
        // skipped, but a worksheet whose part is absent from the archive is an error.
        const auto rel = relationships.find(std::string(RelationshipId(sheet)));
        if (rel == relationships.end() || !EndsWith(rel->second.first, kWorksheet)) {
            // Chart sheets and dialog sheets hold no cells.
            continue;
        }
        const auto entry = archive.Find(rel->second.second);
        if (!entry) {
            throw base::FormatError("Missing worksheet part: " + rel->second.second);
        }
        // The reference is valid only until the next emplace_back, so the sheet is filled at once.
        auto& model = sheets.emplace_back(sheet.attribute("name").value());
        ReadSheet(archive, *entry, sharedStrings, styles, date1904, budget, model);
    }
    return sheets;
}

}  // namespace qzr::shared
