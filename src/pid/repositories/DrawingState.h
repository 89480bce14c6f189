#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/ids/Guid.h"
#include "core/messages/Event.h"
#include "model/elements/IDrawingElementStorage.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/repositories/DisplayStyle.h"
#include "pid/repositories/ExtendedDrawingElement.h"

namespace qzr::pid {

using model::elements::ElementIdentifier;

struct ElementsChangedEventArgs {
    // None when every element of the sheet is concerned.
    std::shared_ptr<const std::unordered_set<ElementIdentifier>> ChangedElements;
    std::shared_ptr<DrawingElement> Drawing;
    bool AllChanged = false;
};

// What a sheet keeps while it is closed: its selection and the styles assigned to its elements. Changes
// travel over two events shared by every sheet; listeners keep to their own sheet.
class DrawingState {
public:
    using Selection = std::unordered_set<ElementIdentifier>;
    using StyleMap = std::unordered_map<ElementIdentifier, DisplayStyle>;
    // Sheet element GUID -> colour text ("#RRGGBBAA"), as sketch files and configurations keep them.
    using GuidColors = std::map<core::Guid, std::string>;
    using GuidFactors = std::map<core::Guid, float>;
    using ColorMap = std::unordered_map<ElementIdentifier, math::types::Color>;

    DrawingState() = default;
    // `elements` resolves GUIDs of the sheet's elements (the P&ID element storage); without it colours
    // given by GUID resolve to nothing.
    explicit DrawingState(std::shared_ptr<DrawingElement> drawing,
                          model::elements::IDrawingElementStorage* elements = nullptr)
        : _drawing(std::move(drawing)), _elements(elements) {}

    static core::Event<const ElementsChangedEventArgs&>& OnSelectionChanged();
    static core::Event<const ElementsChangedEventArgs&>& OnColorsChanged();

    const std::shared_ptr<DrawingElement>& Drawing() const { return _drawing; }
    // The drawing's path; empty without a drawing.
    std::string Identifier() const { return _drawing ? _drawing->Path() : std::string(); }
    // A new set on every change, never null: holders of an earlier one keep what they read.
    const std::shared_ptr<const Selection>& CurrentSelection() const { return _selection; }

    // With forwarding the open sheet follows through OnSelectionChanged (with the whole selection).
    void UpdateSelection(const std::vector<ElementIdentifier>& ids, bool forwardUpdateToSorviPidDrawing);
    void AppendSelection(const std::vector<ElementIdentifier>& ids, bool forwardUpdateToSorviPidDrawing);
    void AppendSelection(const ElementIdentifier& id, bool forwardUpdateToSorviPidDrawing);
    void RemoveSelection(const std::vector<ElementIdentifier>& ids, bool forwardUpdateToSorviPidDrawing);
    void RemoveSelection(const ElementIdentifier& id, bool forwardUpdateToSorviPidDrawing);
    void ClearSelection(bool forwardUpdateToSorviPidDrawing);
    // Announces the current selection again.
    void ApplySelection();
    // The sheet announced a selection of `drawing`: this drawing's state takes a copy, announcing nothing.
    void SorviPidSelectionUpdate(const Selection* selectedObjects,
                                 const std::shared_ptr<DrawingElement>& drawing);

    // A style without colour removes the element's entry; unless silent the element's change is raised.
    void SetColor(const ElementIdentifier& id, const std::optional<math::types::Color>& color, bool silent);
    void SetStyle(const ElementIdentifier& id, const DisplayStyle& style, bool silent);
    std::optional<math::types::Color> GetColor(const ElementIdentifier& id) const;
    std::optional<DisplayStyle> GetStyle(const ElementIdentifier& id) const;
    // The styles themselves, not a copy.
    const StyleMap& GetChangedStyles() const { return _styles; }
    // Every element of the sheet takes its colours again.
    void ApplyColors();
    // The selection and then the colours announced again, as when a sheet opens on this state.
    void ApplyState();
    // Forgets every style; announces nothing.
    void ClearColors();
    // Takes back exactly the given colours: an element recoloured since keeps its style. One event with
    // the elements whose style went (possibly none).
    void ClearColors(const ColorMap& colorsToDelete);
    // The entries whose GUID stands on this sheet and whose text is a colour; the rest are left out.
    ColorMap ConvertColors(const GuidColors* pidColors) const;
    // Writes the given colours silently (line width factor 0) and announces the whole sheet once; does
    // nothing for another drawing or no colours.
    void ApplyCustomPidItemColors(const std::shared_ptr<const DrawingElement>& drawing,
                                  const GuidColors* colors);
    // Every style that has been given a different colour or width from the sheet elements by GUID:
    // sketch items are left out.
    GuidColors SerializeChangedColors() const;
    GuidFactors SerializeChangedLineWidthFactors() const;
    // Replaces every style by the saved colours and line width factors of the sheet, logging an entry
    // that names no element of the sheet or no colour; then announces the whole sheet.
    void IncludeColors(const GuidColors& colors, const GuidFactors& lineWidthFactors);

    static std::string ColorText(const math::types::Color& color);

private:
    void Replace(Selection selection, bool forward);
    std::optional<ElementIdentifier> Resolve(const core::Guid& uid) const;
    std::optional<core::Guid> UidOf(const ElementIdentifier& id) const;

    std::shared_ptr<DrawingElement> _drawing;
    model::elements::IDrawingElementStorage* _elements = nullptr;
    std::shared_ptr<const Selection> _selection = std::make_shared<Selection>();
    StyleMap _styles;
};

}  // namespace qzr::pid
