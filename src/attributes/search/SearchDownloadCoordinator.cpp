#include "attributes/search/SearchDownloadCoordinator.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <unordered_set>

#include "attributes/search/MatchWorkers.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"

namespace qzr::attributes {

namespace {

[[noreturn]] void WrongStart(bool deserializes) {
    throw base::NotSupportedError(deserializes ? "This data provider delivers through a deserialize handler"
                                               : "This data provider does not deserialize");
}

// Steps a routine unless it waits for work that is not done yet; false once it has ended.
bool StepWhenDue(core::Routine& routine) {
    const auto& wait = routine.Pending();
    if (wait.Kind == core::YieldKind::Until && wait.IsReady && !wait.IsReady()) {
        return true;
    }
    return routine.Step();
}

// The size of a set file of a package on this machine; none for a file fetched from elsewhere.
std::optional<std::uintmax_t> LocalFileSize(const platform::RequestPath& path) {
    if (!path.IsFileScheme() || !path.HttpRequestOptions || !path.HttpRequestOptions->Uri ||
        !path.HttpRequestOptions->Uri->IsFile()) {
        return std::nullopt;
    }
    std::error_code error;
    const auto size = std::filesystem::file_size(path.HttpRequestOptions->Uri->LocalPath(), error);
    if (error) {
        return std::nullopt;
    }
    return size;
}

// A category goes out as soon as its set is read, and the results list places it by its key's place in
// the search, whatever the order it comes in: so the set files are read smallest first, and the first
// hits come from the files read quickest. The other pieces keep their places. When the size of any
// file is not known (a package on a server), the files keep the order of their keys.
void ReadSmallestFilesFirst(std::vector<std::shared_ptr<IDataProvider>>& providers,
                            const model::ModelFilePathProvider& paths, AttributeSource source) {
    std::vector<std::size_t> places;
    std::vector<std::pair<std::uintmax_t, std::shared_ptr<IDataProvider>>> files;
    for (std::size_t i = 0; i < providers.size(); ++i) {
        const auto* file = dynamic_cast<const AttributeRepositoryDownload*>(providers[i].get());
        if (file == nullptr) {
            continue;
        }
        const auto size = LocalFileSize(paths.GetAttributeSetFilePath(source, file->MappingIndex()));
        if (!size) {
            return;
        }
        places.push_back(i);
        files.emplace_back(*size, providers[i]);
    }
    std::stable_sort(files.begin(), files.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < places.size(); ++i) {
        providers[places[i]] = std::move(files[i].second);
    }
}

}  // namespace

void LookupGroupDownloadProvider::BeginDownload(std::shared_ptr<model::IDeserializeHandler>) {
    WrongStart(false);
}

void AttributeRepositoryDownload::BeginDownload() {
    WrongStart(true);
}

void AttributeRepositoryDownload::BeginDownload(std::shared_ptr<model::IDeserializeHandler> handler) {
    _handler = std::move(handler);
    _loader =
        std::make_shared<AttributeSetRepositoryLoader>(*_handler, _mappingIndex, _attributeSource, true);
    _executor.EnqueueJob(_loader);
}

void AttributeSetDownload::BeginDownload() {
    WrongStart(true);
}

void AttributeSetDownload::BeginDownload(std::shared_ptr<model::IDeserializeHandler> handler) {
    _handler = std::move(handler);
    _loader = std::make_shared<AttributeSetLoader>(*_handler, _attributeName, _attributeSource, true);
    if (_keepWholeSet) {
        _loader->KeepWholeSet();
    }
    _executor.EnqueueJob(_loader);
}

void SearchDownloadCoordinator::Init(std::shared_ptr<AbstractMatchWorker> matcher,
                                     std::vector<std::shared_ptr<IDataProvider>> providers,
                                     std::int32_t maxParallelProcessed) {
    _maxParallelProcessed = maxParallelProcessed;
    _downloadQueue.assign(providers.begin(), providers.end());
    _activeDownloads.clear();
    _activeConverts.clear();
    _matcher = std::move(matcher);
    _maxSteps = static_cast<std::int32_t>(_downloadQueue.size());
    _matcher->RemainingDataProvidersToProcess = _maxSteps;
}

namespace {

const model::ModelFilePathProvider& PathsOf(const SearchServices& services) {
    const auto* paths = services.Paths();
    if (paths == nullptr) {
        throw base::InvalidOperationError("No model file path provider is registered");
    }
    return *paths;
}

core::ExecutionController& ExecutorOf(const SearchServices& services) {
    auto* executor = services.Executor();
    if (executor == nullptr) {
        throw base::InvalidOperationError("No job executor is running");
    }
    return *executor;
}

}  // namespace

void SearchDownloadCoordinator::Init(std::shared_ptr<CombinedSearchMatchWorker> matcher) {
    const auto source = matcher->Source;
    std::vector<std::shared_ptr<IDataProvider>> providers{
        std::make_shared<ChangeableAttributeLookupGroupProvider>(source, _services.ChangeableAttributes())};
    const auto* paths = &PathsOf(_services);
    if (paths->HasAttributeLookupGroups(source)) {
        for (auto& path : paths->GetAllAttributeLookupGroupFilePaths(source)) {
            providers.push_back(std::make_shared<LookupGroupDownloadProvider>(std::move(path), source));
        }
    }
    Init(std::move(matcher), std::move(providers), 4);
}

void SearchDownloadCoordinator::Init(std::shared_ptr<AttributeSetRepositoryMatchWorker> matcher) {
    const auto source = matcher->Source;
    const auto* paths = &PathsOf(_services);
    auto& executor = ExecutorOf(_services);
    const auto mapping = paths->AttributeSetMappings.find(source);
    auto* manager = _services.Keys();
    if (manager == nullptr) {
        throw base::InvalidOperationError("No attribute key manager is registered");
    }
    auto& keys = (*manager)[source];
    std::vector<std::shared_ptr<IDataProvider>> providers;
    std::unordered_set<std::int32_t> queuedFiles;
    // A search of one attribute (a package's condition, a query's) takes its set from the sets parsed
    // before, or parses it whole and keeps it; a search of many streams their files, each file once.
    const bool oneAttribute = matcher->OrderedAttributeKeys.size() == 1;
    for (const auto& name : matcher->OrderedAttributeKeys) {
        const auto info = keys.GetAttributeKeyInfo(name);
        if (info.IsCustomAttribute) {
            providers.push_back(std::make_shared<AttributeSetDownload>(executor, source, name));
        } else if (info.IsModelAttribute) {
            if (mapping == paths->AttributeSetMappings.end()) {
                continue;
            }
            if (oneAttribute && !info.IsChangeableAttribute &&
                mapping->second.AttributeSetLookup.contains(name)) {
                providers.push_back(std::make_shared<AttributeSetDownload>(executor, source, name, true));
                continue;
            }
            const auto file = mapping->second.AttributeSetLookup.find(name);
            if (file != mapping->second.AttributeSetLookup.end() && queuedFiles.insert(file->second).second) {
                providers.push_back(
                    std::make_shared<AttributeRepositoryDownload>(executor, source, file->second));
            }
        } else if (info.IsChangeableAttribute) {
            providers.push_back(std::make_shared<AttributeSetDownload>(executor, source, name));
        }
    }
    ReadSmallestFilesFirst(providers, *paths, source);
    Init(std::move(matcher), std::move(providers), _maxParallelProcessed);
}

void SearchDownloadCoordinator::SetCurrentProgressPercent(std::int32_t value) {
    if (value == _currentProgressPercent) {
        return;
    }
    _currentProgressPercent = value;
    if (_progressChanged) {
        _progressChanged(value);
    }
}

void SearchDownloadCoordinator::Finish() {
    _matcher->OnFinish();
    _isRunning = false;
    _isFinished = true;
}

core::Routine SearchDownloadCoordinator::Execute() {
    _isRunning = true;
    // However the routine ends, the job is over.
    struct Ended {
        SearchDownloadCoordinator& Job;
        ~Ended() {
            Job._isRunning = false;
            Job._isFinished = true;
        }
    } ended{*this};
    if (!_matcher) {
        throw base::InvalidOperationError("The search download coordinator was not initialised");
    }
    while (true) {
        if (_matcher->IsReady() && _activeConverts.empty()) {
            Finish();
            co_return;
        }

        // Finished downloads go to processing while a processing slot is free; the others keep their
        // download slot and are asked again next frame.
        for (auto it = _activeDownloads.begin(); it != _activeDownloads.end();) {
            if ((*it)->MoveNext() ||
                static_cast<std::int32_t>(_activeConverts.size()) >= _maxParallelProcessed) {
                ++it;
                continue;
            }
            _activeConverts.push_back(_matcher->ProcessDownloadResult(*it));
            it = _activeDownloads.erase(it);
        }

        // What the readers have finished goes out now, before the rest of its file is read.
        if (!_abort) {
            _matcher->DeliverFinishedResults();
        }

        const auto before = _activeConverts.size();
        std::erase_if(_activeConverts, [](core::Routine& convert) { return !StepWhenDue(convert); });
        if (const auto done = static_cast<std::int32_t>(before - _activeConverts.size()); done > 0) {
            _currentStep += done;
            SetCurrentProgressPercent(
                static_cast<std::int32_t>(static_cast<double>(_currentStep) / _maxSteps * 100.0));
        }

        // An abort empties the queue before more downloads could start from it.
        if (_abort) {
            _matcher->Abort = true;
            _downloadQueue.clear();
        }
        while (static_cast<std::int32_t>(_activeDownloads.size()) < _maxParallelProcessed &&
               !_downloadQueue.empty()) {
            auto provider = std::move(_downloadQueue.front());
            _downloadQueue.pop_front();
            if (provider->DeserializesData()) {
                provider->BeginDownload(_matcher->CreateDeserializationHandler());
            } else {
                provider->BeginDownload();
            }
            _activeDownloads.push_back(std::move(provider));
        }

        if (_abort && _activeDownloads.empty() && _activeConverts.empty()) {
            Finish();
            co_return;
        }
        co_yield nullptr;
    }
}

}  // namespace qzr::attributes
