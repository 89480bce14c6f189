/*
 * Keeps a stroke size within its limits, builds the preset list, and moves whole drawings between
 * an undo and a redo stack. It also registers markups under one view group. Undo and redo mirror
 * each other: each puts the current drawing on the opposite stack before it hands back the stored
 * one. The store accepts a markup only if its target belongs to the same group as the store's own.
 */
#include "annotations/markup/Style.h"

#include <algorithm>

#include "annotations/markup/ITarget.h"
#include "annotations/markup/Markup.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "math/text/NumberText.h"

namespace qzr::annotations {

void Style::SetSize(std::int32_t value) {
    _size = std::clamp(value, MinLineSize, MaxLineSize);
}

// Packs the colour as RGBA, so opaque red becomes 0xFF0000FF, and mixes in the size. These are the
// same two values operator== compares, so equal styles hash alike; a field added to one must go
// into the other.
std::size_t Style::GetHashCode() const {
    const std::uint32_t colour = (static_cast<std::uint32_t>(LineColor.r) << 24U) |
                                 (static_cast<std::uint32_t>(LineColor.g) << 16U) |
                                 (static_cast<std::uint32_t>(LineColor.b) << 8U) | LineColor.a;
    return (static_cast<std::size_t>(colour) * 397U) ^ static_cast<std::size_t>(_size);
}

const std::vector<Style>& PresetHandler::Presets() {
    // The yellow is (1, 0.92, 0.016, 0.5) in 0..1 channels, scaled by 255, halves to even.
    static const std::vector<Style> presets = [] {
        // Traced for the yellow: 0.92 gives 234.6 and so 235, 0.016 gives 4.08 and so 4, and 0.5
        // gives 127.5, which goes to the even 128.
        const auto channel = [](double v) {
            return static_cast<std::uint8_t>(math::RoundHalfEven(v * 255.0));
        };
        return std::vector<Style>{
            Style({0, 0, 0, 255}, 3),   Style({255, 0, 0, 255}, 1),
            Style({255, 0, 0, 255}, 3), Style({255, 0, 0, 255}, 5),
            Style({0, 255, 0, 255}, 1), Style({0, 255, 0, 255}, 3),
            Style({0, 255, 0, 255}, 5), Style({channel(1.0), channel(0.92), channel(0.016), channel(0.5)}, 7),
        };
    }();
    return presets;
}

// Expects the drawing as it was before the change about to be made. A new change starts a new
// branch, so what could be redone is dropped.
void UndoStorage::AddSnapshot(RenderCommandList commands) {
    _redoCommands.clear();
    _undoCommands.push_back(std::move(commands));
}

std::optional<RenderCommandList> UndoStorage::Undo(RenderCommandList activeCommands) {
    if (_undoCommands.empty()) {
        return std::nullopt;
    }
    // The active drawing is saved only after the empty check, so a call with nothing to undo
    // leaves both stacks as they were.
    _redoCommands.push_back(std::move(activeCommands));
    RenderCommandList previous = std::move(_undoCommands.back());
    _undoCommands.pop_back();
    return previous;
}

std::optional<RenderCommandList> UndoStorage::Redo(RenderCommandList activeCommands) {
    if (_redoCommands.empty()) {
        return std::nullopt;
    }
    _undoCommands.push_back(std::move(activeCommands));
    RenderCommandList next = std::move(_redoCommands.back());
    _redoCommands.pop_back();
    return next;
}

bool TargetGroupComparer::Equals(const ITarget* x, const ITarget* y) const {
    if (x != nullptr && y != nullptr) {
        return x->EqualGroup(*y);
    }
    // Two nulls count as the same group; a null and a target don't.
    return x == nullptr && y == nullptr;
}

std::int32_t TargetGroupComparer::GetHashCode(const ITarget& target) const {
    return target.GetGroupHashcode();
}

void Store::Add(const MarkupPtr& markup) {
    if (std::find(_markups.begin(), _markups.end(), markup) != _markups.end()) {
        throw base::ArgumentError("Markup is already registered");
    }
    // A null markup passes the duplicate search, since none is ever stored, and is refused here
    // before it is dereferenced.
    if (!markup || !_targetGroup || !markup->Target() || !_targetGroup->EqualGroup(*markup->Target())) {
        throw base::ArgumentError("Markup doesn't belong to this Store");
    }
    _markups.push_back(markup);
    // Raised after the insertion, so a handler that reads Markups() already finds the new entry.
    OnMarkupAdded(markup);
}

void Store::Remove(const MarkupPtr& markup) {
    const auto it = std::find(_markups.begin(), _markups.end(), markup);
    if (it == _markups.end()) {
        throw base::ArgumentError("Markup was not registered");
    }
    _markups.erase(it);
    OnMarkupRemoved(markup);
}

void Store::Clear() {
    while (!_markups.empty()) {
        Remove(_markups.front());
    }
}

MarkupPtr Store::Find(const std::string& markupName) const {
    for (const MarkupPtr& markup : _markups) {
        if (base::Ascii::EqualsIgnoreCase(markup->Name(), markupName)) {
            return markup;
        }
    }
    return nullptr;
}

}  // namespace qzr::annotations
