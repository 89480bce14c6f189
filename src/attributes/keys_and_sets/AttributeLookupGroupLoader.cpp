/*
 * Collects the attribute values of a set of elements from lookup group files. The requested
 * elements are first sorted by group; then the groups are loaded one after another through the
 * file cache, and the tables found are copied into one shared result, to which changeable and
 * custom values are added at the end. Execute drives this as a coroutine and steps the inner
 * routines itself. Small steps run at once and larger ones on a worker, which is why the data they
 * use is mostly held by shared pointers. A download is started with BeginDownload and stepped with
 * MoveNext until that returns false; only then is its group read.
 */
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"

#include <unordered_map>

#include "attributes/keys_and_sets/AttributeServices.h"
#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/TypeName.h"
#include "model/files/AttributeStores.h"
#include "model/files/ZipUtils.h"
#include "platform/cache/FileCacheManager.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::attributes {

using model::elements::ElementSource;

namespace {

// Group number to the requested elements in it, groups in the order first met.
using GroupedElements = std::vector<std::pair<std::int32_t, std::vector<ElementIdentifier>>>;

// A selection of a few objects is looked up at once: a worker would cost more in waiting for a thread
// than the look-ups themselves. Larger work goes to a worker, frame by frame.
constexpr std::size_t InlineElements = 256;
// Likewise a lookup-group file of up to this many bytes is read at once.
constexpr std::int64_t InlineDecodeBytes = 64 * 1024;

// The count of elements stands for the amount of work: 256 elements are handled at once, 257 start
// a job, and the routine yields until it is done. The work is moved into the job, so it should own
// what it uses and not refer to the caller's locals.
core::Routine RunWork(std::size_t elements, std::function<void()> work) {
    if (elements <= InlineElements) {
        work();
        co_return;
    }
    auto job = std::make_shared<core::VoidAsyncJob>(std::move(work));
    job->Start();
    while (!job->IsDone()) {
        co_yield nullptr;
    }
}

// Has two outputs. `groups` receives the elements for which a file must be loaded, and `result`
// receives an empty entry for each accepted element, so that one without values still appears.
// Elements passed over by a `continue` without an entry, such as a Sketch of the Default source,
// appear in neither.
void FindGroups(model::elements::MasterElementStorage& master, const model::ModelFilePathProvider& paths,
                AttributeSource source, const std::vector<ElementIdentifier>& requested, LookupResult& result,
                GroupedElements& groups) {
    // Maps a group number to its index in `groups`. An index stays valid when the vector grows,
    // where a pointer or reference to an entry would not.
    std::unordered_map<std::int32_t, std::size_t> positions;
    auto& storage = master.GetThreeDElementStorage();
    const bool hasGroups = paths.HasAttributeLookupGroups(source);
    for (const auto& element : requested) {
        const auto kind = element.Source;
        if (source == AttributeSource::Default &&
            (kind == ElementSource::Sketch || kind == ElementSource::Spraying ||
             kind == ElementSource::PointOfInterest)) {
            continue;
        }
        if (source == AttributeSource::SorviPid && kind == ElementSource::SorviPidSketch) {
            continue;
        }
        // There is no file to load for such a source, but the element still gets its entry in the
        // result.
        if (!hasGroups) {
            result.try_emplace(element);
            continue;
        }
        core::Guid uid;
        if (source == AttributeSource::Default) {
            // Identifiers from outside are checked before they index the storage.
            if (kind != ElementSource::ThreeD || element.Id() < 0 ||
                element.Id() >= storage.ElementsCount()) {
                continue;
            }
            uid = storage.GetUid(element.Id());
        } else {
            uid = master.GetUid(element);
        }
        const auto group = paths.GetAttributeLookupGroupIndex(source, uid);
        // Offers the next free index and gets the old one back if the group was met before.
        // Elements in groups 7, 3, 7 give group 7 index 0 and group 3 index 1, with the first and
        // third elements together under 7.
        auto [it, added] = positions.try_emplace(group, groups.size());
        if (added) {
            groups.emplace_back(group, std::vector<ElementIdentifier>{});
        }
        groups[it->second].second.push_back(element);
        result.try_emplace(element);
    }
}

void CopyValues(const model::AttributeLookupGroup& group, const std::vector<ElementIdentifier>& members,
                LookupResult& result) {
    for (const auto& element : members) {
        const auto* table = group.Find(element);
        // The group holds nothing for this element, whose entry stays as FindGroups made it.
        if (!table) {
            continue;
        }
        auto& values = result[element];
        for (const auto& [name, value] : *table) {
            values.insert_or_assign(name, value);
        }
    }
}

}  // namespace

AttributeLookupGroupDownload::AttributeLookupGroupDownload(platform::RequestPath lookupGroupPath,
                                                           AttributeSource attributeSource)
    : _fileDownloaderFactory(AttributeServices::Downloaders()),
      _lookupGroupPath(std::make_shared<platform::RequestPath>(std::move(lookupGroupPath))),
      _attributeSource(attributeSource) {}

void AttributeLookupGroupDownload::BeginDownload() {
    using Manager = platform::FileCacheManager;
    // The cache is registered by the first download and shared by later ones. Registering a new
    // one each time would start with no cached groups.
    if (!Manager::GetFileCache<model::AttributeLookupGroup>()) {
        Manager::RegisterFileCache(
            std::make_shared<platform::FileCache<model::AttributeLookupGroup>>(CachedGroups));
    }
    // The stores are taken here, on the main thread; the worker only reads them.
    const auto stores = model::AttributeStores::FromServices();
    const auto source = _attributeSource;
    // The decoder captures copies of the stores and the source and not `this`, so it does not
    // depend on the download object.
    Manager::Decoder<model::AttributeLookupGroup> decode =
        [stores,
         source](shared::ChunkedData data) -> base::Generator<std::shared_ptr<model::AttributeLookupGroup>> {
        // The outer pointer is a slot shared by the decoder and the work, which may run on another
        // thread; the inner one is the group and stays null if reading fails.
        auto result = std::make_shared<std::shared_ptr<model::AttributeLookupGroup>>();
        auto read = [data, stores, source, result] {
            auto stream = model::ZipUtils::Unzip(std::make_shared<shared::ChunkedStream>(data));
            const auto bytes = stream->ReadToEnd();
            stream->Close();
            *result = std::make_shared<model::AttributeLookupGroup>(
                model::AttributeLookupGroupDeserializer::Deserialize(std::span<const std::uint8_t>(bytes),
                                                                     source, stores));
        };
        // This is the length of the packed data, not of what it unpacks to, and exactly 65536
        // bytes still counts as small.
        if (data && data->Length <= InlineDecodeBytes) {
            // A file as small as a group usually is takes less time to read than a worker takes to start.
            try {
                // Without a worker an exception would leave the decoder itself. Here it is logged
                // and the slot stays null, so the group counts as one that could not be read.
                read();
            } catch (const std::exception& error) {
                core::Logger().LogError(core::TypeName(typeid(error)) + ": " + error.what());
            }
        } else {
            auto job = std::make_shared<core::VoidAsyncJob>(std::move(read));
            job->Start();
            while (!job->IsDone()) {
                co_yield nullptr;
            }
        }
        // The yields before this one are null and only pass the time until the job is done; this
        // one hands over the group, or null.
        co_yield std::move(*result);
    };
    // The callback writes through `this`, so the download object must stay where it is while it is
    // being stepped.
    _loader.emplace(Manager::DownloadAndCacheFile<model::AttributeLookupGroup>(
        _fileDownloaderFactory, _lookupGroupPath, std::move(decode),
        [this](std::shared_ptr<model::AttributeLookupGroup> group) {
            _attributeLookupGroup = std::move(group);
        }));
}

bool AttributeLookupGroupDownload::MoveNext() {
    // Covers a call before BeginDownload as well as one after the end.
    if (!_loader) {
        return false;
    }
    if (!_loader->Step()) {
        // The finished routine is dropped, so that a further call returns false and does not step
        // it again.
        _loader.reset();
        return false;
    }
    return true;
}

// The services are looked up once, here, so they must be registered before a loader is created.
// The key repository is held by reference and the element storage by bare pointer; both have to
// outlive the loader.
AttributeLookupGroupLoader::AttributeLookupGroupLoader(AttributeSource source)
    : _attributeKeyRepository(AttributeServices::Keys()[source]),
      _modelFilePathProvider(AttributeServices::Paths()),
      _attributeSource(source),
      _masterElementStorage(AttributeServices::Elements()) {}

AttributeLookupGroupLoader::AttributeLookupGroupLoader(SingleResultCallback resultAction,
                                                       const ElementIdentifier& element,
                                                       AttributeSource source, bool includeCustomAttributes)
    : AttributeLookupGroupLoader(source) {
    _selectedObjectIds = {element};
    _includeCustomAttributes = includeCustomAttributes;
    // Adapts the callback for one element to the one for a whole result. An empty result, as when
    // the source has no attribute keys, does not reach the caller's callback at all.
    _resultAction = [resultAction = std::move(resultAction)](LookupResult result) {
        if (!result.empty() && resultAction) {
            auto& first = *result.begin();
            resultAction(first.first, std::move(first.second));
        }
    };
}

AttributeLookupGroupLoader::AttributeLookupGroupLoader(ResultCallback resultAction,
                                                       std::vector<ElementIdentifier> selectedObjectIds,
                                                       AttributeSource source, bool includeCustomAttributes,
                                                       bool supplementChangeableAttributes)
    : AttributeLookupGroupLoader(source) {
    _resultAction = std::move(resultAction);
    // A set: each element once, in the order first given.
    std::unordered_set<ElementIdentifier> seen;
    for (const auto& element : selectedObjectIds) {
        if (seen.insert(element).second) {
            _selectedObjectIds.push_back(element);
        }
    }
    _includeCustomAttributes = includeCustomAttributes;
    if (supplementChangeableAttributes) {
        // Without this flag the list stays empty, as it does for the constructor that takes a
        // single element.
        _additionalRepositories = AttributeServices::ChangeableAttributes()[source].Repositories();
    }
}

core::Routine AttributeLookupGroupLoader::Execute() {
    Running running(*this);
    auto result = std::make_shared<LookupResult>();
    // With no attribute keys nothing is loaded, and the result callback gets an empty map. The
    // element storage is required only past this check.
    if (!_attributeKeyRepository.AllAttributeKeysList()->empty()) {
        if (!_masterElementStorage) {
            throw base::InvalidOperationError("The elements of the model are not loaded");
        }
        // Group number to the requested elements in it, groups in the order first met.
        auto groups = std::make_shared<GroupedElements>();
        {
            // Copied into locals so that the work does not capture `this`. The storage is still a
            // bare pointer and must last until the worker is done.
            auto* master = _masterElementStorage;
            auto paths = _modelFilePathProvider;
            const auto source = _attributeSource;
            // The worker holds its own copy of the selection: the loader may go while it runs.
            auto requested = std::make_shared<const std::vector<ElementIdentifier>>(_selectedObjectIds);
            // Stepped here: a job yields plain steps only.
            auto find = RunWork(requested->size(), [master, paths, source, requested, result, groups] {
                FindGroups(*master, *paths, source, *requested, *result, *groups);
            });
            while (find.Step()) {
                co_yield nullptr;
            }
        }
        for (std::size_t index = 0; index < groups->size(); ++index) {
            const std::int32_t group = (*groups)[index].first;
            // An abort is noticed between groups and before the final callback, not in the middle
            // of a download. An aborted job ends without calling the callback.
            if (Abort()) {
                co_return;
            }
            AttributeLookupGroupDownload download(
                _modelFilePathProvider->GetAttributeLookupGroupFilePath(_attributeSource, group),
                _attributeSource);
            download.BeginDownload();
            while (download.MoveNext()) {
                co_yield nullptr;
            }
            auto loaded = download.AttributeLookupGroup();
            // A group that could not be loaded does not stop the others; its elements keep their
            // empty entries.
            if (!loaded) {
                continue;
            }
            // The size of the whole selection decides here, not that of the group: with 300
            // elements selected, even a group with one of them is copied on a worker.
            auto copy = RunWork(_selectedObjectIds.size(), [loaded, groups, index, result] {
                CopyValues(*loaded, (*groups)[index].second, *result);
            });
            while (copy.Step()) {
                co_yield nullptr;
            }
        }
        // Only the requested elements take changeable values.
        const ElementFilter requested(_selectedObjectIds.begin(), _selectedObjectIds.end());
        // No worker uses the result any more at this point, so it can be changed in place here.
        AttributeUtils::AppendChangeableAttributes(*result, _additionalRepositories, &requested);
        if (_includeCustomAttributes) {
            AttributeUtils::AppendCustomAttributes(*result, _attributeKeyRepository);
        }
    }
    // Asked again because an abort may have come during the last group. The map can be moved out,
    // since the work that shared it has finished.
    if (!Abort() && _resultAction) {
        _resultAction(std::move(*result));
    }
}

}  // namespace qzr::attributes
