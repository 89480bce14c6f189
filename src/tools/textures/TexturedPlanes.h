#pragma once

// PDF drawings laid as flat panels in the 3D scene. A package lists them in "Data/texturedPlanes/": the
// index "texturedPlanesIndex.txt" names one PDF a line, and beside each PDF a JSON configuration (its name
// with ".json" for ".pdf") says which rectangle of the first page is shown, where its corner lies in the
// model, at what scale and turned how. Each PDF becomes a grid of tiles of about 5 model metres, each
// rendering its part of the page in the background at a resolution that grows as the camera comes closer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/jobs/Routine.h"
#include "core/messages/Lifetime.h"
#include "engine/scene/Component.h"
#include "math/algebra/Vector2D.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Rect.h"
#include "math/types/Vector3.h"

namespace qzr::core {
class ExecutionController;
}
namespace qzr::engine {
class Mesh;
}
namespace qzr::model {
class ModelFilePathProvider;
}
namespace qzr::pid {
class IPdfRenderer;
}

namespace qzr::tools::textures {

// Where a PDF's shown rectangle goes (page lengths in metres of the page).
struct PdfProjectionConfig {
    // Lower-left corner of the shown rectangle on the page, and its width and height.
    math::Vector2D Origin2d;
    math::Vector2D ViewPort2d;
    // The model (engineering) point of the rectangle's corner.
    math::Vector3D Origin3d;
    // Model metres per page metre (50 for a 1:50 drawing).
    double Scale = 1.0;
    // Degrees about the engineering axes.
    math::Vector3D Rotation;

    // Reads the JSON text (keys as the field names, vectors as objects of "X", "Y" and "Z"; a
    // byte-order mark is passed over); a text that is no such object is a base::FormatError.
    static PdfProjectionConfig Parse(std::string_view json);
};

// One tile of a PDF's grid.
struct PdfPlaneTile {
    // The tile's part of the page, in points from the page's lower-left corner.
    math::types::Rect CropBox;
    math::types::Vector3 ScenePosition;
    math::types::Vector3 SceneEulerAngles;
    // The unit square's scale: the width negative, so that the page reads the right way round.
    math::types::Vector3 LocalScale;
};

// The most tiles one PDF may take (a 1 km square plan at 1:1 in 5 m tiles).
constexpr std::int64_t MaxTiles = 40000;
// The grid of a configuration: max(1, ⌊width · scale / 5⌋) columns by as many rows for the height, in
// columns of rows; a grid of more than MaxTiles tiles is a base::FormatError.
std::vector<PdfPlaneTile> LayOutPdfPlaneTiles(const PdfProjectionConfig& config);

// The dpi a tile renders at, `distance` scene metres from the camera: about 40 · scale at 1 m or less
// and 40 · scale / distance beyond, in whole multiples of the base scale / 3 (at least 1 dpi), never
// below it.
std::int32_t TexturedPlaneResolution(double scale, float distance);
// The highest dpi at which a tile's crop box stays within the largest picture a page render makes.
std::int32_t MaximumTileResolution(const math::types::Rect& cropBox);

// Whether an index line names a PDF of the folder itself: no folders, no way up, no absolute name.
bool IsPlaneFileName(std::string_view name);

// Reads the package's textured planes once the model's file paths are known and builds their tiles as
// children of its own scene object.
class PdfProjectionController : public engine::Component {
public:
    using RendererFactory = std::function<std::shared_ptr<pid::IPdfRenderer>(
        std::shared_ptr<const std::vector<std::uint8_t>> pdf)>;
    using DataCallback = std::function<void(std::optional<std::vector<std::uint8_t>>)>;

    static constexpr const char* IndexFile = "texturedPlanesIndex.txt";

    // The package's files are downloaded on `executor` (none: nothing is fetched), which outlives the
    // controller; `makeRenderer` opens a page renderer on a PDF (by default the program's PDF renderer).
    explicit PdfProjectionController(core::ExecutionController* executor, RendererFactory makeRenderer = {});
    ~PdfProjectionController() override;

    // Queues the download of a file of the package; `callback` gets its bytes on the main thread, or
    // none when it could not be fetched.
    void LoadFile(const std::string& relativePath, DataCallback callback);
    void HandleListData(std::optional<std::vector<std::uint8_t>> bytes);
    void HandleConfigData(std::optional<std::vector<std::uint8_t>> bytes, const std::string& pdfName);
    void HandlePdfData(std::optional<std::vector<std::uint8_t>> bytes, const PdfProjectionConfig& config);

    // The tiles built so far.
    const std::vector<engine::SceneObject*>& Tiles() const { return _tiles; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    core::Routine Download(std::string relativePath, DataCallback callback);

    core::ExecutionController* _executor;
    RendererFactory _makeRenderer;
    const model::ModelFilePathProvider* _paths = nullptr;
    std::shared_ptr<engine::Mesh> _quad;
    std::vector<engine::SceneObject*> _tiles;
    core::Lifetime _lifetime;
};

}  // namespace qzr::tools::textures
