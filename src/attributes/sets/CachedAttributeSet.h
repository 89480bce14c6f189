#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "attributes/sets/AttributeSet.h"
#include "model/elements/ElementStorage.h"
#include "shared/collections/StringComparer.h"

namespace qzr::attributes {

// The value of one element, many times over: filled once from the attribute set stream, then read per
// element. Filled on one thread and read after the hand-over; no lock.
class ICachedAttributeSet {
public:
    virtual ~ICachedAttributeSet() = default;
    // The sub-attribute index is -1 for the whole value, or the part number of a split path.
    virtual bool TryGetValue(const ElementIdentifier& element, std::int32_t subAttributeIndex,
                             std::string& value) const = 0;
    // The value as the set keeps it, without a copy: null when the element has none, or when the set
    // keeps no text for it (then TryGetValue makes one). Valid while the set lives and is not refilled.
    virtual const std::string* FindValue(const ElementIdentifier& /*element*/,
                                         std::int32_t /*subAttributeIndex*/) const {
        return nullptr;
    }
    virtual void BeginInitialization(const std::string& attributeName) = 0;
    // The list stays the caller's.
    virtual void AddValue(const AttributeValue& value, const ElementList& elements) = 0;
    virtual void FinishInitialization() = 0;
};

// The whole value; an empty or missing value reads "NULL".
class CachedAttributeSet final : public ICachedAttributeSet {
public:
    bool TryGetValue(const ElementIdentifier& element, std::int32_t subAttributeIndex,
                     std::string& value) const override;
    const std::string* FindValue(const ElementIdentifier& element,
                                 std::int32_t subAttributeIndex) const override;
    void BeginInitialization(const std::string& attributeName) override;
    void AddValue(const AttributeValue& value, const ElementList& elements) override;
    void FinishInitialization() override {}

private:
    // Each distinct value once; an element points at its value. Model elements are numbered densely, so
    // theirs are kept by number (-1: none); other elements by identifier.
    std::vector<std::string> _values;
    std::vector<std::int32_t> _threeDValues;
    std::unordered_map<ElementIdentifier, std::int32_t> _elementValues;
};

// An integer sort value per element.
class CachedAttributeSortIndexSet final : public ICachedAttributeSet {
public:
    bool TryGetValue(const ElementIdentifier& element, std::int32_t subAttributeIndex,
                     std::string& value) const override;
    void BeginInitialization(const std::string& attributeName) override;
    void AddValue(const AttributeValue& value, const ElementList& elements) override;
    void FinishInitialization() override {}

    bool TryGetIndexValue(const ElementIdentifier& element, std::int32_t& value) const;
    // An element without a sort value is a base::KeyNotFoundError.
    std::int32_t GetSortIndex(const ElementIdentifier& element) const;

private:
    // Model elements by number (none where empty), other elements by identifier.
    std::vector<std::optional<std::int32_t>> _threeDValues;
    std::unordered_map<ElementIdentifier, std::int32_t> _values;
};

// A path value split into its parts, one part per tree level. Each distinct part text is stored once and
// every element's parts are a run in one shared list of part numbers.
class CachedSplittedPathAttributeSet final : public ICachedAttributeSet {
public:
    // Elements of the 3D storage take their own path separator from it; without a storage (or for other
    // elements) the fallback separators apply.
    explicit CachedSplittedPathAttributeSet(const model::elements::ElementStorage* elementStorage);

    bool TryGetValue(const ElementIdentifier& element, std::int32_t subAttributeIndex,
                     std::string& value) const override;
    const std::string* FindValue(const ElementIdentifier& element,
                                 std::int32_t subAttributeIndex) const override;
    void BeginInitialization(const std::string& attributeName) override;
    void AddValue(const AttributeValue& value, const ElementList& elements) override;
    void FinishInitialization() override;

    // The part count of the element (0 when unknown).
    std::int32_t PartCount(const ElementIdentifier& element) const;

private:
    struct Run {
        std::int32_t Start = 0;
        std::int32_t Count = -1;  // 32-bit: outside data may hold any number of parts; -1: no value
    };
    struct InitializationValues {
        std::vector<std::string> FallBackPathSeparator;
        std::string TempCharBuffer;
        std::vector<std::int32_t> StringIndexBuffer;
    };
    struct StringViewHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    std::int32_t PartIndex(std::string_view part);
    void Split(std::string_view path, const std::vector<std::string>& separators);
    char16_t SeparatorOf(const ElementIdentifier& element) const;
    const Run* RunOf(const ElementIdentifier& element) const;

    const model::elements::ElementStorage* _elementStorage;
    // Model elements by number, other elements by identifier. Elements of one value and one separator
    // share their run.
    std::vector<Run> _threeDParts;
    std::unordered_map<ElementIdentifier, Run> _elementParts;
    std::vector<std::int32_t> _partIndexes;
    std::vector<std::string> _strings;
    std::unique_ptr<InitializationValues> _initializationValues;
    // Only while filling: part text to its number, found from a view without making a text.
    std::unordered_map<std::string, std::int32_t, StringViewHash, std::equal_to<>> _partDictionary;
};

}  // namespace qzr::attributes
