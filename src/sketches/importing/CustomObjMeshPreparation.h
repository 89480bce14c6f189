#pragma once

// Turns the meshes copied from model objects into the few meshes an imported sketch item draws: meshes of
// one colour are combined while the result stays below 65 000 vertices (16-bit indices), a larger mesh is
// split, and every colour is darkened to 60 %. Runs on a worker thread: it reads only its input.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/jobs/AsyncJob.h"
#include "math/mesh/PseudoMesh.h"
#include "math/types/Color32.h"
#include "sketches/importing/ObjImporter.h"

namespace qzr::sketches::importing {

struct ColoredMesh {
    // In scene axes.
    ObjMesh Mesh;
    math::types::Color32 Color;
};

inline constexpr std::size_t kPreparedMeshVertexLimit = 65000;

// Red, green and blue times 0.6, truncated; alpha kept.
math::types::Color32 Darkened(math::types::Color32 color);

// Cuts a mesh into parts of at most `maxVertices` vertices each, triangles kept whole and in order.
std::vector<ObjMesh> SplitMesh(const ObjMesh& mesh, std::size_t maxVertices = kPreparedMeshVertexLimit);

// The prepared meshes in engineering axes, each of one darkened colour: first the parts of the meshes of
// more than 65 000 vertices, in input order, then per colour (in the order the colours first appear) the
// combined batches.
std::vector<math::PseudoMesh> PrepareCustomObjMeshes(const std::vector<ColoredMesh>& meshes);

// PrepareCustomObjMeshes on a thread of the worker pool: the job owns its input, and the main thread reads
// `Result` once the job is done.
class CustomObjMeshPrepareAsyncJob final : public core::AsyncJob {
public:
    explicit CustomObjMeshPrepareAsyncJob(std::vector<ColoredMesh> meshes) : _meshes(std::move(meshes)) {}
    ~CustomObjMeshPrepareAsyncJob() override { WaitUntilDone(); }

    std::vector<math::PseudoMesh> Result;

protected:
    void Work() override { Result = PrepareCustomObjMeshes(_meshes); }

private:
    std::vector<ColoredMesh> _meshes;
};

}  // namespace qzr::sketches::importing
