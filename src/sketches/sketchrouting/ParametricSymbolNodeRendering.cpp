// The rendering of a parametric symbol at a pipe node: its body from the symbol workbook, its ends from
// the end preparation.

#include "sketches/sketchrouting/PipingNodeRendering.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <regex>
#include <string>

#include "core/logging/IDebugLogger.h"
#include "core/units/UnitSystemConverter.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSpecification.h"
#include "sketches/routing/RoutingElement.h"
#include "sketches/sketchrouting/PipingNodeShapes.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystem.h"

namespace qzr::sketches::sketchrouting {

using items::CylinderRenderInformation;
using items::RenderInformation;
using math::Vector3D;
using pipingshapes::CylinderShape;
using pipingshapes::kTolerance;

// The six cylinders are made once and then only placed, shown or hidden. Indices 0 to 2 serve the
// right end and 3 to 5 the left; the first of each three is the symbol's own flange or hub, the
// other two go to CreateFlange for the mating flange.
ParametricSymbolNodeRendering::ParametricSymbolNodeRendering(SketchPipingNode& node)
    : PipingNodeRenderingBase(node) {
    _flanges = CreateRenderObjects<CylinderRenderInformation>(
        6, [](CylinderRenderInformation& info) { Initialise(info, CylinderShape(1, 0.001, 0.001)); }, true,
        "");
    RemoveNotUsedRenderInfos({_flanges.begin(), _flanges.end()});
    if (routing::RoutingNode* data = NodeData()) {
        node.setName("CatalogeItem (" + std::to_string(data->DebugId()) + ")");
        node.sceneObject().setName("ParametricSymbol (" + std::to_string(data->DebugId()) + ")");
    }
}

// Chooses the variant whose name, read as a number, is closest to the wanted size. A match within
// the tolerance returns at once and clears the inexact flag. Otherwise the nearest one is used:
// with variants 50, 80 and 100 and a size of 90, both 80 and 100 are 10 away, and the strict
// comparison keeps 80 because it came first. Nothing is returned when no name is a number, and the
// flag then stays set.
std::optional<catalogue::ParameterValues> ParametricSymbolNodeRendering::GetParamsByNPD(
    const catalogue::SymbolDesignerDefinition& file, double npd, bool& inexact) {
    inexact = true;
    const catalogue::Variant* best = nullptr;
    double bestDistance = std::numeric_limits<double>::max();
    for (const catalogue::Variant& variant : file.Variants) {
        char* end = nullptr;
        const double value = std::strtod(variant.Name.c_str(), &end);
        // The whole name has to be a number: "80" counts, while an empty name or "80 long" is
        // passed over.
        if (variant.Name.empty() || end == variant.Name.c_str() || *end != '\0') {
            continue;
        }
        if (std::fabs(value - npd) < kTolerance) {
            inexact = false;
            return catalogue::SymbolDesignerDefinition::RemovePrefix(variant.PredefinedParameterValues);
        }
        if (std::fabs(value - npd) < bestDistance) {
            bestDistance = std::fabs(value - npd);
            best = &variant;
        }
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    return catalogue::SymbolDesignerDefinition::RemovePrefix(best->PredefinedParameterValues);
}

// Reads the first number in the text together with the letters after it. "12,5 mm" gives 12.5 and
// "mm"; the comma is exchanged for a point before strtod sees it. A number without letters is
// taken as metres.
std::optional<float> ParametricSymbolNodeRendering::ConvertParameter(const std::string& text) {
    static const std::regex pattern(R"((\d+([,.]\d+)?)\s*([a-zA-Z]+)?)");
    std::smatch match;
    if (!std::regex_search(text, match, pattern)) {
        return std::nullopt;
    }
    std::string number = match[1].str();
    std::replace(number.begin(), number.end(), ',', '.');
    const double value = std::strtod(number.c_str(), nullptr);
    std::string unit = match[3].matched ? match[3].str() : std::string("m");
    std::transform(unit.begin(), unit.end(), unit.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const known[] = {"m", "mm", "in", "ft", "yd", "dft"};
    // An unknown unit gives no value at all, so that a length is not silently read as metres.
    if (std::find(std::begin(known), std::end(known), unit) == std::end(known)) {
        return std::nullopt;
    }
    return static_cast<float>(core::UnitSystemConverter::ConvertToInternalUnit(value, unit));
}

// The list holds plain pointers into the destroyed objects, so it has to be emptied in the same
// step.
void ParametricSymbolNodeRendering::ClearMainGraphic() {
    for (RenderInformation* info : _renderInformations) {
        engine::DestroyImmediate(&info->sceneObject());
    }
    _renderInformations.clear();
}

// Rebuilds the body for the current size. The size is stored first, because Refresh compares
// against it to decide whether a rebuild is due. The old body is cleared only after the early
// returns, so an update that stops at one of them leaves the previous shapes standing.
void ParametricSymbolNodeRendering::UpdateMainGraphic(piping::ParametricSymbolNodeProperties& properties) {
    _currentNpd = properties.NPD;
    ExcelPath = properties.ExcelPath;
    const std::shared_ptr<catalogue::SymbolDesignerDefinition> file =
        _node.System() != nullptr ? _node.System()->Host().SymbolDefinition(ExcelPath) : nullptr;
    _bodyMissing = !file;
    if (!file) {
        // The workbook is not read (yet): the node shows red, and the body is tried again on every refresh.
        return;
    }
    bool inexact = false;
    std::optional<catalogue::ParameterValues> parameters = GetParamsByNPD(*file, properties.NPD, inexact);
    if (!parameters) {
        return;
    }
    // The nearest variant is still drawn, but the node is marked because its size is not the one
    // asked for.
    if (inexact) {
        properties.SetHasError(true);
    }
    const piping::PipingDiameter& row = Row(properties.Diameter());
    const float t = FlangeThickness(row);
    if (const std::string* faceToFace = parameters->Find("parFacetoFace")) {
        const std::optional<float> length = ConvertParameter(*faceToFace);
        if (!length) {
            core::Logger().LogWarning("The face-to-face length \"" + *faceToFace + "\" of " + ExcelPath +
                                      " is no length");
            _hasError = true;
            return;
        }
        // The workbook length includes the flanges at both ends, whereas FaceToFace is the length
        // between them. A length of 0.3 with flanges of 0.02 leaves 0.26. Without the parameter,
        // FaceToFace keeps the value it had.
        properties.FaceToFace = *length - 2.0F * t;
    }
    // The port values have to be in the parameters before GetShapes derives the shapes from them.
    UpdatePipingPortsParams(*parameters, row);
    const auto shapes = file->GetShapes(*parameters);
    const math::types::Color color = _node.GetColor();
    ClearMainGraphic();
    for (const auto& shape : shapes) {
        // Null, hidden and unsupported shapes are skipped. An aspect of exactly 0 or 1 still
        // passes.
        if (!shape || !items::ShapeRenderMap::Contains(*shape) || !shape->Visible ||
            !shape->SupportsMeshGeneration() || shape->Aspect < 0 || shape->Aspect > 1) {
            continue;
        }
        // As a child of the node's object, the shape follows the rotation and position that
        // Refresh sets there.
        auto* object = engine::SceneObject::Create("Symbol shape", &_node.sceneObject());
        // One failing shape costs only itself: its half-built object is destroyed and the loop
        // goes on. The pointer is listed as the last step, so the list holds no entry for an
        // object destroyed here.
        try {
            object->AddComponent<engine::MeshFilter>();
            object->AddComponent<engine::MeshRenderer>();
            RenderInformation* info = items::ShapeRenderMap::GetRenderInformationFromShapeDefinition(
                *shape, *object, _node.RenderServices);
            info->InitialColor = color;
            info->InitialShapeDefinition = shape;
            info->Initialize();
            _renderInformations.push_back(info);
        } catch (const std::exception& error) {
            core::Logger().LogWarning("A shape of " + ExcelPath + " failed: " + error.what());
            engine::DestroyImmediate(object);
        }
    }
}

// Gives both ports the same thickness and outside diameter, taken from the pipe size row. The
// numbers are written with to_chars, which uses a decimal point in every locale and the shortest
// text that reads back to the same float, such as "0.5".
void ParametricSymbolNodeRendering::UpdatePipingPortsParams(catalogue::ParameterValues& parameters,
                                                            const piping::PipingDiameter& row) {
    const auto text = [](float value) {
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, written.ptr);
    };
    const float t = FlangeThickness(row);
    parameters.Set("PipingPort1.FlangeOrHubThickness", text(t));
    parameters.Set("PipingPort2.FlangeOrHubThickness", text(t));
    parameters.Set("PipingPort1.PipingOutsideDiameter", text(row.Diameter));
    parameters.Set("PipingPort2.PipingOutsideDiameter", text(row.Diameter));
}

// The offset runs along the node's own x axis, which Refresh turns into place with the whole node.
void ParametricSymbolNodeRendering::UpdateSymbolFlange(CylinderRenderInformation* cylinder, double offset,
                                                       float diameter, float thickness) {
    const Vector3D at(offset, 0.0, 0.0);
    Place(cylinder, at, Vector3D::Zero, CylinderShape(1, diameter, thickness, at));
    SetActive(cylinder, true);
}

// Sizes the two cylinders next to the body, from the bolted data for bolted ends and from the
// female data otherwise. Diameter and thickness fall back separately: a missing or zero diameter
// becomes 1.05 times the pipe's (0.1 gives 0.105), a missing thickness becomes that of the row.
// Either fallback marks an error.
void ParametricSymbolNodeRendering::UpdateFlangesOrHubs(piping::ParametricSymbolNodeProperties& properties) {
    const piping::PipingDiameter& row = Row(properties.Diameter());
    float diameter = 0.0F;
    float thickness = 0.0F;
    if (properties.EndType() == piping::EndPreparationType::Bolted && row.BoltedParams) {
        diameter = row.BoltedParams->Diameter;
        thickness = row.BoltedParams->Thickness;
    } else if (properties.EndType() != piping::EndPreparationType::Bolted && row.FemaleParams) {
        diameter = row.FemaleParams->Diameter;
        thickness = row.FemaleParams->Thickness;
    }
    if (std::fabs(diameter) < kTolerance) {
        diameter = row.Diameter * 1.05F;
        _hasError = true;
    }
    if (std::fabs(thickness) < kTolerance) {
        thickness = row.FlangeThickness;
        _hasError = true;
    }
    // The left offset also takes off the thickness: with a FaceToFace of 0.26 and a thickness of
    // 0.02 the two offsets are 0.13 and -0.15.
    UpdateSymbolFlange(_flanges[0], properties.FaceToFace / 2.0, diameter, thickness);
    UpdateSymbolFlange(_flanges[3], -properties.FaceToFace / 2.0 - thickness, diameter, thickness);
}

// A male end shows no flange or hub, so every cylinder left visible by an earlier end type is
// hidden.
void ParametricSymbolNodeRendering::CreateMaleEnd(piping::ParametricSymbolNodeProperties& /*properties*/) {
    for (CylinderRenderInformation* cylinder : _flanges) {
        SetActive(cylinder, false);
    }
}

// Only cylinders 0 and 3 are used here. The other four may still be visible from a bolted end and
// are hidden first.
void ParametricSymbolNodeRendering::CreateFemaleEnd(piping::ParametricSymbolNodeProperties& properties) {
    for (std::size_t i : {1U, 2U, 4U, 5U}) {
        SetActive(_flanges[i], false);
    }
    UpdateFlangesOrHubs(properties);
}

// The mating flanges stand beyond the symbol's own flange and the gap: half of 0.26, plus 0.02,
// plus a gap of 0.003 gives 0.153. The same positive offset is used for both ends, and the flag
// tells them apart.
void ParametricSymbolNodeRendering::UpdateFlanges(piping::ParametricSymbolNodeProperties& properties) {
    const piping::PipingDiameter& row = Row(properties.Diameter());
    const float offset = properties.FaceToFace / 2.0F + FlangeThickness(row) + row.SpaceBetweenFlanges;
    UpdateFlangesOrHubs(properties);
    CreateFlange(_flanges[1], _flanges[2], offset, false, properties.RightFlange);
    CreateFlange(_flanges[4], _flanges[5], offset, true, properties.LeftFlange);
}

// Clears the error mark first, since the end builders only ever set it. The end type is remembered
// so that Refresh can tell when it changes.
void ParametricSymbolNodeRendering::UpdateEndPreparation(piping::ParametricSymbolNodeProperties& properties) {
    _hasError = false;
    _currentEndPreparation = properties.EndType();
    switch (properties.EndType()) {
        case piping::EndPreparationType::Male:
            CreateMaleEnd(properties);
            break;
        case piping::EndPreparationType::Female:
            CreateFemaleEnd(properties);
            break;
        case piping::EndPreparationType::Bolted:
            UpdateFlanges(properties);
            break;
    }
}

// Does as little as the change demands. A new size or a missing body rebuilds body and ends, a new
// end type rebuilds the ends alone, and an unchanged bolted end only has its flange status
// updated. Other properties, or no routing node, leave everything untouched.
bool ParametricSymbolNodeRendering::Refresh() {
    auto* properties = dynamic_cast<piping::ParametricSymbolNodeProperties*>(Properties());
    routing::RoutingNode* node = NodeData();
    if (properties == nullptr || node == nullptr) {
        return true;
    }
    if (std::fabs(_currentNpd - properties->NPD) < kTolerance && !_bodyMissing) {
        if (_currentEndPreparation != properties->EndType()) {
            UpdateEndPreparation(*properties);
        } else if (_currentEndPreparation == piping::EndPreparationType::Bolted) {
            UpdateFlangeStatus(_flanges[1], _flanges[2], properties->RightFlange);
            UpdateFlangeStatus(_flanges[4], _flanges[5], properties->LeftFlange);
        }
    } else {
        // The body comes first because it may set FaceToFace, from which the flange offsets are
        // then computed.
        UpdateMainGraphic(*properties);
        UpdateEndPreparation(*properties);
    }
    // The placement is renewed on every refresh, as a node can move without any change of size or
    // end type.
    _node.transform().setRotation(node->Orientation());
    _node.transform().setPosition(node->Position());
    if (_hasError || _bodyMissing) {
        properties->SetHasError(true);
    }
    return true;
}

}  // namespace qzr::sketches::sketchrouting
