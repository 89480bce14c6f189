#pragma once

// The report definitions a model package brings: one workbook for the 3D model, one for P&ID sheets.
// The active sheet's row 0 names the columns "Name", "Description", "Filter", "Scope", "Attributes" (all
// needed) and "Forbidden", "Sort Column"; every further row that holds a value is one definition, its
// attribute keys in the "Attributes" cell and those to its right. The workbook's "Filter" sheet names
// filter groups.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/jobs/Routine.h"
#include "model/files/AttributeSource.h"
#include "output/reports/ReportDefinition.h"
#include "platform/access/RequestPath.h"

namespace qzr::model {
class ModelFilePathProvider;
}
namespace qzr::platform {
class IFileDownloaderFactory;
}
namespace qzr::shared {
class IExcelElement;
}

namespace qzr::output {

using ReportDefinitions = std::vector<std::shared_ptr<ReportDefinition>>;

struct ReportDefinitionWorkbook {
    static constexpr const char* Name = "Name";
    static constexpr const char* Description = "Description";
    static constexpr const char* Filter = "Filter";
    static constexpr const char* Scope = "Scope";
    static constexpr const char* Attributes = "Attributes";
    static constexpr const char* Forbidden = "Forbidden";
    static constexpr const char* SortColumn = "Sort Column";

    // The definitions of the active sheet; none (logged) when the workbook is no definition workbook.
    static std::optional<ReportDefinitions> ParseDefinition(shared::IExcelElement& workbook);
    // Reads the workbook's named filter groups and gives each definition its filter: a group's clauses
    // when its filter text names one, else the text as its single clause.
    static void ApplyFilterGroups(shared::IExcelElement& workbook, ReportDefinitions& definitions);
    // Sort texts: "desc:Size" and "descending:Size" descending, "asc:Size", "ascending:Size" and "Size"
    // ascending.
    static void ParseSort(const std::string& text, ReportDefinition& definition);

    // The two files of the source, the XLSX first; an argument-out-of-range error for any other source.
    static std::vector<platform::RequestPath> Files(model::AttributeSource source,
                                                    const model::ModelFilePathProvider& paths);
    // Downloads one workbook and reports its definitions, or none.
    static core::Routine DownloadDefinitionFile(
        platform::IFileDownloaderFactory& downloaders, platform::RequestPath path,
        std::function<void(std::optional<ReportDefinitions>)> resultAction);
    // The first file that gives definitions; logs "No report definition file found: " and the first path
    // when none does.
    static core::Routine LoadDefinitions(platform::IFileDownloaderFactory& downloaders,
                                         std::vector<platform::RequestPath> files,
                                         std::function<void(ReportDefinitions)> resultAction);
};

}  // namespace qzr::output
