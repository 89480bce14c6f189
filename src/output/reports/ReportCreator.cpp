/*
 * Runs report requests as routines, from the check of the chosen keys to the finished tab or file.
 * CreateReport lets the processor prepare, and the callback it is given starts
 * PerformReportCreation, which generates the report and passes the result on to the same
 * processor. The display and file variants differ only in the processor they choose and in whether
 * hidden keys count. Saving an existing report takes the same path without the generator. Start
 * keeps the handle of each routine, which IsBusy and the destructor rely on.
 */
#include "output/reports/ReportCreator.h"

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "output/reports/ReportGenerator.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ILoadingScreen.h"
#include "shell/Texts.h"

namespace qzr::output {

ReportCreator::ReportCreator(Services services) : _services(std::move(services)) {}

ReportCreator::~ReportCreator() {
    // The routines read this creator; they end with it.
    for (const auto handle : _routines) {
        core::ExecutionController::StopRoutine(handle);
    }
}

bool ReportCreator::IsBusy() const {
    const core::ExecutionController* executor = _services.Executor;
    // Handles of ended routines may still be in the list, so each one is checked with the
    // executor; a list with entries does not by itself mean busy.
    return executor && std::any_of(_routines.begin(), _routines.end(),
                                   [executor](auto handle) { return executor->IsRunning(handle); });
}

void ReportCreator::Start(core::Routine routine) {
    const core::ExecutionController* executor = _services.Executor;
    // Ended routines are dropped whenever a new one starts, which keeps the list from growing with
    // every report.
    std::erase_if(_routines, [executor](auto handle) { return !executor || !executor->IsRunning(handle); });
    _routines.push_back(core::ExecutionController::StartRoutine(std::move(routine)));
}

void ReportCreator::CreateReport(std::shared_ptr<IReportAttributeConfig> config,
                                 std::shared_ptr<IReportResultProcessor> processor) {
    // Only the active keys count here. Hidden keys alone do not make a report, even when
    // CreateDefaultReport has just switched them on.
    if (config->ActiveKeys().empty()) {
        if (auto* boxes = Ask(_services.MessageBoxes)) {
            platform::MessageBoxRequest request;
            request.localizedText = [] {
                return shell::Localize(
                    "ControllerScripts/Reporting/ReportCreator/TXT_SelectAtLeastOneAttribute");
            };
            request.localizedTitle = [] {
                return shell::Localize("ControllerScripts/Reporting/ReportCreator/TXT_Report");
            };
            request.preselected = platform::MessageBoxResult::Yes;
            request.cancelButton = platform::MessageBoxResult::Ok;
            boxes->Show(std::move(request));
        }
        return;
    }
    // The lambda below takes the shared pointer over and leaves `processor` empty, so the call
    // goes through a pointer fetched beforehand. The callback then keeps the processor alive until
    // the routine has it.
    auto* raw = processor.get();
    raw->PrepareReportGeneration(std::move(config), [this, processor = std::move(processor)](
                                                        std::shared_ptr<IReportAttributeConfig> ready) {
        // Generation uses the configuration the processor hands back, not the one passed in, and
        // starts only when the processor calls this.
        Start(PerformReportCreation(processor, std::move(ready)));
    });
}

void ReportCreator::CreateDefaultReport(std::shared_ptr<IReportAttributeConfig> config,
                                        ResultAction resultAction) {
    if (!resultAction) {
        resultAction = [this](std::shared_ptr<ReportGeneratorResult> result) {
            return OnOpenReportTab(std::move(result));
        };
    }
    // Set on the caller's own configuration, where it stays after the report is made;
    // CreateExcelReport sets the opposite, so each request states its choice anew.
    config->SetConsiderHiddenKeys(true);
    CreateReport(std::move(config), std::make_shared<DefaultReportResultProcessor>(std::move(resultAction)));
}

core::Routine ReportCreator::OnOpenReportTab(std::shared_ptr<ReportGeneratorResult> result) {
    // A null result is passed over silently; a result without an opener leaves a warning in the
    // log, so the lost report can be traced.
    if (result && _openReportTab) {
        _openReportTab(std::move(result));
    } else if (result) {
        core::Logger().LogWarning("A report was made, but there is no report tab to show it: " +
                                  result->ToString());
    }
    // Nothing above suspends, so this statement is what makes the function a coroutine, as the
    // result action's type requires.
    co_return;
}

// The services are looked up anew for each processor, so one registered after this creator was
// built is still found.
std::shared_ptr<ExcelReportResultProcessor> ReportCreator::NewExcelProcessor() const {
    ExcelReportResultProcessor::Services services;
    services.FileChooser = Ask(_services.FileChooser);
    services.LoadingScreen = Ask(_services.LoadingScreen);
    services.UrlOpener = Ask(_services.UrlOpener);
    services.MessageBoxes = Ask(_services.MessageBoxes);
    // Off unless the setting exists and says yes.
    services.CsvFormulasAsText = _services.CsvFormulasAsText && _services.CsvFormulasAsText();
    return std::make_shared<ExcelReportResultProcessor>(std::move(services));
}

void ReportCreator::CreateExcelReport(std::shared_ptr<IReportAttributeConfig> config) {
    config->SetConsiderHiddenKeys(false);
    CreateReport(std::move(config), NewExcelProcessor());
}

void ReportCreator::SaveExistingReport(std::shared_ptr<ReportGeneratorResult> result) {
    auto processor = NewExcelProcessor();
    auto* raw = processor.get();
    // The callback holds both the processor and the result, so they last however long the user
    // takes to choose a file. The configuration it receives is ignored, since the report is
    // already made.
    raw->PrepareReportGeneration(result->Config(), [this, processor, result](auto) {
        Start(PerformSavingExistingReport(processor, result));
    });
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// references could dangle by the time it resumes.
core::Routine ReportCreator::PerformSavingExistingReport(std::shared_ptr<IReportResultProcessor> processor,
                                                         std::shared_ptr<ReportGeneratorResult> result) {
    co_yield processor->Postprocess(std::move(result));
}

core::Routine ReportCreator::PerformReportCreation(std::shared_ptr<IReportResultProcessor> processor,
                                                   std::shared_ptr<IReportAttributeConfig> config) {
    shell::ILoadingScreen* screen = Ask(_services.LoadingScreen);
    auto generator = std::make_shared<ReportGenerator>(config, _services.Values, screen);
    // Fetched before the generator runs, so that the end step below shares the same result and
    // sees the errors added to it later.
    const std::shared_ptr<ReportGeneratorResult> result = generator->Result;
    // However this routine ends: the loading screen goes off and errors are shown.
    struct EndStep {
        ReportCreator& Creator;
        shell::ILoadingScreen* Screen;
        std::shared_ptr<ReportGeneratorResult> Result;
        ~EndStep() {
            if (Screen) {
                Screen->SetEnabled(false);
            }
            if (!Result->HasErrors()) {
                return;
            }
            core::Logger().LogError("The report could not be made: " + Result->ToString());
            if (auto* boxes = Creator.Ask(Creator._services.MessageBoxes)) {
                platform::MessageBoxRequest request;
                // Only the first error is shown, numbered "1.)", while the title carries the
                // total: with three errors it begins with "3". The log line above has the result's
                // own text.
                request.text = "1.) " + Result->Errors()->front();
                // Copied into the title function by value, so that function does not depend on the
                // result still being there when it is called.
                const std::size_t count = Result->Errors()->size();
                request.localizedTitle = [count] {
                    return std::to_string(count) + " " +
                           shell::Localize("ControllerScripts/Reporting/ReportCreator/TXT_Errors");
                };
                request.preselected = platform::MessageBoxResult::Ok;
                request.cancelButton = platform::MessageBoxResult::Ok;
                boxes->Show(std::move(request));
            }
        }
    } end{*this, screen, result};

    if (core::ExecutionController* executor = _services.Executor) {
        executor->EnqueueJob(generator);
        // The job runs apart from this routine, which looks once per step whether it has finished
        // and gives up control in between.
        while (!generator->IsFinished()) {
            co_yield nullptr;
        }
    } else {
        co_yield generator->Execute();
    }
    // A failed report never reaches the processor, so no tab or file comes of it; leaving here
    // runs the end step, which shows the errors.
    if (result->HasErrors()) {
        co_return;
    }
    // The end step is still pending at this point, so the loading screen stays until the processor
    // is through, and errors it adds to the result are shown as well.
    co_yield processor->Postprocess(result);
}

}  // namespace qzr::output
