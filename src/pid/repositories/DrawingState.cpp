#include "pid/repositories/DrawingState.h"

namespace qzr::pid {

core::Event<const ElementsChangedEventArgs&>& DrawingState::OnSelectionChanged() {
    static core::Event<const ElementsChangedEventArgs&> event;
    return event;
}

core::Event<const ElementsChangedEventArgs&>& DrawingState::OnColorsChanged() {
    static core::Event<const ElementsChangedEventArgs&> event;
    return event;
}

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

void DrawingState::RemoveSelection(const std::vector<ElementIdentifier>& ids, bool forward) {
    if (ids.empty()) {
        return;
    }
    Selection next = *_selection;
    for (const auto& id : ids) {
        next.erase(id);
    }
    Replace(std::move(next), forward);
}

void DrawingState::ClearSelection(bool forward) {
    Replace(Selection(), forward);
}

void DrawingState::SetColor(const ElementIdentifier& id, const std::optional<math::types::Color>& color,
                            bool silent) {
    SetStyle(id, DisplayStyle(color, 0.0F), silent);
}

void DrawingState::SetStyle(const ElementIdentifier& id, const DisplayStyle& style, bool silent) {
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

void DrawingState::ApplyColors() {
    OnColorsChanged().Invoke(ElementsChangedEventArgs{nullptr, _drawing, true});
}

void DrawingState::ClearColors() {
    _styles.clear();
}

}  // namespace qzr::pid
