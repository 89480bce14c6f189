/*
 * Splits a template such as "%First% %Last%" into literal and name parts, and later joins them
 * with looked-up values. Parsing happens once, after which GetValue and Names only walk the parts
 * in order.
 */
#include "shared/text/AttributeValueConcatenator.h"

namespace qzr::shared {

AttributeValueConcatenator AttributeValueConcatenator::ParseAttributeDefinition(std::string_view definition,
                                                                                bool wholeTextNamesAllowed) {
    AttributeValueConcatenator result;
    bool anyName = false;
    std::string literal;
    std::size_t position = 0;
    while (position < definition.size()) {
        const std::size_t open = definition.find('%', position);
        // An unpaired percent sign is ordinary text: "50%" has no closing sign, so the rest is
        // kept as a literal. In "a%b%c%d" only "b" becomes a name, and "c%d" stays text.
        const std::size_t close = open == std::string_view::npos ? open : definition.find('%', open + 1);
        if (close == std::string_view::npos) {
            literal += definition.substr(position);
            break;
        }
        literal += definition.substr(position, open - position);
        if (!literal.empty()) {
            result._parts.push_back({std::move(literal), false});
            // A moved-from string has no specified content, so it is cleared before being used
            // again.
            literal.clear();
        }
        result._parts.push_back({std::string(definition.substr(open + 1, close - open - 1)), true});
        anyName = true;
        position = close + 1;
    }
    if (!literal.empty()) {
        result._parts.push_back({std::move(literal), false});
    }
    // Without any pair of percent signs the whole definition becomes one name, replacing the
    // literal collected above: "Street" then stands for the value of Street.
    if (!anyName && wholeTextNamesAllowed) {
        result._parts.assign(1, TemplatePart{std::string(definition), true});
    }
    return result;
}

std::string AttributeValueConcatenator::GetValue(
    const std::unordered_map<std::string, std::string>& values) const {
    return GetValue([&values](const std::string& name) -> std::optional<std::string> {
        const auto it = values.find(name);
        return it != values.end() ? std::optional<std::string>(it->second) : std::nullopt;
    });
}

std::string AttributeValueConcatenator::GetValue(
    const std::function<std::optional<std::string>(const std::string&)>& lookup) const {
    std::string text;
    for (const auto& part : _parts) {
        if (!part.IsName) {
            text += part.Text;
            continue;
        }
        // A name without a value adds nothing, but the literals around it stay: "%First% %Last%"
        // with only Last known keeps its leading space.
        if (const auto value = lookup(part.Text)) {
            text += *value;
        }
    }
    return text;
}

// Names come in template order, and one that is used twice is listed twice.
std::vector<std::string> AttributeValueConcatenator::Names() const {
    std::vector<std::string> names;
    for (const auto& part : _parts) {
        if (part.IsName) {
            names.push_back(part.Text);
        }
    }
    return names;
}

}  // namespace qzr::shared
