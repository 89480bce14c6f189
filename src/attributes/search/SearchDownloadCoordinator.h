#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "attributes/search/AbstractMatchWorker.h"
#include "attributes/search/IDataProvider.h"
#include "attributes/search/SearchServices.h"
#include "core/jobs/IExecutable.h"

namespace qzr::attributes {

class AttributeSetRepositoryMatchWorker;
class CombinedSearchMatchWorker;

// One attribute lookup group file of the source, through the lookup groups' file cache.
class LookupGroupDownloadProvider final : public ILookupGroupDataProvider {
public:
    LookupGroupDownloadProvider(platform::RequestPath lookupGroupPath, AttributeSource attributeSource)
        : _download(std::move(lookupGroupPath), attributeSource) {}

    bool DeserializesData() const override { return false; }
    void BeginDownload() override { _download.BeginDownload(); }
    void BeginDownload(std::shared_ptr<model::IDeserializeHandler> handler) override;
    bool MoveNext() override { return _download.MoveNext(); }
    std::shared_ptr<const model::AttributeLookupGroup> LookupGroup() const override {
        return _download.AttributeLookupGroup();
    }

private:
    AttributeLookupGroupDownload _download;
};

// Streams one attribute set repository file into the match worker's handler, changeable values
// supplemented; the read runs as a job of `executor`, which outlives the download.
class AttributeRepositoryDownload final : public IDataProvider {
public:
    AttributeRepositoryDownload(core::ExecutionController& executor, AttributeSource attributeSource,
                                std::int32_t mappingIndex)
        : _executor(executor), _attributeSource(attributeSource), _mappingIndex(mappingIndex) {}

    bool DeserializesData() const override { return true; }
    void BeginDownload() override;
    void BeginDownload(std::shared_ptr<model::IDeserializeHandler> handler) override;
    bool MoveNext() override { return _loader && !_loader->IsFinished(); }
    std::int32_t MappingIndex() const { return _mappingIndex; }

private:
    core::ExecutionController& _executor;
    std::shared_ptr<model::IDeserializeHandler> _handler;
    std::shared_ptr<AttributeSetRepositoryLoader> _loader;
    AttributeSource _attributeSource;
    std::int32_t _mappingIndex;
};

// Streams the attribute set of one name (a custom or changeable attribute, or a model attribute whose
// set is parsed whole and kept for the searches after) into the match worker's handler; the read runs as
// a job of `executor`, which outlives the download.
class AttributeSetDownload final : public IDataProvider {
public:
    AttributeSetDownload(core::ExecutionController& executor, AttributeSource attributeSource,
                         std::string attributeName, bool keepWholeSet = false)
        : _executor(executor),
          _attributeSource(attributeSource),
          _attributeName(std::move(attributeName)),
          _keepWholeSet(keepWholeSet) {}

    bool DeserializesData() const override { return true; }
    void BeginDownload() override;
    void BeginDownload(std::shared_ptr<model::IDeserializeHandler> handler) override;
    bool MoveNext() override { return _loader && !_loader->IsFinished(); }
    const std::string& AttributeName() const { return _attributeName; }

private:
    core::ExecutionController& _executor;
    std::shared_ptr<model::IDeserializeHandler> _handler;
    std::shared_ptr<AttributeSetLoader> _loader;
    AttributeSource _attributeSource;
    std::string _attributeName;
    bool _keepWholeSet = false;
};

// Fetches exactly the data a search needs, a few pieces at a time, hands each finished piece to the
// match worker, reports whole-percent progress and finishes the worker when all pieces are processed. An
// abort empties the queue and lets what is active run out first.
class SearchDownloadCoordinator final : public core::IExecutable {
public:
    using ProgressCallback = std::function<void(std::int32_t)>;

    // The pieces of the two Init forms below are read from the package `services` give, and their reads
    // run as jobs of its executor (none: those forms throw base::InvalidOperationError).
    SearchDownloadCoordinator(SearchServices services, ProgressCallback progressChanged)
        : _services(std::move(services)), _progressChanged(std::move(progressChanged)) {}

    // Every lookup group file of the source and the changeable values; four pieces at once.
    void Init(std::shared_ptr<CombinedSearchMatchWorker> matcher);
    // The attribute set files of the searched names; two pieces at once.
    void Init(std::shared_ptr<AttributeSetRepositoryMatchWorker> matcher);
    // Any worker with the pieces it needs, in order, and how many may download (and be processed) at once.
    void Init(std::shared_ptr<AbstractMatchWorker> matcher,
              std::vector<std::shared_ptr<IDataProvider>> providers, std::int32_t maxParallelProcessed);

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }
    // Winds down over further steps after an abort.
    bool HandlesAbort() const override { return true; }
    core::Routine Execute() override;

    std::int32_t CurrentProgressPercent() const { return _currentProgressPercent; }
    void SetCurrentProgressPercent(std::int32_t value);

    std::int32_t MaxParallelProcessed() const { return _maxParallelProcessed; }
    std::size_t QueuedCount() const { return _downloadQueue.size(); }
    const std::vector<std::shared_ptr<IDataProvider>>& ActiveDownloads() const { return _activeDownloads; }
    std::size_t ActiveConvertCount() const { return _activeConverts.size(); }
    std::int32_t MaxSteps() const { return _maxSteps; }

private:
    void Finish();

    SearchServices _services;
    std::int32_t _maxParallelProcessed = 2;
    std::deque<std::shared_ptr<IDataProvider>> _downloadQueue;
    std::vector<std::shared_ptr<IDataProvider>> _activeDownloads;
    std::vector<core::Routine> _activeConverts;
    std::shared_ptr<AbstractMatchWorker> _matcher;
    ProgressCallback _progressChanged;
    std::int32_t _currentStep = 0;
    std::int32_t _maxSteps = 0;
    std::int32_t _currentProgressPercent = 0;
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
};

}  // namespace qzr::attributes
