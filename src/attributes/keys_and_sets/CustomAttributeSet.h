#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "attributes/sets/AttributeSet.h"

namespace qzr::attributes {

// What a value mapping of a changeable custom attribute needs to list the elements of a custom value:
// the mapping, its reverse map when this was made, and the set of its source attribute.
class TempCustomAttributeSetHelper {
public:
    TempCustomAttributeSetHelper(std::shared_ptr<const IGroupValueToCustomValueMapping> mapping,
                                 std::shared_ptr<const IAttributeSet> sourceAttributeSet);

    const std::shared_ptr<const IGroupValueToCustomValueMapping>& MappingReference() const {
        return _mappingReference;
    }
    // Made when first asked for: a colouring that passes over the source set never needs it.
    const ReverseMapping& TmpReverseMap() const;
    const std::shared_ptr<const IAttributeSet>& SourceAttributeSet() const { return _sourceAttributeSet; }

    // The elements of every source value that the reverse map ties to the custom value; empty when it
    // ties none.
    ElementList ElementsOf(const std::string& customValue) const;

private:
    std::shared_ptr<const IGroupValueToCustomValueMapping> _mappingReference;
    mutable std::once_flag _reverseMapMade;
    mutable ReverseMapping _tmpReverseMap;
    std::shared_ptr<const IAttributeSet> _sourceAttributeSet;
};

using MappingsWithTempData = std::vector<std::pair<std::shared_ptr<const IGroupValueToCustomValueMapping>,
                                                   std::shared_ptr<const TempCustomAttributeSetHelper>>>;

class SeenElements;

// The custom values in use when it was made (compared exactly); the elements of a value are derived from
// the mappings whenever they are asked for.
class DerivedAttributeValueToObjectDictionary final : public IAttributeValueMap {
public:
    explicit DerivedAttributeValueToObjectDictionary(MappingsWithTempData mappingWithTempData);

    bool ContainsKey(const AttributeValue& value) const override;
    bool TryGetValue(const AttributeValue& value, ElementList& elements) const override;
    // An unknown value gives an empty list.
    ElementList At(const AttributeValue& value) const override;
    std::vector<AttributeValue> Keys() const override;
    std::size_t Count() const override { return _keys.size(); }
    void ForEach(const std::function<void(const AttributeValue&, ElementListView)>& visit) const override;
    // The values and elements ForEach gives, in its order, but an element may come twice within a
    // value and in another order: one pass over each mapping's source set instead of a lookup of every
    // source value. A source value's custom value is the one it has now, where ForEach takes the one it
    // had when the helpers were made.
    void ForEachInOnePass(const std::function<void(const std::string&, const ElementList&)>& visit) const;

private:
    MappingsWithTempData _mappingWithTempData;
    // The elements of the value not met before, in their order.
    void AppendElements(const std::string& value, SeenElements& seen, ElementList& result) const;

    std::vector<std::string> _keys;
    std::unordered_set<std::string> _keySet;
};

// A changeable custom attribute in the shape of an attribute set.
class CustomAttributeSet final : public IAttributeSet {
public:
    CustomAttributeSet(std::string key, MappingsWithTempData mappingWithTempData)
        : _key(std::move(key)), _attributeValueIds(std::move(mappingWithTempData)) {}
    const std::string& Key() const override { return _key; }
    const IAttributeValueMap& AttributeValueIds() const override { return _attributeValueIds; }
    const DerivedAttributeValueToObjectDictionary& CustomValues() const { return _attributeValueIds; }

private:
    std::string _key;
    DerivedAttributeValueToObjectDictionary _attributeValueIds;
};

}  // namespace qzr::attributes
