/*
 * Turns spreadsheet files into report definitions, trying a list of files in order until one gives
 * a result. LoadDefinitions runs one download after the other, and each download opens its bytes
 * as a workbook, parses the active sheet and then resolves the filters. Parsing has to come before
 * ApplyFilterGroups, because it leaves the raw filter text in Filter.Name for that step to
 * replace. Failures are logged and become an empty optional on the way up, which is the signal to
 * go on to the next file.
 */
#include "output/reports/ReportDefinitionWorkbook.h"

#include <cctype>
#include <map>
#include <span>

#include "attributes/search/SearchFilterWorkbook.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IFileDownloader.h"
#include "shared/io/ChunkedStream.h"
#include "shared/spreadsheet/ExcelHelper.h"
#include "shared/spreadsheet/ExcelWrapper.h"

namespace qzr::output {

namespace {

// The size check keeps a text shorter than the prefix from matching, and the comparison then sees
// two views of equal length.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && shared::IgnoreCaseEqual{}(text.substr(0, prefix.size()), prefix);
}

// A text of blanks only has to return early, since substr would throw for a start of npos. For "
// Pumps " the first kept position is 1 and the last is 5, so 5 - 1 + 1 = 5 characters remain.
std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// None, an empty text and a text of white space all count as blank.
bool IsBlank(const std::optional<std::string>& text) {
    return !text || Trim(*text).empty();
}

// The size check must come first: for a text shorter than the suffix the unsigned subtraction
// would wrap round and substr would throw.
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           shared::IgnoreCaseEqual{}(text.substr(text.size() - suffix.size()), suffix);
}

// The scope texts of a workbook that name no scope, each logged once with the number of its rows.
class UnknownScopes {
public:
    // A text already in the map goes on being counted by name after the map is full; only new
    // texts beyond the limit go into the common count. Twelve different texts on one row each give
    // ten named entries and an _others of 2.
    void Add(const std::string& text) {
        if (const auto found = _rows.find(text); found != _rows.end()) {
            ++found->second;
        } else if (_rows.size() < kNamed) {
            _rows.emplace(text, 1);
        } else {
            ++_others;
        }
    }
    // Texts come out in the map's sorted order, not in row order. Nothing is logged when no scope
    // was unknown.
    void Tell() const {
        for (const auto& [text, rows] : _rows) {
            core::Logger().LogError("Unknown report scope: " + text + " (" + Rows(rows) + ")");
        }
        if (_others > 0) {
            core::Logger().LogError("Unknown report scopes in " + Rows(_others) + " more");
        }
    }

private:
    // Limits both the map and the log: ten named lines and one for the rest, however many
    // different texts a workbook holds.
    static constexpr std::size_t kNamed = 10;
    static std::string Rows(std::size_t count) {
        return std::to_string(count) + (count == 1 ? " row" : " rows");
    }
    std::map<std::string, std::size_t> _rows;
    std::size_t _others = 0;
};

}  // namespace

// Each branch sets both direction and column, so nothing from an earlier value remains. A prefix
// that is not one of the four is part of the column name: "other:x" sorts ascending by "other:x".
void ReportDefinitionWorkbook::ParseSort(const std::string& text, ReportDefinition& definition) {
    // Cuts at the first colon only, so "Asc:a:b" gives the column "a:b". It is called just where a
    // matched prefix guarantees a colon.
    const auto afterColon = [&text] { return text.substr(text.find(':') + 1); };
    if (StartsWithIgnoreCase(text, "desc:") || StartsWithIgnoreCase(text, "descending:")) {
        definition.SortAscending = false;
        definition.SortColumn = afterColon();
    } else if (StartsWithIgnoreCase(text, "asc:") || StartsWithIgnoreCase(text, "ascending:")) {
        definition.SortAscending = true;
        definition.SortColumn = afterColon();
    } else {
        definition.SortAscending = true;
        definition.SortColumn = text;
    }
}

// Leaves each definition's filter unresolved, with the cell's text in Filter.Name, until
// ApplyFilterGroups has run. A workbook with valid headers and no further rows gives an empty
// list, which is different from none.
std::optional<ReportDefinitions> ReportDefinitionWorkbook::ParseDefinition(shared::IExcelElement& workbook) {
    try {
        const shared::ExcelHelper headers(workbook);
        const std::int32_t name = headers.GetColumnIndex(Name);
        const std::int32_t description = headers.GetColumnIndex(Description);
        const std::int32_t filter = headers.GetColumnIndex(Filter);
        const std::int32_t scope = headers.GetColumnIndex(Scope);
        const std::int32_t attributes = headers.GetColumnIndex(Attributes);
        const std::int32_t forbidden = headers.GetColumnIndex(Forbidden);
        const std::int32_t sort = headers.GetColumnIndex(SortColumn);
        // A negative index means the column is missing. "Forbidden" and "Sort Column" are left out
        // of this check because they are optional and are tested again before use. The error
        // thrown here is caught below and ends as none.
        if (name < 0 || description < 0 || filter < 0 || scope < 0 || attributes < 0) {
            throw base::ArgumentError("File headers not valid");
        }
        ReportDefinitions definitions;
        UnknownScopes unknownScopes;
        const std::int32_t rows = workbook.CellRangeRows();
        // Only the rows that hold a value: a row without any is no definition, so a workbook whose used
        // range reaches far down through one cell costs what it holds.
        for (std::int32_t row = workbook.NextRowWithValue(1); row < rows;
             row = workbook.NextRowWithValue(row + 1)) {
            auto definition = std::make_shared<ReportDefinition>();
            // A row without a name stays unnamed here and takes its number only when Name() is
            // first called.
            definition->SetName(workbook.GetValue(row, name));
            definition->Description = workbook.GetValue(row, description);
            const std::string scopeText = workbook.GetValue(row, scope).value_or("");
            const auto scopeType = ReportTarget::FindReportTargetType(scopeText);
            // An empty scope cell is not counted as unknown; it simply gives Unknown.
            if (!scopeType) {
                unknownScopes.Add(scopeText);
            }
            definition->InitialScope = scopeType.value_or(ReportTarget::Type::Unknown);
            // Trimmed because the text is later looked up as a group name, where " Pumps " would
            // not find "Pumps".
            definition->Filter.Name = Trim(workbook.GetValue(row, filter).value_or(""));
            if (forbidden >= 0) {
                definition->ParseForbiddenString(workbook.GetValue(row, forbidden));
            }
            const std::string sortText = sort >= 0 ? workbook.GetValue(row, sort).value_or("") : "";
            if (!sortText.empty()) {
                ParseSort(sortText, *definition);
            }
            const std::int32_t columns = workbook.RowColumns(row);
            // The run ends at the first blank cell, so "A", "B", "", "C" gives only A and B. The
            // column limit is that of the row itself, since rows can differ in length.
            for (std::int32_t column = attributes; column < columns; ++column) {
                const auto key = workbook.GetValue(row, column);
                if (IsBlank(key)) {
                    break;
                }
                definition->Attributes.push_back(*key);
            }
            definitions.push_back(std::move(definition));
        }
        // Told after the loop, when the row counts are complete.
        unknownScopes.Tell();
        return definitions;
    } catch (const std::exception& error) {
        core::Logger().LogError("Parsing report definition failed");
        core::Logger().LogError(error.what());
        return std::nullopt;
    }
}

// Run this once per list, after ParseDefinition. A filter that is a query loses its name here, so
// a second pass would take it for an empty filter and drop its clause.
void ReportDefinitionWorkbook::ApplyFilterGroups(shared::IExcelElement& workbook,
                                                 ReportDefinitions& definitions) {
    // Reading the filter groups can leave another sheet active. The former one is put back so that
    // the caller still finds the definitions sheet active.
    const std::string active = workbook.ActiveSheet();
    const auto lines = attributes::FilterExcelLine::ParseFilter(workbook);
    workbook.SetActive(active);
    const attributes::FilterGroupDefinitionBuilder groups(lines);
    for (auto& definition : definitions) {
        const std::string text = definition->Filter.Name;
        definition->Filter.FilterClauses.clear();
        if (text.empty()) {
            continue;
        }
        // A group hit keeps the name and takes over the group's clauses. Otherwise the text
        // becomes the only clause and the name is emptied, which marks it as a query and not a
        // group: "Type=Valve" ends with no name and one clause.
        if (const auto found = groups.Result.find(text); found != groups.Result.end()) {
            definition->Filter.FilterClauses = found->second.FilterClauses;
        } else {
            definition->Filter.Name.clear();
            definition->Filter.FilterClauses = {text};
        }
    }
}

// The order is a preference, since LoadDefinitions stops at the first file that gives definitions.
std::vector<platform::RequestPath> ReportDefinitionWorkbook::Files(
    model::AttributeSource source, const model::ModelFilePathProvider& paths) {
    switch (source) {
        case model::AttributeSource::Default:
            return {paths.GetReportDefinitionFileXlsx(), paths.GetReportDefinitionFile()};
        case model::AttributeSource::SorviPid:
            return {paths.GetSorviPidReportDefinitionFileXlsx(), paths.GetSorviPidReportDefinitionFile()};
        default:
            throw base::ArgumentOutOfRangeError("AttributeSource");
    }
}

// The path and the callback are taken by value because the routine goes on after the call has
// returned. The factory is a reference and has to live until Create has been called. Each path to
// the end calls resultAction once, with none for a failure.
core::Routine ReportDefinitionWorkbook::DownloadDefinitionFile(
    platform::IFileDownloaderFactory& downloaders, platform::RequestPath path,
    std::function<void(std::optional<ReportDefinitions>)> resultAction) {
    auto downloader = downloaders.Create();
    downloader->Init(std::make_shared<platform::RequestPath>(path));
    // Checks again after each wait and does not yield at all when the download is already done.
    // The raw pointer in the condition stays valid because the routine holds the downloader across
    // the wait.
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[d = downloader.get()] { return d->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    // Either sign is enough for a failure: a non-empty error text or a response code from 400 up.
    // A 404 without an error text is logged as "answer 404".
    if ((error && !error->empty()) || downloader->ResponseCode() >= 400) {
        core::Logger().Log("The report definition file " + path.Url + " could not be read: " +
                           error.value_or("answer " + std::to_string(downloader->ResponseCode())));
        resultAction(std::nullopt);
        co_return;
    }
    std::optional<ReportDefinitions> definitions;
    try {
        shared::ChunkedStream stream(downloader->Buffer());
        const auto bytes = stream.ReadToEnd();
        if (bytes.empty()) {
            core::Logger().Log("The report definition file " + path.Url + " is empty");
        } else {
            const std::span<const std::uint8_t> data(bytes);
            // The ending of the path picks the reader, not the content, so any path that does not
            // end in ".xlsx", in whatever case, is read as XLS.
            auto workbook = EndsWithIgnoreCase(path.Url, ".xlsx") ? shared::ExcelWrapper::OpenXlsx(data)
                                                                  : shared::ExcelWrapper::OpenXls(data);
            definitions = ParseDefinition(*workbook);
            if (definitions) {
                ApplyFilterGroups(*workbook, *definitions);
            }
        }
    } catch (const std::exception& failure) {
        // A file that is no workbook of its kind gives no definitions; the next file is tried.
        core::Logger().LogError("The report definition file " + path.Url +
                                " could not be opened: " + failure.what());
        // Needed when ApplyFilterGroups throws: the definitions are already set by then, and their
        // filters may be only partly resolved.
        definitions.reset();
    }
    // Stands outside the try, so an exception from the callback is not mistaken for an unreadable
    // workbook.
    resultAction(std::move(definitions));
}

// Downloads run one at a time, and a later file is not requested once an earlier one has given
// definitions.
core::Routine ReportDefinitionWorkbook::LoadDefinitions(platform::IFileDownloaderFactory& downloaders,
                                                        std::vector<platform::RequestPath> files,
                                                        std::function<void(ReportDefinitions)> resultAction) {
    // The routine and its callback are made before they are awaited: a temporary inside the awaited
    // expression of a loop body is not reliably kept by the compiler's coroutine frame.
    const auto found = std::make_shared<std::optional<ReportDefinitions>>();
    // The callback shares ownership of the result slot, so the download can write to it whatever
    // becomes of this routine's own pointer.
    const std::function<void(std::optional<ReportDefinitions>)> keep =
        [found](std::optional<ReportDefinitions> definitions) { *found = std::move(definitions); };
    for (const auto& file : files) {
        // Emptied before each download, so a result can only come from the file just read.
        found->reset();
        core::Routine download = DownloadDefinitionFile(downloaders, file, keep);
        co_yield std::move(download);
        // Tests for a result, not for entries: a valid workbook with no definition rows also ends
        // the search, with an empty list.
        if (*found) {
            resultAction(std::move(**found));
            co_return;
        }
    }
    // resultAction is not called on this path, so a caller learns of it only through the log and
    // the end of the routine.
    core::Logger().Log("No report definition file found: " +
                       (files.empty() ? std::string() : files.front().Url));
}

}  // namespace qzr::output
