#pragma once

// Texts built from attribute values by a template: "%Name% (%Type%)" gives "P-101 (Pump)".

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qzr::shared {

class AttributeValueConcatenator {
public:
    struct TemplatePart {
        std::string Text;
        bool IsName = false;  // an attribute name to look up, else literal text
    };

    // Every name between two "%" becomes a name part and the text around stays literal; a template
    // without any name becomes one name part when whole-text names are allowed. A "%" left without a
    // partner is literal.
    static AttributeValueConcatenator ParseAttributeDefinition(std::string_view definition,
                                                               bool wholeTextNamesAllowed);

    // The parts joined, each name replaced by its value (an empty text when the map has none).
    std::string GetValue(const std::unordered_map<std::string, std::string>& values) const;
    // The same with the values asked of `lookup` (none: an empty text).
    std::string GetValue(const std::function<std::optional<std::string>(const std::string&)>& lookup) const;

    const std::vector<TemplatePart>& Parts() const { return _parts; }
    // The attribute names the template needs, in order.
    std::vector<std::string> Names() const;

private:
    std::vector<TemplatePart> _parts;
};

}  // namespace qzr::shared
