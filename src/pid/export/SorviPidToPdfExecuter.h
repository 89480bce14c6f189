#pragma once

// The job that exports P&ID sheets to PDF files, one page a sheet, one sheet after the other: each sheet is
// opened in its view, drawn as it is shown (its colours, markers, keys) tile by tile, one tile a frame,
// and written to its file or handed to its result action. The sheet that was current is shown again at
// the end, and the colour mode goes back to the colours as shown.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/IExecutable.h"
#include "engine/scene/Ref.h"
#include "pid/export/SorviPidToPdfInput.h"

namespace qzr::pid {

class SorviPidController;
class SorviPidView;

// How the export shows its progress (the program's loading screen); nothing is shown without one.
class IPdfExportProgress {
public:
    virtual ~IPdfExportProgress() = default;
    virtual void Show(const std::string& text, float progress) = 0;
    virtual void SetProgress(float progress) = 0;
    virtual void Hide() = 0;
};

// What became of one sheet.
struct SorviPidToPdfResult {
    std::string DisplayName;
    // Empty for an export into memory.
    std::string OutputPath;
    bool Succeeded = false;
    std::string Error;
};

class SorviPidToPdfExecuter final : public core::IExecutable {
public:
    using Callback = std::function<void(const std::vector<SorviPidToPdfResult>& results)>;
    static constexpr const char* ExportingTerm = "App/PdfExport/TXT_Exporting";

    using ProgressGetter = std::function<IPdfExportProgress*()>;

    // Opens the sheets in `controller`'s views and shows its progress on what `progress` gives (none:
    // none shown); hand the job to the execution controller's job queue.
    SorviPidToPdfExecuter(engine::Ref<SorviPidController> controller, ProgressGetter progress,
                          std::vector<SorviPidToPdfInput> inputs, Callback successCallback);

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }
    core::Routine Execute() override;

    // One sheet; `result` tells how it went.
    core::Routine ProcessToPdf(const SorviPidToPdfInput& input, SorviPidToPdfResult& result);
    // The tiling of the sheet as it is shown now: its own elements and everything added to it (sketch
    // items, comments) where they stand, hidden items left out. None for an empty sheet.
    static std::optional<PidExportParameters> CalculatePdfExportParameters(const SorviPidView& view);

    const std::vector<SorviPidToPdfResult>& Results() const { return _results; }
    int PidsProcessed() const { return _pidsProcessed; }

    // Writes the bytes through a temporary file beside the target, so a failed write leaves no broken PDF;
    // the error names the file and the cause, empty on success.
    static std::string WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

private:
    void Finish();
    IPdfExportProgress* Progress() const { return _progress ? _progress() : nullptr; }

    std::vector<SorviPidToPdfInput> _input;
    std::vector<SorviPidToPdfResult> _results;
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
    bool _finished = false;
    int _pidsProcessed = 0;
    engine::Ref<SorviPidController> _controller;
    ProgressGetter _progress;
    Callback _successCallback;
};

}  // namespace qzr::pid
