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
#include "model/files/AttributeSetRepresentationDeserializer.h"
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
    // The same from the reader's text (null: no value), which is not copied for the call.
    virtual void AddValueText(const std::string* value, const ElementList& elements) {
        AddValue(value ? AttributeValue(*value) : std::nullopt, elements);
    }
    virtual void FinishInitialization() = 0;
    // How many values the filling will add, when the reader knows it beforehand: a hint only, by which
    // the set may make room for them instead of growing through copies of its tables.
    virtual void ExpectValues(std::size_t /*count*/) {}
    // Where the reader may hand the values of a large set in batches from its helper threads while the
    // set is being filled, or null for AddValueText calls only.
    virtual model::IValueBatchReceiver* ValueBatches() { return nullptr; }
};

// The whole value; an empty or missing value reads "NULL".
class CachedAttributeSet final : public ICachedAttributeSet {
public:
    // With the number of model elements, their table is made whole when filling begins rather than grown
    // as their numbers come.
    explicit CachedAttributeSet(std::size_t modelElements = 0) : _modelElements(modelElements) {}

    bool TryGetValue(const ElementIdentifier& element, std::int32_t subAttributeIndex,
                     std::string& value) const override;
    const std::string* FindValue(const ElementIdentifier& element,
                                 std::int32_t subAttributeIndex) const override;
    void BeginInitialization(const std::string& attributeName) override;
    void AddValue(const AttributeValue& value, const ElementList& elements) override;
    void AddValueText(const std::string* value, const ElementList& elements) override;
    void FinishInitialization() override {}
    void ExpectValues(std::size_t count) override;

private:
    // Each distinct value once; an element points at its value. Model elements are numbered densely, so
    // theirs are kept by number (-1: none); other elements by identifier.
    std::vector<std::string> _values;
    std::vector<std::int32_t> _threeDValues;
    std::unordered_map<ElementIdentifier, std::int32_t> _elementValues;
    std::size_t _modelElements = 0;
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

}  // namespace qzr::attributes
