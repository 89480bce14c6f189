/*
 * Starts report generation and turns the finished result into a file or hands it to a callback.
 * For a file, the path chosen before generation is kept in the processor and read again by
 * Postprocess, so preparation has to come first. Postprocess then builds the bytes in a job, as
 * CSV or as a workbook depending on the path's extension, and passes them on to be saved. Both
 * formats take their rows from the same filter and sort step, but only the workbook applies the
 * column positions.
 */
#include "output/reports/ReportResultProcessors.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "attributes/panel/LinkHandler.h"
#include "core/jobs/AsyncJob.h"
#include "core/logging/IDebugLogger.h"
#include "output/reports/ReportDefinition.h"
#include "output/reports/ReportGenerator.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/files/FileUtils.h"
#include "shared/colors/ColorHelper.h"
#include "shared/spreadsheet/CsvWriter.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "shell/ILoadingScreen.h"
#include "shell/Texts.h"

namespace qzr::output {

namespace {

// Switches the loading screen off however the saving routine ends.
struct LoadingScreenOff {
    shell::ILoadingScreen* Screen;
    ~LoadingScreenOff() {
        if (Screen) {
            Screen->SetEnabled(false);
        }
    }
};

// Gives, for example, "2024-03-05 14-07-09". The time has dashes instead of colons because Windows
// does not allow colons in file names. The 19 characters and the terminating zero fit the buffer.
std::string LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
    return text;
}

// The number of cells of a row to write, warning once per file of a row shorter than the header.
class CellCount {
public:
    explicit CellCount(std::size_t headerCount) : _header(headerCount) {}
    // With a header of 2, a row of 3 cells gives 2, so the extra cell is dropped, and a row of 1
    // cell gives 1. Callers can therefore index both the header and the row up to the result. The
    // warning quotes the sizes of the first short row only.
    std::size_t Of(const IReportResultRow& row) {
        const std::size_t cells = row.Attributes().size();
        if (cells >= _header) {
            return _header;
        }
        if (!_warned) {
            _warned = true;
            core::Logger().LogWarning("Wrong number of columns found. Header [" + std::to_string(_header) +
                                      "] is different to data [" + std::to_string(cells) + "]");
        }
        return cells;
    }

private:
    std::size_t _header;
    bool _warned = false;
};

}  // namespace

// Works in three steps: the first folded difference decides, then the length, then the case. "10"
// comes before "9" because '1' is less than '9', and "A" comes before "ab" because it is a folded
// prefix of it.
int CompareReportCells(std::string_view a, std::string_view b) {
    // ASCII letters fold; other bytes compare as they are, as the C locale's tolower leaves them.
    const auto fold = [](char c) {
        // Going through unsigned char puts bytes above 127, such as those of UTF-8 letters outside
        // ASCII, after all ASCII characters; a signed char would put them first.
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : static_cast<unsigned>(u);
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned x = fold(a[i]);
        const unsigned y = fold(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    // The texts are now equally long and equal after folding, so bytes that differ are the two
    // cases of one letter, and looking at one side is enough. For "a" and "A" the result is -1.
    // Without this step they would tie and keep their input order.
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            // Lower case first.
            return std::islower(static_cast<unsigned char>(a[i])) ? -1 : 1;
        }
    }
    return 0;
}

// There is nothing to ask the user, so generation starts within this call.
void DefaultReportResultProcessor::PrepareReportGeneration(
    std::shared_ptr<IReportAttributeConfig> config,
    std::function<void(std::shared_ptr<IReportAttributeConfig>)> onStartReportGeneration) {
    onStartReportGeneration(std::move(config));
}

core::Routine DefaultReportResultProcessor::Postprocess(std::shared_ptr<ReportGeneratorResult> result) {
    // Calling an empty std::function would throw, so a processor without a function simply ends.
    if (!_onPostprocess) {
        co_return;
    }
    co_yield _onPostprocess(std::move(result));
}

ExcelReportResultProcessor::ExcelReportResultProcessor(Services services) : _services(std::move(services)) {
    // With this fallback, SuggestedFileName can call Now without checking it.
    if (!_services.Now) {
        _services.Now = LocalNow;
    }
}

std::optional<std::string> ExcelReportResultProcessor::SuggestedFileName(
    const IReportAttributeConfig& config) const {
    if (!config.Definition()) {
        return std::nullopt;
    }
    return config.Definition()->Name() + "_" + _services.Now();
}

// Returns before the user has necessarily answered; generation starts from the chooser's callback.
// That callback holds `this`, so the processor must still exist when it is called.
void ExcelReportResultProcessor::PrepareReportGeneration(
    std::shared_ptr<IReportAttributeConfig> config,
    std::function<void(std::shared_ptr<IReportAttributeConfig>)> onStartReportGeneration) {
    if (!_services.FileChooser) {
        core::Logger().LogError("A report file cannot be chosen: there is no file chooser");
        return;
    }
    // The suggestion has to be made first, because the capture below moves `config` away.
    const auto suggestion = SuggestedFileName(*config);
    _services.FileChooser->ChooseReportFile(
        suggestion, [this, config = std::move(config),
                     start = std::move(onStartReportGeneration)](platform::RequestPath path) mutable {
            // The path is stored before generation starts, so that Postprocess finds it even if
            // generation finishes within the call. After a cancel this does not run, and an
            // earlier path stays.
            _path = std::move(path);
            start(std::move(config));
        });
}

// Filters first and sorts afterwards, so only the rows that passed are compared. The result is a
// new list that shares the row objects; the list in `result` keeps its order. SortColumn and the
// filters count columns by key index, not by shown position.
ReportRows ExcelReportResultProcessor::ApplyPostProcessorModifications(ReportGeneratorResult& result) {
    const ReportPostProcessorConfig& config = result.PostProcessorConfig();
    // Stands in for a result without rows, which then gives an empty list.
    const ReportRows empty;
    const ReportRows& all = result.Rows() ? *result.Rows() : empty;
    if (!config.HasFilter() && config.SortColumn < 0) {
        return all;
    }
    ReportRows rows;
    if (config.HasFilter()) {
        for (const auto& row : all) {
            if (row->MatchFilters(config.Filters, config.FiltersCombineOption)) {
                rows.push_back(row);
            }
        }
    } else {
        rows = all;
    }
    if (config.SortColumn >= 0) {
        const auto column = static_cast<std::size_t>(config.SortColumn);
        const bool ascending = config.SortAscending;
        // The rows' cells by reference, sorted stably; a missing cell (null) comes first in ascending order.
        std::vector<std::pair<const std::string*, std::size_t>> keys;
        keys.reserve(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& cells = rows[i]->Attributes();
            // The index leads back to the row once the keys are sorted. The pointers stay valid
            // because the rows are not touched until the sorting is done.
            keys.emplace_back(column < cells.size() ? &cells[column] : nullptr, i);
        }
        std::stable_sort(keys.begin(), keys.end(), [ascending](const auto& x, const auto& y) {
            // Two missing cells are equal, and one missing cell is less than any text, even an
            // empty one.
            const int order = !x.first || !y.first ? (x.first == y.first ? 0 : (x.first ? 1 : -1))
                                                   : CompareReportCells(*x.first, *y.first);
            // Descending order turns the comparison round instead of reversing the sorted list, so
            // equal cells keep their input order both ways. Both forms are strict, as
            // std::stable_sort requires.
            return ascending ? order < 0 : order > 0;
        });
        ReportRows sorted;
        sorted.reserve(rows.size());
        for (const auto& key : keys) {
            // Each index occurs once among the keys, so no row is moved from twice.
            sorted.push_back(std::move(rows[key.second]));
        }
        rows = std::move(sorted);
    }
    return rows;
}

// Columns stay in key order here even when the user has moved them; the column order shows up only
// in the log line.
std::vector<std::uint8_t> ExcelReportResultProcessor::WriteCsv(ReportGeneratorResult& result,
                                                               bool formulasAsText) {
    core::Logger().Log("Writing csv file with post-processing: " + result.PostProcessorConfig().ToString());
    const std::vector<std::string>& header = result.Config()->ActiveKeys();
    shared::CsvWriter writer(';');
    writer.SetNeutraliseFormulas(formulasAsText);
    writer.WriteRecord(header);
    CellCount count(header.size());
    for (const auto& row : ApplyPostProcessorModifications(result)) {
        // A short row ends early and is not padded: under a header of two keys, a row holding only
        // "P2" becomes a record with one field.
        const std::size_t n = count.Of(*row);
        const auto& cells = row->Attributes();
        for (std::size_t i = 0; i < n; ++i) {
            writer.WriteField(cells[i]);
        }
        writer.EndRecord();
    }
    const std::string text = writer.TakeText();
    return {text.begin(), text.end()};
}

// Throws when a key has no position or the rows do not fit the sheet; Postprocess catches that
// inside its job.
std::vector<std::uint8_t> ExcelReportResultProcessor::CreateExcelElement(ReportGeneratorResult& result) {
    ReportPostProcessorConfig& config = result.PostProcessorConfig();
    core::Logger().Log("Creating Excel file with post-processing: " + config.ToString());
    const std::vector<std::string>& keys = result.Config()->ActiveKeys();
    const auto column = [&config](std::size_t index) {
        const auto found = config.ColumnOrder.find(static_cast<std::int32_t>(index));
        if (found == config.ColumnOrder.end()) {
            throw base::KeyNotFoundError("The column order has no position for column " +
                                         std::to_string(index));
        }
        return found->second;
    };
    const ReportRows rows = ApplyPostProcessorModifications(result);
    // The 1 is for the header row, so MaxRows - 1 rows still fit. The check comes before any cell
    // is written.
    if (rows.size() + 1 > static_cast<std::size_t>(shared::ExcelSheet::MaxRows)) {
        throw base::ArgumentError("The report has " + std::to_string(rows.size()) +
                                  " rows, more than a workbook sheet holds (" +
                                  std::to_string(shared::ExcelSheet::MaxRows - 1) + ")");
    }
    // Positions are looked up once per key rather than once per cell. With the order 0->1, 1->0,
    // key 0 and its cells go to sheet column 1.
    std::vector<std::int32_t> columns;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        columns.push_back(column(i));
    }
    shared::ExcelSheet sheet("New Worksheet");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        sheet.SetValue(0, columns[i], keys[i]);
    }
    CellCount count(keys.size());
    std::int32_t sheetRow = 1;
    for (const auto& row : rows) {
        const std::size_t n = count.Of(*row);
        const auto& cells = row->Attributes();
        for (std::size_t i = 0; i < n; ++i) {
            sheet.SetValue(sheetRow, columns[i], cells[i]);
            // The key decides about the fill, so the coloured cells follow their column when it is
            // moved.
            if (keys[i] == ReportGenerator::ColorKey) {
                sheet.SetFill(sheetRow, columns[i], shared::ColorHelper::TryGetColorFromHex(cells[i]));
            }
        }
        ++sheetRow;
    }
    return shared::XlsxWriter::Write({std::move(sheet)});
}

// Uses `_services` after it has been suspended, so the processor must outlive the routine.
core::Routine ExcelReportResultProcessor::Postprocess(std::shared_ptr<ReportGeneratorResult> result) {
    if (!_path) {
        co_return;
    }
    // Declared before the screen is switched on, so each way out below switches it off again. A
    // null screen is allowed.
    LoadingScreenOff off{_services.LoadingScreen};
    if (_services.LoadingScreen) {
        _services.LoadingScreen->SetEnabled(true);
        _services.LoadingScreen->SetProgress(0.5f);
        _services.LoadingScreen->SetText(shell::Localize(SavingOutputTerm));
    }
    // Suspends once with the screen already set up, before the work on the file begins.
    co_yield nullptr;

    // Works on a copy of the path, so a SetPath call during the saving does not redirect this
    // file.
    const auto path = std::make_shared<platform::RequestPath>(*_path);
    const std::string extension = path->Extension().value_or("");
    // The length is checked first because this form of std::equal reads four characters of ".csv"
    // for a four-character extension and must not read past them. ".CSV" counts as CSV too; all
    // other extensions, or none, give a workbook.
    const bool csv =
        extension.size() == 4 && std::equal(extension.begin(), extension.end(), ".csv", [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        });
    // The job and this routine share these two through shared pointers, which keep them alive for
    // whichever ends last. Bytes left unset mean that making the file failed, and the error then
    // holds the reason.
    auto bytes = std::make_shared<std::optional<std::vector<std::uint8_t>>>();
    auto error = std::make_shared<std::string>();
    auto job = std::make_shared<core::VoidAsyncJob>(
        [result, bytes, error, csv, formulasAsText = _services.CsvFormulasAsText] {
            try {
                *bytes = csv ? WriteCsv(*result, formulasAsText) : CreateExcelElement(*result);
            } catch (const std::exception& failure) {
                *error = failure.what();
                core::Logger().LogError("The report file could not be made: " + *error);
            }
        });
    job->Start();
    co_yield job;
    const std::string file = path->FileName();
    if (!*bytes) {
        if (_services.MessageBoxes) {
            _services.MessageBoxes->ShowError("The report could not be written to " + file + ": " + *error);
        }
        co_return;
    }
    // The outer pointer is a slot that the callback fills while the save runs; it is read only
    // after the save has been yielded to.
    auto downloader = std::make_shared<std::shared_ptr<platform::IFileDownloader>>();
    const platform::FileUtils::Callback keep =
        [downloader](std::shared_ptr<platform::IFileDownloader> finished) {
            *downloader = std::move(finished);
        };
    core::Routine save = platform::FileUtils::Save(path, std::move(**bytes), keep);
    co_yield std::move(save);
    const std::optional<std::string> saveError = *downloader ? (*downloader)->ErrorMessage() : std::nullopt;
    // A message made up only of blanks counts as no error.
    const bool failed = saveError && saveError->find_first_not_of(" \t\r\n") != std::string::npos;
    if (failed) {
        core::Logger().LogError("The report could not be saved to " + file + ": " + *saveError);
        co_return;
    }
    // A workbook written here opens; one put into the tree or a workflow ticket is not on this computer.
    if (!csv && !path->AttachToTree && !path->IsWorkflow() && _services.UrlOpener) {
        _services.UrlOpener->OpenWrittenFile(path->Url);
    }
}

}  // namespace qzr::output
