#pragma once

#include <cstddef>
#include <filesystem>

#include "testing/model/MeshNodeWriter.h"
#include "testing/model/PackageWriter.h"
#include "testing/sample/SampleObjects.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::testing {

// Writes the sample plant as a model package folder, every file through the package writer.
class SamplePackage {
public:
    // Objects per attribute lookup group file, taken in GUID order.
    static constexpr std::size_t ObjectsPerLookupGroup = 64;
    // Attribute names per attribute set file, in the order the names first occur.
    static constexpr std::size_t AttributesPerSetFile = 2;

    // Files already in the folder are replaced; the folder and its Data folder are made when missing.
    static void Write(const SamplePlant& plant, const std::filesystem::path& root);
    // The plant SamplePlant::Build(objects) makes, written as it is made: the writer holds a few areas'
    // shapes and meshes at a time, and of the whole plant only the tables that must be whole.
    static void WriteScaled(std::size_t objects, const std::filesystem::path& root);

    // Every file about the objects rather than their geometry: texture, sheets and drawings, attributes,
    // the sheets' custom attributes, the hierarchy's levels and the drawing templates.
    static void WriteObjectFiles(const SampleObjectSource& objects, PackageWriter& writer);
    // The meshes of one node as the node writer takes them.
    static std::vector<MeshNodePart> NodeParts(const model::SerializationModel::MeshCollection& node);
};

}  // namespace qzr::testing
