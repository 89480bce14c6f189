#pragma once

// Small text files of a package or of a location the user chose (configuration files, link lists),
// read through the registered downloader factory: as a job that calls back, or as a routine that leaves
// the text behind.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/jobs/IExecutable.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"

namespace qzr::platform {

// A job for the executor. A failed download reaches the callback only as a missing text (the downloader
// reports its error itself), and only with `forceCallback`.
class FileLoader final : public core::IExecutable {
public:
    using ResultAction = std::function<void(const std::optional<std::string>&)>;

    // The factory is the registered one (a local-file downloader when none is registered).
    FileLoader(RequestPath options, ResultAction resultAction, bool forceCallback);

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }
    core::Routine Execute() override;

private:
    RequestPath _options;
    ResultAction _resultAction;
    bool _forceCallback;
    IFileDownloaderFactory* _fileDownloaderFactory;
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
};

// A routine its owner runs to the end; then Result() holds the text, or nothing when the download
// reported an error (even with some text received).
class TextFileLoader {
public:
    TextFileLoader(std::shared_ptr<IFileDownloaderFactory> downloaderFactory, RequestPath options);
    core::Routine Execute();
    const std::optional<std::string>& Result() const { return _result; }

private:
    std::shared_ptr<IFileDownloaderFactory> _downloaderFactory;
    RequestPath _options;
    std::optional<std::string> _result;
};

// What a link-file import read.
struct LinkLoaderResult {
    LinkLoaderResult(std::int32_t allLinesCount, std::int32_t succeededCount, std::int32_t skippedCount)
        : AllLinesCount(allLinesCount), SucceededCount(succeededCount), SkippedCount(skippedCount) {}

    std::int32_t AllLinesCount;
    std::int32_t SucceededCount;
    std::int32_t SkippedCount;

    // Four lines: the heading, then the lines done, the lines skipped and the total.
    std::string ToString() const;
};

}  // namespace qzr::platform
