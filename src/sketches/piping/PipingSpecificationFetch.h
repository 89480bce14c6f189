#pragma once

// Reads the model package's piping specification workbooks, Data/Measurements.xlsx and Data/Endpreps.xlsx,
// when a model opens: both are optional (a missing one is replaced by its built-in table, and with neither
// the built-in specification stays). The files are fetched through the package's downloads and read on a
// worker; a damaged one is logged with the package's data folder, the workbook, sheet, row and column, and
// the specification in force stays.

#include <memory>

#include "core/jobs/Routine.h"
#include "platform/access/RequestPath.h"

namespace qzr::platform {
class IFileDownloaderFactory;
}
namespace qzr::sketches::piping {

class PipingSpecificationRepository;

core::Routine LoadPipingSpecification(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                       platform::RequestPath measurements,
                                       platform::RequestPath endPreparations,
                                       std::shared_ptr<PipingSpecificationRepository> repository);

}  // namespace qzr::sketches::piping
