/*
 * Reads packages from the rows of a workbook and writes them in the same layout: a "Package" row
 * with a path, then one row per condition. Loading picks a sheet, cuts it into ranges that each
 * begin at a package row, turns a range into a tree of raw condition data, converts that, and only
 * then creates folders and package. A faulty package adds errors to a shared list and is skipped,
 * while the ranges after it are still read. Rows count from zero inside and from one in messages
 * about a row.
 */
#include "packages/PackageWorkbook.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "base/Errors.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/XlsxReader.h"
#include "shared/spreadsheet/XlsxWriter.h"

namespace qzr::packages {

namespace {

// Compares byte by byte. The casts are needed because std::tolower is undefined for negative char
// values, which bytes of non-ASCII text can be.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool HasValue(const shared::ExcelValue& value) {
    return !std::holds_alternative<std::monostate>(value);
}

// Whole numbers below 1e15 are written without a decimal point or exponent, so a cell holding 12
// gives "12" and can serve as a name. Other numbers get 17 significant digits, enough to read the
// same double back: 0.5 stays "0.5", but 0.1 becomes "0.10000000000000001". An empty cell gives
// empty text.
std::string TextOf(const shared::ExcelValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<double>(&value)) {
        char buffer[32];
        if (std::floor(*number) == *number && std::fabs(*number) < 1e15) {
            std::snprintf(buffer, sizeof buffer, "%.0f", *number);
        } else {
            std::snprintf(buffer, sizeof buffer, "%.17g", *number);
        }
        return buffer;
    }
    if (const auto* truth = std::get_if<bool>(&value)) {
        return *truth ? "TRUE" : "FALSE";
    }
    return {};
}

// One row's values by the reading rules: from the first value up to the next empty cell.
struct RowValues {
    // These point into the sheet's cells, so a RowValues must not outlive the sheet it was read
    // from.
    std::vector<const shared::ExcelValue*> Values;
    std::vector<std::int32_t> Columns;
};

// Empty cells before the first value are skipped, so a row may be indented. After that, an empty
// cell and a missing column both end the row: values in columns 1, 2 and 4 give just those of 1
// and 2. This relies on the sheet handing out the cells by rising column.
RowValues ReadRow(const shared::ExcelSheet& sheet, std::int32_t row) {
    RowValues values;
    std::optional<std::int32_t> next;
    for (const auto& [column, cell] : sheet.Row(row)) {
        if (!HasValue(cell.Value)) {
            if (next) {
                break;
            }
            continue;
        }
        if (next && column != *next) {
            break;
        }
        values.Values.push_back(&cell.Value);
        values.Columns.push_back(column);
        next = column + 1;
    }
    return values;
}

// Presents one condition row to LoaderHelper through the interface it converts from. Parameters
// are copies of the cells, and Row is the zero-based sheet row that messages raise by one.
class WorkbookConditionData final : public IConditionData {
public:
    std::vector<shared::ExcelValue> Parameters;
    ConsolidationMode Consolidation = ConsolidationMode::Base;
    packages::ConditionType Type = packages::ConditionType::Unknown;
    std::int32_t Row = 0;
    std::vector<std::unique_ptr<IConditionData>> Children;

    ConsolidationMode GetConsolidationMode() const override { return Consolidation; }
    packages::ConditionType ConditionType() const override { return Type; }
    std::int32_t RowIndex() const override { return Row; }
    std::int32_t ParametersCount() const override { return static_cast<std::int32_t>(Parameters.size()); }
    const std::vector<std::unique_ptr<IConditionData>>& ChildConditions() const override { return Children; }

    // Takes a value of any kind as text, so a name typed as a number still works. The overload for
    // numbers is strict: a text cell holding "5" is an error there.
    bool GetParameter(std::int32_t index, std::string& text,
                      std::vector<LoadingMessage>& errors) const override {
        text.clear();
        const shared::ExcelValue* value = At(index, errors);
        if (value == nullptr) {
            return false;
        }
        text = TextOf(*value);
        return true;
    }
    bool GetParameter(std::int32_t index, double& number,
                      std::vector<LoadingMessage>& errors) const override {
        number = 0.0;
        const shared::ExcelValue* value = At(index, errors);
        if (value == nullptr) {
            return false;
        }
        const auto* n = std::get_if<double>(value);
        if (n == nullptr) {
            errors.push_back({Row + 1, "Parameter " + std::to_string(index + 1) + " must be a number"});
            return false;
        }
        number = *n;
        return true;
    }

private:
    // Reports a missing parameter by its one-based position, so index 0 gives "Parameter 1 must
    // have a value". As reading a row stops at the first gap, this mostly means that the row is
    // too short.
    const shared::ExcelValue* At(std::int32_t index, std::vector<LoadingMessage>& errors) const {
        if (index < 0 || index >= ParametersCount() ||
            !HasValue(Parameters[static_cast<std::size_t>(index)])) {
            errors.push_back({Row + 1, "Parameter " + std::to_string(index + 1) + " must have a value"});
            return nullptr;
        }
        return &Parameters[static_cast<std::size_t>(index)];
    }
};

// Only the first value of the row counts. An indented "Package" still starts a package, while the
// same word as a later parameter does not.
bool IsPackageRow(const shared::ExcelSheet& sheet, std::int32_t row) {
    const RowValues values = ReadRow(sheet, row);
    const auto* text = values.Values.empty() ? nullptr : std::get_if<std::string>(values.Values.front());
    return text != nullptr && EqualsIgnoreCase(*text, "Package");
}

bool HasPackageRow(const shared::ExcelSheet& sheet) {
    for (std::int32_t row = 0; row < sheet.RowCount(); ++row) {
        if (IsPackageRow(sheet, row)) {
            return true;
        }
    }
    return false;
}

// The conditions of the rows (first, last], as a tree; none on failure.
std::optional<std::vector<std::unique_ptr<IConditionData>>> FindConditions(
    const shared::ExcelSheet& sheet, std::int32_t first, std::int32_t last,
    std::vector<LoadingMessage>& errors) {
    std::vector<std::unique_ptr<IConditionData>> top;
    // The chain of blocks not yet closed, innermost last. The pointers stay good while the vectors
    // grow, because each node sits in its own unique_ptr.
    std::vector<WorkbookConditionData*> open;
    // The first condition of a package or of a nested block has nothing to be combined with, so
    // its row begins with the type. The rows after it begin with a consolidation mode or "End",
    // and the type comes second.
    bool firstOfBlock = true;
    for (std::int32_t row = first + 1; row <= last; ++row) {
        const RowValues values = ReadRow(sheet, row);
        if (values.Values.empty()) {
            // A blank row does not end a package; the next package row or the end of the sheet
            // does.
            continue;
        }
        const std::int32_t line = row + 1;
        const std::size_t typeAt = firstOfBlock ? 0 : 1;
        // Reached only by later rows: one with a single value has a mode but no type. The first
        // row of a block has at least one value here, which is its type.
        if (values.Values.size() <= typeAt) {
            errors.push_back({line, "Condition definition misses a condition type"});
            return std::nullopt;
        }
        const std::string typeText = TextOf(*values.Values[typeAt]);
        ConditionType type{};
        if (!LoaderHelper::TryParseConditionType(typeText, type)) {
            errors.push_back({line, "Unknown condition type '" + typeText + "'"});
            return std::nullopt;
        }
        const std::string leading = firstOfBlock ? std::string() : TextOf(*values.Values[0]);
        if (!firstOfBlock && EqualsIgnoreCase(leading, "End")) {
            // An End row must name the type of the innermost open block, so blocks cannot overlap.
            // firstOfBlock is already false here, so the row after End again begins with a mode.
            if (open.empty() || open.back()->Type != type) {
                errors.push_back({line, "Couldn't find a matching opening condition for '" + typeText + "'"});
                return std::nullopt;
            }
            open.pop_back();
            continue;
        }
        auto data = std::make_unique<WorkbookConditionData>();
        data->Type = type;
        data->Row = row;
        // The first condition of a block keeps the default mode, Base.
        if (!firstOfBlock && !LoaderHelper::TryParseConsolidationMode(leading, data->Consolidation)) {
            errors.push_back({line, "Unknown consolidation mode '" + leading});
            return std::nullopt;
        }
        // Parameters follow the type: from the second value in a block's first row, from the third
        // in the rows after it.
        for (std::size_t i = typeAt + 1; i < values.Values.size(); ++i) {
            data->Parameters.push_back(*values.Values[i]);
        }
        // Taken before the move, which leaves `data` empty.
        WorkbookConditionData* added = data.get();
        (open.empty() ? top : open.back()->Children).push_back(std::move(data));
        if (LoaderHelper::IsConditionTypeWithSubConditions(type)) {
            // Reading and evaluating the tree costs stack in proportion to its depth.
            if (open.size() >= static_cast<std::size_t>(ExcelLoader::MaxDepth)) {
                // With MaxDepth blocks open, one more opening row is refused, but plain conditions
                // at that depth are still taken.
                errors.push_back({line, "Conditions are nested deeper than " +
                                            std::to_string(ExcelLoader::MaxDepth) + " levels"});
                return std::nullopt;
            }
            open.push_back(added);
            firstOfBlock = true;
        } else {
            firstOfBlock = false;
        }
    }
    // The message names the row that opened the innermost unclosed block, not the last row read.
    if (!open.empty()) {
        errors.push_back(
            {open.back()->Row + 1,
             std::string("Unclosed condition '") + LoaderHelper::ConditionTypeName(open.back()->Type) + "'"});
        return std::nullopt;
    }
    return top;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower;
}

// The folders and packages read so far, by their folder and their name ignoring case, so that each
// package finds its folder and its namesakes at once however many there are.
struct ReadNodes {
    std::map<std::pair<const PackageFolder*, std::string>, PackageFolder*> Folders;
    std::set<std::pair<const PackageFolder*, std::string>> Packages;
};

// Folders are created only after the path and the conditions have passed, so a faulty package
// leaves no empty folders behind. A duplicate leaves none either: its namesake already lies in the
// same folder.
void LoadPackage(const shared::ExcelSheet& sheet, std::int32_t first, std::int32_t last, PackageFolder& root,
                 ReadNodes& read, std::vector<LoadingMessage>& errors) {
    const std::int32_t line = first + 1;
    const RowValues values = ReadRow(sheet, first);
    // The cell right after "Package" holds the path.
    const auto& cells = sheet.Row(first);
    const auto packageCell = std::find_if(cells.begin(), cells.end(), [](const auto& c) {
        const auto* text = std::get_if<std::string>(&c.second.Value);
        return text != nullptr && EqualsIgnoreCase(*text, "Package");
    });
    if (packageCell == cells.end()) {
        return;
    }
    // The path must stand in the very next column. A row with "Package", an empty cell and then a
    // text names no package.
    const std::int32_t pathColumn = packageCell->first + 1;
    const auto pathCell =
        std::find_if(cells.begin(), cells.end(), [&](const auto& c) { return c.first == pathColumn; });
    if (pathCell == cells.end() || !HasValue(pathCell->second.Value)) {
        // A package row without any path cell at all names no package.
        errors.push_back({line, "Package name must not be empty"});
        return;
    }
    const std::string path = TextOf(pathCell->second.Value);
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Cuts the path at each slash and keeps empty parts, so that they can be refused below. "Area
    // 1/Pumps/P1" gives three parts; "/P1" and "P1/" give an empty one.
    while (true) {
        const auto slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    if (std::any_of(parts.begin(), parts.end(), [](const std::string& p) { return p.empty(); })) {
        errors.push_back({line, "Package name path parts must not be empty"});
        return;
    }
    // Both steps add their own errors before they answer with nothing, so it is enough to return
    // here.
    auto rows = FindConditions(sheet, first, last, errors);
    if (!rows) {
        return;
    }
    auto conditions = LoaderHelper::ConvertConditions(*rows, errors);
    if (!conditions) {
        return;
    }
    const std::string& name = parts.back();
    if (conditions->empty()) {
        errors.push_back({line, "Package '" + name + "' needs at least one condition."});
        return;
    }
    PackageFolder* folder = &root;
    // Walks all parts but the last, which is the package's name.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        // Folder names are matched ignoring case, and the first spelling is kept: after "Area
        // 1/P1", a path "AREA 1/P2" lands in the folder "Area 1". The null placeholder is replaced
        // at once for a new entry.
        auto [found, added] = read.Folders.try_emplace({folder, Lower(parts[i])}, nullptr);
        if (added) {
            found->second = &PackageFolder::Create(parts[i], *folder);
        }
        folder = found->second;
    }
    // Names clash only within one folder and ignoring case: "Pumps" and "PUMPS" collide there, and
    // the first one read stays.
    if (!read.Packages.emplace(folder, Lower(name)).second) {
        errors.push_back({line, "Package '" + name + "' aready exists"});
        return;
    }
    PackageDefinition& package = PackageDefinition::Create(name, *folder);
    for (auto& condition : *conditions) {
        package.AddCondition(std::move(condition));
    }
}

}  // namespace

LoadingResult ExcelLoader::Load(std::span<const std::uint8_t> bytes) {
    std::vector<shared::ExcelSheet> sheets;
    try {
        // Whatever the reader throws becomes a single error for the whole file, with 0 in place of
        // a line.
        sheets = shared::XlsxReader::Read(bytes);
    } catch (const std::exception&) {
        LoadingResult failed;
        failed.AddError(0, "Loading Excel file failed!");
        return failed;
    }
    return Load(sheets);
}

LoadingResult ExcelLoader::Load(const std::vector<shared::ExcelSheet>& sheets) {
    LoadingResult result;
    // The root exists even for a workbook without sheets, so that case gives an empty folder and
    // no error.
    result.OwnedRoot = std::make_unique<PackageFolder>("Packages");
    result.RootFolder = result.OwnedRoot.get();
    if (sheets.empty()) {
        return result;
    }
    const shared::ExcelSheet* sheet = &sheets.front();
    // The first sheet is used if it has a package row. Otherwise the first sheet named "QZR", in
    // whatever case, takes its place if it has one. If neither does, the first sheet stays chosen
    // and gives no ranges, hence an empty result without an error.
    if (!HasPackageRow(*sheet)) {
        for (const auto& other : sheets) {
            if (EqualsIgnoreCase(other.Name(), "QZR")) {
                if (HasPackageRow(other)) {
                    sheet = &other;
                }
                break;
            }
        }
    }
    // Shared by all ranges of the sheet, which is how a later package finds the folders and names
    // of earlier ones.
    ReadNodes read;
    for (const PackageRange& range : FindPackageRanges(*sheet)) {
        LoadPackage(*sheet, range.FirstRowIndex, range.LastRowIndex, *result.RootFolder, read, result.Errors);
    }
    return result;
}

std::vector<ExcelLoader::PackageRange> ExcelLoader::FindPackageRanges(const shared::ExcelSheet& sheet) {
    std::optional<std::int32_t> firstColumn;
    std::int32_t lastColumn = 0;
    std::vector<std::int32_t> packageRows;
    for (std::int32_t row = 0; row < sheet.RowCount(); ++row) {
        for (const auto& [column, cell] : sheet.Row(row)) {
            if (HasValue(cell.Value)) {
                // value_or makes the first value found the starting minimum: values in column 3
                // and then in column 1 give 1. The column bounds span the whole sheet and are the
                // same for every range.
                firstColumn = std::min(firstColumn.value_or(column), column);
                lastColumn = std::max(lastColumn, column);
            }
        }
        if (IsPackageRow(sheet, row)) {
            packageRows.push_back(row);
        }
    }
    std::vector<PackageRange> ranges;
    for (std::size_t i = 0; i < packageRows.size(); ++i) {
        // A range ends just before the next package row, or at the sheet's last row. Package rows
        // 0 and 5 in a sheet of 9 rows give the ranges 0 to 4 and 5 to 8. Rows above the first
        // package row belong to no range.
        const std::int32_t last = i + 1 < packageRows.size() ? packageRows[i + 1] - 1 : sheet.RowCount() - 1;
        ranges.push_back({packageRows[i], last, firstColumn.value_or(0), lastColumn});
    }
    return ranges;
}

SavingResult ExcelSaver::GetAllRows(const PackageFolder& rootItem) {
    SavingResult result;
    for (const PackageDefinition* package : rootItem.AllPackages()) {
        // No reader takes a package without condition rows back (see PackagesIOManager::SaveFile).
        if (package->Conditions.empty()) {
            continue;
        }
        // Each package is caught on its own, so one that fails adds an error and the others are
        // still exported.
        try {
            std::string path;
            for (const auto& part : package->Path()) {
                // Folders and name are joined with the slash at which LoadPackage splits again, as
                // in "Area 1/Pumps/P1".
                path += (path.empty() ? "" : "/") + part;
            }
            // The rows are gathered here first and appended once complete, so a failure halfway
            // leaves no part of a package in the result.
            std::vector<ConditionRow> rows{{ConditionCell::OfText("Package"), ConditionCell::OfText(path)}};
            auto conditions = package->AllConditionRows();
            rows.insert(rows.end(), conditions.begin(), conditions.end());
            // An empty row sets the packages apart for the eye; the reader skips it.
            rows.emplace_back();
            result.AllRows.insert(result.AllRows.end(), rows.begin(), rows.end());
        } catch (const std::exception& error) {
            result.AddError(-1,
                            "Package " + package->Name() + " could not be exported! Reson: " + error.what());
        }
    }
    return result;
}

std::vector<std::uint8_t> ExcelSaver::ToBytes(const std::vector<ConditionRow>& rows) {
    shared::ExcelSheet sheet("Packages");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const ConditionCell& cell = rows[r][c];
            // A cell that is no number must have its text set, as it is dereferenced next. Empty
            // text is not written, so the reader meets a gap there.
            if (cell.IsNumber()) {
                sheet.SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), cell.Number);
            } else if (!cell.Text->empty()) {
                sheet.SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), *cell.Text);
            }
        }
    }
    return shared::XlsxWriter::Write({sheet});
}

SavingResult ExcelSaver::Save(const PackageFolder& rootItem, const std::string& path) {
    SavingResult result = GetAllRows(rootItem);
    // Returning here comes before the file is opened, so a failed export does not cut off a file
    // that already exists.
    if (result.HasErrors()) {
        return result;
    }
    try {
        // The workbook is built in full before the stream truncates the target, so an exception
        // while building it leaves the old file as it was.
        const std::vector<std::uint8_t> bytes = ToBytes(result.AllRows);
        std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Tested after close, because buffered bytes may fail only when they are flushed. A file
        // that could not be opened ends up here too, as the stream has kept its failed state.
        if (!out) {
            throw base::Error("the file cannot be written");
        }
    } catch (const std::exception& error) {
        result.AddError(-1, std::string("Failed to write file. Reason: ") + error.what());
    }
    return result;
}

}  // namespace qzr::packages
