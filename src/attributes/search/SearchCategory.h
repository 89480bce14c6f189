#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "attributes/search/SearchValueCollection.h"
#include "core/ids/Guid.h"

namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::attributes {

// The result groups of a search.
enum class SearchTypes : std::int32_t { None = 0, Default = 1, SorviPid = 2, Documents = 3, Drawings = 4 };

enum class CheckState : std::int32_t { Checked = 0, Unchecked = 1, Mixed = 2 };

// One entry of a category's value dropdown; made anew on every access. DisplayText is rich text: the
// value and names in it are escaped, so a value cannot bring markup of its own.
struct SearchValueDropdownItem {
    std::string DisplayText;
    std::string AttributeKey;
    std::optional<core::Guid> PidUid;
    std::optional<std::string> AdditionalSourceName;
    CheckState Checked = CheckState::Checked;
    std::optional<math::types::Color32> Color;
    bool HasCheckbox = false;
    bool Dirty = false;
    void Select() {}
};

// A category's value collections as one list of dropdown entries: collections in order, within each its
// values in key order.
class SearchValueCollectionPagingListWrapper {
public:
    explicit SearchValueCollectionPagingListWrapper(SearchTypes attributeSource);

    void Add(SearchValueCollection collection);
    void Add(std::vector<SearchValueCollection> collections);
    const std::vector<SearchValueCollection>& GetCollectionEntries() const { return SearchValueCollections; }
    std::vector<SearchValueCollection>& GetCollectionEntries() { return SearchValueCollections; }
    std::int32_t Count() const;
    // None at or past Count. The entry names the drawing or sketch view of its hits in `elements` (none:
    // no name).
    std::optional<SearchValueDropdownItem> Item(std::int32_t index,
                                                const model::elements::MasterElementStorage* elements) const;
    std::int32_t IndexOfKey(std::string_view key) const;
    bool HasKey(std::string_view key) const;
    const HitSet* FirstValueWithKey(std::string_view key) const;
    std::vector<ElementIdentifier> GetMergedIds() const;
    std::vector<ElementIdentifier> GetMergedIds(SearchMode searchMode) const;
    // The collection and value of a global index, or none.
    std::optional<std::pair<const SearchValueCollection*, const std::string*>> At(std::int32_t index) const;

    std::vector<SearchValueCollection> SearchValueCollections;

private:
    SearchTypes _attributeSource;
};

// The hits of one attribute key (or document) of a search.
class SearchCategory {
public:
    SearchCategory(std::string name, std::optional<SearchValueCollection> collection, std::int32_t sortOrder,
                   SearchTypes attributeSource, bool disableDropdown);
    SearchCategory(std::string name, std::optional<SearchValueCollection> collection,
                   SearchTypes attributeSource, bool disableDropdown);
    virtual ~SearchCategory() = default;

    // The name of the category of the elements no other category holds, in the current language.
    static std::string Unmatched();
    static constexpr const char* UnmatchedTerm = "RightMenu/Search/TXT_UnmatchedElements";

    SearchValueCollectionPagingListWrapper SearchValueCollections;
    std::string Name;
    std::optional<std::string> AttributeValue;
    std::int32_t CurrentDropdownSelectionIndex = 0;
    std::int32_t SortOrder = 0;
    bool DropdownDisabled = false;
    SearchTypes AttributeSource = SearchTypes::None;
    bool HasMultipleInnerCollections = false;

    // The hits the category stands for now, gathered anew on every call.
    std::vector<ElementIdentifier> ActiveElementHits() const;
    std::vector<ElementIdentifier> ActiveElements() const { return ActiveElementHits(); }
    const HitSet* GetHitsOfCurrentSelectedItems() const;
    std::optional<SearchValueDropdownItem> GetCurrentDropdownItem(
        const model::elements::MasterElementStorage* elements) const;

    virtual bool Equals(const SearchCategory& other) const { return Name == other.Name; }
    virtual std::size_t GetHashCode() const { return std::hash<std::string>()(Name); }
};

// A category of one PDF document.
class PdfSearchCategory final : public SearchCategory {
public:
    PdfSearchCategory(std::string pdfFileName, std::string name, std::string pdfFilePath, std::string folder,
                      std::optional<SearchValueCollection> collection, SearchTypes attributeSource,
                      bool disableDropdown);

    std::string PdfFileName;
    std::string PdfFilePath;
    std::string PdfFolder;

    bool Equals(const SearchCategory& other) const override;
    std::size_t GetHashCode() const override;
};

// Markup characters of a value made plain for the rich text of the result list.
std::string EscapeMarkup(std::string_view text);

}  // namespace qzr::attributes
