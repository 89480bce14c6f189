#pragma once

// The entry of every caller that wants a report: it checks the request, lets a result processor prepare
// (a file chooser, for a file), runs the generator and hands the result to the processor, which opens a
// report tab or writes a file.

#include <functional>
#include <memory>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "output/reports/ReportResultProcessors.h"

namespace qzr::output {

class IReportValueSource;

class ReportCreator final {
public:
    static constexpr const char* ColorKey = "Color";
    static constexpr const char* CountKey = "Count";

    // What the creator and its processors use; each is asked when needed, since the user interface
    // registers its services after the libraries are installed. A missing one (null) is passed over.
    struct Services {
        std::shared_ptr<IReportValueSource> Values;
        std::function<shell::ILoadingScreen*()> LoadingScreen;
        std::function<platform::IMessageBoxService*()> MessageBoxes;
        std::function<IReportFileChooser*()> FileChooser;
        std::function<attributes::IUrlOpener*()> UrlOpener;
        // Whether report CSV cells that look like formulas are written as text; none: as they are.
        std::function<bool()> CsvFormulasAsText;
        // Runs the report jobs and tells which of the creator's routines still run (none: a report is
        // generated within a step of its routine, and the creator is never busy).
        core::ExecutionController* Executor = nullptr;
    };

    using ResultAction = DefaultReportResultProcessor::PostprocessFunction;

    explicit ReportCreator(Services services);
    ~ReportCreator();
    ReportCreator(const ReportCreator&) = delete;
    ReportCreator& operator=(const ReportCreator&) = delete;

    // The report tab's opener, set by the report tab when it is installed.
    void SetOpenReportTab(std::function<void(std::shared_ptr<ReportGeneratorResult>)> open) {
        _openReportTab = std::move(open);
    }

    void CreateReport(std::shared_ptr<IReportAttributeConfig> config,
                      std::shared_ptr<IReportResultProcessor> processor);
    // A report for display; without an action, in a new report tab.
    void CreateDefaultReport(std::shared_ptr<IReportAttributeConfig> config, ResultAction resultAction = {});
    core::Routine OnOpenReportTab(std::shared_ptr<ReportGeneratorResult> result);
    // A report written straight to a file the user chooses.
    void CreateExcelReport(std::shared_ptr<IReportAttributeConfig> config);
    // Writes a generated report to a file the user chooses, without generating it again.
    void SaveExistingReport(std::shared_ptr<ReportGeneratorResult> result);

    // True while a report is generated or saved.
    bool IsBusy() const;

private:
    core::Routine PerformReportCreation(std::shared_ptr<IReportResultProcessor> processor,
                                        std::shared_ptr<IReportAttributeConfig> config);
    core::Routine PerformSavingExistingReport(std::shared_ptr<IReportResultProcessor> processor,
                                              std::shared_ptr<ReportGeneratorResult> result);
    std::shared_ptr<ExcelReportResultProcessor> NewExcelProcessor() const;
    void Start(core::Routine routine);
    template <typename T>
    T* Ask(const std::function<T*()>& get) const {
        return get ? get() : nullptr;
    }

    Services _services;
    std::function<void(std::shared_ptr<ReportGeneratorResult>)> _openReportTab;
    std::vector<core::RoutineHandle> _routines;
};

}  // namespace qzr::output
