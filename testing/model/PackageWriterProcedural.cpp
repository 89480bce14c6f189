/*
 * Builds procedural shapes in memory and stores a finished collection as one node file. Cylinder
 * and Box make the shapes, Object groups them under a uid and part id, and WriteProceduralNode
 * passes the caller's collection to a PackageWriter, which does the serializing and the disk work.
 */
#include "testing/model/PackageWriterProcedural.h"

namespace qzr::testing {

namespace SM = model::SerializationModel;
namespace PGS = model::SerializationModel::ProceduralGeometryShapes;

std::string PackageWriterProcedural::ProceduralNodePath(std::int32_t nodeId) {
    // Node 7 gives Data/proceduralNodes/7.bytes, without padding. The path is relative to the
    // package root, and PackageWriter creates the folder when it writes.
    return "Data/proceduralNodes/" + std::to_string(nodeId) + ".bytes";
}

std::vector<std::uint8_t> PackageWriterProcedural::WriteProceduralNode(const PackageWriter& writer,
                                                                       std::int32_t nodeId,
                                                                       const SM::ProceduralCollection& node) {
    return writer.WriteMessage(ProceduralNodePath(nodeId), node);
}

std::shared_ptr<PGS::ProceduralCylinder> PackageWriterProcedural::Cylinder(double diameter, double length,
                                                                           const SM::Vector3D& rotation,
                                                                           const SM::Vector3D& translation) {
    // Record fills in the placement and leaves Aspect at 0; a test that needs another aspect sets
    // it on the returned shape.
    auto cylinder = Record<PGS::ProceduralCylinder>(rotation, translation);
    cylinder->Diameter = diameter;
    cylinder->Length = length;
    return cylinder;
}

std::shared_ptr<PGS::ProceduralBox> PackageWriterProcedural::Box(double length1, double length2,
                                                                 double length3, const SM::Vector3D& rotation,
                                                                 const SM::Vector3D& translation) {
    auto box = Record<PGS::ProceduralBox>(rotation, translation);
    box->Length1 = length1;
    box->Length2 = length2;
    box->Length3 = length3;
    return box;
}

SM::ProceduralObject PackageWriterProcedural::Object(
    const core::Guid& uid, std::int32_t partId, std::vector<std::shared_ptr<PGS::ProceduralBase>> shapes) {
    SM::ProceduralObject object;
    object.Uid = uid;
    object.PartId = partId;
    // Moves the list but not the shapes: whoever still holds a pointer to one can change it inside
    // the object.
    object.ProceduralCommands = std::move(shapes);
    return object;
}

}  // namespace qzr::testing
