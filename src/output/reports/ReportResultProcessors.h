#pragma once

// What becomes of a generated report: the default processor hands it to the caller (a report tab, a
// refreshed view, the objects of a work card); the spreadsheet processor asks for a file first and writes
// the report there as an XLSX workbook or a CSV file, with the columns, filters and sorting the user gave it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "output/reports/ReportGeneratorResult.h"
#include "platform/access/RequestPath.h"

namespace qzr::attributes {
class IUrlOpener;
}
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::shell {
class ILoadingScreen;
}

namespace qzr::output {

class IReportResultProcessor {
public:
    virtual ~IReportResultProcessor() = default;
    // Calls onStartReportGeneration when generation may start; never, when the user cancelled.
    virtual void PrepareReportGeneration(
        std::shared_ptr<IReportAttributeConfig> config,
        std::function<void(std::shared_ptr<IReportAttributeConfig>)> onStartReportGeneration) = 0;
    virtual core::Routine Postprocess(std::shared_ptr<ReportGeneratorResult> result) = 0;
};

class DefaultReportResultProcessor final : public IReportResultProcessor {
public:
    using PostprocessFunction = std::function<core::Routine(std::shared_ptr<ReportGeneratorResult>)>;

    explicit DefaultReportResultProcessor(PostprocessFunction onPostprocess)
        : _onPostprocess(std::move(onPostprocess)) {}

    void PrepareReportGeneration(
        std::shared_ptr<IReportAttributeConfig> config,
        std::function<void(std::shared_ptr<IReportAttributeConfig>)> onStartReportGeneration) override;
    core::Routine Postprocess(std::shared_ptr<ReportGeneratorResult> result) override;

private:
    PostprocessFunction _onPostprocess;
};

// Asks the user where a report file goes: `onChosen` gets the path once the user confirms, and is never
// called when the user cancels.
class IReportFileChooser {
public:
    virtual ~IReportFileChooser() = default;
    virtual void ChooseReportFile(const std::optional<std::string>& suggestedFileName,
                                  std::function<void(platform::RequestPath)> onChosen) = 0;
};

// The order of report cells: text order ignoring case first, lower case before upper case on a tie (so
// numbers sort as text).
int CompareReportCells(std::string_view a, std::string_view b);

class ExcelReportResultProcessor final : public IReportResultProcessor {
public:
    static constexpr const char* SavingOutputTerm =
        "ControllerScripts/Reporting/ExcelResultProcessor/TXT_SavingOutput";

    struct Services {
        IReportFileChooser* FileChooser = nullptr;
        shell::ILoadingScreen* LoadingScreen = nullptr;
        // Opens a saved workbook; none: it is not opened.
        attributes::IUrlOpener* UrlOpener = nullptr;
        // Tells the user when a report file could not be made or saved.
        platform::IMessageBoxService* MessageBoxes = nullptr;
        // The clock of the suggested file name's date and time, local time; the system clock when unset.
        std::function<std::string()> Now;
        // The user's choice that CSV cells a spreadsheet program would run as formulas are written as text
        // (with a leading "'"); otherwise every cell is written as it is.
        bool CsvFormulasAsText = false;
    };

    explicit ExcelReportResultProcessor(Services services);

    void PrepareReportGeneration(
        std::shared_ptr<IReportAttributeConfig> config,
        std::function<void(std::shared_ptr<IReportAttributeConfig>)> onStartReportGeneration) override;
    core::Routine Postprocess(std::shared_ptr<ReportGeneratorResult> result) override;

    // The rows to write: those that pass the configuration's filters, in its sort order.
    static ReportRows ApplyPostProcessorModifications(ReportGeneratorResult& result);
    // The CSV file: ";" between fields, the header of active keys in key order, UTF-8 without BOM. Cells
    // are written as they are; with `formulasAsText`, those that look like formulas get a leading "'".
    static std::vector<std::uint8_t> WriteCsv(ReportGeneratorResult& result, bool formulasAsText);
    // The XLSX workbook: one sheet "New Worksheet", the header in row 0, columns at their positions in the
    // configuration's column order, "Color" cells filled with their colour.
    static std::vector<std::uint8_t> CreateExcelElement(ReportGeneratorResult& result);

    // "<name>_yyyy-MM-dd HH-mm-ss" for a configuration with a definition.
    std::optional<std::string> SuggestedFileName(const IReportAttributeConfig& config) const;
    const std::optional<platform::RequestPath>& Path() const { return _path; }
    void SetPath(std::optional<platform::RequestPath> path) { _path = std::move(path); }

private:
    Services _services;
    std::optional<platform::RequestPath> _path;
};

}  // namespace qzr::output
