/*
 * Answers package conditions from the 3D element storage, either as a stream of GUIDs or as rows
 * set in a RowSet. Attribute matches run as search jobs: the job's callback queues categories in a
 * feed, and a coroutine drains the feed and pauses while it is empty. Volume matches need no job
 * and walk the boxes of all rows in one go. Rows are written directly only when the RowSet belongs
 * to the model's own storage; otherwise the GUID stream is translated by AddRowsOf. Searches
 * prepared before their streams are read run in the meantime, and each is handed to one stream.
 */
#include "packages/PackageContext.h"

#include <deque>

#include "attributes/AttributeInstaller.h"
#include "attributes/search/SearchCategory.h"
#include "attributes/search/SearchJobs.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::packages {

namespace {

// `cached` is the caller's own field. Only a found storage is kept: while there is no model, each
// call asks again, and after the first success the same pointer is returned for the repository's
// whole life.
model::elements::ElementStorage* ResolveStorage(const PackageServices& services,
                                                model::elements::ElementStorage*& cached) {
    if (cached == nullptr) {
        if (auto* master = services.Elements ? services.Elements() : nullptr) {
            cached = &master->GetThreeDElementStorage();
        }
    }
    return cached;
}

// What a search reports, read by the stream on the main thread; the search may outlive the stream.
struct SearchFeed {
    // Filled by the search's callback and emptied by HitsOf. No lock guards it, so a push and a
    // pop must not overlap.
    std::deque<std::shared_ptr<const attributes::SearchCategory>> Queue;
};

}  // namespace

// The returned generator keeps a reference to `rows`, so the set must outlive it.
base::Generator<int> AddRowsOf(ObjectStream objects, RowSet& rows) {
    const model::elements::ElementStorage* storage = rows.Storage();
    std::vector<std::int32_t> found;
    return TakeInBlocks(std::move(objects),
                        [storage, &rows, found](std::span<const core::Guid> block) mutable {
                            if (storage == nullptr) {
                                return;
                            }
                            // FindRows writes one row per GUID, so the buffer needs the block's
                            // size first. The lambda owns the buffer and reuses it from block to
                            // block, which is why it is mutable.
                            found.resize(block.size());
                            storage->FindRows(block, found);
                            // Entries of GUIDs the storage lacks are passed on like the others;
                            // leaving them out rests on Set.
                            for (const std::int32_t row : found) {
                                rows.Set(row);
                            }
                        });
}

base::Generator<int> IAttributeRepository::FindMatchingRows(std::string attribute, std::string value,
                                                            bool useWildcards, bool negate,
                                                            RowSet& rows) const {
    // Only one branch of the conditional is evaluated, so the strings are moved once. The calls
    // are virtual: a repository that supplies just the two GUID streams gets its rows from here.
    return AddRowsOf(negate ? FindNotMatchingObjects(std::move(attribute), std::move(value), useWildcards)
                            : FindMatchingObjects(std::move(attribute), std::move(value), useWildcards),
                     rows);
}

ObjectStream IGraphicsRepository::FindObjects(math::BoundsD volume, VolumeConditionMode mode) const {
    switch (mode) {
        case VolumeConditionMode::Includes:
            return FindIncludedObjects(volume);
        case VolumeConditionMode::Overlaps:
            return FindOverlappingObjects(volume);
        case VolumeConditionMode::NotIncludes:
            return FindNotIncludedObjects(volume);
        case VolumeConditionMode::NotOverlaps:
            return FindNotOverlappingObjects(volume);
    }
    // Reached when `mode` holds a number outside the enumerators, as after a cast. This method is
    // no coroutine, so the error is thrown at the call and not at the stream's first step.
    throw base::ArgumentOutOfRangeError("Unknown volume condition mode " +
                                        std::to_string(static_cast<std::int32_t>(mode)));
}

base::Generator<int> IGraphicsRepository::FindMatchingRows(math::BoundsD volume, VolumeConditionMode mode,
                                                           RowSet& rows) const {
    return AddRowsOf(FindObjects(volume, mode), rows);
}

// Both parts are shared: the executor is given the query and the query's callback holds the feed,
// so dropping this object does not pull either from under a job still running.
struct AttributeRepository::RunningSearch {
    std::shared_ptr<SearchFeed> Feed = std::make_shared<SearchFeed>();
    std::shared_ptr<attributes::SearchQuery> Query;
};

AttributeRepository::~AttributeRepository() {
    // Searches already taken have left the map and are not aborted here.
    for (auto& [key, search] : _prepared) {
        search->Query->SetAbort(true);
    }
}

model::elements::ElementStorage* AttributeRepository::ElementStorage() const {
    return ResolveStorage(_services, _elementStorage);
}

// Returns null without a storage or an executor. A search that exists therefore proves that the
// storage was found, which FindMatchingRows relies on.
std::shared_ptr<AttributeRepository::RunningSearch> AttributeRepository::StartSearch(
    const std::string& attribute, const std::string& value, bool useWildcards) const {
    auto* executor = _services.Executor ? _services.Executor() : nullptr;
    if (ElementStorage() == nullptr || executor == nullptr) {
        return nullptr;
    }
    auto search = std::make_shared<RunningSearch>();
    attributes::SearchConfiguration configuration;
    attributes::SearchRun run;
    run.ValueCollectionDisplayType =
        useWildcards ? attributes::SearchMode::UseWildcards : attributes::SearchMode::Standard;
    run.MatchClauses.push_back(std::make_shared<const attributes::MatchClause>(
        run.ValueCollectionDisplayType, std::make_shared<const attributes::NameSet>(), value));
    configuration.SearchRuns.push_back(std::move(run));
    configuration.CombineType = attributes::SearchConfiguration::CombineTypes::Or;
    // The callback captures the feed and not `search`: the search owns the query and the query
    // owns the callback, so capturing the search would close a cycle of shared pointers that is
    // never freed.
    search->Query = std::make_shared<attributes::SearchQuery>(
        attributes::OpenModelSearchServices(*executor), std::vector<std::string>{attribute},
        std::move(configuration),
        [feed = search->Feed](std::shared_ptr<attributes::SearchCategory> category) {
            // Null must stay out of the queue, because HitsOf yields null to mean a pause.
            if (category != nullptr) {
                feed->Queue.push_back(std::move(category));
            }
        },
        attributes::ProgressCallback{}, attributes::AttributeSource::Default);
    executor->EnqueueJob(search->Query);
    return search;
}

void AttributeRepository::PrepareMatch(const std::string& attribute, const std::string& value,
                                       bool useWildcards) const {
    // A search that could not start is not stored; TakeSearch then tries again when the match is
    // asked for. Preparing the same match twice stores two searches, one for each later taker.
    if (auto search = StartSearch(attribute, value, useWildcards)) {
        _prepared.emplace(SearchKey{attribute, value, useWildcards}, std::move(search));
    }
}

namespace {

// The categories of a search's hits as they come; none is a pause.
base::Generator<std::shared_ptr<const attributes::SearchCategory>> HitsOf(
    const AttributeRepository::RunningSearch& search) {
    // The generator refers to the caller's search, so the caller must hold its shared pointer
    // until the loop over the hits ends.
    SearchFeed& feed = *search.Feed;
    while (true) {
        while (!feed.Queue.empty()) {
            // The category leaves the queue before the yield, so the queue is free to take further
            // hits while the stream is suspended.
            std::shared_ptr<const attributes::SearchCategory> category = std::move(feed.Queue.front());
            feed.Queue.pop_front();
            co_yield std::move(category);
        }
        // Asked only once the queue has been emptied, so that hits still waiting are handed out
        // even when the search has already finished.
        if (search.Query->IsFinished()) {
            co_return;
        }
        co_yield nullptr;
    }
}

}  // namespace

std::shared_ptr<AttributeRepository::RunningSearch> AttributeRepository::TakeSearch(
    const std::string& attribute, const std::string& value, bool useWildcards) const {
    // lower_bound gives the first entry not less than the key, which may be another match, hence
    // the comparison. Equal keys keep their insertion order: with a match prepared twice, the
    // first two calls take those searches in turn and a third starts a new one.
    if (const auto it = _prepared.lower_bound(SearchKey{attribute, value, useWildcards});
        it != _prepared.end() && it->first == SearchKey{attribute, value, useWildcards}) {
        std::shared_ptr<RunningSearch> search = std::move(it->second);
        _prepared.erase(it);
        return search;
    }
    return StartSearch(attribute, value, useWildcards);
}

base::Generator<int> AttributeRepository::FindMatchingRows(std::string attribute, std::string value,
                                                           bool useWildcards, bool negate,
                                                           RowSet& rows) const {
    model::elements::ElementStorage* storage = ElementStorage();
    if (storage != rows.Storage()) {
        // Rows of another storage than the model's: by GUID.
        for (int step : IAttributeRepository::FindMatchingRows(std::move(attribute), std::move(value),
                                                               useWildcards, negate, rows)) {
            co_yield std::move(step);
        }
        co_return;
    }
    // The strings were moved only in the branch that returns, so they are still whole here.
    std::shared_ptr<RunningSearch> search = TakeSearch(attribute, value, useWildcards);
    // Also covers a model without storage, where `storage` is null and must not be dereferenced
    // below.
    if (search == nullptr) {
        co_return;
    }
    // The search's hits are rows of the storage already; only those it holds count, as by GUID.
    RowSet found(*storage, storage->ElementsCount());
    // Pauses once the search is under way and before its hits are needed, so a caller stepping
    // several generators can get the others started.
    co_yield 0;
    for (const auto& category : HitsOf(*search)) {
        if (category == nullptr) {
            co_yield 0;
            continue;
        }
        // Value by value, without a merged list of them all.
        for (const auto& collection : category->SearchValueCollections.GetCollectionEntries()) {
            for (const auto& [text, hits] : collection.Values()) {
                for (const auto& id : hits) {
                    // An element may be hit under several values; setting its row again changes
                    // nothing.
                    found.Set(id.Id());
                }
            }
        }
    }
    // The complement needs every hit, and a set of its own: of 4 elements with hits {1, 2} it
    // gives {0, 3}. Taken on `rows` itself, it would also flip rows that other conditions had
    // added. Until the union below, `rows` stays untouched, even if the caller stops early.
    if (negate) {
        found.Complement();
    }
    rows.UniteWith(found);
}

ObjectStream AttributeRepository::FindMatchingObjects(std::string attribute, std::string value,
                                                      bool useWildcards) const {
    std::shared_ptr<RunningSearch> search = TakeSearch(attribute, value, useWildcards);
    model::elements::ElementStorage* storage = ElementStorage();
    if (search == nullptr || storage == nullptr) {
        co_return;
    }
    co_yield std::optional<core::Guid>{};
    const std::int32_t count = storage->ElementsCount();
    for (const auto& category : HitsOf(*search)) {
        if (category == nullptr) {
            co_yield std::optional<core::Guid>{};
            continue;
        }
        for (const auto& id : category->SearchValueCollections.GetMergedIds()) {
            // Ids outside the storage's rows are dropped before they reach GetUid. Ids are merged
            // within one category only, so an element hit in two categories comes twice.
            if (id.Id() >= 0 && id.Id() < count) {
                co_yield std::optional<core::Guid>(storage->GetUid(id.Id()));
            }
        }
    }
}

ObjectStream AttributeRepository::FindNotMatchingObjects(std::string attribute, std::string value,
                                                         bool useWildcards) const {
    GuidSet matching;
    // The complement is known only after the last hit, so until then this stream passes on pauses
    // and no objects.
    for (auto&& guid : FindMatchingObjects(std::move(attribute), std::move(value), useWildcards)) {
        if (!guid) {
            co_yield std::optional<core::Guid>{};
            continue;
        }
        matching.insert(*guid);
    }
    model::elements::ElementStorage* storage = ElementStorage();
    if (storage == nullptr) {
        co_return;
    }
    for (const core::Guid& guid : storage->ElementGuids()) {
        if (!matching.contains(guid)) {
            co_yield std::optional<core::Guid>(guid);
        }
    }
}

model::elements::ElementStorage* GraphicsRepository::ElementStorage() const {
    return ResolveStorage(_services, _elementStorage);
}

bool GraphicsRepository::IncludedBoundsCriterion(const math::BoundsD& objectBounds,
                                                 const math::BoundsD& volume) {
    // Boxes lie along the axes, so with both extreme corners inside the whole box is inside.
    return volume.Contains(objectBounds.Min()) && volume.Contains(objectBounds.Max());
}

bool GraphicsRepository::OverlappingBoundsCriterion(const math::BoundsD& objectBounds,
                                                    const math::BoundsD& volume) {
    return volume.Intersects(objectBounds);
}

std::optional<math::BoundsD> GraphicsRepository::GetObjectBounds(const core::Guid& objectId) const {
    model::elements::ElementStorage* storage = ElementStorage();
    model::elements::ElementIdentifier id;
    // No bounds are returned for a GUID the storage does not know, nor without a model.
    if (storage == nullptr || !storage->TryGetElementStorageIdentifier(objectId, id)) {
        return std::nullopt;
    }
    return math::Extensions::ToLargeEngineeringCoordinates(storage->GetBounds(id.Id()));
}

template <typename Take>
void GraphicsRepository::ForEachRow(math::BoundsD volume, BoundsCriterion criterion, bool negate,
                                    Take&& take) const {
    model::elements::ElementStorage* storage = ElementStorage();
    if (storage == nullptr) {
        return;
    }
    // The volume takes the same way through the scene's coordinates as the objects' boxes.
    const math::BoundsD rounded =
        math::Extensions::ToLargeEngineeringCoordinates(math::Extensions::ToSmallAppCoordinates(volume));
    // The conversion of every box, with the model's offset read once for the walk.
    const math::Vector3D offset = math::Extensions::GeometryTranslation().value_or(math::Vector3D::Zero);
    // The offset moves the center only, since a size is a difference and does not shift. With
    // offset 3, a box of center 10 and size 4 becomes center 7 and size 4, before the conversion
    // of the axes.
    const auto engineering = [&](const math::types::Bounds& scene) {
        const math::Vector3D center = math::Extensions::ToVector3D(scene.center) - offset;
        const math::Vector3D size = math::Extensions::ToVector3D(scene.size());
        return math::BoundsD(math::Extensions::ToEngineeringCoordinates(center),
                             math::Extensions::ToEngineeringCoordinates(size));
    };
    const std::int32_t count = storage->ElementsCount();
    for (std::int32_t index = 0; index < count; ++index) {
        const math::BoundsD box = engineering(storage->GetBounds(index));
        // Comparing with `negate` inverts the test when it is set: a row is taken if the criterion
        // holds and `negate` is false, or if it fails and `negate` is true.
        if (criterion(box, rounded) != negate) {
            take(index);
        }
    }
}

ObjectStream GraphicsRepository::BuildResult(math::BoundsD volume, BoundsCriterion criterion,
                                             bool negate) const {
    model::elements::ElementStorage* storage = ElementStorage();
    if (storage == nullptr) {
        co_return;
    }
    // Rows are gathered first because the walk hands them to a lambda, and a co_yield inside that
    // lambda could not yield from this coroutine. The whole walk thus runs before the first object
    // comes out.
    std::vector<std::int32_t> rows;
    ForEachRow(volume, criterion, negate, [&](std::int32_t row) { rows.push_back(row); });
    for (const std::int32_t row : rows) {
        co_yield std::optional<core::Guid>(storage->GetUid(row));
    }
}

base::Generator<int> GraphicsRepository::FindMatchingRows(math::BoundsD volume, VolumeConditionMode mode,
                                                          RowSet& rows) const {
    // A row number has meaning only in its own storage, so rows of another one are found through
    // GUIDs.
    if (ElementStorage() == nullptr || ElementStorage() != rows.Storage()) {
        for (int step : IGraphicsRepository::FindMatchingRows(volume, mode, rows)) {
            co_yield std::move(step);
        }
        co_return;
    }
    // The four modes split into a criterion and its inversion: NotOverlaps sets both flags and so
    // runs the overlap test negated.
    const bool overlap = mode == VolumeConditionMode::Overlaps || mode == VolumeConditionMode::NotOverlaps;
    const bool negate = mode == VolumeConditionMode::NotIncludes || mode == VolumeConditionMode::NotOverlaps;
    ForEachRow(volume, overlap ? &OverlappingBoundsCriterion : &IncludedBoundsCriterion, negate,
               [&](std::int32_t row) { rows.Set(row); });
    // The one pause comes after the walk, when all rows are already set.
    co_yield 0;
}

ObjectStream GraphicsRepository::FindOverlappingObjects(math::BoundsD volume) const {
    return BuildResult(volume, &OverlappingBoundsCriterion, false);
}
ObjectStream GraphicsRepository::FindNotOverlappingObjects(math::BoundsD volume) const {
    return BuildResult(volume, &OverlappingBoundsCriterion, true);
}
ObjectStream GraphicsRepository::FindIncludedObjects(math::BoundsD volume) const {
    return BuildResult(volume, &IncludedBoundsCriterion, false);
}
// Not the same as lying outside: for a volume from 0 to 10, a box from 8 to 12 is found here and
// by FindOverlappingObjects too.
ObjectStream GraphicsRepository::FindNotIncludedObjects(math::BoundsD volume) const {
    return BuildResult(volume, &IncludedBoundsCriterion, true);
}

PackageContext::PackageContext(const PackageServices& services)
    : _attributes(std::make_unique<packages::AttributeRepository>(services)),
      _graphics(std::make_unique<packages::GraphicsRepository>(services)) {
    if (auto* master = services.Elements ? services.Elements() : nullptr) {
        const model::elements::ElementStorage& storage = master->GetThreeDElementStorage();
        // If two rows shared a GUID, a set of rows would hold two entries where a set of GUIDs
        // holds one. `_rowStorage` then stays null and the evaluation works with GUIDs.
        if (storage.GuidsAreUnique()) {
            _rowStorage = &storage;
        }
    }
}

void PackageContext::AddWarning(const std::string& text) {
    core::Logger().LogWarning(text);
}
void PackageContext::AddError(const std::string& text) {
    core::Logger().LogError(text);
}

}  // namespace qzr::packages
