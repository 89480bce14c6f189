/*
 * Downloads a workbook, turns its rows into cards for this device and builds mail texts from a
 * chosen card. Init waits for the download step by step, hands the opened sheet to
 * ParseConfigurationFile and the result to Set, which stores the list and turns the feature on. A
 * failed download, or a std::exception while the workbook is read, turns the feature off and is
 * logged instead of thrown. The parsing and mail functions are static and touch none of the
 * repository's state.
 */
#include "output/reports/WorkcardRepository.h"

#include <algorithm>

#include "attributes/panel/LinkHandler.h"
#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/UserInfoRepository.h"
#include "core/state/GuiStateHandler.h"
#include "platform/access/IFileDownloader.h"
#include "shared/io/ChunkedStream.h"
#include "shared/spreadsheet/ExcelHelper.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/spreadsheet/IExcelElement.h"
#include "shared/text/Utils.h"

namespace qzr::output {

namespace {

// The search goes on behind the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty: an empty text is found at every position and the loop
// would not end.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

}  // namespace

const std::array<const char*, 7>& WorkCardExcelColumnHeaders::ColumnHeaders() {
    static const std::array<const char*, 7> headers{Name,   Work,      Description, DueDate,
                                                    Report, ColorMode, Attributes};
    return headers;
}

WorkCardExcelLine WorkCardExcelLine::From(const std::map<std::string, std::optional<std::string>>& cells,
                                          std::int32_t lineNumber) {
    // An absent header gives no value, while an empty cell under a present header gives an empty
    // string, because ParseConfigurationFile fills in empty text for it.
    const auto cell = [&](const char* header) -> std::optional<std::string> {
        const auto found = cells.find(header);
        return found == cells.end() ? std::nullopt : found->second;
    };
    WorkCardExcelLine line;
    line.Name = cell(WorkCardExcelColumnHeaders::Name);
    line.Work = cell(WorkCardExcelColumnHeaders::Work);
    line.Description = cell(WorkCardExcelColumnHeaders::Description);
    line.DueDate = cell(WorkCardExcelColumnHeaders::DueDate);
    // A text that is no date leaves DueDateParsed empty but stays in DueDate, so the card is
    // listed with the undated ones.
    if (line.DueDate && !line.DueDate->empty()) {
        line.DueDateParsed = core::DateTime::TryParse(*line.DueDate);
    }
    line.Report = cell(WorkCardExcelColumnHeaders::Report);
    line.ColorMode = cell(WorkCardExcelColumnHeaders::ColorMode);
    // An empty cell leaves the list unset. Empty parts between separators are kept: "Tag;;Size"
    // gives three entries, the middle one empty.
    if (const auto attributes = cell(WorkCardExcelColumnHeaders::Attributes);
        attributes && !attributes->empty()) {
        line.Attributes = shared::Utils::Split(*attributes, ';');
    }
    line.LineNumber = lineNumber;
    return line;
}

std::vector<WorkCardExcelLine> WorkcardRepository::ParseConfigurationFile(
    shared::IExcelElement& file, const std::optional<std::string>& deviceName) {
    std::map<std::string, std::int32_t> columns;
    const std::int32_t width = file.CellRangeColumns();
    // Row 0 holds the headers, in any column order. The leftmost match wins because of the break,
    // and a header that is not found gets no entry in `columns`, so its field stays unset in every
    // card.
    for (const char* header : WorkCardExcelColumnHeaders::ColumnHeaders()) {
        for (std::int32_t c = 0; c < width; ++c) {
            const auto text = file.GetValue(0, c);
            if (text && base::Ascii::EqualsIgnoreCase(*text, header)) {
                columns[header] = c;
                break;
            }
        }
    }
    std::vector<WorkCardExcelLine> dated;
    std::vector<WorkCardExcelLine> undated;
    const std::int32_t rows = file.CellRangeRows();
    for (std::int32_t row = 1; row < rows; ++row) {
        if (shared::ExcelHelper::IsEmptyRow(file, row)) {
            continue;
        }
        std::map<std::string, std::optional<std::string>> cells;
        for (const auto& [header, column] : columns) {
            cells[header] = file.GetValue(row, column).value_or(std::string());
        }
        WorkCardExcelLine line = WorkCardExcelLine::From(cells, row + 1);
        // A card without names is for every device, and without a device name every card is kept.
        bool forThisDevice = !deviceName || !line.Name || line.Name->empty();
        if (!forThisDevice) {
            for (const std::string& name : shared::Utils::Split(*line.Name, ';')) {
                forThisDevice = forThisDevice || base::Ascii::EqualsIgnoreCase(name, *deviceName);
            }
        }
        if (forThisDevice) {
            (line.DueDateParsed ? dated : undated).push_back(std::move(line));
        }
    }
    // A stable sort keeps cards with the same due date in sheet order. The comparison may
    // dereference DueDateParsed because lines without a parsed date went to `undated`.
    std::stable_sort(dated.begin(), dated.end(), [](const WorkCardExcelLine& a, const WorkCardExcelLine& b) {
        return *a.DueDateParsed < *b.DueDateParsed;
    });
    for (auto& line : undated) {
        dated.push_back(std::move(line));
    }
    return dated;
}

// An empty list turns the feature on as well: what counts is that a workbook was read, not that it
// has cards for this device. Without a `guiState` the list is stored and the button is left alone.
void WorkcardRepository::Set(std::vector<WorkCardExcelLine> lines, core::GuiStateHandler* guiState) {
    _excelLines = std::move(lines);
    _isFeatureEnabled = true;
    if (guiState != nullptr) {
        guiState->Set(core::ConfigKey::ShowWorkCardButton, true);
    }
}

// The path is taken by value because the routine can outlive the caller's argument. `guiState` is
// used after the download, so it must live until the routine ends or be null.
core::Routine WorkcardRepository::Init(platform::IFileDownloaderFactory& downloaders,
                                       platform::RequestPath path, core::GuiStateHandler* guiState) {
    auto downloader = downloaders.Create();
    downloader->Init(std::make_shared<platform::RequestPath>(path));
    while (!downloader->IsDone()) {
        // The raw pointer stays valid while waiting, since `downloader` is owned by the suspended
        // routine.
        co_yield core::WaitUntil{[d = downloader.get()] { return d->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    // Either an error text or a status from 400 up counts as a failure. The stored cards are not
    // touched, here or in the catch below.
    if ((error && !error->empty()) || downloader->ResponseCode() >= 400) {
        _isFeatureEnabled = false;
        core::Logger().LogDebug("WorkcardRepository: File not available - Status: " +
                                std::to_string(downloader->ResponseCode()) + " - " + error.value_or(""));
        co_return;
    }
    core::Logger().LogDebug("WorkcardRepository: Parsing File - Status: " +
                            std::to_string(downloader->ResponseCode()));
    try {
        shared::ChunkedStream stream(downloader->Buffer());
        const auto bytes = stream.ReadToEnd();
        auto workbook = shared::ExcelWrapper::OpenXlsx(std::span<const std::uint8_t>(bytes));
        // Set runs after parsing has succeeded, so a workbook that fails halfway never leaves a
        // partial list.
        Set(ParseConfigurationFile(*workbook, core::UserInfoRepository::DeviceName), guiState);
    } catch (const std::exception& e) {
        _isFeatureEnabled = false;
        core::Logger().LogDebug("Error while loading Workcard file " + path.Url);
        core::Logger().LogError(e.what());
    }
}

std::string WorkcardRepository::ReplaceSpecialTerms(std::string baseTerm,
                                                    const WorkCardExcelLine* currentSelection,
                                                    const std::optional<std::string>& deviceName,
                                                    core::DateTime today) {
    // The passes run one after the other over the whole text, so a card title that contains
    // "%date%" gets the date filled in too, while a "%workcard%" in the device name stays as it
    // is.
    ReplaceAll(baseTerm, "%workcard%",
               currentSelection != nullptr ? currentSelection->Work.value_or("") : "No workcard selected");
    ReplaceAll(baseTerm, "%devicename%", deviceName.value_or(""));
    ReplaceAll(baseTerm, "%date%", today.ToString("D"));
    return baseTerm;
}

// The subject is percent-encoded so that a "&" or a space in it cannot end the field: "New
// changes" becomes "New%20changes".
std::string WorkcardRepository::MailToUrl(const std::string& to, const std::string& subject) {
    return "mailto:" + attributes::LinkHandler::EscapeMailRecipients(to) +
           "?Subject=" + attributes::LinkHandler::PercentEncode(subject) +
           "&Body=" + attributes::LinkHandler::PercentEncode("--- Please paste body from clipboard ---");
}

}  // namespace qzr::output
