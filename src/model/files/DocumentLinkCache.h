#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/jobs/Routine.h"
#include "core/json/OrderedJsonFwd.h"
#include "model/files/AttributeSource.h"
#include "model/ids/ElementIdentifier.h"
#include "model/schema/LinkMessages.h"
#include "shared/links/DocumentLinkParser.h"

namespace qzr::shared {
class IExcelElement;
}

namespace qzr::model {

using SerializationModel::LinkData;
using SerializationModel::LinkMapping;
using SerializationModel::LinkSource;

// The attribute search as the link cache uses it: a link's condition is a search query over the
// attributes of one source. Registered in the service locator by the attribute search.
class ILinkConditionSearch {
public:
    using ResultCallback =
        std::function<void(std::size_t condition, std::vector<elements::ElementIdentifier>)>;

    virtual ~ILinkConditionSearch() = default;
    // Absent when the query is valid for the source; otherwise why not ("The Query is empty!", ...).
    virtual std::optional<std::string> ValidateQuery(const std::string& query, AttributeSource source) = 0;
    // What ValidateQuery says of each query, in their order; a search may answer a file's many
    // queries of one shape more cheaply than one at a time.
    virtual std::vector<std::optional<std::string>> ValidateQueries(
        const std::vector<std::string_view>& queries, AttributeSource source) {
        std::vector<std::optional<std::string>> messages;
        messages.reserve(queries.size());
        for (const std::string_view query : queries) {
            messages.push_back(ValidateQuery(std::string(query), source));
        }
        return messages;
    }
    // Runs all conditions as one batched search and reports, on the main thread, the elements each
    // condition selects (by its position in `conditions`); the routine ends when the search has finished.
    virtual core::Routine Search(std::vector<std::string> conditions, AttributeSource source,
                                 ResultCallback onResult) = 0;
};

// Counts of one links file load.
struct LinkLoaderResult {
    std::int32_t AllLinesCount = 0;
    std::int32_t SucceededCount = 0;
    std::int32_t SkippedCount = 0;

    std::string ToString() const;
};

struct LinkMultiSearchResult {
    std::shared_ptr<const LinkData> Link;
    std::vector<elements::ElementIdentifier> AffectedGuids;
};

// A link set for export and re-import, as a saved container holds it.
struct DocumentLinkModel {
    static constexpr const char* _linksKey = "Links";
    static constexpr const char* _nameKey = "Name";
    static constexpr const char* _urlKey = "Url";
    static constexpr const char* _conditionKey = "Condition";

    std::vector<LinkData> Links;

    // {"Links": [{"Name", "Url" (the original address), "Condition"}, ...]}; sources and colours are not
    // written.
    core::OrderedJson ToDict() const;
    // Every link read comes from the user's configuration. None (and the error logged) for no map or a map
    // that cannot be read; without "Links" a warning and no links.
    static std::optional<DocumentLinkModel> FromDict(const core::OrderedJson* map);
};

namespace elements {
class ElementStorage;
class MasterElementStorage;
}  // namespace elements

// What the link caches work with, both registered by the libraries above as they come (either getter may
// answer null): the loaded model's element storages, onto which mappings of objects are laid, and the
// attribute search that evaluates the links' conditions.
struct LinkSearchServices {
    std::function<elements::MasterElementStorage*()> MasterElements;
    std::function<ILinkConditionSearch*()> Search;
};

// The document links of the elements of one attribute source. Equal links share one instance. Main
// thread only; nothing expires, links stay until Clear.
class DocumentLinkCache {
public:
    using LinkPtr = std::shared_ptr<const LinkData>;
    struct LinkPtrHash {
        std::size_t operator()(const LinkPtr& link) const noexcept {
            return SerializationModel::LinkDataHash{}(*link);
        }
    };
    struct LinkPtrEqual {
        bool operator()(const LinkPtr& a, const LinkPtr& b) const noexcept { return *a == *b; }
    };
    using LinkSet = std::unordered_set<LinkPtr, LinkPtrHash, LinkPtrEqual>;
    using LoadedCallback = std::function<void(LinkLoaderResult)>;

    DocumentLinkCache(AttributeSource attributeSource, LinkSearchServices services)
        : _attributeSource(attributeSource), _services(std::move(services)) {}

    AttributeSource Source() const { return _attributeSource; }
    std::vector<elements::ElementIdentifier> ElementsWithLink() const;
    bool HasLinks(const elements::ElementIdentifier& element) const {
        return _elementLinks.contains(element);
    }
    std::vector<LinkPtr> GetLinks(const elements::ElementIdentifier& element) const;
    std::size_t DistinctLinkCount() const { return _linkTable.size(); }

    void AddLinks(const LinkData& link, const std::vector<elements::ElementIdentifier>& elements);
    // Added as given, not recorded as canonical links.
    void AddLinks(const elements::ElementIdentifier& element, const std::vector<LinkPtr>& links);
    // The objects of the mapping are looked up in the 3D element storage whatever the source; unknown objects
    // are skipped. A position outside the links fails with base::ArgumentOutOfRangeError; what was added
    // before stays.
    void AddLinks(const LinkMapping& mapping);
    // The same, ObjectsPerStep objects of the mapping a frame, so that the mapping of a large plant does not
    // hold the main thread for one long frame; the positions are checked as the objects are reached.
    core::Routine AddLinksInSteps(LinkMapping mapping);
    // Each link onto the elements its condition selected, ObjectsPerStep elements a frame.
    core::Routine AddLinksInSteps(std::vector<LinkMultiSearchResult> results);
    static constexpr std::size_t ObjectsPerStep = 8192;
    void Clear();

    // Parses a links sheet now and evaluates its conditions on the job executor.
    void ParseFileContent(shared::IExcelElement& workbook, bool clear, LinkSource source,
                          LoadedCallback callback);
    void ParseFileContent(std::string_view text, bool clear, LinkSource source, LoadedCallback callback);
    core::Routine ParseFileContentAsync(shared::LinkParserResult parsed, bool clear, LinkSource source,
                                        LoadedCallback callback);

    // Evaluates the conditions, each distinct text once, all in one batched search; the callback gets
    // each link of a condition with the elements it selected. Without a search every link is
    // reported with no elements.
    core::Routine LoadLinkElements(std::vector<LinkData> links,
                                   std::function<void(LinkMultiSearchResult)> callback);

    DocumentLinkModel GetData(bool onlyLinksForConfig) const;
    void LoadData(DocumentLinkModel model, bool clear);

private:
    LinkPtr Canonical(const LinkData& link);
    const elements::ElementStorage& ThreeDElements() const;
    void AddMappedLinks(const elements::ElementStorage& storage, const LinkMapping& mapping,
                        const core::Guid& object, const std::vector<std::int32_t>& positions);

    std::unordered_map<LinkData, LinkPtr, SerializationModel::LinkDataHash> _linkTable;
    std::unordered_map<elements::ElementIdentifier, LinkSet> _elementLinks;
    AttributeSource _attributeSource;
    LinkSearchServices _services;
};

// One link cache for each attribute source.
class DocumentLinkCacheManager {
public:
    explicit DocumentLinkCacheManager(const LinkSearchServices& services);
    // A source without cache is a base::KeyNotFoundError.
    DocumentLinkCache& operator[](AttributeSource source);

private:
    std::unordered_map<AttributeSource, std::unique_ptr<DocumentLinkCache>> _caches;
};

}  // namespace qzr::model
