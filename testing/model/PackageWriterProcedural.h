/*
 * Declares static helpers for procedural test nodes; they keep no state, so the target package is
 * named by the PackageWriter passed in. Shapes start in the Record template, and nothing reaches
 * the disk before WriteProceduralNode.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/schema/ProceduralCollection.h"
#include "testing/model/PackageWriter.h"

namespace qzr::testing {

// Procedural node files for test packages: Data/proceduralNodes/{node}.bytes, the chunk container
// around one ProceduralCollection, written through the program's own serializer.
class PackageWriterProcedural {
public:
    static std::string ProceduralNodePath(std::int32_t nodeId);
    // Returns the container bytes just as they were written, so a test can serve or compare them
    // without reading the file. Writing the same nodeId again replaces the earlier file.
    static std::vector<std::uint8_t> WriteProceduralNode(
        const PackageWriter& writer, std::int32_t nodeId,
        const model::SerializationModel::ProceduralCollection& node);

    // Records with their placement, for building nodes in a line.
    template <class Shape>
    static std::shared_ptr<Shape> Record(const model::SerializationModel::Vector3D& rotation = {},
                                         const model::SerializationModel::Vector3D& translation = {},
                                         std::int32_t aspect = 0) {
        // Shape has to be default-constructible and have Aspect, Rotation and Translation. Its own
        // dimensions keep their defaults until the caller sets them, as Cylinder and Box do.
        auto shape = std::make_shared<Shape>();
        shape->Aspect = aspect;
        shape->Rotation = rotation;
        shape->Translation = translation;
        return shape;
    }
    static std::shared_ptr<model::SerializationModel::ProceduralGeometryShapes::ProceduralCylinder> Cylinder(
        double diameter, double length, const model::SerializationModel::Vector3D& rotation = {},
        const model::SerializationModel::Vector3D& translation = {});
    static std::shared_ptr<model::SerializationModel::ProceduralGeometryShapes::ProceduralBox> Box(
        double length1, double length2, double length3,
        const model::SerializationModel::Vector3D& rotation = {},
        const model::SerializationModel::Vector3D& translation = {});

    // Takes base pointers, so cylinders and boxes can be mixed in one list, and their order is
    // kept.
    static model::SerializationModel::ProceduralObject Object(
        const core::Guid& uid, std::int32_t partId,
        std::vector<std::shared_ptr<model::SerializationModel::ProceduralGeometryShapes::ProceduralBase>>
            shapes);
};

}  // namespace qzr::testing
