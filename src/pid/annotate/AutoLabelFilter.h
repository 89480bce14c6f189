#pragma once

// The rules of the automatic labelling of a sheet's elements: the per-attribute filters of the definition
// workbook ("AutoLabeling_Filter", clauses like STATUS!=DELETED&TYPE=PU* that must all hold), the default
// choice of labelled attributes, and which elements of a labelling pass get a label for which attribute.
// Names of tested attributes and values compare ignoring case; a value ending in "*" is a prefix.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/ids/ElementIdentifier.h"

namespace qzr::pid::annotate {

enum class FilterOperation { Equal = 0, Unequal = 1, Unknow = 2 };

struct AutomaticLabelFilter {
    std::string AttributeName;
    std::string AttributeValue;
    FilterOperation Operation = FilterOperation::Unknow;
    bool operator==(const AutomaticLabelFilter&) const = default;
};

using AutomaticLabelFilters = std::map<std::string, std::vector<AutomaticLabelFilter>>;
// An element's attribute values by attribute name.
using LabelAttributes = std::map<std::string, std::string>;

inline constexpr const char* FilterOperationEqual = "=";
inline constexpr const char* FilterOperationUnequal = "!=";
inline constexpr const char* FilterSplit = "&";
inline constexpr const char* ItemTagAttribute = "ITEMTAG";

// Parses the filter text of every attribute (name → text). Clauses naming an attribute outside
// `knownAttributes`, with an empty value, without an operator or not of the form name op value are
// dropped; an attribute whose clauses are all dropped has an empty list (it labels every element with a
// value). `log` hears "AutoLabeling_Filter error:" lines.
AutomaticLabelFilters CreateAutomaticLabelFilters(const std::map<std::string, std::string>& filters,
                                                  const std::vector<std::string>& knownAttributes,
                                                  const std::function<void(const std::string&)>& log = {});
// The tested attribute names of each attribute's filters, in clause order.
std::map<std::string, std::vector<std::string>> FilterAttributeNames(const AutomaticLabelFilters& filters);
// Whether the element passes the filters of `name` (always without filters of that name). An element
// without a tested attribute fails, also an unequal clause.
bool CheckCustomFilters(const LabelAttributes& element, const std::string& name,
                        const AutomaticLabelFilters& filters);

// The attribute labelled by default: the first of the sorted names that begins with "itemtag" in any case,
// else the first name; none without names.
std::optional<std::string> DefaultLabelAttribute(const std::vector<std::string>& available);
// The names that are attribute keys (ignoring case, each once, in the given order); the default selection
// when none is left.
std::vector<std::string> SelectLabelAttributes(const std::vector<std::string>& names,
                                               const std::vector<std::string>& keys);
// The attributes a pass loads: the names, the tested attributes of their filters, and "ITEMTAG".
std::vector<std::string> AttributesToLoad(const std::vector<std::string>& names,
                                          const AutomaticLabelFilters& filters, bool withItemTag);

struct PlannedLabel {
    model::elements::ElementIdentifier Element;
    std::string AttributeName;
    std::string Text;
    bool operator==(const PlannedLabel&) const = default;
};

// The labels of one pass, for every name in order and every element in order that the loaded values
// hold: elements with a non-empty value that pass the name's filters; a pipe's ITEMTAG gets one label in
// the whole pass (the first name and line path to reach it).
std::vector<PlannedLabel> PlanLabels(
    const std::vector<std::string>& names, const std::vector<model::elements::ElementIdentifier>& elements,
    const std::map<model::elements::ElementIdentifier, LabelAttributes>& values,
    const AutomaticLabelFilters& filters,
    const std::function<bool(const model::elements::ElementIdentifier&)>& isPipe);

}  // namespace qzr::pid::annotate
