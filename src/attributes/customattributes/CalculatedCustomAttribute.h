#pragma once

// Read-only custom attributes whose values the program computes per element: heights, colours, a fixed
// text, the bounding box as text, or whether the element is linked to a sheet.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CustomAttributeDefinitions.h"
#include "math/algebra/BoundsD.h"

namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::model::render {
class MeshController;
}

namespace qzr::attributes {

// Whether an element is linked to a drawing, a PDF drawing or a P&ID sheet (3D elements), or to the 3D
// model (P&ID elements). The P&ID library registers it; none when the repository that knows is missing.
class IElementLinkLookup {
public:
    enum class Kind { Drawing, Pdf, SorviPid, ThreeD };
    virtual ~IElementLinkLookup() = default;
    virtual std::optional<bool> HasLink(const ElementIdentifier& element, Kind kind) const = 0;
};

// What the calculations read of the loaded model, each getter asked per element (none, or an unset
// getter: no value): its elements, its meshes (the colours shown) and its links.
struct CalculationServices {
    std::function<model::elements::MasterElementStorage*()> Elements;
    std::function<model::render::MeshController*()> Meshes;
    std::function<const IElementLinkLookup*()> Links;
};

struct CalculatedCustomAttributeSource {
    CustomAttributeSourceDefinition SourceDefinition;
    std::shared_ptr<const std::unordered_set<ElementIdentifier>> RelevantElements;
};

using CalculateFunction =
    std::function<std::optional<std::string>(const ElementIdentifier& element, const std::string& parameter)>;

// The nine coordinates of one box by key ("lowX", "centerY", "highZ", ...: the minimum corner, the centre
// and the maximum corner), each a length in the user's unit: the values of a bounds template.
class BoundsValueAccessor {
public:
    explicit BoundsValueAccessor(const math::BoundsD& bounds) : _bounds(bounds) {}
    // False, and `value` untouched, for a key that is none of the nine (letter case counts).
    bool TryGetValue(const std::string& key, std::string& value) const;

private:
    math::BoundsD _bounds;
};

// The calculations, chosen by their type, over `services`.
struct CalculatedCustomAttributeFunctions {
    // The member named by `text` (any letter case) or given by its number; member 0 (Unknown), with a log
    // line, for anything else. For CalculationType, LinkType and SorviPidLinkType.
    template <typename E>
    static E ExtractEnum(std::string_view text);
    // Out of range for Unknown and any other value (base::ArgumentOutOfRangeError).
    static CalculateFunction GetFunction(CalculationType type, const CalculationServices& services);
};

template <>
inline CalculationType CalculatedCustomAttributeFunctions::ExtractEnum(std::string_view text) {
    return ParseCalculationType(text);
}
template <>
inline LinkType CalculatedCustomAttributeFunctions::ExtractEnum(std::string_view text) {
    return ParseLinkType(text);
}
template <>
inline SorviPidLinkType CalculatedCustomAttributeFunctions::ExtractEnum(std::string_view text) {
    return ParseSorviPidLinkType(text);
}

class CalculatedCustomAttribute final : public ICustomAttribute {
public:
    CalculatedCustomAttribute(
        CustomAttributeDefinition definition,
        const std::vector<std::pair<CustomAttributeSourceDefinition,
                                    std::shared_ptr<const std::unordered_set<ElementIdentifier>>>>&
            relevantElements,
        const CalculationServices& services);
    // With a calculation of its own (tests and the command interface).
    CalculatedCustomAttribute(
        CustomAttributeDefinition definition,
        const std::vector<std::pair<CustomAttributeSourceDefinition,
                                    std::shared_ptr<const std::unordered_set<ElementIdentifier>>>>&
            relevantElements,
        CalculateFunction function);

    const CustomAttributeDefinition& Definition() const override { return _definition; }
    std::optional<std::string> GetCustomValue(const std::optional<std::string>& sourceValue,
                                              const ElementIdentifier& element) const override;
    std::optional<std::unordered_map<std::string, std::vector<ElementIdentifier>>> GetAttributeValues()
        const override;
    bool IsReadOnly() const override { return true; }
    bool IsIncluded(const ElementIdentifier& element) const override;
    bool HasCorrespondingMapping(const std::unordered_set<ElementIdentifier>& group) const override;
    const std::vector<CalculatedCustomAttributeSource>& Sources() const { return _attributeSources; }

private:
    CustomAttributeDefinition _definition;
    CalculateFunction _calculate;
    std::vector<CalculatedCustomAttributeSource> _attributeSources;
};

}  // namespace qzr::attributes
