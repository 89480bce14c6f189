#pragma once

// How a piping node item draws its fitting: a straight piece, an elbow, a tee, a reducer, a flange pair, a
// filter or a gate or ball valve, each built from primitive solids (cylinders, cones, tori, spheres) under
// the node item's scene object and sized from the node's properties and the pipe size table's row for
// its diameter. The node item makes the rendering of its kind and makes it again when the kind changes; the
// new rendering takes over the solids of the old one where their kinds fit and removes the rest.
//
// Positions of the solids are stated in the node's engineering axes (x along the pipe through the fitting,
// y across, z up) and turned into scene axes (y and z swapped); lengths in metres, shape angles in radians.
// "First" is the fitting's +x side, "second" its -x side. Of the six flange cylinders of a filter or valve,
// index 0 is the fitting's own end face, 1 the disc of the mating flange and 2 its neck.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math/algebra/Vector3D.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "sketches/catalogue/SymbolDesignerDefinition.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSpecification.h"

namespace qzr::sketches::routing {
class RoutingNode;
class RoutingSection;
}  // namespace qzr::sketches::routing

namespace qzr::sketches::sketchrouting {

class SketchPipingNode;
enum class NodeType;

class PipingNodeRenderingBase {
public:
    explicit PipingNodeRenderingBase(SketchPipingNode& node);
    virtual ~PipingNodeRenderingBase() = default;
    PipingNodeRenderingBase(const PipingNodeRenderingBase&) = delete;
    PipingNodeRenderingBase& operator=(const PipingNodeRenderingBase&) = delete;

    // Places and reshapes the solids from the node as it is now; true when the node item must refresh its
    // properties (the straight piece gives false when nothing changed).
    virtual bool Refresh() = 0;

    // The rendering of the kind for the node.
    static std::unique_ptr<PipingNodeRenderingBase> Create(NodeType kind, SketchPipingNode& node);

    // The solids of the kind below the node item, as many as asked: the surplus destroyed, the missing ones
    // made (or converted from a solid of another kind when there is none of this one), named
    // "{baseName} {i}". `init` runs on the new ones, or on all without initOnlyNew.
    template <typename T>
    std::vector<T*> CreateRenderObjects(std::size_t count, const std::function<void(T&)>& init,
                                        bool initOnlyNew, std::string baseName);
    // The solid's scene object with a render information of the kind T in place of the solid's (other
    // components and the initial colour kept).
    template <typename T>
    T* ChangeRenderComponent(items::RenderInformation& info);
    // Destroys every solid below the node item that is not in the list.
    void RemoveNotUsedRenderInfos(const std::vector<items::RenderInformation*>& keep);
    // A mating flange's disc and neck on the side, `offset` from the node centre; both shown only when
    // active.
    void CreateFlange(items::CylinderRenderInformation* disc, items::CylinderRenderInformation* neck,
                      float offset, bool left, bool active);
    static void UpdateFlangeStatus(items::RenderInformation* first, items::RenderInformation* second,
                                   bool active);

protected:
    routing::RoutingNode* NodeData() const;
    // The node's properties, asked once per refresh.
    piping::INodeProperties* Properties();
    // The node's sections as an edit in progress shows them.
    std::vector<routing::RoutingSection*> Sections() const;
    // The pipe size table's row for the diameter. Without one the nearest row is used and the node is
    // marked faulty (it shows red).
    const piping::PipingDiameter& Row(float diameter) const;
    // Flange thickness and diameter of a row: its bolted ends' when it has them.
    static float FlangeThickness(const piping::PipingDiameter& row);
    static float FlangeDiameter(const piping::PipingDiameter& row);
    // The solid at the engineering position and angles (degrees) with the shape.
    static void Place(items::RenderInformation* info, const math::Vector3D& position,
                      const math::Vector3D& angles, std::shared_ptr<const math::ShapeDefinition> shape);
    static void SetActive(items::RenderInformation* info, bool active);
    // The node item at the routing node's position and orientation.
    void PlaceNode() const;
    // A solid's first shape; set as its initial shape and applied.
    static void Initialise(items::RenderInformation& info,
                           std::shared_ptr<const math::ShapeDefinition> shape);
    // The solids below the node item that are switched on: every search of the family (the pools, the
    // adoption of a single solid, the flange's conversion, the removal) sees only these, so a solid
    // switched off (a gate valve's ball, a flange side turned off) is neither taken over nor destroyed.
    // Whether they show is judged below the node item, so that a node item that is itself hidden still
    // finds its solids.
    std::vector<items::RenderInformation*> AllRenderInfos() const;
    template <typename T>
    std::vector<T*> ActiveRenderInfos() const;

    SketchPipingNode& _node;
    piping::INodeProperties* _properties = nullptr;

private:
    template <typename T>
    T* NewRenderObject();
};

// The fittings drawn by a single solid of the kind T (the straight piece, the bend, the reducer): the node
// item's solid of that kind, adopted (or made and initialised by `init`) and named objectName; every
// other solid goes.
template <typename T>
class SimpleNodeRendering : public PipingNodeRenderingBase {
protected:
    SimpleNodeRendering(SketchPipingNode& node, const std::function<void(T&)>& init, const char* objectName);
    T* _renderInfo = nullptr;
};

// The straight piece of an end or straight-through node.
class CylinderNodeRendering final : public SimpleNodeRendering<items::CylinderRenderInformation> {
public:
    static constexpr const char* RenderingObjectName = "CylinderRenderObject";
    explicit CylinderNodeRendering(SketchPipingNode& node);
    bool Refresh() override;

private:
    void UpdateName();
    math::types::Vector3 lastDirection;
    float _lastLength = -1.0F;
    float _lastDiameter = -1.0F;
};

class ElbowNodeRendering final : public SimpleNodeRendering<items::TorusRenderInformation> {
public:
    static constexpr const char* RenderingObjectName = "TorusRenderObject";
    explicit ElbowNodeRendering(SketchPipingNode& node);
    bool Refresh() override;
    // The node's world rotation (the frame of the incoming leg, the bend's normal and the turn towards the
    // outgoing leg) and the bend angle in radians; none without a section of some length.
    bool CalculateRotation(math::types::Quaternion& rotation, float& angle) const;

private:
    float oldAngle = 0.0F;
    float oldDiameter = 0.0F;
};

class ReducerNodeRendering final : public SimpleNodeRendering<items::ConeRenderInformation> {
public:
    static constexpr const char* RenderingObjectName = "ConeRenderObject";
    explicit ReducerNodeRendering(SketchPipingNode& node);
    bool Refresh() override;
};

// One stub per linked section, TNodePartLength long from the centre towards it.
class TNodeRendering final : public PipingNodeRenderingBase {
public:
    static constexpr const char* RenderingObjectName = "CylinderRenderObject";
    explicit TNodeRendering(SketchPipingNode& node);
    bool Refresh() override;

private:
    std::vector<items::CylinderRenderInformation*> _cylinders;
};

class FlangeNodeRendering final : public PipingNodeRenderingBase {
public:
    static constexpr const char* RenderingObjectName = "CylinderRenderObject";
    explicit FlangeNodeRendering(SketchPipingNode& node);
    bool Refresh() override;

private:
    items::CylinderRenderInformation* _firstFlangeCylinder1 = nullptr;
    items::CylinderRenderInformation* _firstFlangeCylinder2 = nullptr;
    items::CylinderRenderInformation* _secondFlangeCylinder1 = nullptr;
    items::CylinderRenderInformation* _secondFlangeCylinder2 = nullptr;
};

class FilterNodeRendering final : public PipingNodeRenderingBase {
public:
    explicit FilterNodeRendering(SketchPipingNode& node);
    bool Refresh() override;

private:
    items::ConeRenderInformation* _cone1 = nullptr;
    std::vector<items::CylinderRenderInformation*> _flanges;
};

class ValveNodeRendering final : public PipingNodeRenderingBase {
public:
    explicit ValveNodeRendering(SketchPipingNode& node);
    bool Refresh() override;

private:
    items::ConeRenderInformation* _cone1 = nullptr;
    items::ConeRenderInformation* _cone2 = nullptr;
    items::CylinderRenderInformation* _cylinder = nullptr;
    items::TorusRenderInformation* _torus = nullptr;
    items::SphereRenderInformation* _ball = nullptr;
    std::vector<items::CylinderRenderInformation*> _flanges;
};

// A fitting drawn from a symbol workbook: the variant of the node's nominal size (the nearest one, with
// the node marked faulty, when none is exact), with the ports the pipe size table fixes, and round it
// the end faces and mating flanges of its end preparation (male: none; female: hubs; bolted: flange faces
// and the mating flanges the pipes ask for). The body is rebuilt only when the nominal size changes. A
// workbook not read yet, a face-to-face value without a number or of an unknown unit, or a size table
// row without end values marks the node faulty; nothing breaks off the refresh.
class ParametricSymbolNodeRendering final : public PipingNodeRenderingBase {
public:
    explicit ParametricSymbolNodeRendering(SketchPipingNode& node);
    bool Refresh() override;

    // The parameter set of the variant whose name is the size (within 0.0001), else of the nearest one
    // (the first of equally near ones) with `inexact` set; none when no variant's name is a number.
    static std::optional<catalogue::ParameterValues> GetParamsByNPD(
        const catalogue::SymbolDesignerDefinition& file, double npd, bool& inexact);
    // A length with an optional unit ("150mm", "150 mm", "150,0mm", "0.15"), in metres; none without a
    // number or with a unit that is not one of m, mm, in, ft, yd, dft (letter case ignored).
    static std::optional<float> ConvertParameter(const std::string& text);
    // Sets the ports' flange or hub thickness (the bolted ends' when the row has them, else its flange
    // thickness) and outside diameter from the size table row, replacing the variant's own values.
    static void UpdatePipingPortsParams(catalogue::ParameterValues& parameters,
                                        const piping::PipingDiameter& row);

    const std::vector<items::RenderInformation*>& RenderInformations() const { return _renderInformations; }
    std::string ExcelPath;

private:
    void UpdateMainGraphic(piping::ParametricSymbolNodeProperties& properties);
    void UpdateEndPreparation(piping::ParametricSymbolNodeProperties& properties);
    // Male ends: no end faces, no flanges.
    void CreateMaleEnd(piping::ParametricSymbolNodeProperties& properties);
    // Female ends: the hubs only.
    void CreateFemaleEnd(piping::ParametricSymbolNodeProperties& properties);
    // Bolted ends: the flange faces and the mating flanges.
    void UpdateFlanges(piping::ParametricSymbolNodeProperties& properties);
    void UpdateFlangesOrHubs(piping::ParametricSymbolNodeProperties& properties);
    // One end face: the cylinder at the offset along x, switched on.
    static void UpdateSymbolFlange(items::CylinderRenderInformation* cylinder, double offset, float diameter,
                                   float thickness);
    void ClearMainGraphic();

    double _currentNpd = 0.0;
    bool _hasError = false;
    // No workbook to draw the body from yet.
    bool _bodyMissing = false;
    piping::EndPreparationType _currentEndPreparation = piping::EndPreparationType::Bolted;
    std::vector<items::RenderInformation*> _renderInformations;
    std::vector<items::CylinderRenderInformation*> _flanges;
};

}  // namespace qzr::sketches::sketchrouting
