/*
 * Holds the labelled text values shown for a sketch item and the list that looks them up by ID.
 * Values are kept as text; an action property also has an original value that is converted to and
 * from a number. The list works on borrowed pointers and sets IsDirty when a value set through it
 * changes or when visibility is set for all.
 */
#include "sketches/properties/SketchItemProperty.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/logging/IDebugLogger.h"
#include "sketches/edit/SketchUtils.h"

namespace qzr::sketches::properties {

// The label doubles as the ID. It is read from the member, because the parameter has already been
// moved from.
SketchItemProperty::SketchItemProperty(std::string label, std::string initialValue,
                                       SketchItemPropertyType type)
    : Label(std::move(label)), Type(type), ID(Label), _value(std::move(initialValue)) {}

std::string SketchItemProperty::ToString() const {
    return Label + "(" + pid::sketch::ToString(Type) + ")";
}

SketchItemActionProperty::SketchItemActionProperty(std::string label, std::string initialValue,
                                                   SketchItemPropertyType type)
    : SketchItemProperty(std::move(label), std::move(initialValue), type) {
    SetEditable(true);
}

// An equal value stops here and does not reach the base setter.
void SketchItemActionProperty::SetValue(const std::string& value) {
    if (value != Value()) {
        SketchItemProperty::SetValue(value);
    }
}

double SketchItemActionProperty::OriginalValue() const {
    if (const auto parsed = edit::TryParseWithUiCulture(_originalValue)) {
        return *parsed;
    }
    core::Logger().LogWarning(_originalValue + " is not a valid number");
    // Text that is not a number gives minus infinity, so callers must test for it before
    // calculating.
    return -std::numeric_limits<double>::infinity();
}

void SketchItemActionProperty::SetOriginalValue(double value) {
    std::string text = std::to_string(value);
    // The shortest form that reads back as the same number.
    for (int digits = 1; digits <= 17; ++digits) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
        // For 0.25 one digit gives 0.2, which reads back differently, and two give 0.25, which is
        // kept. Seventeen digits are enough for every finite double; NaN never equals itself and
        // keeps the text from to_string.
        if (std::strtod(buffer, nullptr) == value) {
            text = buffer;
            break;
        }
    }
    _originalValue = text;
}

SketchItemButtonProperty::SketchItemButtonProperty(std::string id, std::string label,
                                                   std::string initialValue, SketchItemPropertyType type)
    : SketchItemProperty(std::move(label), std::move(initialValue), type) {
    // Replaces the ID taken from the label, so buttons with the same label can share a list.
    ID = std::move(id);
    SetEditable(false);
}

bool SketchPropertiesList::Add(SketchItemProperty* property) {
    // IDs must be unique, since lookups stop at the first match. The list does not own the
    // property, which must outlive its entry.
    if (property == nullptr || ContainsKey(property->ID)) {
        return false;
    }
    _list.push_back(property);
    return true;
}

bool SketchPropertiesList::Remove(const SketchItemProperty* property) {
    // Matches by address, so another property with the same ID is not removed.
    const auto found = std::find(_list.begin(), _list.end(), property);
    if (property == nullptr || found == _list.end()) {
        return false;
    }
    _list.erase(found);
    return true;
}

std::optional<std::string> SketchPropertiesList::Get(const std::string& id) const {
    for (const SketchItemProperty* property : _list) {
        if (property->ID == id) {
            return property->Value();
        }
    }
    return std::nullopt;
}

void SketchPropertiesList::Set(const std::string& id, const std::string& value) {
    for (SketchItemProperty* property : _list) {
        if (property->ID == id) {
            // Writing the same value again neither calls the setter nor marks the list dirty.
            if (property->Value() != value) {
                property->SetValue(value);
                IsDirty = true;
            }
            return;
        }
    }
    core::Logger().LogWarning("Sketch property " + id + " not found");
}

bool SketchPropertiesList::ContainsKey(const std::string& id) const {
    return std::any_of(_list.begin(), _list.end(), [&](const SketchItemProperty* p) { return p->ID == id; });
}

std::vector<SketchItemProperty*> SketchPropertiesList::GetVisibleItems() const {
    std::vector<SketchItemProperty*> visible;
    std::copy_if(_list.begin(), _list.end(), std::back_inserter(visible),
                 [](const SketchItemProperty* p) { return p->IsVisible(); });
    return visible;
}

void SketchPropertiesList::SetAllVisible(bool visible) {
    for (SketchItemProperty* property : _list) {
        property->SetVisible(visible);
    }
    // Set even if no property changed or the list is empty; SetAllEditable leaves the flag alone.
    IsDirty = true;
}

void SketchPropertiesList::SetAllEditable(bool editable) {
    for (SketchItemProperty* property : _list) {
        property->SetEditable(editable);
    }
}

std::string SketchPropertiesList::ToString() const {
    if (_list.empty()) {
        return "SketchPropertiesList: 0";
    }
    return "SketchPropertiesList: " + std::to_string(_list.size()) + ", [0] = " + _list.front()->ID;
}

}  // namespace qzr::sketches::properties
