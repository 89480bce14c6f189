#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/messages/Event.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/repositories/DisplayStyle.h"
#include "pid/repositories/ExtendedDrawingElement.h"

namespace qzr::pid {

using model::elements::ElementIdentifier;

struct ElementsChangedEventArgs {
    std::shared_ptr<const std::unordered_set<ElementIdentifier>> ChangedElements;
    std::shared_ptr<DrawingElement> Drawing;
    bool AllChanged = false;
};

// What a sheet keeps while it is closed: its selection and the styles assigned to its elements. Changes
// travel over two events shared by every sheet; listeners keep to their own sheet.
class DrawingState {
public:
    using Selection = std::unordered_set<ElementIdentifier>;

    DrawingState() = default;
    explicit DrawingState(std::shared_ptr<DrawingElement> drawing) : _drawing(std::move(drawing)) {}

    static core::Event<const ElementsChangedEventArgs&>& OnSelectionChanged();
    static core::Event<const ElementsChangedEventArgs&>& OnColorsChanged();

    const std::shared_ptr<DrawingElement>& Drawing() const { return _drawing; }
    const std::shared_ptr<const Selection>& CurrentSelection() const { return _selection; }

    // With forwarding the open sheet follows through OnSelectionChanged (with the whole selection).
    void UpdateSelection(const std::vector<ElementIdentifier>& ids, bool forwardUpdateToSorviPidDrawing);
    void AppendSelection(const std::vector<ElementIdentifier>& ids, bool forwardUpdateToSorviPidDrawing);
    void RemoveSelection(const std::vector<ElementIdentifier>& ids, bool forwardUpdateToSorviPidDrawing);
    void ClearSelection(bool forwardUpdateToSorviPidDrawing);

    // A style without colour removes the element's entry; unless silent the element's change is raised.
    void SetColor(const ElementIdentifier& id, const std::optional<math::types::Color>& color, bool silent);
    void SetStyle(const ElementIdentifier& id, const DisplayStyle& style, bool silent);
    std::optional<math::types::Color> GetColor(const ElementIdentifier& id) const;
    std::optional<DisplayStyle> GetStyle(const ElementIdentifier& id) const;
    // Every element of the sheet takes its colours again.
    void ApplyColors();
    void ClearColors();

private:
    void Replace(Selection selection, bool forward);

    std::shared_ptr<DrawingElement> _drawing;
    std::shared_ptr<const Selection> _selection = std::make_shared<Selection>();
    std::unordered_map<ElementIdentifier, DisplayStyle> _styles;
};

}  // namespace qzr::pid
