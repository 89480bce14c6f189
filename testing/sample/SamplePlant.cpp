/*
 * Builds the demo plant in memory: a steel frame, vessels and drums, pipe lines and a storage
 * tank, with the octree model, node contents and attributes that belong to them. Small helpers
 * turn points and directions into placed shapes, and the Add functions group those into objects
 * and pass them to one PlantBuilder. The builder hands out GUIDs and node ids in the order objects
 * arrive, so the order of the calls is part of the result. Geometry is laid out in engineering
 * axes with z up, while part boxes and mesh vertices are kept in scene axes with y up.
 */
#include "testing/sample/SamplePlant.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>

#include "base/Errors.h"
#include "core/time/DateTime.h"
#include "math/mesh/PseudoMesh.h"
#include "math/shapes/ShapeDefinition.h"
#include "model/files/ProceduralQualityCalculator.h"
#include "testing/sample/SamplePlantParts.h"

namespace qzr::testing {

namespace {

using namespace sample_plant;

constexpr double Pi = std::numbers::pi;

// The order of the arguments matters: X cross Y gives Z, Y cross X gives -Z. Parallel vectors give
// a zero vector, which cannot be normalised into a direction.
Vec Cross(const Vec& a, const Vec& b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

// Euler angles (about fixed X, then Y, then Z) of the rotation that takes local +X to `x` and local +Y
// to `y`; both unit length and perpendicular.
SM::Vector3D Orientation(const Vec& x, const Vec& y) {
    // Completes a right-handed set of axes; two perpendicular unit vectors leave no other choice.
    const Vec z = Cross(x, y);
    // Columns of the rotation matrix are the images of the local axes.
    const double m00 = x.X, m10 = x.Y, m20 = x.Z;
    const double m11 = y.Y, m21 = y.Z;
    const double m12 = z.Y, m22 = z.Z;
    // For turns about X, then Y, then Z, the entry m20 is -sin(beta). Rounding can push it
    // slightly past 1, where asin would return NaN, hence the clamp.
    const double beta = std::asin(std::clamp(-m20, -1.0, 1.0));
    // Here the cosine of beta is nearly 0, and so are the four entries used by the general
    // formula, which would leave atan2 with rounding noise. For a vertical cylinder x is (0, 0, 1)
    // and Perpendicular gives y as (1, 0, 0), so z is (0, 1, 0) and the result is (-Pi/2, -Pi/2,
    // 0).
    if (std::abs(m20) > 1.0 - 1e-12) {
        // Local X along world Z: only the sum of the X and Z turns matters; put it all into X.
        return {std::atan2(-m12, m11), beta, 0.0};
    }
    return {std::atan2(m21, m22), beta, std::atan2(m10, m00)};
}

// Any unit vector perpendicular to an axis-aligned or general direction.
Vec Perpendicular(const Vec& d) {
    // The helper must not be close to parallel with `d`, or the cross product shrinks towards
    // zero. World Z serves until `d` is steep, then world Y takes over. A pipe along X gets local
    // Y along world Y. The threshold assumes that `d` has unit length.
    const Vec helper = std::abs(d.Z) < 0.9 ? Vec{0, 0, 1} : Vec{0, 1, 0};
    return Cross(helper, d).Normalized();
}

// Creates a shape with its local origin at `origin` and its local +X along `axis`; the caller
// fills in the dimensions. The axis needs a length above zero. Without `localY` the turn about the
// axis is arbitrary, which suits round shapes; a given `localY` has to be perpendicular to the
// axis.
template <class Shape>
std::shared_ptr<Shape> Placed(std::int32_t aspect, const Vec& origin, const Vec& axis,
                              std::optional<Vec> localY = std::nullopt) {
    auto shape = std::make_shared<Shape>();
    shape->Aspect = aspect;
    shape->Translation = origin.ToWire();
    const Vec x = axis.Normalized();
    shape->Rotation = Orientation(x, localY ? localY->Normalized() : Perpendicular(x));
    return shape;
}

// Placed at `from` and pointing at `to`, so the two points fix position, direction and length
// together.
std::shared_ptr<PGS::ProceduralCylinder> Cylinder(std::int32_t aspect, const Vec& from, const Vec& to,
                                                  double diameter) {
    auto shape = Placed<PGS::ProceduralCylinder>(aspect, from, to - from);
    shape->Diameter = diameter;
    shape->Length = (to - from).Length();
    return shape;
}

// Callers pass the diameter at `from` first and the one at `to` second, so swapping the points
// without the diameters reverses the taper.
std::shared_ptr<PGS::ProceduralCone> Cone(std::int32_t aspect, const Vec& from, const Vec& to,
                                          double diameter1, double diameter2) {
    auto shape = Placed<PGS::ProceduralCone>(aspect, from, to - from);
    shape->Diameter1 = diameter1;
    shape->Diameter2 = diameter2;
    shape->Length = (to - from).Length();
    return shape;
}

// A box from the centre of one end face to the centre of the other; `up` is the direction of Length2.
std::shared_ptr<PGS::ProceduralBox> Box(std::int32_t aspect, const Vec& from, const Vec& to, double height,
                                        double width, const Vec& up) {
    // `up` has to be perpendicular to the axis; if it were parallel, the cross product below would
    // vanish. With the axis along X and `up` along Z, local Y is Z cross X = Y, and local Z comes
    // out as world Z.
    const Vec x = (to - from).Normalized();
    // Length2 runs along local Z; local Y = up x axis puts local Z on `up`.
    const Vec localY = Cross(up.Normalized(), x);
    auto shape = Placed<PGS::ProceduralBox>(aspect, from, x, localY);
    shape->Length1 = (to - from).Length();
    shape->Length2 = height;
    shape->Length3 = width;
    return shape;
}

// A pipe bend: the centre line leaves `start` along `in` and arrives heading `out`, bending about a
// centre `radius` away.
std::shared_ptr<PGS::ProceduralTorus> Elbow(std::int32_t aspect, const Vec& start, const Vec& in,
                                            const Vec& out, double radius, double diameter) {
    // Local X follows the incoming direction and local Y the outgoing one, so the bend turns from
    // one to the other. The angle is fixed at a quarter turn, so `in` and `out` have to be
    // perpendicular.
    auto shape = Placed<PGS::ProceduralTorus>(aspect, start, in, out);
    shape->Angle = Pi / 2;
    shape->Diameter = diameter;
    shape->Radius = radius;
    return shape;
}

// A 2:1 elliptical head closing a shell whose end is at `centre`, bulging along `outward`.
std::shared_ptr<PGS::ProceduralSphericalSegment> Head(std::int32_t aspect, const Vec& centre,
                                                      const Vec& outward, double diameter) {
    auto shape = Placed<PGS::ProceduralSphericalSegment>(aspect, centre, outward);
    shape->Angle1 = 0;
    shape->Angle2 = Pi / 2;
    shape->Angle3 = 2 * Pi;
    shape->Diameter = diameter;
    // In a 2:1 head the bulge is half the shell's radius, a quarter of its diameter: a 2.4 m shell
    // gets a head 0.6 m deep.
    shape->Radius = diameter / 4;
    return shape;
}

// Always opaque; the package test expects an alpha of 255 for every part.
SM::MaterialColor Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {r, g, b, 255};
}

// The stored box is its lowest corner and its size, not two corners.
SM::BoundsD ToWire(const math::BoundsD& bounds) {
    const auto min = bounds.Min();
    const auto size = bounds.Size();
    return {{min.X, min.Y, min.Z}, {size.X, size.Y, size.Z}};
}

// One part of an object before it has an id, a node or a box. AddProcedural moves the commands out
// of it.
struct PartSpec {
    std::int32_t Aspect = 0;
    SM::MaterialColor Color;
    Shapes Commands;
};

// Collects objects into a SamplePlant and keeps the octree entries, the node contents and the
// attribute objects in step. Add objects first and call Finish once at the end, because it moves
// the plant out.
class PlantBuilder {
public:
    PlantBuilder() {
        _plant.Model.Aspects[SamplePlant::PipingAspect] = "Piping";
        _plant.Model.Aspects[SamplePlant::EquipmentAspect] = "Equipment";
        _plant.Model.Aspects[SamplePlant::StructureAspect] = "Structure";
        // One entry per level, finest first. AddProcedural indexes this list by level, so it must
        // have as many entries as LevelCount.
        _plant.Model.RasterSizePerLod = {0.005f, 0.05f, 0.2f, 0.6f, 1.5f, 4.0f};
    }

    // The position of a part in `parts` becomes its id within the object, so ids run from 0
    // without gaps.
    void AddProcedural(std::string name, std::string path, std::vector<SampleAttribute> attributes,
                       std::vector<PartSpec> parts) {
        SM::ObjectInfo object;
        object.Uid = _guids.Next();
        for (std::size_t id = 0; id < parts.size(); ++id) {
            auto part = std::make_shared<SM::ProceduralPartInfo>();
            part->Id = static_cast<std::int32_t>(id);
            part->Aspect = parts[id].Aspect;
            part->DefaultColor = parts[id].Color;
            // Nodes are filled part by part, not object by object, so two parts of one vessel can
            // end up in different nodes.
            part->NodeId = NextProceduralNode();
            // The box and the triangle counts below read the commands, so both must be finished
            // before the commands are moved into the node.
            part->Bounds = PartBounds(parts[id].Commands);
            for (int level = 0; level < SamplePlant::LevelCount; ++level) {
                SM::ProceduralLodInfo lod;
                const double rasterSize = _plant.Model.RasterSizePerLod[level];
                for (const auto& command : parts[id].Commands) {
                    const auto definition = command->GetShapeDefinition();
                    const auto quality =
                        model::ProceduralQualityCalculator::CalculateQuality(rasterSize, *definition);
                    // Quality 0 means that the shape is too small for this level's raster size and
                    // is not drawn, so it adds no triangles. A part can thus reach a count of 0 at
                    // a coarse level and still keep its entry for that level.
                    if (quality > 0) {
                        lod.TrianglesCount +=
                            static_cast<std::int32_t>(definition->GetMesh(quality).Triangles.size() / 3);
                    }
                }
                part->LodInfos.push_back(lod);
            }
            // The node entry carries the object's GUID and the part id, which is how a reader
            // finds the octree part that these shapes belong to.
            _plant.ProceduralNodes[part->NodeId].ProceduralObjects.push_back(
                {object.Uid, part->Id, std::move(parts[id].Commands)});
            object.Parts.push_back(std::move(part));
        }
        // Comes last because it takes ownership of the object, whose GUID and part list are used
        // until here.
        Add(std::move(object), std::move(name), std::move(path), std::move(attributes));
    }

    void AddMesh(std::string name, std::string path, std::vector<SampleAttribute> attributes,
                 SM::MaterialColor color, const std::array<SM::MeshObject, SamplePlant::LevelCount>& levels) {
        SM::ObjectInfo object;
        object.Uid = _guids.Next();
        auto part = std::make_shared<SM::MeshPartInfo>();
        part->Aspect = SamplePlant::EquipmentAspect;
        part->DefaultColor = color;
        for (int level = 0; level < SamplePlant::LevelCount; ++level) {
            // A copy, because the caller's meshes are const and each one has to be stamped with
            // this object's GUID and part id.
            auto mesh = levels[level];
            mesh.Uid = object.Uid;
            mesh.PartId = part->Id;
            // The second value is the node id: every level uses node 0 of its own level.
            part->LodInfos.push_back({static_cast<std::int32_t>(mesh.TriangleIndexes.size() / 3), 0});
            // The part has a single box for all levels, taken from the finest mesh, so coarser
            // meshes must not reach beyond it.
            if (level == 0) {
                part->Bounds = MeshBounds(mesh);
            }
            // Moved only after the triangle count and the box have been read from it.
            _plant.MeshNodes[level][0].MeshObjects.push_back(std::move(mesh));
        }
        object.Parts.push_back(std::move(part));
        Add(std::move(object), std::move(name), std::move(path), std::move(attributes));
    }

    // Joins the boxes of all parts into the view box and gives the plant away, leaving the builder
    // unusable for further objects.
    SamplePlant Finish() {
        bool first = true;
        for (const auto& object : _plant.Model.ObjectInfos) {
            for (const auto& part : object.Parts) {
                // The first box replaces the default one. Joining with the default would stretch
                // the view to include the origin even if nothing stood there.
                _plant.Model.ViewBounds = first ? part->Bounds : Union(_plant.Model.ViewBounds, part->Bounds);
                first = false;
            }
        }
        // A member is not moved on return by itself; without the move the whole plant would be
        // copied.
        return std::move(_plant);
    }

private:
    // The octree holds scene boxes: y up, the engineering y and z exchanged.
    static SM::BoundsD PartBounds(const Shapes& commands) {
        // Stays empty until a shape yields a box, which tells a part without geometry apart from
        // one whose box lies at the origin.
        std::optional<SM::BoundsD> bounds;
        for (const auto& command : commands) {
            const auto mesh = command->GetShapeDefinition()->GetMesh(BoundsQuality);
            if (const auto box = mesh.GetBounds(true)) {
                bounds = bounds ? Union(*bounds, ToWire(*box)) : ToWire(*box);
            }
        }
        // Without any box there is nothing to place in the octree, so a part that has no shapes is
        // refused.
        if (!bounds) {
            throw base::ArgumentError("A sample part has no shape to draw");
        }
        return *bounds;
    }

    // One fixed, fine quality for all boxes, so a part's box does not depend on the level being
    // drawn.
    static constexpr int BoundsQuality = 64;

    // Needs at least one vertex. The vertices are already in scene axes, so unlike the shape boxes
    // nothing is exchanged here.
    static SM::BoundsD MeshBounds(const SM::MeshObject& mesh) {
        SM::Vector3D min = mesh.Vertices.front();
        SM::Vector3D max = min;
        for (const auto& v : mesh.Vertices) {
            min = {std::min(min.X, v.X), std::min(min.Y, v.Y), std::min(min.Z, v.Z)};
            max = {std::max(max.X, v.X), std::max(max.Y, v.Y), std::max(max.Z, v.Z)};
        }
        return {min, {max.X - min.X, max.Y - min.Y, max.Z - min.Z}};
    }

    std::int32_t NextProceduralNode() {
        // The node changes when the next part arrives, not when the last one fills it, so an
        // exactly full node is never followed by an empty one.
        if (_partsInNode == SamplePlant::PartsPerProceduralNode) {
            ++_node;
            _partsInNode = 0;
        }
        ++_partsInNode;
        return _node;
    }

    // Appends to the octree's object list and to the attribute list together, so the same index
    // means the same object in both.
    void Add(SM::ObjectInfo object, std::string name, std::string path,
             std::vector<SampleAttribute> attributes) {
        // The GUID is copied here, before the object is moved into the model below.
        SampleObject sample{object.Uid, std::move(name), std::move(path), {}};
        // "Name" comes first and "Hierarchy path" last, with the caller's attributes between them
        // in their given order. They are read from `sample` because the parameters have already
        // been moved from.
        sample.Attributes.push_back({"Name", sample.Name});
        for (auto& attribute : attributes) {
            sample.Attributes.push_back(std::move(attribute));
        }
        sample.Attributes.push_back({"Hierarchy path", sample.HierarchyPath});
        _plant.Model.ObjectInfos.push_back(std::move(object));
        _plant.Objects.push_back(std::move(sample));
    }

    SamplePlant _plant;
    GuidSequence _guids;
    std::int32_t _node = 0;
    // Parts already assigned to the current node, between 0 and the limit per node.
    std::size_t _partsInNode = 0;
};

constexpr auto Structure = SamplePlant::StructureAspect;
constexpr auto Equipment = SamplePlant::EquipmentAspect;
constexpr auto Piping = SamplePlant::PipingAspect;

const std::string Root = "/Demo plant/Area 100";

// An I-beam of three boxes: two flanges and the web between them, `depth` along `up`.
Shapes IBeam(const Vec& from, const Vec& to, const Vec& up, double depth, double width) {
    // With a depth of 0.3 the flanges sit 0.14 either side of the axis and end at 0.15, half the
    // depth. The web is 0.26 high and meets them at 0.13. The depth must exceed both flange
    // thicknesses, 0.04 together, or no web remains.
    const double flange = 0.02;
    const Vec u = up.Normalized();
    const Vec offset = u * ((depth - flange) / 2);
    return {Box(Structure, from + offset, to + offset, flange, width, up),
            Box(Structure, from - offset, to - offset, flange, width, up),
            Box(Structure, from, to, depth - 2 * flange, 0.012, up)};
}

// Four columns by five, three floors: bays of 6 m by 5 m, 4 m high.
void AddSteelFrame(PlantBuilder& builder) {
    const SM::MaterialColor steel = Rgb(214, 170, 32);
    const double bayX = 6.0, bayY = 5.0, floor = 4.0;
    const int columnsX = 5, columnsY = 4, floors = 3;
    const std::string path = Root + "/Structure/Frame S-100";
    int number = 1;
    // Every call takes the next number, so it is called once per object and the result is kept.
    // Columns and beams share the counter: the columns get C1 to C20 and the beams B21 to B113.
    const auto name = [&](const char* kind) {
        return "S-100-" + std::string(kind) + std::to_string(number++);
    };
    for (int i = 0; i < columnsX; ++i) {
        for (int j = 0; j < columnsY; ++j) {
            const Vec foot{i * bayX, j * bayY, 0};
            auto n = name("C");
            // A column runs along z, so its depth direction has to be horizontal, here along x.
            builder.AddProcedural(
                n, path + "/Columns/" + n, {{"Tag", n}, {"Type", "Column"}, {"Profile", "HEB 300"}},
                {{Structure, steel, IBeam(foot, foot + Vec{0, 0, floors * floor}, {1, 0, 0}, 0.3, 0.3)}});
        }
    }
    for (int level = 1; level <= floors; ++level) {
        const double z = level * floor;
        // Beams span between neighbouring columns, so there is one fewer than columns in each row:
        // 4 rows of 4 here and 5 rows of 3 below, 31 per level.
        for (int j = 0; j < columnsY; ++j) {
            for (int i = 0; i + 1 < columnsX; ++i) {
                // The axis lies 0.2 below the floor level, half the beam's 0.4 depth, so the top
                // flange ends exactly at floor height.
                auto n = name("B");
                builder.AddProcedural(n, path + "/Level " + std::to_string(level) + "/" + n,
                                      {{"Tag", n}, {"Type", "Beam"}, {"Profile", "IPE 400"}},
                                      {{Structure, steel,
                                        IBeam({i * bayX, j * bayY, z - 0.2},
                                              {(i + 1) * bayX, j * bayY, z - 0.2}, {0, 0, 1}, 0.4, 0.18)}});
            }
        }
        for (int i = 0; i < columnsX; ++i) {
            for (int j = 0; j + 1 < columnsY; ++j) {
                // These beams are 0.3 deep, so an axis 0.15 below the floor brings their tops
                // level with the deeper ones.
                auto n = name("B");
                builder.AddProcedural(n, path + "/Level " + std::to_string(level) + "/" + n,
                                      {{"Tag", n}, {"Type", "Beam"}, {"Profile", "IPE 300"}},
                                      {{Structure, steel,
                                        IBeam({i * bayX, j * bayY, z - 0.15},
                                              {i * bayX, (j + 1) * bayY, z - 0.15}, {0, 0, 1}, 0.3, 0.15)}});
            }
        }
    }
}

struct Nozzle {
    Vec Base;
    Vec Direction;
    double Diameter;
};

Shapes NozzleShapes(const Nozzle& nozzle) {
    const Vec d = nozzle.Direction.Normalized();
    // The direction is normalised first, so its length does not matter: the neck is 0.4 long,
    // followed by a 0.05 thick flange that is 1.6 times as wide.
    const Vec end = nozzle.Base + d * 0.4;
    return {Cylinder(Equipment, nozzle.Base, end, nozzle.Diameter),
            Cylinder(Equipment, end, end + d * 0.05, nozzle.Diameter * 1.6)};
}

void AddVessels(PlantBuilder& builder) {
    const SM::MaterialColor shell = Rgb(176, 182, 190);
    const SM::MaterialColor trim = Rgb(90, 96, 104);
    struct Column {
        const char* Tag;
        const char* Service;
        Vec Foot;
        double Diameter;
        double Height;
    };
    const Column columns[] = {{"V-101", "Feed drum", {30, 2, 0}, 2.4, 8},
                              {"V-102", "Separator", {30, 10, 0}, 1.8, 10},
                              {"C-103", "Stripper", {36, 2, 0}, 1.5, 16},
                              {"C-104", "Absorber", {36, 10, 0}, 2.0, 18}};
    for (const auto& c : columns) {
        const double skirt = 2.0;
        // The shell starts above a 2 m skirt. For V-101 it runs from z = 2 to z = 10, and its 0.6
        // deep heads reach down to 1.4 and up to 10.6.
        const Vec bottom = c.Foot + Vec{0, 0, skirt};
        const Vec top = bottom + Vec{0, 0, c.Height};
        Shapes body{Cylinder(Equipment, bottom, top, c.Diameter), Head(Equipment, top, {0, 0, 1}, c.Diameter),
                    Head(Equipment, bottom, {0, 0, -1}, c.Diameter)};
        // The skirt rises past the lowest point of the head and stops half way up its bulge: for
        // V-101 the diameter over 8 is 0.3, so it ends at z = 1.7 and leaves no gap under the
        // vessel.
        Shapes support{Cylinder(Equipment, c.Foot, bottom - Vec{0, 0, c.Diameter / 8}, c.Diameter * 0.95)};
        // Each nozzle starts 0.05 inside the surface it leaves, so that no gap shows where a flat
        // end meets a curved shell. The top one of V-101 starts at 10 + 0.6 - 0.05 = 10.55.
        for (const Nozzle& nozzle :
             {Nozzle{top + Vec{0, 0, c.Diameter / 4 - 0.05}, {0, 0, 1}, 0.2},
              Nozzle{bottom + Vec{-c.Diameter / 2 + 0.05, 0, 1.0}, {-1, 0, 0}, 0.25},
              Nozzle{bottom + Vec{0, c.Diameter / 2 - 0.05, c.Height * 0.6}, {0, 1, 0}, 0.15}}) {
            for (auto& shape : NozzleShapes(nozzle)) {
                support.push_back(std::move(shape));
            }
        }
        const std::string tag = c.Tag;
        // Two parts per vessel: id 0 is the shell with its heads and id 1 the skirt and nozzles in
        // the trim colour.
        builder.AddProcedural(tag, Root + "/Equipment/" + tag,
                              {{"Tag", tag}, {"Type", "Vessel"}, {"Service", c.Service}},
                              {{Equipment, shell, std::move(body)}, {Equipment, trim, std::move(support)}});
    }

    struct Drum {
        const char* Tag;
        const char* Service;
        Vec Start;
        double Diameter;
        double Length;
    };
    const Drum drums[] = {{"D-105", "Reflux drum", {42, 3, 1.8}, 1.6, 5},
                          {"D-106", "Flash drum", {42, 9, 1.8}, 2.0, 6}};
    for (const auto& d : drums) {
        const Vec end = d.Start + Vec{d.Length, 0, 0};
        Shapes body{Cylinder(Equipment, d.Start, end, d.Diameter),
                    Head(Equipment, end, {1, 0, 0}, d.Diameter),
                    Head(Equipment, d.Start, {-1, 0, 0}, d.Diameter)};
        Shapes saddles;
        // The saddles stand at 20 % and 80 % of the length. Taking off 0.15, half their 0.3 extent
        // along the drum, centres them on those points.
        for (double at : {0.2, 0.8}) {
            const Vec foot{d.Start.X + d.Length * at - 0.15, d.Start.Y, 0};
            // A box is centred on its axis: half its height up, it stands on the ground.
            const double height = d.Start.Z - d.Diameter / 2 + 0.1;
            // The height includes 0.1 of overlap with the shell. For D-105 it is 1.8 - 0.8 + 0.1 =
            // 1.1, so the axis lies at z = 0.55 and the box spans 0 to 1.1.
            const Vec centre = foot + Vec{0, 0, height / 2};
            saddles.push_back(
                Box(Equipment, centre, centre + Vec{0.3, 0, 0}, height, d.Diameter * 0.8, {0, 0, 1}));
        }
        // The z term is subtracted, so its negative sign lifts the nozzle to the top of the shell,
        // less 0.05 of overlap; it stands 0.8 before the end of the drum.
        for (auto& shape : NozzleShapes({end - Vec{0.8, 0, -d.Diameter / 2 + 0.05}, {0, 0, 1}, 0.2})) {
            saddles.push_back(std::move(shape));
        }
        const std::string tag = d.Tag;
        builder.AddProcedural(tag, Root + "/Equipment/" + tag,
                              {{"Tag", tag}, {"Type", "Drum"}, {"Service", d.Service}},
                              {{Equipment, shell, std::move(body)}, {Equipment, trim, std::move(saddles)}});
    }
}

struct PipeLine {
    std::string Number;
    const char* Service;
    const char* Size;
    double Diameter;
    SM::MaterialColor Color;
    // Corner points of the centre line, at least two. Each corner has to be a right angle, since
    // elbows are made for a quarter turn only.
    std::vector<Vec> Route;
    // The straight run (counted from 0) that narrows half way along, or -1.
    int ReducerRun = -1;
};

// Flange pairs at both ends, a bend at every corner, straight pipe between: one object per component.
void AddPipeLine(PlantBuilder& builder, const PipeLine& line) {
    const std::string& lineNumber = line.Number;
    const std::string path = Root + "/Piping/" + lineNumber;
    int component = 1;
    // Gives each component its name, path and attributes. The counter runs on across all kinds, so
    // the number tells the position along the line: Flange-1, Pipe-2, Elbow-3.
    const auto add = [&](const char* kind, Shapes shapes) {
        const std::string name = lineNumber + "-" + kind + "-" + std::to_string(component++);
        builder.AddProcedural(name, path + "/" + name,
                              {{"Tag", name},
                               {"Type", kind},
                               {"Line number", lineNumber},
                               {"Service", line.Service},
                               {"Nominal size", line.Size}},
                              {{Piping, line.Color, std::move(shapes)}});
    };
    // `face` is the open end of the line and `into` points along the pipe away from it. The disc
    // takes 0.04 and the tapering neck 0.08, together the 0.12 that the first and last runs leave
    // free.
    const auto flange = [&](const Vec& face, const Vec& into, double diameter) {
        const Vec d = into.Normalized();
        add("Flange", {Cylinder(Piping, face, face + d * 0.04, diameter * 2.0),
                       Cone(Piping, face + d * 0.04, face + d * 0.12, diameter * 1.3, diameter)});
    };

    // The current diameter; a reducer lowers it for everything that follows on the line.
    double diameter = line.Diameter;
    // Serves both as the bend radius and as the length cut from each run at a corner. At a right
    // angle the two are equal, so pipe and elbow meet exactly. It keeps to the line's original
    // diameter, even behind a reducer.
    const double bend = 1.5 * line.Diameter + 0.1;
    const std::size_t runs = line.Route.size() - 1;
    flange(line.Route.front(), line.Route[1] - line.Route[0], diameter);
    for (std::size_t run = 0; run < runs; ++run) {
        const Vec a = line.Route[run];
        const Vec b = line.Route[run + 1];
        const Vec d = (b - a).Normalized();
        // Ends of the line give way to a flange and corners to a bend. The 1 m run of the overhead
        // vapour line loses 0.42865 at either end and keeps about 0.14 of straight pipe.
        const Vec start = run == 0 ? a + d * 0.12 : a + d * bend;
        const Vec end = run + 1 == runs ? b - d * 0.12 : b - d * bend;
        if ((end - start).Length() < 0.05 || (end - a).Length() > (b - a).Length()) {
            throw base::ArgumentError("Pipe line " + lineNumber + " has a run too short for its bends");
        }
        if (static_cast<int>(run) == line.ReducerRun) {
            const double smaller = diameter * 0.7;
            const Vec middle = start + (end - start) * 0.5;
            add("Pipe", {Cylinder(Piping, start, middle, diameter)});
            add("Reducer", {Cone(Piping, middle, middle + d * 0.3, diameter, smaller)});
            // Changed only after the cone is made, which needs both values. An 8" line goes from
            // 0.2191 to about 0.153, and the next pipe, elbows and end flange follow.
            diameter = smaller;
            add("Pipe", {Cylinder(Piping, middle + d * 0.3, end, diameter)});
        } else {
            add("Pipe", {Cylinder(Piping, start, end, diameter)});
        }
        // The last run ends in a flange instead of a bend, so the point after next, read below,
        // exists whenever it is used.
        if (run + 1 < runs) {
            const Vec out = (line.Route[run + 2] - b).Normalized();
            add("Elbow", {Elbow(Piping, end, d, out, bend, diameter)});
        }
    }
    const Vec last = line.Route.back();
    // The direction runs back from the end point into the line, so this flange mirrors the first
    // one, with the diameter left after any reducer.
    flange(last, line.Route[line.Route.size() - 2] - last, diameter);
}

void AddPiping(PlantBuilder& builder) {
    const SM::MaterialColor process = Rgb(60, 120, 200);
    const SM::MaterialColor steam = Rgb(200, 80, 60);
    const SM::MaterialColor water = Rgb(60, 170, 90);
    const SM::MaterialColor gas = Rgb(230, 200, 60);
    std::vector<PipeLine> lines;
    // Pipe racks run along the frame at three elevations; lines drop from the rack to the equipment.
    const char* services[] = {"Process", "Steam", "Cooling water", "Fuel gas"};
    const SM::MaterialColor colors[] = {process, steam, water, gas};
    const double diameters[] = {0.2191, 0.1683, 0.2730, 0.1143};
    const char* sizes[] = {"8\"", "6\"", "10\"", "4\""};
    for (int rack = 0; rack < 3; ++rack) {
        // 0.6 above each floor, giving 4.6, 8.6 and 12.6.
        const double z = 4.0 * (rack + 1) + 0.6;
        for (int k = 0; k < 4; ++k) {
            // The four lines of a rack lie 0.8 apart, and each rack is shifted by one 5 m bay.
            // Together with the staggered targetX this gives each line its own plane for the long
            // run and its own place for the drop.
            const double y = 1.0 + k * 0.8 + rack * 5.0;
            const double targetX = 28.0 + rack * 2.0 + k * 0.6;
            // Run 3 is the drop from the rack, so that is where the reducer goes. The remainder
            // test picks four of the twelve lines: rack 0 with k 0 and 3, rack 1 with k 2, and
            // rack 2 with k 1. The last leg turns inwards, towards larger y below 10 and smaller y
            // above.
            PipeLine line{"",
                          services[k],
                          sizes[k],
                          diameters[k],
                          colors[k],
                          {{-2, y, 1.0},
                           {1, y, 1.0},
                           {1, y, z},
                           {targetX, y, z},
                           {targetX, y, 1.2 + k * 0.5},
                           {targetX, y + (y < 10 ? 2.0 : -2.0), 1.2 + k * 0.5}},
                          (rack + k) % 3 == 0 ? 3 : -1};
            lines.push_back(std::move(line));
        }
    }
    // Connections between the vessels and drums.
    lines.push_back({"",
                     "Overhead vapour",
                     "8\"",
                     0.2191,
                     process,
                     {{36, 2, 20.5}, {36, 2, 22}, {43, 2, 22}, {43, 2, 4.5}, {43, 3, 4.5}, {43, 3, 2.7}},
                     2});
    lines.push_back({"",
                     "Reflux",
                     "4\"",
                     0.1143,
                     process,
                     {{44.5, 3, 1.0}, {44.5, 0.5, 1.0}, {37.5, 0.5, 1.0}, {37.5, 0.5, 8.0}, {37.0, 0.5, 8.0}},
                     -1});
    lines.push_back({"",
                     "Rich solvent",
                     "6\"",
                     0.1683,
                     process,
                     {{36, 10, 0.8}, {36, 13, 0.8}, {46, 13, 0.8}, {46, 9, 0.8}, {46, 9, 2.9}},
                     1});
    // Numbers are given by position once all lines are listed, L-1001 to L-1015, so inserting a
    // line renumbers those behind it and changes their component names.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i].Number = "L-" + std::to_string(1001 + i);
        AddPipeLine(builder, lines[i]);
    }
}

// A storage tank of revolution, meshed with `segments` around its axis: a floor, a shell and a low
// conical roof. The mesh is closed: the floor's centre and the roof's apex are one vertex each, and the
// last column of faces closes on the first, so smooth normals run round the shell without a seam. The
// tank has no texture; its UVs wrap around the shell and climb with height.
SM::MeshObject TankMesh(const Vec& base, double radius, double height, int segments) {
    // The profile from the floor's centre out and up to the roof's apex; both ends lie on the axis.
    const std::vector<std::pair<double, double>> profile = {{0, 0},
                                                            {radius, 0},
                                                            {radius, height},
                                                            {radius * 0.5, height + radius * 0.12},
                                                            {0, height + radius * 0.2}};
    // The apex height, 7.8 for the demo tank, scales the vertical texture coordinate to run from 0
    // at the floor to 1 at the tip.
    const double top = profile.back().second;
    const int rim = static_cast<int>(profile.size()) - 2;  // profile points off the axis, per column
    SM::MeshObject mesh;
    auto add = [&](double r, double z, double angle, double u) {
        // Scene axes: y up.
        mesh.Vertices.push_back({base.X + r * std::cos(angle), base.Z + z, base.Y + r * std::sin(angle)});
        mesh.UVs.push_back({u, z / top});
    };
    const int centre = 0;
    const int apex = 1;
    // The two axis points must be added first and in this order, because the fixed indexes 0 and 1
    // refer to them.
    add(profile.front().first, profile.front().second, 0, 0.5);
    add(profile.back().first, profile.back().second, 0, 0.5);
    for (int s = 0; s < segments; ++s) {
        const double angle = 2 * Pi * s / segments;
        for (int k = 1; k <= rim; ++k) {
            add(profile[k].first, profile[k].second, angle, static_cast<double>(s) / segments);
        }
    }
    // Index of profile point `k`, from 1 to rim, in a column; 2 skips the two axis vertices. The
    // remainder leads the column after the last back to the first. With 8 segments and 3 points
    // per column, at(7, 3) is 25, the last of 26 vertices, and at(8, 1) is 2 again.
    auto at = [&](int column, int k) { return 2 + (column % segments) * rim + (k - 1); };
    for (int s = 0; s < segments; ++s) {
        const int t = s + 1;
        // Floor, shell and roof triangles share one winding, so swapping two corners in any of
        // these rows would turn those faces against their neighbours. Each segment adds 1 + 4 + 1
        // = 6 triangles, 288 for 48 segments.
        mesh.TriangleIndexes.insert(mesh.TriangleIndexes.end(), {at(s, 1), centre, at(t, 1)});
        for (int k = 1; k < rim; ++k) {
            mesh.TriangleIndexes.insert(mesh.TriangleIndexes.end(), {at(s, k), at(t, k), at(s, k + 1)});
            mesh.TriangleIndexes.insert(mesh.TriangleIndexes.end(), {at(s, k + 1), at(t, k), at(t, k + 1)});
        }
        mesh.TriangleIndexes.insert(mesh.TriangleIndexes.end(), {at(s, rim), at(t, rim), apex});
    }
    return mesh;
}

void AddTank(PlantBuilder& builder) {
    const Vec base{52, 6, 0};
    std::array<SM::MeshObject, SamplePlant::LevelCount> levels;
    // Each count divides 48, so every vertex of a coarser mesh is also one of the finest, and the
    // box taken from level 0 holds for all levels. Another count could still fit inside, because
    // 48 segments already touch the full radius on both axes. There has to be one entry per level.
    const int segments[] = {48, 24, 12, 8, 6, 4};
    for (int level = 0; level < SamplePlant::LevelCount; ++level) {
        levels[level] = TankMesh(base, 4.0, 7.0, segments[level]);
    }
    builder.AddMesh("T-201", Root + "/Equipment/T-201",
                    {{"Tag", "T-201"}, {"Type", "Tank"}, {"Service", "Product storage"}}, Rgb(235, 235, 228),
                    levels);
}

// All values are constants, including the times; reading the clock here would make two runs of the
// writer differ. The package test compares the conversion time and the title, so they change
// together with it.
SM::ProjectInfo MakeProjectInfo() {
    SM::ProjectInfo info;
    // The versions come from the schema's own constants, so the sample stays compatible with the
    // reader when they are raised.
    info.DataModelMajorVersion = SM::ProjectInfo::MajorVersion;
    info.DataModelMinorVersion = SM::ProjectInfo::MinorVersion;
    info.ConverterVersion = "1.0.0.0";
    info.SessionFullPath = "DemoPlant/DemoPlant.session";
    info.SessionCreationDate = core::DateTime(2026, 1, 12, 9, 30, 0, core::DateTimeKind::Utc).ToBinary();
    info.ConversionDate = core::DateTime(2026, 1, 12, 10, 15, 0, core::DateTimeKind::Utc).ToBinary();
    info.AllowDownload = true;
    // The separator has to match the one used in the objects' hierarchy paths.
    info.Sessions.push_back({"DemoPlant.qzrc", "DemoPlant.session", {}, u'/'});
    info.CompanyInfo = "Sample data";
    info.TitleText = "Demo plant";
    info.WindowCaptionText = "Demo plant";
    return info;
}

}  // namespace

// The order of the steps decides every GUID and node id: 113 frame objects, 6 vessels and drums,
// 173 pipe components, then the tank. Moving a step changes the identifiers of everything behind
// it, and the test of the larger plant relies on the frame coming before the equipment.
SamplePlant SamplePlant::Build() {
    PlantBuilder builder;
    AddSteelFrame(builder);
    AddVessels(builder);
    AddPiping(builder);
    AddTank(builder);
    auto plant = builder.Finish();
    plant.Project = MakeProjectInfo();
    return plant;
}

}  // namespace qzr::testing
