#include "attributes/tree/AttributeTreeRepository.h"

#include <algorithm>

#include "attributes/keys_and_sets/AttributeSetLoader.h"
#include "attributes/sets/CachedSplittedPathAttributeSet.h"
#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InitializationObserver.h"
#include "core/text/Utf8.h"
#include "model/elements/MasterElementStorage.h"
#include "shared/collections/Slices.h"

namespace qzr::attributes {

namespace {

constexpr std::string_view NullText = "NULL";
// Folders of at most this many children are grouped on the main thread, within about a millisecond.
constexpr std::int32_t InlineFolderSize = 16 * 1024;
// A large folder's values are looked up in slices of at least this many elements, one per thread.
constexpr std::size_t SliceSize = 64 * 1024;

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    const auto tail = text.substr(text.size() - suffix.size());
    // A cut inside a character is no match.
    return (tail.empty() || (static_cast<unsigned char>(tail.front()) & 0xC0) != 0x80) &&
           core::Utf8::EqualsIgnoreCase(tail, suffix);
}

bool IsPathAttribute(std::string_view name) {
    return EndsWithIgnoreCase(name, "path");
}

// The first key that ends with the name and "_sort" (any letter case), or none.
std::optional<std::string> SortAttributeOf(IAttributeKeyRepository& keys, const std::string& name) {
    const std::string suffix = name + "_sort";
    const KeyList allKeys = keys.AllAttributeKeysList();
    for (const auto& key : *allKeys) {
        if (EndsWithIgnoreCase(key, suffix)) {
            return key;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string AttributeNodeIdentifier::ToString() const {
    return (NodeType == AttributeNodeType::Folder ? "Folder " : "Element ") + std::to_string(_id);
}

bool AttributeTreeRepository::AttributeSetHandler::IsAttributeNameRequested(const std::string* name) {
    _attributeSetCache->BeginInitialization(name ? *name : std::string());
    return true;
}

void AttributeTreeRepository::AttributeSetHandler::HandleAttributeValue(
    const std::string*, const std::string* value, const std::vector<ElementIdentifier>& elements) {
    _attributeSetCache->AddValueText(value, elements);
}

AttributeTreeRepository::AttributeTreeRepository(core::ExecutionController& executor,
                                                 const core::IFrameUtils* frameUtils)
    : _executor(executor), _frameUtils(frameUtils) {
    core::InitializationObserver::Observe<model::elements::MasterElementStorage>(
        [this](model::elements::MasterElementStorage* master) {
            _elementStorage = &master->GetThreeDElementStorage();
            // Sets read for the model before are not this one's. A read under way runs to its end (the
            // set loader must not be stopped half-way), into a set that nobody takes.
            _reads.clear();
            const auto count = static_cast<std::size_t>(_elementStorage->ElementsCount());
            // One array is kept for the next folder, with room for every element. The first folder that
            // is loaded makes it: until then its 16 bytes an element would only add to the start-up's
            // peak, while the model streams in.
            _folderNameForElementIdCount = count;
            _folderNameForElementIdPool = std::make_unique<core::ObjectPool<Names>>(
                1, [](Names& slots) { slots->Owned.clear(); },
                [count] {
                    auto slots = std::make_shared<NameSlots>();
                    slots->Names.resize(count);
                    return slots;
                });
        },
        _lifetime.Token());
}

// One set being read into a cache: the job holds the handler the reader fills and the cache, so both
// live as long as the read, whoever gave up waiting for it.
class AttributeTreeRepository::CacheRead final : public AttributeJob {
public:
    // The sets of the levels are read side by side, each on a worker of its own from the start: a level
    // expanded at once after the first finds its set read, or being read since the keys came, rather than
    // waiting behind the sets before it.
    CacheRead(AttributeSource source, const std::string& name, std::shared_ptr<ICachedAttributeSet> cache)
        : Cache(std::move(cache)),
          _handler(Cache),
          _loader(std::make_shared<AttributeSetLoader>(_handler, name, source, false)) {}

    core::Routine Execute() override {
        Running running(*this);
        auto load = _loader->Execute();
        while (load.Step()) {
            co_yield nullptr;
        }
    }

    const std::shared_ptr<ICachedAttributeSet> Cache;

private:
    AttributeSetHandler _handler;
    std::shared_ptr<AttributeSetLoader> _loader;
};

std::shared_ptr<AttributeTreeRepository::CacheRead> AttributeTreeRepository::StartCacheRead(
    IAttributeTree& tree, const std::string& name, bool sortSet) {
    if (const auto found = _reads.find(name); found != _reads.end()) {
        // One the executor stopped is read again.
        if (!found->second->Abort()) {
            return found->second;
        }
        _reads.erase(found);
    }
    std::shared_ptr<ICachedAttributeSet> cache;
    if (sortSet) {
        cache = std::make_shared<CachedAttributeSortIndexSet>();
    } else if (IsPathAttribute(name)) {
        cache = std::make_shared<CachedSplittedPathAttributeSet>(_elementStorage);
    } else {
        cache = std::make_shared<CachedAttributeSet>(
            _elementStorage ? static_cast<std::size_t>(_elementStorage->ElementsCount()) : 0);
    }
    auto read = std::make_shared<CacheRead>(tree.AttributeKeyRepository().Source(), name, std::move(cache));
    _executor.EnqueueJob(read);
    _reads[name] = read;
    return read;
}

core::Routine AttributeTreeRepository::LoadCache(IAttributeTree& tree, const std::string& name,
                                                 bool sortSet) {
    const auto read = StartCacheRead(tree, name, sortSet);
    while (!read->IsFinished()) {
        co_yield nullptr;
    }
    // A read the executor stopped half-way leaves nothing in the cache.
    if (read->Abort()) {
        throw base::InvalidOperationError("The attribute set [" + name + "] was not read to its end");
    }
    tree.AttributeSetCache()[name] = read->Cache;
}

void AttributeTreeRepository::ReadAhead(IAttributeTree& tree) {
    if (_elementStorage == nullptr) {
        return;
    }
    auto& keys = tree.AttributeKeyRepository();
    const auto active = keys.ActiveAttributeKeys();
    std::vector<std::pair<std::string, bool>> wanted;
    if (active) {
        for (const auto& name : *active) {
            // Only the package's own sets: the others come from stores that fill later.
            if (!keys.GetAttributeKeyInfo(name).IsModelAttribute) {
                continue;
            }
            wanted.emplace_back(name, false);
            if (auto sortName = SortAttributeOf(keys, name)) {
                wanted.emplace_back(std::move(*sortName), true);
            }
        }
    }
    std::erase_if(_reads, [&](const auto& entry) {
        return std::none_of(wanted.begin(), wanted.end(), [&](const auto& name) {
            return core::Utf8::EqualsIgnoreCase(name.first, entry.first);
        });
    });
    for (const auto& [name, sortSet] : wanted) {
        if (!tree.AttributeSetCache().contains(name)) {
            StartCacheRead(tree, name, sortSet);
        }
    }
}

bool AttributeTreeRepository::IsReadingAhead() const {
    return std::any_of(_reads.begin(), _reads.end(),
                       [](const auto& entry) { return !entry.second->IsFinished(); });
}

core::Routine AttributeTreeRepository::LoadAttribute(IAttributeTree& tree, std::int32_t attributeIndex,
                                                     std::int32_t subAttributeIndex,
                                                     AttributeNodeIdentifier folderToLoad,
                                                     ResultAction resultAction) {
    if (!_folderNameForElementIdPool) {
        throw base::InvalidOperationError("The elements of the model are not loaded");
    }
    auto& keys = tree.AttributeKeyRepository();
    const auto active = keys.ActiveAttributeKeys();
    if (attributeIndex < 0 || static_cast<std::size_t>(attributeIndex) >= active->size()) {
        throw base::ArgumentOutOfRangeError("attributeIndex");
    }
    const std::string name = (*active)[static_cast<std::size_t>(attributeIndex)];
    const auto sortName = SortAttributeOf(keys, name);
    const bool isPath = IsPathAttribute(name);

    if (!tree.AttributeSetCache().contains(name)) {
        auto load = LoadCache(tree, name, false);
        while (load.Step()) {
            co_yield nullptr;
        }
    }
    if (sortName && !tree.AttributeSetCache().contains(*sortName)) {
        auto load = LoadCache(tree, *sortName, true);
        while (load.Step()) {
            co_yield nullptr;
        }
    }
    const auto cache = tree.AttributeSetCache().at(name);
    std::shared_ptr<const CachedAttributeSortIndexSet> sortSet;
    if (sortName) {
        sortSet = std::dynamic_pointer_cast<const CachedAttributeSortIndexSet>(
            tree.AttributeSetCache().at(*sortName));
    }

    // The array goes back to the pool before the result is given, and also when a step fails.
    struct Lease {
        core::ObjectPool<Names>& Pool;
        Names Array;
        void GiveBack() {
            if (Array) {
                Pool.Store(std::move(Array));
                Array = nullptr;
            }
        }
        ~Lease() { GiveBack(); }
    } lease{*_folderNameForElementIdPool, _folderNameForElementIdPool->New()};
    if (isPath && subAttributeIndex == -1) {
        subAttributeIndex = 0;
    }

    struct Found {
        std::int32_t Matches = 0;
        bool NonNullValueFound = false;
    };
    auto found = std::make_shared<Found>();
    // A routine given up while the worker fills the array waits for it before the array goes back.
    std::shared_ptr<core::VoidAsyncJob> job;
    struct WaitForWorker {
        std::shared_ptr<core::VoidAsyncJob>& Job;
        ~WaitForWorker() {
            if (Job) {
                Job->WaitUntilDone();
            }
        }
    } waitForWorker{job};
    {
        // Only reads the folder and the cache; writes the array, which nobody else holds meanwhile.
        auto names = lease.Array;
        auto* folderTree = &tree;
        job = std::make_shared<core::VoidAsyncJob>([folderTree, folderToLoad, cache, names, subAttributeIndex,
                                                    found, modelElements = _folderNameForElementIdCount] {
            folderTree->ChildElements(folderToLoad, names->Elements);
            const auto& elements = names->Elements;
            // Sized for the whole model when the model came: a folder's names fit without new pages.
            names->Names.resize(elements.size());
            const shared::Slices slices(elements.size(), SliceSize);
            std::vector<Found> sliceFound(slices.Count());
            names->Owned.resize(slices.Count());
            slices.Run([&](std::size_t slice, std::size_t from, std::size_t to) {
                std::string copy;
                auto& owned = names->Owned[slice];
                auto& sliceMatches = sliceFound[slice];
                // The last value met that is "NULL": neighbours mostly share theirs. Once a slice has met
                // another value it looks no further.
                const std::string* lastNull = nullptr;
                for (std::size_t i = from; i < to; ++i) {
                    const auto& element = elements[i];
                    auto& name = names->Names[i];
                    name = {};
                    const std::string* value = cache->FindValue(element, subAttributeIndex);
                    if (value == nullptr) {
                        if (!cache->TryGetValue(element, subAttributeIndex, copy)) {
                            continue;
                        }
                        value = &owned.emplace_back(std::move(copy));
                    }
                    // An element outside the model's table is not grouped.
                    if (element.Id() < 0 || static_cast<std::size_t>(element.Id()) >= modelElements) {
                        continue;
                    }
                    name = *value;
                    ++sliceMatches.Matches;
                    if (!sliceMatches.NonNullValueFound && value != lastNull) {
                        if (core::Utf8::EqualsIgnoreCase(*value, NullText)) {
                            lastNull = value;
                        } else {
                            sliceMatches.NonNullValueFound = true;
                        }
                    }
                }
            });
            for (const auto& slice : sliceFound) {
                found->Matches += slice.Matches;
                found->NonNullValueFound = found->NonNullValueFound || slice.NonNullValueFound;
            }
        });
        // A small folder is read at once: a worker would cost this frame and the next more than it saves.
        if (tree.ChildCount(folderToLoad) <= InlineFolderSize) {
            job->RunOnThisThread();
        } else {
            job->Start();
        }
        while (!job->IsDone()) {
            co_yield nullptr;
        }
    }

    Result result = Result::NeedAnotherAttribute;
    if (isPath && found->Matches > 0 && !found->NonNullValueFound) {
        result = Result::NeedAnotherSubAttribute;
    } else if (found->Matches > 0 && found->NonNullValueFound) {
        result = Result::AddedFolder;
        const bool needsBreak =
            _frameUtils ? _frameUtils->FrameNeedsABreak() : core::FrameUtils::CurrentFrameNeedsABreak();
        if (needsBreak) {
            co_yield nullptr;
        }
        auto create =
            tree.CreateFolders(folderToLoad, lease.Array->Names, attributeIndex, subAttributeIndex, sortSet);
        while (create.Step()) {
            co_yield nullptr;
        }
    }
    lease.GiveBack();
    if (resultAction) {
        resultAction(result);
    }
}

}  // namespace qzr::attributes
