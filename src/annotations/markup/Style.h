#pragma once

// The small values around markup editing: the style of new strokes and texts with its preset list, the
// undo history of one markup (snapshots of whole drawings), and the markups of one group of views.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "math/types/Color32.h"

namespace qzr::annotations {

class IRenderCommand;
class ITarget;
class Markup;

using RenderCommandPtr = std::shared_ptr<const IRenderCommand>;
using RenderCommandList = std::vector<RenderCommandPtr>;
using TargetPtr = std::shared_ptr<ITarget>;
using MarkupPtr = std::shared_ptr<Markup>;

class Style {
public:
    static constexpr std::int32_t MinLineSize = 1;
    static constexpr std::int32_t MaxLineSize = 9;

    Style() = default;
    Style(math::types::Color32 lineColor, std::int32_t size) : LineColor(lineColor) { SetSize(size); }

    std::int32_t Size() const { return _size; }
    // Clamped into MinLineSize..MaxLineSize.
    void SetSize(std::int32_t value);

    math::types::Color32 LineColor{0, 0, 0, 255};

    friend bool operator==(const Style& a, const Style& b) {
        return a.LineColor == b.LineColor && a._size == b._size;
    }
    std::size_t GetHashCode() const;

private:
    std::int32_t _size = 3;
};

struct PresetHandler {
    // Black 3, red 1/3/5, green 1/3/5, half-transparent yellow 7.
    static const std::vector<Style>& Presets();
    // The swatch scale of a preset of this size: 0.2 at size 1 up to 1.0 at size 9.
    static float SwatchScale(std::int32_t size) {
        return 0.2F + 0.8F * static_cast<float>(size - 1) * 0.125F;
    }
};

class UndoStorage {
public:
    void AddSnapshot(RenderCommandList commands);
    std::optional<RenderCommandList> Undo(RenderCommandList activeCommands);
    std::optional<RenderCommandList> Redo(RenderCommandList activeCommands);
    std::size_t UndoCount() const { return _undoCommands.size(); }
    std::size_t RedoCount() const { return _redoCommands.size(); }

private:
    std::vector<RenderCommandList> _undoCommands;
    std::vector<RenderCommandList> _redoCommands;
};

// Compares targets by view group (the markup lists group markups by it).
struct TargetGroupComparer {
    bool Equals(const ITarget* x, const ITarget* y) const;
    std::int32_t GetHashCode(const ITarget& target) const;
};

class Store {
public:
    explicit Store(TargetPtr targetGroup) : _targetGroup(std::move(targetGroup)) {}

    // ArgumentError when the markup is registered already or belongs to another group.
    void Add(const MarkupPtr& markup);
    // ArgumentError when the markup is not registered.
    void Remove(const MarkupPtr& markup);
    void Clear();
    // Names compared ignoring case; the first in registration order.
    MarkupPtr Find(const std::string& markupName) const;
    const std::vector<MarkupPtr>& Markups() const { return _markups; }

    core::Event<const MarkupPtr&> OnMarkupAdded;
    core::Event<const MarkupPtr&> OnMarkupRemoved;

private:
    std::vector<MarkupPtr> _markups;
    TargetPtr _targetGroup;
};

}  // namespace qzr::annotations
