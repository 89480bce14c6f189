#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/keys_and_sets/AttributeJob.h"
#include "attributes/search/AbstractMatchWorker.h"
#include "attributes/search/SearchRunParser.h"
#include "attributes/search/SearchServices.h"

namespace qzr::attributes {

using ProgressCallback = std::function<void(std::int32_t)>;

// The steps of one search of a configuration: the match worker that fits it, fed by a search download
// coordinator, both run within the caller's routine; an abort of `owner` winds the coordinator down. The
// keys, values and elements matched and the executor of the downloads are those of `services`.
core::Routine RunSearchQuery(const SearchServices& services, const SearchConfiguration& configuration,
                             const std::vector<std::string>& attributeKeys, SearchCategoryCallback found,
                             ProgressCallback progressChanged, AttributeSource attributeSource,
                             const core::IExecutable& owner);

// Runs RunSearchQuery as a job of its own.
class SearchQuery final : public AttributeJob {
public:
    SearchQuery(SearchServices services, std::vector<std::string> attributeKeys,
                SearchConfiguration searchConfiguration, SearchCategoryCallback searchResultAction,
                ProgressCallback progressChanged, AttributeSource attributeSource);

    bool HandlesAbort() const override { return true; }
    core::Routine Execute() override;

private:
    SearchServices _services;
    SearchCategoryCallback _searchResultAction;
    ProgressCallback _progressChanged;
    std::vector<std::string> _attributeKeys;
    AttributeSource _attributeSource;
    SearchConfiguration _searchConfiguration;
};

// One search of the attribute values of a source, from the typed text to the reported categories; a plain
// search of the 3D model also reports the elements that no category holds, when its manager asks for
// them (`includeUnmatchedCategory`). The search is one job: the set reads and matches run within its
// routine.
class Search final : public AttributeJob {
public:
    Search(SearchServices services, std::string searchValue, SearchCategoryCallback searchResultAction,
           std::function<void()> finishedCallback, ProgressCallback progressChanged,
           AttributeSource attributeSource, bool includeUnmatchedCategory = true);

    bool HandlesAbort() const override { return true; }
    core::Routine Execute() override;

    const std::vector<std::string>& AttributesToSearch() const { return _attributesToSearch; }
    const std::optional<SearchConfiguration>& Configuration() const { return _searchConfiguration; }

    // The elements of `allElements` that no standard collection of the categories holds, as one category;
    // none when every element is matched.
    static std::shared_ptr<SearchCategory> GenerateUnmatchedCategory(
        const std::vector<std::shared_ptr<SearchCategory>>& categories,
        const std::vector<ElementIdentifier>& allElements, SearchTypes searchType, std::string name);

private:
    SearchServices _services;
    std::string _searchValue;
    SearchCategoryCallback _searchResultAction;
    std::function<void()> _finishedCallback;
    ProgressCallback _progressChanged;
    std::vector<std::string> _attributesToSearch;
    AttributeSource _attributeSource;
    std::optional<SearchConfiguration> _searchConfiguration;
    SearchTypes _searchType;
    bool _includeUnmatchedCategory;
    std::vector<std::shared_ptr<SearchCategory>> _reported;
};

}  // namespace qzr::attributes
