#pragma once

// Renders the objects of a drawing off-screen, three times (object identity, depth, surface normal), with
// an orthographic camera of its own, decodes the pictures into maps and finds the edges: the edge image
// of a drawing area. The objects are drawn from meshes handed in, so nothing of the 3D view changes.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/jobs/CancellationToken.h"
#include "core/jobs/Routine.h"
#include "math/types/Color32.h"
#include "math/types/Matrix4x4.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "output/drawings/Grid.h"

namespace qzr::engine {
class Mesh;
class Shader;
}  // namespace qzr::engine

namespace qzr::output::drawings {

// One mesh of an object, placed in the scene.
struct ObjectMesh {
    std::shared_ptr<engine::Mesh> Mesh;
    math::types::Matrix4x4 Matrix = math::types::Matrix4x4::identity;
};

// Where the drawing camera stands and what it sees (scene coordinates, metres).
struct DrawingCamera {
    math::types::Vector3 Position;
    math::types::Quaternion Rotation = math::types::Quaternion::identity;
    // The height of the view; the width follows from the picture's sides.
    float OrthographicHeight = 1.0F;
    float NearClipPlane = 0.01F;
    float FarClipPlane = 1000.0F;
    int Width = 1;
    int Height = 1;
    // The world size of one pixel.
    float DistancePerPixel = 0.001F;
};

class ObjectRendering {
public:
    // The programs that draw the three pictures: each object unlit in its index colour; the eye distance
    // between the clip planes packed into four channels; the view-space normal in stereographic packing.
    struct Shaders {
        std::shared_ptr<engine::Shader> ObjectId;
        std::shared_ptr<engine::Shader> Depth;
        std::shared_ptr<engine::Shader> Normal;
    };
    // The program's three shaders, registered in the shader library on first use.
    static const Shaders& DrawingShaders();

    // objects[i] are the meshes of object i. ArgumentError "objects must not be empty" for none; an
    // InvalidOperationError when there are more objects than index colours.
    explicit ObjectRendering(std::vector<std::vector<ObjectMesh>> objects);

    // The edge image (object indices, BackgroundColor elsewhere), rendered and computed within the
    // calling frame. Needs a current graphics device.
    Grid<std::uint32_t> RenderEdges(const DrawingCamera& camera) const;
    // The same across frames: one pass a frame, then the edge test; `resultAction` is called once at the
    // end, never when the token is cancelled first.
    core::Routine Render(std::function<void(Grid<std::uint32_t>)> resultAction, DrawingCamera camera,
                         std::shared_ptr<core::CancellationToken> cancellationToken) const;

    // One picture of every object drawn by `shader` (row 0 at the top), cleared to black.
    Grid<math::types::Color32> RenderPass(const std::shared_ptr<engine::Shader>& shader,
                                          const DrawingCamera& camera) const;

private:
    std::vector<std::vector<ObjectMesh>> _objects;
    std::vector<math::types::Color32> _colors;
};

}  // namespace qzr::output::drawings
