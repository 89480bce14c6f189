/*
 * Turns the hits of a search into the entries of a category's value dropdown and decides which
 * elements the category stands for. The wrapper lays its value collections end to end, so one
 * index runs over the values of them all; a category keeps its selection as such an index, with -1
 * for no selection. A selected index leads to one collection and key, and from there to that
 * value's hits or its display text. Without a selection the category chooses among its collections
 * by source, search mode and attribute value. Adding a collection extends the index range at its
 * end, so earlier indexes keep their meaning.
 */
#include "attributes/search/SearchCategory.h"

#include "attributes/keys_and_sets/AttributeTerms.h"
#include "base/Errors.h"
#include "model/elements/MasterElementStorage.h"
#include "model/elements/SceneElementStorages.h"
#include "model/schema/DrawingElement.h"

namespace qzr::attributes {

namespace {

constexpr const char* SourceColor = " <color=#66ccff>";
constexpr const char* ColorEnd = "</color>";

// Finds the drawing or sketch view named behind a value. Only Default and SorviPid are accepted;
// another source throws, so Item must not be asked for a valid index in a category of such a
// source.
std::optional<std::string> AdditionalSourceName(SearchTypes source, const HitSet& hits,
                                                const model::elements::MasterElementStorage* registry) {
    switch (source) {
        case SearchTypes::SorviPid: {
            if (registry == nullptr || hits.empty()) {
                return std::nullopt;
            }
            // The first hit alone decides the name; hits of the same value on further drawings do
            // not show in the entry.
            const auto drawing = registry->GetSorviPid(*hits.begin());
            return drawing ? drawing->DisplayName : std::nullopt;
        }
        case SearchTypes::Default: {
            auto* sketches = registry != nullptr ? dynamic_cast<model::elements::SketchElementStorage*>(
                                                       registry->GetSketchElementStorage())
                                                 : nullptr;
            if (sketches == nullptr) {
                return std::nullopt;
            }
            // Hits from other sources are passed over, as are sketch hits whose view is not found,
            // so the name comes from the first sketch hit that has a view.
            for (const auto& element : hits) {
                if (element.Source != model::elements::ElementSource::Sketch) {
                    continue;
                }
                if (const auto* view = sketches->GetSketchView(element.Id())) {
                    return view->DisplayName();
                }
            }
            return std::nullopt;
        }
        default:
            throw base::ArgumentOutOfRangeError("attributeSource");
    }
}

}  // namespace

std::string EscapeMarkup(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the input keeps the added ampersands from being escaped again: "<b" becomes
    // "&lt;b", not "&amp;lt;b".
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

SearchValueCollectionPagingListWrapper::SearchValueCollectionPagingListWrapper(SearchTypes attributeSource)
    : _attributeSource(attributeSource) {}

void SearchValueCollectionPagingListWrapper::Add(SearchValueCollection collection) {
    SearchValueCollections.push_back(std::move(collection));
}

void SearchValueCollectionPagingListWrapper::Add(std::vector<SearchValueCollection> collections) {
    for (auto& collection : collections) {
        SearchValueCollections.push_back(std::move(collection));
    }
}

std::int32_t SearchValueCollectionPagingListWrapper::Count() const {
    std::size_t count = 0;
    for (const auto& collection : SearchValueCollections) {
        count += collection.Count();
    }
    return static_cast<std::int32_t>(count);
}

// Walks the collections, taking each one's count off the index until the rest falls inside one.
// With {a, b} and {b, c, d}, index 3 leaves 1 after the first collection and gives "c". The
// returned pointers lead into this wrapper's collections, so they must not be kept across an Add,
// which may move the vector's contents.
std::optional<std::pair<const SearchValueCollection*, const std::string*>>
SearchValueCollectionPagingListWrapper::At(std::int32_t index) const {
    if (index < 0) {
        return std::nullopt;
    }
    auto rest = static_cast<std::size_t>(index);
    for (const auto& collection : SearchValueCollections) {
        if (rest < collection.Count()) {
            auto it = collection.Values().begin();
            std::advance(it, static_cast<std::ptrdiff_t>(rest));
            return std::make_pair(&collection, &it->first);
        }
        rest -= collection.Count();
    }
    return std::nullopt;
}

std::optional<SearchValueDropdownItem> SearchValueCollectionPagingListWrapper::Item(
    std::int32_t index, const model::elements::MasterElementStorage* elements) const {
    const auto at = At(index);
    if (!at) {
        return std::nullopt;
    }
    const auto& [collection, key] = *at;
    // Find is dereferenced unchecked because At took the key from this very collection.
    const HitSet& hits = *collection->Find(*key);
    SearchValueDropdownItem item;
    item.AttributeKey = *key;
    item.AdditionalSourceName = AdditionalSourceName(_attributeSource, hits, elements);
    std::string text = EscapeMarkup(*key);
    if (item.AdditionalSourceName) {
        text += SourceColor + EscapeMarkup(*item.AdditionalSourceName) + ColorEnd;
    }
    // The collection's colour goes on last and so encloses the source name too, whose own colour
    // tag is nested inside it. Both texts are escaped before any tag is added, which leaves these
    // tags intact.
    if (collection->TextColorHex()) {
        text = "<color=" + *collection->TextColorHex() + ">" + text + ColorEnd;
    }
    item.DisplayText = std::move(text);
    return item;
}

// The reverse of At for a key's first occurrence. A key held by two collections gives the index in
// the earlier one, so a later entry with the same key can be reached by its index but not by this
// lookup.
std::int32_t SearchValueCollectionPagingListWrapper::IndexOfKey(std::string_view key) const {
    std::ptrdiff_t offset = 0;
    for (const auto& collection : SearchValueCollections) {
        const auto it = collection.Values().find(key);
        if (it != collection.Values().end()) {
            return static_cast<std::int32_t>(offset + std::distance(collection.Values().begin(), it));
        }
        offset += static_cast<std::ptrdiff_t>(collection.Count());
    }
    return -1;
}

bool SearchValueCollectionPagingListWrapper::HasKey(std::string_view key) const {
    return FirstValueWithKey(key) != nullptr;
}

const HitSet* SearchValueCollectionPagingListWrapper::FirstValueWithKey(std::string_view key) const {
    for (const auto& collection : SearchValueCollections) {
        if (const auto* hits = collection.Find(key)) {
            return hits;
        }
    }
    return nullptr;
}

// Joins the collections' elements in collection order without comparing them, so an element held
// by two collections comes out twice.
std::vector<ElementIdentifier> SearchValueCollectionPagingListWrapper::GetMergedIds() const {
    std::vector<ElementIdentifier> ids;
    for (const auto& collection : SearchValueCollections) {
        const auto more = collection.GetMergedIds();
        ids.insert(ids.end(), more.begin(), more.end());
    }
    return ids;
}

std::vector<ElementIdentifier> SearchValueCollectionPagingListWrapper::GetMergedIds(
    SearchMode searchMode) const {
    std::vector<ElementIdentifier> ids;
    for (const auto& collection : SearchValueCollections) {
        if (collection.UsedSearchMode() == searchMode) {
            const auto more = collection.GetMergedIds();
            ids.insert(ids.end(), more.begin(), more.end());
        }
    }
    return ids;
}

SearchCategory::SearchCategory(std::string name, std::optional<SearchValueCollection> collection,
                               std::int32_t sortOrder, SearchTypes attributeSource, bool disableDropdown)
    : SearchValueCollections(attributeSource),
      Name(std::move(name)),
      CurrentDropdownSelectionIndex(0),
      SortOrder(sortOrder),
      DropdownDisabled(disableDropdown),
      AttributeSource(attributeSource) {
    if (collection) {
        SearchValueCollections.Add(std::move(*collection));
    }
}

SearchCategory::SearchCategory(std::string name, std::optional<SearchValueCollection> collection,
                               SearchTypes attributeSource, bool disableDropdown)
    : SearchCategory(std::move(name), std::move(collection), 0, attributeSource, disableDropdown) {
    // A delegating constructor can't initialise members itself, so the 0 set by the other
    // constructor is replaced here. With -1 the category starts as a whole instead of with its
    // first value selected.
    CurrentDropdownSelectionIndex = -1;
}

std::string SearchCategory::Unmatched() {
    return LocalizedTerm(UnmatchedTerm);
}

const HitSet* SearchCategory::GetHitsOfCurrentSelectedItems() const {
    if (CurrentDropdownSelectionIndex == -1) {
        return nullptr;
    }
    // An index past the last value, such as 0 in a category without values, ends in null just as
    // -1 does.
    const auto at = SearchValueCollections.At(CurrentDropdownSelectionIndex);
    return at ? at->first->Find(*at->second) : nullptr;
}

std::optional<SearchValueDropdownItem> SearchCategory::GetCurrentDropdownItem(
    const model::elements::MasterElementStorage* elements) const {
    if (CurrentDropdownSelectionIndex == -1) {
        return std::nullopt;
    }
    return SearchValueCollections.Item(CurrentDropdownSelectionIndex, elements);
}

// A selected value overrides everything else, and a selection that matches no entry gives an empty
// list instead of falling back to the whole category.
std::vector<ElementIdentifier> SearchCategory::ActiveElementHits() const {
    if (CurrentDropdownSelectionIndex != -1) {
        const auto* hits = GetHitsOfCurrentSelectedItems();
        return hits != nullptr ? hits->Elements() : std::vector<ElementIdentifier>{};
    }
    const auto& collections = SearchValueCollections.GetCollectionEntries();
    const auto loose = std::count_if(collections.begin(), collections.end(),
                                     [](const auto& c) { return c.UsedSearchMode() == SearchMode::Loose; });
    if (AttributeSource == SearchTypes::SorviPid) {
        // P&ID hits of the other modes take precedence over loose ones. The loose ones count only
        // when the others are empty: a standard {9} beside a loose {1, 2, 3} gives {9}, an empty
        // standard beside a loose {1, 2} gives {1, 2}.
        if (loose > 0) {
            std::vector<ElementIdentifier> hits;
            for (const auto& collection : collections) {
                if (collection.UsedSearchMode() != SearchMode::Loose) {
                    const auto more = collection.GetMergedIds();
                    hits.insert(hits.end(), more.begin(), more.end());
                }
            }
            if (!hits.empty()) {
                return hits;
            }
        }
        return SearchValueCollections.GetMergedIds();
    }
    // Only the presence of AttributeValue matters here, not its text. Once it is set, all
    // collections are joined, loose ones included.
    if (loose == 0 || AttributeValue) {
        return SearchValueCollections.GetMergedIds();
    }
    // The first collection with values wins, whatever its mode, so the order in which collections
    // were added decides the result.
    for (const auto& collection : collections) {
        if (collection.Count() > 0) {
            return collection.GetMergedIds();
        }
    }
    return {};
}

PdfSearchCategory::PdfSearchCategory(std::string pdfFileName, std::string name, std::string pdfFilePath,
                                     std::string folder, std::optional<SearchValueCollection> collection,
                                     SearchTypes attributeSource, bool disableDropdown)
    : SearchCategory(std::move(name), std::move(collection), attributeSource, disableDropdown),
      PdfFileName(std::move(pdfFileName)),
      PdfFilePath(std::move(pdfFilePath)),
      PdfFolder(std::move(folder)) {}

// A plain category on the left compares names alone, while this side also requires the other to be
// a PDF category with the same file name, path and folder. The answer can therefore depend on
// which side is asked.
bool PdfSearchCategory::Equals(const SearchCategory& other) const {
    const auto* pdf = dynamic_cast<const PdfSearchCategory*>(&other);
    return pdf != nullptr && Name == pdf->Name && PdfFileName == pdf->PdfFileName &&
           PdfFilePath == pdf->PdfFilePath && PdfFolder == pdf->PdfFolder;
}

std::size_t PdfSearchCategory::GetHashCode() const {
    // Hashes the same four fields that Equals compares, so equal documents get equal hashes; a
    // field added to one must be added to the other. Multiplying by 31 makes the order of the
    // fields count, and the unsigned arithmetic wraps on overflow.
    std::size_t hash = std::hash<std::string>()(Name);
    for (const auto* text : {&PdfFileName, &PdfFilePath, &PdfFolder}) {
        hash = hash * 31 + std::hash<std::string>()(*text);
    }
    return hash;
}

}  // namespace qzr::attributes
