/*
 * Keeps the set of model objects a sketch hides and applies it to the model by switching objects
 * on or off and overriding part colours. The public operations change the set where needed and
 * then go through ChangeItemState, which picks one of three results: off, half transparent, or
 * fully restored. Colours are remembered when an object first turns transparent and forgotten when
 * it is restored, so the remembered list exists only between those two steps.
 */
#include "sketches/edit/SketchHiddenObjects.h"

#include <algorithm>
#include <cmath>

namespace qzr::sketches::edit {

// The set has no dependable order of its own, so the copy is sorted by source and then by id;
// equal sets give equal lists.
std::vector<ElementIdentifier> SketchHiddenObjects::HiddenList() const {
    std::vector<ElementIdentifier> ids(_hidden.begin(), _hidden.end());
    std::sort(ids.begin(), ids.end(), [](const ElementIdentifier& a, const ElementIdentifier& b) {
        return a.Source != b.Source ? a.Source < b.Source : a.Id() < b.Id();
    });
    return ids;
}

void SketchHiddenObjects::HideItems(const std::vector<ElementIdentifier>& ids) {
    for (const ElementIdentifier& id : ids) {
        _hidden.insert(id);
    }
    ChangeItemState(false, ids, false);
}

void SketchHiddenObjects::Restore3dObject(const std::vector<ElementIdentifier>& ids) {
    for (const ElementIdentifier& id : ids) {
        _hidden.erase(id);
    }
    ChangeItemState(true, ids, true);
}

void SketchHiddenObjects::ShowHiddenItems(const std::vector<ElementIdentifier>& ids) {
    ChangeItemState(true, ids, true);
}

void SketchHiddenObjects::ChangeHiddenItemVisibility(bool visible, bool reset) {
    ChangeItemState(visible, HiddenList(), reset);
}

void SketchHiddenObjects::ChangeItemState(bool visible, const std::vector<ElementIdentifier>& ids, bool reset) {
    for (const ElementIdentifier& id : ids) {
        // This tests whether the model knows the object, not how many parts it has: an object with
        // 0 parts is still switched. An unknown identifier is skipped here but stays in the hidden
        // set if HideItems added it.
        if (!_model.PartsCount(id)) {
            continue;
        }
        // Reset wins over `visible`: the object is switched on even when `visible` is false.
        if (reset) {
            _model.SetEnabled(id, true);
            RestoreElementColor(id);
            continue;
        }
        _model.SetEnabled(id, visible);
        if (visible) {
            SetElementTransparency(id, kTransparency);
        }
    }
}

// Only the differences are applied. With A and B hidden and B and C recorded, C is hidden, A is
// restored and B keeps its present state. Both lists are complete before either call changes the
// set.
void SketchHiddenObjects::RestoreTo(const std::vector<ElementIdentifier>& recorded) {
    const std::unordered_set<ElementIdentifier> wanted(recorded.begin(), recorded.end());
    std::vector<ElementIdentifier> hide;
    for (const ElementIdentifier& id : recorded) {
        if (!_hidden.contains(id)) {
            hide.push_back(id);
        }
    }
    std::vector<ElementIdentifier> show;
    for (const ElementIdentifier& id : HiddenList()) {
        if (!wanted.contains(id)) {
            show.push_back(id);
        }
    }
    HideItems(hide);
    Restore3dObject(show);
}

// Must run before the first override is set, or the transparent colour would be remembered as the
// original. The returned reference holds until RestoreElementColor erases the entry.
std::vector<SketchHiddenObjects::PartColor>& SketchHiddenObjects::SaveElementColor(const ElementIdentifier& id) {
    auto remembered = _rememberedColors.find(id);
    if (remembered == _rememberedColors.end()) {
        std::vector<PartColor> colors;
        const std::int32_t parts = _model.PartsCount(id).value_or(0);
        for (std::int32_t part = 0; part < parts; ++part) {
            colors.push_back({_model.CurrentPartColor(id, part), _model.PartColorOverride(id, part)});
        }
        remembered = _rememberedColors.emplace(id, std::move(colors)).first;
    }
    return remembered->second;
}

void SketchHiddenObjects::SetElementTransparency(const ElementIdentifier& id, float factor) {
    // Always from the remembered colours, so that a second call does not compound the transparency.
    const std::vector<PartColor>& remembered = SaveElementColor(id);
    for (std::size_t part = 0; part < remembered.size(); ++part) {
        math::types::Color32 color = remembered[part].Shown;
        // Rounds to the nearest whole alpha, halves upwards: 255 * 0.5 = 127.5 becomes 128. The
        // factor must stay within 0 to 1 for the result to fit the byte.
        color.a = static_cast<std::uint8_t>(std::lround(color.a * factor));
        _model.SetPartColorOverride(id, static_cast<std::int32_t>(part), color);
    }
}

void SketchHiddenObjects::RestoreElementColor(const ElementIdentifier& id) {
    const auto remembered = _rememberedColors.find(id);
    if (remembered == _rememberedColors.end()) {
        return;
    }
    for (std::size_t part = 0; part < remembered->second.size(); ++part) {
        // Puts back the earlier override, not the shown colour, so a part that had none goes back
        // to following its own colour.
        _model.SetPartColorOverride(id, static_cast<std::int32_t>(part), remembered->second[part].Override);
    }
    // Forgetting the entry makes the next transparency read the colours afresh, including changes
    // made in the meantime.
    _rememberedColors.erase(remembered);
}

}  // namespace qzr::sketches::edit
