#include "model/elements/ElementProperties.h"

#include "base/Errors.h"
#include "shared/colors/Color32Comparer.h"

namespace qzr::model::elements {

namespace {

bool SameColor(const std::optional<math::types::Color32>& a, const std::optional<math::types::Color32>& b) {
    return shared::Color32Comparer().Equals(a, b);
}

}  // namespace

void ElementProperties::SetEnabled(bool value) {
    if (_storage->GetEnabled(_index) == value) {
        return;
    }
    _storage->SetEnabled(_index, value);
    TriggerPropertyChangedEvent(ElementPropertyName::Enabled);
}

void ElementProperties::SetIsSelected(bool value) {
    if (_storage->GetIsSelected(_index) == value) {
        return;
    }
    _storage->SetIsSelected(_index, value);
    TriggerPropertyChangedEvent(ElementPropertyName::IsSelected);
}

void ElementProperties::IncreaseLoadedPartsCount() {
    const std::int32_t count = _storage->GetLoadedPartsCount(_index) + 1;
    _storage->SetLoadedPartsCount(_index, count);
    if (count == 1) {
        TriggerPropertyChangedEvent(ElementPropertyName::IsInScene);
    }
}

void ElementProperties::DecreaseLoadedPartsCount() {
    const std::int32_t count = _storage->GetLoadedPartsCount(_index) - 1;
    _storage->SetLoadedPartsCount(_index, count);
    if (count == 0) {
        TriggerPropertyChangedEvent(ElementPropertyName::IsInScene);
    }
}

math::types::Color32 ElementProperties::GetCurrentPartColor(std::int32_t partId,
                                                            bool& isOverridenColor) const {
    const auto& overridden = _storage->GetPartColor(_index, partId);
    isOverridenColor = overridden.has_value();
    return overridden.has_value() ? *overridden : GetDefaultPartColor(partId);
}

math::types::Color32 ElementProperties::GetCurrentPartColor(std::int32_t partId) const {
    bool isOverridden = false;
    return GetCurrentPartColor(partId, isOverridden);
}

FilledColor ElementProperties::GetExtendedFilledColor() const {
    const auto& cached = _storage->GetFilledColor(_index);
    if (cached.has_value()) {
        return *cached;
    }
    const FilledColor summary = CalculateFilledColor();
    _storage->SetFilledColor(_index, summary);
    return summary;
}

FilledColor ElementProperties::CalculateFilledColor() const {
    FilledColor summary;
    const std::int32_t count = PartsCount();
    for (std::int32_t part = 0; part < count; ++part) {
        bool overridden = false;
        const math::types::Color32 color = GetCurrentPartColor(part, overridden);
        summary.IsAnyPartOverridden = summary.IsAnyPartOverridden || overridden;
        if (part == 0) {
            summary.Color = color;
        } else if (summary.Color.has_value() && !shared::Color32Comparer().Equals(*summary.Color, color)) {
            summary.Color.reset();
        }
    }
    return summary;
}

void ElementProperties::SetFilledColor(const std::optional<math::types::Color32>& value) {
    const FilledColor summary = GetExtendedFilledColor();
    if (value.has_value() && summary.Color.has_value() &&
        shared::Color32Comparer().Equals(*value, *summary.Color)) {
        return;
    }
    if (!value.has_value() && !summary.IsAnyPartOverridden) {
        return;
    }
    const std::int32_t count = PartsCount();
    for (std::int32_t part = 0; part < count; ++part) {
        _storage->SetPartColor(_index, part, value);
    }
    if (value.has_value()) {
        _storage->SetFilledColor(_index, FilledColor{value, true});
    } else {
        InvalidateFilledColor();
    }
    TriggerPropertyChangedEvent(ElementPropertyName::Color);
}

bool ElementProperties::ChangePartColor(std::int32_t partId,
                                        const std::optional<math::types::Color32>& color) {
    if (SameColor(_storage->GetPartColor(_index, partId), color)) {
        return false;
    }
    _storage->SetPartColor(_index, partId, color);
    return true;
}

void ElementProperties::SetAspectColor(std::int32_t aspect,
                                       const std::optional<math::types::Color32>& color) {
    bool changed = false;
    const std::int32_t count = PartsCount();
    for (std::int32_t part = 0; part < count; ++part) {
        if (GetPartAspect(part) == aspect) {
            changed = ChangePartColor(part, color) || changed;
        }
    }
    if (changed) {
        InvalidateFilledColor();
        TriggerPropertyChangedEvent(ElementPropertyName::Color);
    }
}

void ElementProperties::SetPartColors(std::span<const std::optional<math::types::Color32>> colors) {
    const std::int32_t count = PartsCount();
    if (colors.size() != static_cast<std::size_t>(count)) {
        throw base::ArgumentOutOfRangeError("Colors must have the same length as parts count");
    }
    bool changed = false;
    for (std::int32_t part = 0; part < count; ++part) {
        changed = ChangePartColor(part, colors[static_cast<std::size_t>(part)]) || changed;
    }
    if (changed) {
        InvalidateFilledColor();
        TriggerPropertyChangedEvent(ElementPropertyName::Color);
    }
}

void ElementProperties::SetPartColor(std::int32_t partId, const std::optional<math::types::Color32>& color) {
    if (ChangePartColor(partId, color)) {
        InvalidateFilledColor();
        TriggerPropertyChangedEvent(ElementPropertyName::Color);
    }
}

math::types::Color32 ElementProperties::CalculatePrimaryColor(
    const std::function<math::types::Color32(std::int32_t)>& getPartColor) const {
    const std::int32_t count = PartsCount();
    if (count <= 0) {
        throw base::InvalidOperationError("The element has no parts");
    }
    const std::optional<std::int32_t> simplePhysical = _storage->GetSimplePhysicalAspect();
    math::types::Color32 color;
    for (std::int32_t part = 0; part < count; ++part) {
        color = getPartColor(part);
        if (!simplePhysical.has_value() || GetPartAspect(part) == *simplePhysical) {
            break;
        }
    }
    return color;
}

math::types::Color32 ElementProperties::CalculateCurrentPrimaryColor() const {
    return CalculatePrimaryColor([this](std::int32_t part) { return GetCurrentPartColor(part); });
}

math::types::Color32 ElementProperties::CalculateDefaultPrimaryColor() const {
    return CalculatePrimaryColor([this](std::int32_t part) { return GetDefaultPartColor(part); });
}

}  // namespace qzr::model::elements
