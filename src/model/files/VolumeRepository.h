#pragma once

// The named clipping volumes of a package: boxes in engineering coordinates listed in the workbook
// "Data/volumes.xls" (or "Data/volumes.xlsx" when the first cannot be read), one row each with the
// columns Name, MinX, MinY, MinZ, MaxX, MaxY, MaxZ. Read once; every failure is logged only, and waiting
// components are called back whatever the outcome.

#include <memory>
#include <string>

#include "core/collections/OrderedMap.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "math/types/Bounds.h"

namespace qzr::platform {
class IFileDownloaderFactory;
}
namespace qzr::shared {
class IExcelElement;
}

namespace qzr::model {

class ModelFilePathProvider;

class VolumeRepository {
public:
    // Reads the package's volume workbook through `downloaders` at `paths`.
    VolumeRepository(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                     std::shared_ptr<const ModelFilePathProvider> paths);
    ~VolumeRepository();

    // Starts the load on the executor and registers the repository (without announcing it); the load
    // announces it when it ends. A repository that goes first stops its load, unannounced.
    void Start();
    core::Routine Load();

    bool Initialized() const { return _initialized; }
    bool Error() const { return _error; }
    // Name (case-sensitive) -> box in scene coordinates, in the order the names first appeared.
    const core::OrderedMap<std::string, math::types::Bounds>& Volumes() const { return _volumes; }

    // Reads the volumes of the active sheet; false (nothing stored) when a column is missing.
    bool ParseVolumes(shared::IExcelElement& workbook);

private:
    core::Routine LoadWorkbook(bool xlsx, bool& done);

    std::shared_ptr<platform::IFileDownloaderFactory> _fileDownloaderFactory;
    std::shared_ptr<const ModelFilePathProvider> _paths;
    core::RoutineHandle _loading;
    // False once the repository is gone: a load stopped then (perhaps only later, by the executor)
    // announces nothing.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    bool _initialized = false;
    bool _error = false;
    core::OrderedMap<std::string, math::types::Bounds> _volumes;
};

}  // namespace qzr::model
