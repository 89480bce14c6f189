/*
 * Builds the solids of a parametric symbol from a list of shapes and rebuilds them when a property
 * is set. SetWithPrefix stores the value, ShapesForProperties then supplies the shapes, and the
 * rebuild replaces the old child objects with one for each shape it can draw. Handle shapes that
 * are not drawn are put aside in ParametricHandleShapes. _renderInformations points to components
 * on the children, so the list and the children have to change together.
 */
#include "sketches/items/SketchParametricSymbol.h"

#include <exception>
#include <string>

#include "attributes/changeable/ElementAttributeStore.h"
#include "core/logging/IDebugLogger.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/shapes/HandleMarkers.h"
#include "math/types/Color32.h"
#include "sketches/items/SketchItemMaterialBehaviour.h"

namespace qzr::sketches::items {

namespace {

// Names the scene object and the log entry. A shape without a name goes by the number of its type,
// so type 7 gives Shape 7.
std::string Describe(const math::ShapeDefinition& shape) {
    return "Shape " + shape.Name.value_or(std::to_string(static_cast<int>(shape.ShapeType())));
}

// The ports and marked places of a symbol: drawn whatever their aspect, as the piping connector always was.
bool IsPortOrMarker(const math::ShapeDefinition& shape) {
    using math::ShapeType;
    switch (shape.ShapeType()) {
        case ShapeType::PipingConnector:
        case ShapeType::HvacConnector:
        case ShapeType::CableConnector:
        case ShapeType::CableTrayConnector:
        case ShapeType::ConduitConnector:
        case ShapeType::FoundationConnector:
        case ShapeType::HangerConnector:
        case ShapeType::ElbowPipingConnector:
        case ShapeType::CentreOfGravity:
        case ShapeType::ControlPoint:
        case ShapeType::Point:
        case ShapeType::SmartControlPoint:
        case ShapeType::DatumPoint:
        case ShapeType::Operator:
            return true;
        default:
            return false;
    }
}

// The colour a marker keeps whatever the item's colour: an operator is red, the other markers have the
// colour the symbol gave them (yellow for an unselected connector). None for the connectors that are
// solids of the symbol (piping and duct ends), and for a marker the symbol left without a colour.
std::optional<math::types::Color> MarkerColor(const math::ShapeDefinition& shape) {
    if (shape.ShapeType() == math::ShapeType::PipingConnector ||
        shape.ShapeType() == math::ShapeType::HvacConnector || !IsPortOrMarker(shape)) {
        return std::nullopt;
    }
    // An operator is red even if the symbol gave it another colour. For the others an alpha of 0
    // means no colour was given, and the caller then falls back to the item's colour.
    const math::types::Color32 own =
        shape.ShapeType() == math::ShapeType::Operator ? math::types::Color32(255, 0, 0, 255) : shape.Color;
    if (own.a == 0) {
        return std::nullopt;
    }
    // Scales bytes to the range 0 to 1: (255, 255, 0, 255) becomes (1, 1, 0, 1).
    return math::types::Color(own.r / 255.0F, own.g / 255.0F, own.b / 255.0F, own.a / 255.0F);
}

}  // namespace

void SketchParametricSymbol::RecalculateShapesFromProperties(
    const Shapes& shapes, const std::optional<math::types::Color>& colour) {
    // Cleared before the children are destroyed, so the list holds no pointers to components that
    // are gone.
    _renderInformations.clear();
    ParametricHandleShapes.clear();
    // The solids go; the handles' dimension graphics below the symbol stay.
    for (auto* child : sceneObject().children()) {
        if (child->GetComponentInChildren<RenderInformation>(true) != nullptr) {
            sceneObject().ownerScene().DestroyImmediate(child);
        }
    }
    for (const auto& shape : shapes) {
        if (!shape) {
            continue;
        }
        // Ports and markers skip the tests for visibility, mesh support and aspect below, but they
        // too need an entry in ShapeRenderMap. Another shape with aspect 1 can be drawn, one with
        // aspect 2 cannot.
        const bool port = IsPortOrMarker(*shape) && ShapeRenderMap::Contains(*shape);
        const bool drawable = ShapeRenderMap::Contains(*shape) && shape->Visible &&
                              shape->SupportsMeshGeneration() && shape->Aspect < 2;
        if (!drawable && !port) {
            // Of the shapes that are not drawn, only angular and linear handles are kept; the rest
            // are dropped.
            if (dynamic_cast<const math::AngularHandleShapeDefinition*>(shape.get()) != nullptr ||
                dynamic_cast<const math::LinearHandleShapeDefinition*>(shape.get()) != nullptr) {
                ParametricHandleShapes.push_back(shape);
            }
            continue;
        }
        auto* object = engine::SceneObject::Create(Describe(*shape), &sceneObject());
        // Each shape is built on its own: if one throws, its half-made object is destroyed and the
        // loop goes on with the next. The information joins the list last, so a failed shape
        // leaves no entry there.
        try {
            object->AddComponent<engine::MeshFilter>();
            object->AddComponent<engine::MeshRenderer>();
            if (const auto fixed = MarkerColor(*shape)) {
                auto* behaviour = object->AddComponent<MarkerMaterialBehaviour>();
                behaviour->setMaterialStorage(_services.Materials);
                behaviour->Fix(*fixed);
            } else {
                auto* behaviour = object->AddComponent<SketchItemMaterialBehaviour>();
                behaviour->setMaterialStorage(_services.Materials);
                behaviour->SetColor(colour, false);
            }
            auto* information =
                ShapeRenderMap::GetRenderInformationFromShapeDefinition(*shape, *object, _services);
            // Follows the same choice as the material above: the marker's fixed colour first, then
            // the item's. With neither, InitialColor stays as it was made.
            if (const auto fixed = MarkerColor(*shape)) {
                information->InitialColor = *fixed;
            } else if (colour) {
                information->InitialColor = *colour;
            }
            // The shape and colour are set before Initialize, so that it finds them in place.
            information->InitialShapeDefinition = shape;
            information->Initialize();
            _renderInformations.push_back(information);
        } catch (const std::exception& error) {
            core::Logger().LogWarning(Describe(*shape) + " failed  \r\n" + error.what());
            sceneObject().ownerScene().DestroyImmediate(object);
        }
    }
    UpdateSketchItemProperties();
}

SketchParametricSymbol::Shapes SketchParametricSymbol::GetShapesFromXml() const {
    // Without the callback the list is empty, which here does not mean that the symbol has no
    // shapes.
    return ShapesForProperties ? ShapesForProperties(SymbolAttributeStore()) : Shapes{};
}

bool SketchParametricSymbol::RecalculateShapesFromProperties(
    const std::optional<math::types::Color>& colour) {
    // Returns before the rebuild, because an empty list passed to it would remove the existing
    // solids.
    if (!ShapesForProperties) {
        return false;
    }
    RecalculateShapesFromProperties(GetShapesFromXml(), colour);
    return true;
}

void SketchParametricSymbol::SetWithPrefix(const std::string& parameter, const std::string& value) {
    // A name that already has the designer prefix is used as it is, so the prefix is not put on
    // twice and both spellings reach the same property.
    std::string key = attributes::ParametricSymbolAttributeStore::IsSymbolDesignerParameter(parameter)
                          ? parameter
                          : attributes::ParametricSymbolAttributeStore::AsSymbolDesignerParameter(parameter);
    DynamicProperties.insert_or_assign(key, value);
    // The property panel shows the new value without taking it as an edit of its own.
    PropertyChanged(key);
    // Has to follow the insert, since the shapes are worked out from the stored properties.
    // Passing the current colour keeps it on the new solids. The result is ignored: without a
    // callback the value is still stored and the old solids stay.
    RecalculateShapesFromProperties(GetColor());
    RequestResponsiveUpdate();
}

}  // namespace qzr::sketches::items

namespace qzr::sketches::items {

std::shared_ptr<descriptors::BaseDescriptor> SketchParametricSymbol::Serialize() const {
    // Only these two fields are added to the descriptor here; the solids are not, as they can be
    // built again from the properties.
    auto descriptor = CreateDescriptor<descriptors::ParametricSymbolDescriptor>();
    descriptor->ExcelPath = ExcelPath;
    descriptor->UsedVariant = UsedVariant;
    return descriptor;
}

}  // namespace qzr::sketches::items
