#pragma once

// Sends sprayings to the shape exchange file: per painted model element of each spraying one object with a
// new GUID, its triangles as PLY command lines, and as properties the laser scan's GUID, the spraying's
// GUID and every attribute of the spraying (hidden ones too).

#include <cstdint>
#include <memory>
#include <string>

#include "core/jobs/Routine.h"

namespace qzr::model::files {
class QzrcExporter;
}

namespace qzr::tools::spraying {

class SprayingController;

enum class SprayingExportType : std::int32_t {
    Single = 0,  // the open spraying
    All = 1,     // every spraying with painted triangles
};

// A step routine: shows the loading screen "Exporting..." with its progress while the meshes are made
// (hidden at the end, also when an error passes), then sends the message; with nothing to send the message
// box "no valid entries" titled "Error". Errors of the host channel end the routine for its runner.
// `handedOver` (when given) becomes true once the host has taken the message.
core::Routine ExportSprayings(SprayingController* controller,
                              std::shared_ptr<model::files::QzrcExporter> exporter, std::string outputPath,
                              SprayingExportType type, bool* handedOver = nullptr);

// A spraying object's Save (every spraying) and the spray panel's Export (`Single`: the open spraying): the
// file chooser in save mode with the filter "qzrc"; a path ending ".qzrc" (in any case) gets the sprayings
// of `type`, another writes nothing. A failure of the host channel is shown as a failed
// save, with its cause. While a remote browser client holds control the host writes into the client
// target's temporary file, which then goes to the client; a host that took the message and wrote no file
// is a failure too.
void SaveSprayingsWithChooser(SprayingController& controller,
                              SprayingExportType type = SprayingExportType::All);
// The same once the path is chosen: the export runs as a step routine.
void ExportSpraying(SprayingController& controller, const std::string& path,
                    SprayingExportType type = SprayingExportType::All);

}  // namespace qzr::tools::spraying
