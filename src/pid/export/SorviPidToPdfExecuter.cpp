/*
 * Runs the export as nested coroutines: Execute steps ProcessToPdf for one input after the other,
 * and that routine opens the sheet, measures it, paints it portion by portion and passes the bytes
 * to WriteFile, the result action or both. Other code runs at every yield, so the viewer and its
 * view are held through Ref and looked up again afterwards. A sheet that fails records the cause
 * in its own result and the loop goes on with the next one. Finish is reached through a guard's
 * destructor and reports the collected results once.
 */
#include "pid/export/SorviPidToPdfExecuter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "core/logging/IDebugLogger.h"
#include "engine/scene/Ref.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/export/SheetPdfWriter.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/view/ColorDefinitions.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"

namespace qzr::pid {

namespace {

// Fills the first "{0}" and the first "{1}"; a placeholder the text lacks is skipped. "Sheet {0}
// of {1}" with "2" and "5" gives "Sheet 2 of 5".
std::string Format(std::string text, const std::string& first, const std::string& second) {
    if (const auto at = text.find("{0}"); at != std::string::npos) {
        text.replace(at, 3, first);
    }
    if (const auto at = text.find("{1}"); at != std::string::npos) {
        text.replace(at, 3, second);
    }
    return text;
}

// Ends the job however its routine ends, also when it is stopped early.
struct FinishOnExit {
    // Must hold a function: the destructor calls it without a test, and an exception leaving a
    // destructor ends the program.
    std::function<void()> Run;
    ~FinishOnExit() { Run(); }
};

// A term in the viewer's language, as the viewer is handed it; the term itself once the viewer went.
std::string TermOf(const engine::Ref<SorviPidController>& viewer, const std::string& term) {
    const SorviPidController* controller = viewer.Get();
    return controller != nullptr ? controller->Services().LocalizeTerm(term) : term;
}

}  // namespace

// Only stores its arguments; no sheet is opened before Execute runs.
SorviPidToPdfExecuter::SorviPidToPdfExecuter(engine::Ref<SorviPidController> controller,
                                             ProgressGetter progress, std::vector<SorviPidToPdfInput> inputs,
                                             Callback successCallback)
    : _input(std::move(inputs)),
      _controller(std::move(controller)),
      _progress(std::move(progress)),
      _successCallback(std::move(successCallback)) {}

// Gives none in two cases: nothing visible was found to measure, or the extent is under one unit
// in width or height, which Calculate refuses.
std::optional<PidExportParameters> SorviPidToPdfExecuter::CalculatePdfExportParameters(
    const SorviPidView& view) {
    // Measured now, not taken from the first fit: items added or moved since then count too.
    SorviPidUtilities::WorldBounds bounds;
    if (const SorviPidElementContainer* container = view.ElementContainer) {
        container->AddBoundsOfAll(bounds);
    }
    if (const auto* items = view.GetComponent<sketch::SorviPidSketchItems>()) {
        for (const sketch::BaseSketchItem* item : items->Items()) {
            // The test covers the whole hierarchy, so an item under a hidden parent is left out as
            // well.
            if (item == nullptr || item->isDestroyed() || !item->sceneObject().activeInHierarchy()) {
                continue;
            }
            // What is drawn of it: its lines and its texts.
            for (const SorviPidLinePath* part : item->GetComponentsInChildren<SorviPidLinePath>()) {
                bounds.Add(*part);
            }
            for (const engine::TextGraphic* text : item->GetComponentsInChildren<engine::TextGraphic>()) {
                bounds.Add(*text);
            }
        }
    }
    const auto extent = bounds.Rect();
    return extent ? PidExportParameters::Calculate(*extent) : std::nullopt;
}

std::string SorviPidToPdfExecuter::WriteFile(const std::string& path,
                                             const std::vector<std::uint8_t>& bytes) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    fs::path part = target;
    // The suffix is appended to the full name, "plan.pdf" becoming "plan.pdf.part". Both names lie
    // in the same folder, so the rename below stays within one file system.
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) {
            // Read at once, as a later library call may change errno.
            return std::strerror(errno);
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed by hand before the test, because buffered bytes may reach the disk only now and a
        // full disk would show up here. The destructor would swallow that failure.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(part, ignored);
            return "the file could not be written completely";
        }
    }
    std::error_code error;
    // Puts the finished file in place in one step; until here an older file under the target name
    // is untouched.
    fs::rename(part, target, error);
    if (error) {
        fs::remove(part, error);
        return error.message();
    }
    return {};
}

void SorviPidToPdfExecuter::Finish() {
    if (_finished) {
        return;
    }
    // Set before any work, so that a second call returns at once and the callback cannot run
    // twice.
    _finished = true;
    SorviPidController* viewer = _controller.Get();
    // Done on every way out, with a null repository when the viewer has gone.
    ColorModeManager::SetCurrentColorMode(ColorModeManager::ColorModes::Default,
                                          viewer != nullptr ? viewer->Repository() : nullptr);
    if (auto* progress = Progress()) {
        progress->Hide();
    }
    _isRunning = false;
    _isFinished = true;
    if (_successCallback) {
        // The callback may drop the last reference to this job.
        const Callback callback = std::move(_successCallback);
        const std::vector<SorviPidToPdfResult> results = _results;
        callback(results);
    }
}

core::Routine SorviPidToPdfExecuter::Execute() {
    // Declared first, so it is destroyed last: the sheet routine's object, local to the loop, has
    // gone before Finish runs.
    FinishOnExit onExit{[this] { Finish(); }};
    SorviPidController* controller = _controller.Get();
    ViewLoadManager* loader = controller != nullptr ? controller->ViewLoadManager() : nullptr;
    const std::shared_ptr<DrawingElement> remembered = loader != nullptr ? loader->Current() : nullptr;
    _isRunning = true;
    // One entry per input, made up front. The loop hands out references into this vector, so it
    // must not grow or shrink while sheets are processed. Sheets not reached when the job is
    // stopped early keep Succeeded at false with an empty Error.
    _results.assign(_input.size(), SorviPidToPdfResult{});
    for (std::size_t i = 0; i < _input.size(); ++i) {
        const SorviPidToPdfInput& input = _input[i];
        SorviPidToPdfResult& result = _results[i];
        result.OutputPath = input.LegacyOutputPath;
        result.DisplayName =
            input.Drawing != nullptr ? input.Drawing->DisplayName.value_or(std::string()) : std::string();
        // Stepped here, one step a frame: a job's routine yields nothing but null.
        core::Routine sheet = ProcessToPdf(input, result);
        while (sheet.Step()) {
            co_yield nullptr;
        }
        // Counts failed sheets too, since it is the position in the list that the next progress
        // text shows.
        ++_pidsProcessed;
        controller = _controller.Get();
        // Views opened for the export are put away again; the sheet that was current before the
        // job is spared. Sheets are compared by pointer, not by name.
        if (controller != nullptr && input.Drawing != nullptr && input.Drawing != remembered) {
            for (SorviPidView* view : controller->GetLoadedViews()) {
                if (view->Drawing() == input.Drawing) {
                    view->DeActivateContainer(false);
                }
            }
        }
    }
    // The viewer may have gone with its package while the sheets were drawn.
    if (remembered != nullptr && loader != nullptr && _controller.Get() != nullptr) {
        co_yield nullptr;
        // Asked again because the viewer may go during the frame just yielded.
        if (SorviPidController* still = _controller.Get()) {
            still->ViewLoadManager()->OpenPid(remembered, {}, std::nullopt);
        }
    }
}

// Both parameters are references kept across yields, so the caller must keep the two objects alive
// until the routine ends. Execute passes elements of its own vectors.
core::Routine SorviPidToPdfExecuter::ProcessToPdf(const SorviPidToPdfInput& input,
                                                  SorviPidToPdfResult& result) {
    const auto fail = [&result, &input](const std::string& cause) {
        result.Succeeded = false;
        result.Error = cause;
        core::Logger().LogError(
            (input.LegacyOutputPath.empty() ? result.DisplayName : input.LegacyOutputPath) +
            ": Failed writing pdf - " + cause);
    };
    const int all = static_cast<int>(_input.size());
    // The progress display is asked for anew at each use, as the getter may give null at any time.
    // For the second of four sheets this shows 2 and 4 in the text and a bar at 0.5.
    if (auto* progress = Progress()) {
        progress->Show(Format(TermOf(_controller, ExportingTerm), std::to_string(_pidsProcessed + 1),
                              std::to_string(all)),
                       static_cast<float>(_pidsProcessed + 1) / static_cast<float>(std::max(1, all)));
    }
    co_yield nullptr;
    SorviPidController* controller = _controller.Get();
    ViewLoadManager* loader = controller != nullptr ? controller->ViewLoadManager() : nullptr;
    if (loader == nullptr || input.Drawing == nullptr) {
        fail("no P&ID viewer or no sheet");
        co_return;
    }
    // Shared with the callback by value, so a callback that comes after this routine has ended
    // still writes to a living flag.
    auto opened = std::make_shared<bool>(false);
    loader->OpenPid(
        input.Drawing, [opened] { *opened = true; }, false);
    // The opening's callbacks run once its view is made; a failed download never calls them.
    for (int frames = 0; !*opened; ++frames) {
        // The viewer is tested first, so the loader is not asked once the viewer has gone. The
        // loading state counts from the fourth pass on, which gives the opening three frames to
        // begin; after that, a sheet neither opened nor loading is given up.
        if (_controller.Get() == nullptr || (frames > 2 && !loader->IsPidCurrentlyLoading(input.Drawing))) {
            break;
        }
        co_yield nullptr;
    }
    controller = _controller.Get();
    engine::Ref<SorviPidView> view = controller != nullptr ? controller->CurrentView() : nullptr;
    // Another sheet may have become current during the wait, hence the comparison with the
    // requested one.
    if (!*opened || view.Get() == nullptr || view->Drawing() != input.Drawing) {
        fail("the sheet could not be opened");
        co_return;
    }
    if (view->ZoomHandler == nullptr) {
        fail("the sheet has no view to draw");
        co_return;
    }
    const auto parameters = CalculatePdfExportParameters(*view);
    if (!parameters) {
        fail("the sheet is empty");
        co_return;
    }
    std::vector<std::uint8_t> bytes;
    try {
        SheetPdfWriter writer(*view, *parameters);
        const std::size_t total = writer.Portions();
        for (std::size_t done = 0; done < total; ++done) {
            if (auto* progress = Progress()) {
                // Starts again at 0 for each sheet: four portions show 0, 0.25, 0.5 and 0.75.
                progress->SetProgress(static_cast<float>(done) / static_cast<float>(total));
            }
            writer.PaintNext();
            co_yield nullptr;
            // The writer was built on this view, so it must not paint again once the view has
            // gone.
            if (view.Get() == nullptr) {
                fail("the sheet was closed during the export");
                co_return;
            }
        }
        bytes = writer.Finish();
    } catch (const std::exception& error) {
        fail(error.what());
        co_return;
    }
    if (!input.LegacyOutputPath.empty()) {
        const std::string error = WriteFile(input.LegacyOutputPath, bytes);
        if (!error.empty()) {
            fail(error);
            co_return;
        }
    }
    // Set before the result action runs and after the file, if one was asked for, is in place; a
    // failed write never reaches the action.
    result.Succeeded = true;
    if (input.Result) {
        input.Result(bytes);
    }
    co_yield nullptr;
}

}  // namespace qzr::pid
