// A scaled sample plant written as it is made: the octree entries streamed into the octree file, each
// procedural node file once it is full and each mesh node file once its areas are done.

#include <fstream>

#include "base/Errors.h"
#include "model/files/ProjectInfoRepository.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/ScaledSamplePlant.h"
#include "testing/sample/StreamedPackageFile.h"

namespace qzr::testing {

namespace {

namespace SM = model::SerializationModel;

// A file read from its start, for the octree's digest.
class FileSource final : public shared::Stream {
public:
    explicit FileSource(const std::filesystem::path& path) : _path(path), _in(path, std::ios::binary) {
        if (!_in) {
            throw base::IOError("Cannot read " + path.string());
        }
    }
    std::size_t Read(std::span<std::uint8_t> buffer) override {
        _in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        if (_in.bad()) {
            throw base::IOError("Cannot read " + _path.string());
        }
        return static_cast<std::size_t>(_in.gcount());
    }

private:
    std::filesystem::path _path;
    std::ifstream _in;
};

class PackageSink final : public ScaledPlantSink {
public:
    PackageSink(const PackageWriter& writer, const SamplePlant& base, const SM::BoundsD& viewBounds)
        : _writer(writer),
          _version(base.Project.DataModelMajorVersion),
          _octree(writer, "Data/octree.bytes"),
          _fixedFields(model::ZipUtils::Serialize(SM::ModelInfo{})) {
        // The octree's fields in their order: the view's bounds (and the model's translation), the objects,
        // then the aspects and the raster sizes.
        SM::ModelInfo head;
        head.ViewBounds = viewBounds;
        _octree.AppendMessage(head);
        _tail.Aspects = base.Model.Aspects;
        _tail.RasterSizePerLod = base.Model.RasterSizePerLod;
    }

    void Objects(std::vector<SM::ObjectInfo> objects) override {
        SM::ModelInfo part;
        part.ObjectInfos = std::move(objects);
        AppendFields(part);
    }
    void ProceduralNode(std::int32_t node, SM::ProceduralCollection shapes) override {
        _writer.WriteMessage("Data/proceduralNodes/" + std::to_string(node) + ".bytes", shapes);
    }
    void MeshNode(int level, std::int32_t node, SM::MeshCollection meshes) override {
        _writer.WriteFile(MeshNodeWriter::NodePath(level, node),
                          MeshNodeWriter::Write(SamplePackage::NodeParts(meshes), _version));
    }

    // The octree file, complete.
    std::filesystem::path Finish() {
        AppendFields(_tail);
        _octree.Finish();
        return _octree.Path();
    }

private:
    void AppendFields(const SM::ModelInfo& part) {
        const auto bytes = model::ZipUtils::Serialize(part);
        _octree.Append(After(bytes, _fixedFields));
    }

    const PackageWriter& _writer;
    std::int32_t _version;
    StreamedPackageFile _octree;
    // What a model info without objects, aspects or raster sizes writes.
    std::vector<std::uint8_t> _fixedFields;
    SM::ModelInfo _tail;
};

}  // namespace

void SamplePackage::WriteScaled(std::size_t objects, const std::filesystem::path& root) {
    ScaledSamplePlant plant(objects);
    PackageWriter writer(root);
    auto project = plant.Base().Project;
    {
        PackageSink sink(writer, plant.Base(), plant.ViewBounds());
        plant.Make(sink);
        const auto octree = sink.Finish();
        // As PackageWriter::WriteProjectInfo fills it in from an octree it wrote itself.
        if (project.DataModelMajorVersion >= 6 && !project.DataHash) {
            FileSource file(octree);
            const auto digest = model::ProjectInfoRepository::ComputeModelHash(file);
            project.DataHash = std::vector<std::uint8_t>(digest.begin(), digest.end());
        }
    }
    writer.WriteProjectInfo(project);
    WriteObjectFiles(plant.Objects(), writer);
}

}  // namespace qzr::testing
