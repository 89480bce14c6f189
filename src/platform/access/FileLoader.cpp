#include "platform/access/FileLoader.h"

#include <algorithm>
#include <cctype>

#include "core/services/InstanceLocator.h"
#include "platform/access/DirectFileDownloader.h"

namespace qzr::platform {

namespace {

std::shared_ptr<IFileDownloader> CreateDownloader(IFileDownloaderFactory* factory) {
    if (factory != nullptr) {
        return factory->Create();
    }
    // No package is open: a plain download, whose failure only the log and the caller see.
    return std::make_shared<DirectFileDownloader>(RequestHandlerFactory(nullptr));
}

bool IsBlank(const std::optional<std::string>& text) {
    return !text ||
           std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

}  // namespace

FileLoader::FileLoader(RequestPath options, ResultAction resultAction, bool forceCallback)
    : _options(std::move(options)),
      _resultAction(std::move(resultAction)),
      _forceCallback(forceCallback),
      _fileDownloaderFactory(core::InstanceLocator::Resolve<IFileDownloaderFactory>()) {}

core::Routine FileLoader::Execute() {
    _isRunning = true;
    bool calledBack = false;
    // Also when the callback throws: the job ends finished, and a forced callback still comes once.
    struct Finally {
        FileLoader& loader;
        bool& calledBack;
        ~Finally() {
            loader._isRunning = false;
            loader._isFinished = true;
            if (loader._forceCallback && !calledBack && loader._resultAction) {
                calledBack = true;
                try {
                    loader._resultAction(std::nullopt);
                } catch (...) {
                }
            }
        }
    } finally{*this, calledBack};

    auto downloader = CreateDownloader(_fileDownloaderFactory);
    downloader->Init(std::make_shared<RequestPath>(_options));
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    std::optional<std::string> text;
    if (downloader->Buffer()) {
        text = downloader->Text();
    }
    if (text || _forceCallback) {
        calledBack = true;
        if (_resultAction) {
            _resultAction(text);
        }
    }
}

TextFileLoader::TextFileLoader(std::shared_ptr<IFileDownloaderFactory> downloaderFactory, RequestPath options)
    : _downloaderFactory(std::move(downloaderFactory)), _options(std::move(options)) {}

core::Routine TextFileLoader::Execute() {
    auto downloader = CreateDownloader(_downloaderFactory.get());
    downloader->Init(std::make_shared<RequestPath>(_options));
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    if (IsBlank(downloader->ErrorMessage()) && downloader->Buffer()) {
        _result = downloader->Text();
    }
}

std::string LinkLoaderResult::ToString() const {
    const std::string lineBreak = "\n";
    return "Links file imported: " + lineBreak + "- " + std::to_string(SucceededCount) +
           " lines successfully " + lineBreak + "- " + std::to_string(SkippedCount) + " lines skipped. " +
           lineBreak + "Total lines " + std::to_string(AllLinesCount) + ".";
}

}  // namespace qzr::platform
