#pragma once

// Drawings of the loaded model: the package's drawing templates, and a drawing of the chosen objects
// on one of them (measured from their meshes at full detail, drawn from the loaded model in their
// current colours).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "core/jobs/Routine.h"
#include "output/drawings/DrawingCreation.h"
#include "output/drawings/DrawingTemplate.h"
#include "trees/DrawingObject.h"

namespace qzr::interaction {
class Selection;
class IClippingVolumes;
}
namespace qzr::model {
class ModelFilePathProvider;
}
namespace qzr::model::elements {
class ElementStorage;
}
namespace qzr::platform {
class IFileDownloaderFactory;
}

namespace qzr::output {

namespace exporting {
class ObjectImporterAndExporter;
}

struct DrawingExportServices {
    std::shared_ptr<platform::IFileDownloaderFactory> Downloaders;
    std::shared_ptr<const model::ModelFilePathProvider> Paths;
    std::shared_ptr<model::elements::ElementStorage> Elements;
    // Streams the objects' meshes; outlives the export (or is null).
    exporting::ObjectImporterAndExporter* Meshes = nullptr;
    // The view's selection; outlives the export (or is null).
    interaction::Selection* Selection = nullptr;
    // The view's clipping (or none): an active clipping volume bounds what the drawing measures.
    std::function<const interaction::IClippingVolumes*()> Clipping;
    // Whether a drawing of that many triangles and picture bytes fits into memory (none: it does).
    std::function<bool(std::int64_t triangles, std::int64_t imageBytes)> MemoryFits;
    int MaxTextureSize = 8192;
    // The 3D view the areas are drawn from (its main camera placed on each area's camera, the loaded
    // model drawn batch by batch); without a camera the objects' meshes are drawn instead.
    drawings::ScreenShotServices View;
};

struct DrawingRequest {
    std::string Name;
    drawings::DrawingTemplate Template;
    // Only the selected objects, else every object the view shows.
    bool SelectedObjectsOnly = true;
    bool UseColors = true;
};

struct DrawingOutcome {
    drawings::DrawingResult Result;
    std::vector<core::Guid> Objects;
};

// The drawing object's PDF and DXF forms: the page as PDF through the sheet reader, an area's picture
// traced into its centre lines.
class DrawingFileWriter final : public trees::IDrawingFileWriter {
public:
    std::vector<std::uint8_t> PdfFromSvg(std::span<const std::uint8_t> svg, double pageWidth,
                                         double pageHeight) const override;
    // A picture that is no readable PNG is a base::FormatError.
    std::string DxfFromPng(std::span<const std::uint8_t> png) const override;
};

class DrawingExport {
public:
    // A package file larger than this is no template page.
    static constexpr std::size_t MaxTemplateBytes = 64u << 20U;

    explicit DrawingExport(DrawingExportServices services);

    // Downloads and reads the template file: the templates, or none and the message that says why.
    core::Routine LoadTemplates(
        std::function<void(std::optional<std::vector<drawings::DrawingTemplate>>, std::string message)> done);
    // The active clipping volume, which bounds what a drawing measures; none while there is none.
    std::optional<math::BoundsD> ClipBounds() const;
    // Downloads the template's page, collects the objects and their meshes and creates the drawing;
    // `done` is called once, with none when cancelled, when memory does not suffice or when the page
    // cannot be had (then with the message that says why).
    core::Routine CreateDrawing(DrawingRequest request, drawings::DrawingProgress progress,
                                std::function<void(std::optional<DrawingOutcome>, std::string message)> done);

private:
    core::Routine Download(
        std::string url,
        std::function<void(std::optional<std::vector<std::uint8_t>>, std::string message)> done);

    DrawingExportServices _services;
};

}  // namespace qzr::output
