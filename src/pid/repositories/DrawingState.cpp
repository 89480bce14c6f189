/*
 * Holds a sheet's selection and element styles and reports changes through two events that every
 * state shares. Selection changes build a complete new set and hand it to Replace, which swaps it
 * in and raises the event on request. Style changes edit the map in place and report either the
 * touched elements or the whole sheet. Colours saved by GUID pass through Resolve on the way in
 * and UidOf on the way out, and both need the element storage.
 */
#include "pid/repositories/DrawingState.h"

#include "core/logging/IDebugLogger.h"
#include "math/types/Color32.h"
#include "shared/colors/ColorHelper.h"

namespace qzr::pid {

using model::elements::ElementSource;

// The function-local static is made on the first call, so subscribing does not depend on the
// initialization order of other statics. A listener hears the changes of every sheet and has to
// compare the Drawing in the arguments.
core::Event<const ElementsChangedEventArgs&>& DrawingState::OnSelectionChanged() {
    static core::Event<const ElementsChangedEventArgs&> event;
    return event;
}

core::Event<const ElementsChangedEventArgs&>& DrawingState::OnColorsChanged() {
    static core::Event<const ElementsChangedEventArgs&> event;
    return event;
}

// The new set is stored before the event is raised, so a listener that reads CurrentSelection
// meanwhile finds the very set the arguments carry.
void DrawingState::Replace(Selection selection, bool forward) {
    _selection = std::make_shared<const Selection>(std::move(selection));
    if (forward) {
        OnSelectionChanged().Invoke(ElementsChangedEventArgs{_selection, _drawing, false});
    }
}

void DrawingState::UpdateSelection(const std::vector<ElementIdentifier>& ids, bool forward) {
    Replace(Selection(ids.begin(), ids.end()), forward);
}

void DrawingState::AppendSelection(const std::vector<ElementIdentifier>& ids, bool forward) {
    Selection next = *_selection;
    next.insert(ids.begin(), ids.end());
    Replace(std::move(next), forward);
}

void DrawingState::AppendSelection(const ElementIdentifier& id, bool forward) {
    AppendSelection(std::vector<ElementIdentifier>{id}, forward);
}

// An id that is not selected is passed over, yet with forwarding the event is raised even if
// nothing was removed.
void DrawingState::RemoveSelection(const std::vector<ElementIdentifier>& ids, bool forward) {
    Selection next = *_selection;
    for (const auto& id : ids) {
        next.erase(id);
    }
    Replace(std::move(next), forward);
}

void DrawingState::RemoveSelection(const ElementIdentifier& id, bool forward) {
    RemoveSelection(std::vector<ElementIdentifier>{id}, forward);
}

void DrawingState::ClearSelection(bool forward) {
    Replace(Selection(), forward);
}

void DrawingState::ApplySelection() {
    Replace(*_selection, true);
}

void DrawingState::SorviPidSelectionUpdate(const Selection* selectedObjects,
                                           const std::shared_ptr<DrawingElement>& drawing) {
    // Equals compares the drawings themselves, not the pointers, so a separate object for the same
    // sheet is accepted. If either drawing is null the selection stays as it is.
    if (!_drawing || !drawing || !_drawing->Equals(*drawing)) {
        return;
    }
    // The announced set may be this state's own: copy it before the selection is replaced.
    Replace(selectedObjects != nullptr ? Selection(*selectedObjects) : Selection(), false);
}

// The factor 0 replaces a line width set earlier: an element styled red with factor 4 and then set
// to green ends as green with factor 0.
void DrawingState::SetColor(const ElementIdentifier& id, const std::optional<math::types::Color>& color,
                            bool silent) {
    SetStyle(id, DisplayStyle(color, 0.0F), silent);
}

void DrawingState::SetStyle(const ElementIdentifier& id, const DisplayStyle& style, bool silent) {
    // Every stored style therefore has a colour. A style with only a line width, such as no colour
    // and factor 2, is not kept and also removes the entry that was there.
    if (style.Color) {
        _styles[id] = style;
    } else {
        _styles.erase(id);
    }
    if (!silent) {
        OnColorsChanged().Invoke(
            ElementsChangedEventArgs{std::make_shared<const Selection>(Selection{id}), _drawing, false});
    }
}

std::optional<math::types::Color> DrawingState::GetColor(const ElementIdentifier& id) const {
    const auto found = _styles.find(id);
    return found == _styles.end() ? std::nullopt : found->second.Color;
}

std::optional<DisplayStyle> DrawingState::GetStyle(const ElementIdentifier& id) const {
    const auto found = _styles.find(id);
    return found == _styles.end() ? std::nullopt : std::optional(found->second);
}

// The set is null here, so listeners must test AllChanged or the pointer before they read
// ChangedElements.
void DrawingState::ApplyColors() {
    OnColorsChanged().Invoke(ElementsChangedEventArgs{nullptr, _drawing, true});
}

void DrawingState::ApplyState() {
    ApplySelection();
    ApplyColors();
}

void DrawingState::ClearColors() {
    _styles.clear();
}

void DrawingState::ClearColors(const ColorMap& colorsToDelete) {
    Selection removed;
    for (const auto& [id, color] : colorsToDelete) {
        const auto found = _styles.find(id);
        // With red stored for one element and green for another, taking back red for both erases
        // only the first. The whole style goes, line width included.
        if (found != _styles.end() && found->second.Color && *found->second.Color == color) {
            _styles.erase(found);
            removed.insert(id);
        }
    }
    OnColorsChanged().Invoke(
        ElementsChangedEventArgs{std::make_shared<const Selection>(std::move(removed)), _drawing, false});
}

// The drawing is part of the lookup because one GUID may stand on several sheets, as a different
// element on each.
std::optional<ElementIdentifier> DrawingState::Resolve(const core::Guid& uid) const {
    if (_elements == nullptr || !_drawing) {
        return std::nullopt;
    }
    ElementIdentifier id;
    if (!_elements->TryGetElementStorageIdentifier(uid, _drawing, id)) {
        return std::nullopt;
    }
    return id;
}

std::optional<core::Guid> DrawingState::UidOf(const ElementIdentifier& id) const {
    // Sketch items and sheet elements can have the same number under different sources. Without
    // this test, sketch item 0 would be saved under the GUID of sheet element 0.
    if (_elements == nullptr || id.Source != ElementSource::SorviPid) {
        return std::nullopt;
    }
    return _elements->GetUid(id.Id());
}

DrawingState::ColorMap DrawingState::ConvertColors(const GuidColors* pidColors) const {
    ColorMap result;
    if (pidColors == nullptr) {
        return result;
    }
    for (const auto& [uid, text] : *pidColors) {
        const auto id = Resolve(uid);
        math::types::Color color;
        // Entries that fail are dropped without a log line, unlike in IncludeColors.
        if (id && shared::ColorHelper::TryGetColorFromHex(text, color)) {
            result[*id] = color;
        }
    }
    return result;
}

void DrawingState::ApplyCustomPidItemColors(const std::shared_ptr<const DrawingElement>& drawing,
                                            const GuidColors* colors) {
    // An empty map ends here without an event. A map whose entries all fail to convert still gets
    // past this and announces the sheet.
    if (!DrawingElement::Equals(drawing.get(), _drawing.get()) || colors == nullptr || colors->empty()) {
        return;
    }
    for (const auto& [id, color] : ConvertColors(colors)) {
        SetColor(id, color, true);
    }
    ApplyColors();
}

// The colour is reduced to 8 bits per channel and written with its alpha: red with alpha 128/255
// becomes "#FF000080".
std::string DrawingState::ColorText(const math::types::Color& color) {
    return shared::ColorHelper::GetHexFromColor(math::types::Color32(color), true);
}

DrawingState::GuidColors DrawingState::SerializeChangedColors() const {
    GuidColors result;
    for (const auto& [id, style] : _styles) {
        const auto uid = style.Color ? UidOf(id) : std::nullopt;
        if (uid) {
            result[*uid] = ColorText(*style.Color);
        }
    }
    return result;
}

DrawingState::GuidFactors DrawingState::SerializeChangedLineWidthFactors() const {
    GuidFactors result;
    for (const auto& [id, style] : _styles) {
        // A factor of 0 is not written; IncludeColors reads a missing factor as 0, so the pair
        // round-trips.
        const auto uid = style.LineWidthFactor > 0.0F ? UidOf(id) : std::nullopt;
        if (uid) {
            result[*uid] = style.LineWidthFactor;
        }
    }
    return result;
}

void DrawingState::IncludeColors(const GuidColors& colors, const GuidFactors& lineWidthFactors) {
    // Sketch styles go as well, and since SerializeChangedColors never writes them, loading does
    // not bring them back.
    _styles.clear();
    const std::string name = _drawing ? _drawing->DisplayName.value_or(std::string()) : std::string();
    for (const auto& [uid, text] : colors) {
        // Without a drawing or an element storage every entry fails here and is logged.
        const auto id = Resolve(uid);
        if (!id) {
            core::Logger().LogWarning(
                "[" + name + "]: Color could not be loaded - No corresponding element found for id [" +
                uid.ToString() + "]");
            continue;
        }
        math::types::Color color;
        if (!shared::ColorHelper::TryGetColorFromHex(text, color)) {
            core::Logger().LogWarning("[" + name + "]: Color could not be parsed  [" + text + "]");
            continue;
        }
        // Factors are looked up by the GUID of a colour entry, so a factor without a usable colour
        // has no effect.
        const auto factor = lineWidthFactors.find(uid);
        _styles[*id] = DisplayStyle(color, factor != lineWidthFactors.end() ? factor->second : 0.0F);
    }
    ApplyColors();
}

}  // namespace qzr::pid
