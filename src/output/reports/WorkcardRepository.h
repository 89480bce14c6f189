#pragma once

// Work cards: the lines of a model package's work card workbook (Data/workcard.xlsx), each a piece of work
// for some devices, with a description, a due date, a report to look at, a custom attribute to colour the
// model by and the attributes to show first. The repository reads the workbook and keeps the cards meant
// for this device, dated ones first by due date.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "core/time/DateTime.h"
#include "platform/access/RequestPath.h"

namespace qzr::shared {
class IExcelElement;
}
namespace qzr::platform {
class IFileDownloaderFactory;
}
namespace qzr::core {
class GuiStateHandler;
}

namespace qzr::output {

struct WorkCardExcelColumnHeaders {
    static constexpr const char* Name = "Name";
    static constexpr const char* Work = "Work";
    static constexpr const char* Description = "Description";
    static constexpr const char* DueDate = "DueDate";
    static constexpr const char* Report = "Report";
    static constexpr const char* ColorMode = "ColorMode";
    static constexpr const char* Attributes = "Attributes";
    static const std::array<const char*, 7>& ColumnHeaders();
};

struct WorkCardExcelLine {
    // Devices the card is meant for, separated by ";"; empty: every device.
    std::optional<std::string> Name;
    std::optional<std::string> Work;
    std::optional<std::string> Description;
    std::optional<std::string> DueDate;
    std::optional<core::DateTime> DueDateParsed;
    std::optional<std::string> Report;
    std::optional<std::string> ColorMode;
    std::optional<std::vector<std::string>> Attributes;
    // The line of the sheet, from 1: the first card is line 2.
    std::int32_t LineNumber = 0;

    // From header name to cell text; a header that is missing gives no value.
    static WorkCardExcelLine From(const std::map<std::string, std::optional<std::string>>& cells,
                                  std::int32_t lineNumber);
};

class WorkcardRepository {
public:
    // True once a workbook was read; false after a failed download or read.
    bool IsFeatureEnabled() const { return _isFeatureEnabled; }
    // The cards for this device in display order.
    const std::vector<WorkCardExcelLine>& ExcelLines() const { return _excelLines; }

    // Downloads and reads the workbook; a read shows the menu's work card button through `guiState`.
    core::Routine Init(platform::IFileDownloaderFactory& downloaders, platform::RequestPath path,
                       core::GuiStateHandler* guiState);
    // Reads the cards of the workbook's open sheet that are meant for `deviceName` (none: every card), dated
    // ones first by due date, then the others in file order.
    static std::vector<WorkCardExcelLine> ParseConfigurationFile(
        shared::IExcelElement& file, const std::optional<std::string>& deviceName);
    // Replaces "%workcard%" (the chosen card's title, or "No workcard selected"), "%devicename%" (removed
    // without a device name) and "%date%" (today, long date format), letter case significant.
    static std::string ReplaceSpecialTerms(std::string baseTerm, const WorkCardExcelLine* currentSelection,
                                           const std::optional<std::string>& deviceName,
                                           core::DateTime today);
    // The address that opens a mail to `to` with the subject and a body that asks for the clipboard's text.
    // The recipients are escaped too: a package's text cannot add headers or a body of its own.
    static std::string MailToUrl(const std::string& to, const std::string& subject);

    void Set(std::vector<WorkCardExcelLine> lines, core::GuiStateHandler* guiState);

private:
    bool _isFeatureEnabled = false;
    std::vector<WorkCardExcelLine> _excelLines;
};

}  // namespace qzr::output
