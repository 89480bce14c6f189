#pragma once

// Creates a drawing of a set of objects on a template page: every area's view box from the objects'
// meshes, a memory check, the print scales, every area rendered into a coloured edge picture (PNG) and
// traced into SVG outlines, and the page filled with the outlines, the drawing's name and the scale
// text. Runs across frames; the caller shows the progress and may cancel.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "output/drawings/DrawingArea.h"
#include "output/drawings/ObjectRendering.h"

namespace qzr::output::drawings {

// One object of a drawing: its meshes in the scene and the colour it is drawn in (ARGB).
struct DrawingObjectData {
    std::vector<ObjectMesh> Meshes;
    std::uint32_t Color = 0xFF000000u;
};

struct DrawingInput {
    std::string Name;
    // The template's SVG page.
    std::vector<std::uint8_t> TemplatePage;
    std::vector<DrawingArea> Areas;
    std::vector<DrawingObjectData> Objects;
    // The clipping volume in engineering coordinates: only the parts of the objects inside it are
    // measured for the areas' view boxes. None: the whole objects.
    std::optional<math::BoundsD> ClipBounds;
    bool UseColors = true;
    // Turns the areas' views about the vertical axis (radians).
    double Bearing = 0.0;
    // Centre-line density instead of outline density.
    bool MidLine = false;
    int MaxTextureSize = 8192;
    // Whether this many triangles and picture bytes fit into memory (none: they do).
    std::function<bool(std::int64_t triangles, std::int64_t imageBytes)> MemoryFits;
    // With a main camera and the 3D element of every object (in the objects' order) the areas are drawn
    // from the loaded model of the 3D view, the main camera placed on each area's camera for its pass;
    // otherwise from the objects' meshes. The meshes measure the view boxes either way.
    ScreenShotServices Model;
    std::vector<model::elements::ElementIdentifier> Elements;
};

struct DrawingResult {
    // Picture of each area by its index ("0", "1", ...), as PNG.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Png;
    // The page as UTF-8 SVG.
    std::string Svg;
    double PageWidth = 0.0;
    double PageHeight = 0.0;
};

// The creation of a drawing on its template page. It has no import: the name is the one the drawing
// export knows it by.
class SvgImporterAndExporter {
public:
    // The key of the SVG page among a drawing's results.
    static constexpr const char* SvgIdentifier = "All";
    static constexpr const char* PdfIdentifier = "All";
    // From this total picture size on, and above this many objects, the progress says that it will take a
    // while.
    static constexpr std::int64_t BigConsidered32BitImageSize = 300000000;
    static constexpr std::size_t ManyObjects = 10000;

    // Runs the creation; `progress` gets the texts and the share of the bar to add and returns false to
    // cancel. `done` is called once: with the result, or with none when cancelled or when memory does not
    // suffice. Errors (an unreadable template page, say) end the routine and reach its driver.
    static core::Routine CreateDrawing(DrawingInput input, DrawingProgress progress,
                                       std::function<void(std::optional<DrawingResult>)> done);
    // Whether the creation goes on: when not, `done` hears that it stopped (none).
    static bool CanDrawingProcessContinue(bool condition,
                                          const std::function<void(std::optional<DrawingResult>)>& done);
};

// The camera that shows the area's view box (scene coordinates), turned by the bearing.
DrawingCamera AreaCamera(const DrawingArea& area, double bearing);

// The edge image of `objects` in the loaded model seen by `camera`: the main camera of `services` is
// placed on it (the pose set as it is, past the camera controllers' limits, and the gestures held back)
// with its clip planes, and its pose and clip planes come back however the routine ends. `resultAction`
// is called once at the end, never when the token is cancelled first.
core::Routine RenderModelFromCamera(std::vector<model::elements::ElementIdentifier> objects,
                                    const DrawingCamera& camera,
                                    std::function<void(Grid<std::uint32_t>)> resultAction,
                                    std::shared_ptr<core::CancellationToken> cancellationToken,
                                    ScreenShotServices services);

}  // namespace qzr::output::drawings
