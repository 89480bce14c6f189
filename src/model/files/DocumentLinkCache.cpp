/*
 * Keeps the document links of plant elements, filled from link mappings, link sheets and saved
 * configuration. Equal links are reduced to one shared instance in a table, and each element holds
 * a set of pointers. Sheets and saved models take the same path: links are grouped by condition,
 * the search finds the elements, and the results are laid on in slices so that a large plant does
 * not hold up a frame. A mapping names its objects directly and needs no search. The routines work
 * on the cache they were started from, which has to outlive them.
 */
#include "model/files/DocumentLinkCache.h"

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/WorkerRoutine.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::model {

namespace {

// Builds the sheet line again from its parsed parts for the error log, so it may differ from the
// text that was read. A red colour of 255, 0, 0 is added as "|#FF0000"; alpha is left out.
std::string LineText(const shared::LinkParserLink& line) {
    std::string text = line.Url + "|" + line.Query + "|" + line.Name;
    if (line.Color) {
        text +=
            core::Format("|#{0:X2}{1:X2}{2:X2}", int{line.Color->r}, int{line.Color->g}, int{line.Color->b});
    }
    return text;
}

}  // namespace

// Writes name, address and condition, with null for an absent value. Source and colour are not
// written, so a link read back by FromDict has no colour and counts as UserConfig.
core::OrderedJson DocumentLinkModel::ToDict() const {
    using Json = core::OrderedJson;
    Json links = Json::array();
    const auto text = [](const std::optional<std::string>& value) {
        return value ? Json(*value) : Json(nullptr);
    };
    for (const LinkData& link : Links) {
        Json entry = Json::object();
        entry[_nameKey] = text(link.Name);
        entry[_urlKey] = text(link.OriginalUrl);
        entry[_conditionKey] = text(link.Condition);
        links.push_back(std::move(entry));
    }
    Json map = Json::object();
    map[_linksKey] = std::move(links);
    return map;
}

// Tells two outcomes apart: nullopt when the container is null, not an object or raises an error,
// and an empty model when the link list is missing or is not an array. The exception thrown for a
// bad container is caught below, so callers see a log entry and nullopt.
std::optional<DocumentLinkModel> DocumentLinkModel::FromDict(const core::OrderedJson* map) {
    try {
        if (map == nullptr || !map->is_object()) {
            throw base::ArgumentNullError("dict");
        }
        DocumentLinkModel model;
        const auto links = map->find(_linksKey);
        if (links == map->end()) {
            core::Logger().LogWarning(
                "<color=orange>DocumentLinkModel</color>: The container does not include the needed data");
            return model;
        }
        if (!links->is_array()) {
            return model;
        }
        const auto text = [](const core::OrderedJson& entry, const char* key) -> std::optional<std::string> {
            const auto found = entry.find(key);
            // A value of another type, null included, is treated as absent, so one odd field does
            // not cost the whole entry.
            return found != entry.end() && found->is_string() ? std::optional(found->get<std::string>())
                                                              : std::nullopt;
        };
        for (const auto& entry : *links) {
            if (!entry.is_object()) {
                continue;
            }
            LinkData link;
            link.Name = text(entry, _nameKey);
            link.OriginalUrl = text(entry, _urlKey);
            link.Condition = text(entry, _conditionKey);
            link.Source = LinkSource::UserConfig;
            model.Links.push_back(std::move(link));
        }
        return model;
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("DocumentLinkModel: ") + error.what());
        return std::nullopt;
    }
}

std::string LinkLoaderResult::ToString() const {
    return core::Format(
        "Links file imported: {3}- {0} lines successfully {3}- {1} lines skipped. {3}Total lines {2}.",
        SucceededCount, SkippedCount, AllLinesCount, "\n");
}

std::vector<elements::ElementIdentifier> DocumentLinkCache::ElementsWithLink() const {
    std::vector<elements::ElementIdentifier> elements;
    elements.reserve(_elementLinks.size());
    for (const auto& [element, links] : _elementLinks) {
        elements.push_back(element);
    }
    return elements;
}

// Returns a copy of the pointers, so later changes to the cache do not disturb a caller's list. An
// unknown element gives an empty list, and find is used so that asking does not add it.
std::vector<DocumentLinkCache::LinkPtr> DocumentLinkCache::GetLinks(
    const elements::ElementIdentifier& element) const {
    const auto found = _elementLinks.find(element);
    if (found == _elementLinks.end()) {
        return {};
    }
    return {found->second.begin(), found->second.end()};
}

// Finds the one shared instance for a link's value, or makes it at first use. The table is keyed
// by the value, so two equal links from different sheets get the same pointer, and adding it to an
// element's set again changes nothing.
DocumentLinkCache::LinkPtr DocumentLinkCache::Canonical(const LinkData& link) {
    auto [at, added] = _linkTable.try_emplace(link, nullptr);
    if (added) {
        at->second = std::make_shared<const LinkData>(link);
    }
    return at->second;
}

void DocumentLinkCache::AddLinks(const LinkData& link,
                                 const std::vector<elements::ElementIdentifier>& elements) {
    const auto canonical = Canonical(link);
    for (const auto& element : elements) {
        _elementLinks[element].insert(canonical);
    }
}

// Takes the pointers as given, past the table: such links are not in DistinctLinkCount or GetData.
// Null pointers are left out, so readers can dereference what GetLinks returns.
void DocumentLinkCache::AddLinks(const elements::ElementIdentifier& element,
                                 const std::vector<LinkPtr>& links) {
    auto& set = _elementLinks[element];
    for (const auto& link : links) {
        if (link) {
            set.insert(link);
        }
    }
}

// Asks the service at each call and throws when there is no storage, so a mapping cannot be
// dropped silently for want of a model.
const elements::ElementStorage& DocumentLinkCache::ThreeDElements() const {
    auto* master = _services.MasterElements ? _services.MasterElements() : nullptr;
    if (!master) {
        throw base::InvalidOperationError("No element storage to map document links onto");
    }
    return master->GetThreeDElementStorage();
}

void DocumentLinkCache::AddMappedLinks(const elements::ElementStorage& storage, const LinkMapping& mapping,
                                       const core::Guid& object, const std::vector<std::int32_t>& positions) {
    elements::ElementIdentifier element;
    // An object the loaded model does not have is passed over, and before its positions are
    // checked. A bad position is therefore reported for known objects alone.
    if (!storage.TryGetElementStorageIdentifier(object, element)) {
        return;
    }
    for (const auto position : positions) {
        if (position < 0 || static_cast<std::size_t>(position) >= mapping.Links.size()) {
            // Valid positions run from 0 to the number of links less one; with two links, 2 is
            // refused. Links of earlier positions and objects stay on, as nothing is rolled back.
            throw base::ArgumentOutOfRangeError(
                core::Format("Link position {0} is outside the {1} links of the mapping", position,
                             static_cast<std::int64_t>(mapping.Links.size())));
        }
        _elementLinks[element].insert(Canonical(mapping.Links[static_cast<std::size_t>(position)]));
    }
}

void DocumentLinkCache::AddLinks(const LinkMapping& mapping) {
    const auto& storage = ThreeDElements();
    for (const auto& [guid, positions] : mapping.Mapping) {
        AddMappedLinks(storage, mapping, guid, positions);
    }
}

core::Routine DocumentLinkCache::AddLinksInSteps(LinkMapping mapping) {
    // Room for every object of the mapping at once: growing a map of millions of elements step by step
    // would move all of them in the one step that crosses the next size.
    _elementLinks.reserve(_elementLinks.size() + mapping.Mapping.size());
    std::size_t inStep = 0;
    for (const auto& [guid, positions] : mapping.Mapping) {
        // Tested before an object is added and not after, so a mapping of exactly ObjectsPerStep
        // objects ends without an idle frame. What is counted is objects, unknown ones included,
        // and not the links they get.
        if (inStep == ObjectsPerStep) {
            co_yield nullptr;
            inStep = 0;
        }
        // Taken again each step: the storage is the loaded model's, which a frame may replace.
        AddMappedLinks(ThreeDElements(), mapping, guid, positions);
        ++inStep;
    }
    // A large plant's mapping holds a list for each of millions of objects: freeing them all would hold
    // the frame in which the routine ends, so they go on a worker.
    if (mapping.Mapping.size() > ObjectsPerStep) {
        // The reference is to the routine's own parameter, which stays in place while the routine
        // waits here. Moving it into a local of the worker's function makes the lists be freed
        // there, and leaves an emptied mapping for the routine to destroy.
        co_yield core::OnWorker([&mapping] { const LinkMapping freed = std::move(mapping); });
    }
}

core::Routine DocumentLinkCache::AddLinksInSteps(std::vector<LinkMultiSearchResult> results) {
    std::size_t inStep = 0;
    for (const auto& result : results) {
        // Done ahead of the element loop, so a link whose condition finds no element is still
        // recorded. GetData then returns it, and a saved configuration does not lose it.
        const auto canonical = Canonical(*result.Link);
        for (const auto& element : result.AffectedGuids) {
            // The count runs on across results: many links with few elements each share a frame,
            // and one link with many elements is spread over several.
            if (inStep == ObjectsPerStep) {
                co_yield nullptr;
                inStep = 0;
            }
            _elementLinks[element].insert(canonical);
            ++inStep;
        }
    }
}

// The table is emptied first, so the lookup below fails for each link and the sets become empty.
// Changing this order would keep links that are still recorded.
void DocumentLinkCache::Clear() {
    _linkTable.clear();
    for (auto it = _elementLinks.begin(); it != _elementLinks.end();) {
        std::erase_if(it->second, [this](const LinkPtr& link) {
            const auto found = _linkTable.find(*link);
            return found == _linkTable.end() || found->second != link;
        });
        // Erasing gives the next position, so the iterator is moved on by hand only when the
        // element stays.
        it = it->second.empty() ? _elementLinks.erase(it) : std::next(it);
    }
}

// The workbook is read to its end in this call, before the routine starts; the routine owns the
// parsed result and does not touch the workbook again.
void DocumentLinkCache::ParseFileContent(shared::IExcelElement& workbook, bool clear, LinkSource source,
                                         LoadedCallback callback) {
    core::ExecutionController::StartRoutine(ParseFileContentAsync(
        shared::DocumentLinkParser::ParseLinks(workbook), clear, source, std::move(callback)));
}

void DocumentLinkCache::ParseFileContent(std::string_view text, bool clear, LinkSource source,
                                         LoadedCallback callback) {
    core::ExecutionController::StartRoutine(ParseFileContentAsync(
        shared::DocumentLinkParser::ParseLinks(text), clear, source, std::move(callback)));
}

// Runs one sheet from parsed lines to the final count. Clearing comes ahead of validation, so a
// sheet without a usable line still empties the cache when clear is set.
core::Routine DocumentLinkCache::ParseFileContentAsync(shared::LinkParserResult parsed, bool clear,
                                                       LinkSource source, LoadedCallback callback) {
    if (clear) {
        Clear();
    }
    for (const auto& error : parsed.Errors) {
        core::Logger().LogError(error);
    }
    auto* search = _services.Search ? _services.Search() : nullptr;
    std::vector<LinkData> links;
    for (const auto& line : parsed.Links) {
        // Without a search no condition can be checked, so each line is logged and skipped instead
        // of being stored with no elements.
        const auto invalid = search ? search->ValidateQuery(line.Query, _attributeSource)
                                    : std::optional<std::string>("No attribute search is available");
        if (invalid) {
            core::Logger().LogError(core::Format("Error in Line '{0}': {1}.", LineText(line), *invalid));
            continue;
        }
        std::optional<SerializationModel::MaterialColor> color;
        if (line.Color) {
            color =
                SerializationModel::MaterialColor{line.Color->r, line.Color->g, line.Color->b, line.Color->a};
        }
        links.push_back(LinkData{line.Name, line.Url, line.Query, source, color});
    }
    // The search reports a condition's elements all at once: they are laid on over the frames after it.
    std::vector<LinkMultiSearchResult> results;
    co_yield LoadLinkElements(std::move(links),
                              [&](LinkMultiSearchResult result) { results.push_back(std::move(result)); });
    // One result arrives for each link the search answered, even when it found no elements. The
    // number is taken before the results are moved away, and the rest of the lines count as
    // skipped: 4 lines with 2 results give 2 skipped.
    const auto succeeded = static_cast<std::int32_t>(results.size());
    co_yield AddLinksInSteps(std::move(results));
    if (callback) {
        callback(LinkLoaderResult{parsed.AllLinesCount, succeeded, parsed.AllLinesCount - succeeded});
    }
}

// Gives the callback one result for each link while sending each distinct condition to the search
// once. Callers may pass a callback that refers to their own locals, as they wait for this routine
// to end.
core::Routine DocumentLinkCache::LoadLinkElements(std::vector<LinkData> links,
                                                  std::function<void(LinkMultiSearchResult)> callback) {
    // The links of each distinct condition, in the order of first appearance.
    std::vector<std::string> conditions;
    std::vector<std::vector<LinkPtr>> groups;
    std::unordered_map<std::string, std::size_t> groupOf;
    for (auto& link : links) {
        const auto condition = link.Condition.value_or("");
        // The next free index is offered as the group number and taken if the condition is new.
        // For two links on "Type=Pump" both get 0, so there is one condition and a group of two. A
        // missing condition counts as an empty one.
        const auto [at, added] = groupOf.try_emplace(condition, conditions.size());
        if (added) {
            conditions.push_back(condition);
            groups.emplace_back();
        }
        groups[at->second].push_back(std::make_shared<const LinkData>(std::move(link)));
    }
    if (conditions.empty()) {
        co_return;
    }
    auto* search = _services.Search ? _services.Search() : nullptr;
    if (!search) {
        for (const auto& group : groups) {
            for (const auto& link : group) {
                // With no search the links are still reported, with no elements, so that a loaded
                // configuration keeps them in the table.
                callback(LinkMultiSearchResult{link, {}});
            }
        }
        co_return;
    }
    co_yield search->Search(
        std::move(conditions), _attributeSource,
        [&groups, &callback](std::size_t condition, std::vector<elements::ElementIdentifier> found) {
            if (condition >= groups.size()) {
                return;
            }
            for (const auto& link : groups[condition]) {
                callback(LinkMultiSearchResult{link, found});
            }
        });
}

// Reads the table and not the elements, so a link on many elements appears once. With
// onlyLinksForConfig set, links from other sources are left out.
DocumentLinkModel DocumentLinkCache::GetData(bool onlyLinksForConfig) const {
    DocumentLinkModel model;
    for (const auto& [link, canonical] : _linkTable) {
        if (!onlyLinksForConfig || link.Source == LinkSource::UserConfig) {
            model.Links.push_back(link);
        }
    }
    return model;
}

void DocumentLinkCache::LoadData(DocumentLinkModel model, bool clear) {
    // The cache, model and flag are parameters and not captures: the lambda object is gone after
    // this statement, while parameters live on in the routine. The cache is passed by reference
    // and must still exist when the routine resumes.
    core::ExecutionController::StartRoutine(
        [](DocumentLinkCache& cache, DocumentLinkModel model, bool clear) -> core::Routine {
            if (clear) {
                cache.Clear();
            }
            std::vector<LinkMultiSearchResult> results;
            co_yield cache.LoadLinkElements(std::move(model.Links), [&results](LinkMultiSearchResult result) {
                results.push_back(std::move(result));
            });
            co_yield cache.AddLinksInSteps(std::move(results));
        }(*this, std::move(model), clear));
}

// Makes one cache for each of the two sources up front; no cache is made on demand later.
DocumentLinkCacheManager::DocumentLinkCacheManager(const LinkSearchServices& services) {
    for (const auto source : {AttributeSource::Default, AttributeSource::SorviPid}) {
        _caches.emplace(source, std::make_unique<DocumentLinkCache>(source, services));
    }
}

// A source without a cache is an error and does not create one, unlike the index operator of a
// standard map.
DocumentLinkCache& DocumentLinkCacheManager::operator[](AttributeSource source) {
    const auto found = _caches.find(source);
    if (found == _caches.end()) {
        throw base::KeyNotFoundError(core::Format("No document link cache for attribute source {0}",
                                                  static_cast<std::int32_t>(source)));
    }
    return *found->second;
}

}  // namespace qzr::model
