#pragma once

// A parametric symbol placed in a sketch: the shapes its definition gives for the item's parameters, each
// drawn as a solid on a child object, and its handle shapes kept for the symbol's own handles.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math/shapes/ShapeDefinition.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItem.h"

namespace qzr::sketches::items {

class SketchParametricSymbol final : public SketchItem {
public:
    using Shapes = std::vector<std::shared_ptr<const math::ShapeDefinition>>;

    std::string ExcelPath;
    std::string UsedVariant;
    // The angular and linear handle shapes of the symbol, drawn as handles rather than solids.
    Shapes ParametricHandleShapes;

    std::shared_ptr<descriptors::BaseDescriptor> Serialize() const override;

    // The shapes the symbol's definition gives for a set of the item's attribute values; set by the symbol's
    // factory once the symbol workbook is read, empty before.
    std::function<Shapes(const descriptors::DynamicPropertyMap&)> ShapesForProperties;

    void setServices(const SketchRenderServices& services) { _services = services; }
    const SketchRenderServices& services() const { return _services; }
    const std::vector<RenderInformation*>& RenderInformations() const { return _renderInformations; }

    // Selecting a part of the symbol selects the symbol itself.
    void OnSelect() override { FinalizeOnSelect(); }
    // Replaces the drawn solids by those of `shapes`: a visible shape of a known kind with a mesh and an
    // aspect below 2, or a piping connector, becomes a solid in `colour`; handle shapes are kept; a shape
    // that cannot be drawn is logged and leaves nothing behind.
    void RecalculateShapesFromProperties(const Shapes& shapes,
                                         const std::optional<math::types::Color>& colour);
    // The item's attribute values as the symbol's definition reads them (its "Symbol Attributes/…"
    // parameters among them).
    const descriptors::DynamicPropertyMap& SymbolAttributeStore() const { return DynamicProperties; }
    // The definition's shapes for the item's attribute values as they are now; none while the definition is
    // not known.
    Shapes GetShapesFromXml() const;
    // The same for the shapes of the item's attribute values as they are now; false (nothing drawn again)
    // while the symbol's definition is not known.
    bool RecalculateShapesFromProperties(const std::optional<math::types::Color>& colour);
    // Stores a designer parameter (its name without the "Symbol Attributes/" category) as the item's
    // attribute, tells the property panel and draws the symbol again in its colour.
    void SetWithPrefix(const std::string& parameter, const std::string& value);

private:
    SketchRenderServices _services;
    std::vector<RenderInformation*> _renderInformations;
};

}  // namespace qzr::sketches::items
