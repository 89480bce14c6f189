/*
 * Loads named volumes from a spreadsheet and keeps their bounds in scene coordinates. Start
 * launches a routine that tries the XLS file and, if that cannot be fetched, the XLSX file; the
 * first one to arrive is parsed. The outcome is kept as either initialized or error, and waiting
 * components are notified when the routine ends. A flag shared with the routine keeps it from
 * announcing a repository that is being destroyed.
 */
#include "model/files/VolumeRepository.h"

#include <exception>
#include <optional>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "math/algebra/BoundsD.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "shared/spreadsheet/ExcelElement.h"
#include "shared/spreadsheet/ExcelHelper.h"
#include "shared/spreadsheet/ExcelWrapper.h"

namespace qzr::model {

namespace {

constexpr const char* NameColumn = "Name";
// The order matters: entries 0 to 2 become the minimum corner and 3 to 5 the maximum in
// ParseVolumes.
constexpr const char* CornerColumns[] = {"MinX", "MinY", "MinZ", "MaxX", "MaxY", "MaxZ"};

}  // namespace

VolumeRepository::VolumeRepository(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                   std::shared_ptr<const ModelFilePathProvider> paths)
    : _fileDownloaderFactory(std::move(downloaders)), _paths(std::move(paths)) {}

VolumeRepository::~VolumeRepository() {
    *_alive = false;
    // The flag is cleared before this, because stopping the routine may destroy its frame and so
    // run the Announce destructor, which must not hand out a repository on its way out.
    core::ExecutionController::StopRoutine(_loading);
    core::InstanceLocator::UnregisterInstance<VolumeRepository>(this);
}

void VolumeRepository::Start() {
    _loading = core::ExecutionController::StartRoutine(Load());
    core::InstanceLocator::RegisterInstance<VolumeRepository>(this, false);
}

// Fetches and parses one of the two files. done reports that the file arrived, not that it was
// readable, and refers to a variable in the frame of Load, which waits meanwhile.
core::Routine VolumeRepository::LoadWorkbook(bool xlsx, bool& done) {
    const char* kind = xlsx ? "XLSX" : "XLS";
    auto downloader = _fileDownloaderFactory->Create();
    downloader->Init(std::make_shared<platform::RequestPath>(xlsx ? _paths->GetVolumeConfigFileXlsx()
                                                                  : _paths->GetVolumeConfigFile()));
    while (!downloader->IsDone()) {
        // The raw pointer stays valid because downloader lives in this frame across the yield.
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    const std::int64_t code = downloader->ResponseCode();
    // Either sign is enough: an error text, or a code from 400 up. A code below 400 without a text
    // counts as arrived, 0 included.
    if ((error && !error->empty()) || code >= 400) {
        core::Logger().Log("VolumeRepository: XLS-File not available - Status: " + std::to_string(code) +
                           " - " + error.value_or(""));
        co_return;
    }
    // Set ahead of parsing, so a broken XLS file ends in an error and is not followed by a try of
    // the XLSX file.
    done = true;
    core::Logger().Log(std::string("VolumeRepository: Parsing ") + kind +
                       "-File - Status: " + std::to_string(code));
    try {
        const auto buffer = downloader->Buffer();
        // Without a buffer the workbook is opened from an empty byte list.
        const std::vector<std::uint8_t> bytes = buffer ? buffer->ToArray() : std::vector<std::uint8_t>();
        auto workbook = xlsx ? shared::ExcelWrapper::OpenXlsx(bytes) : shared::ExcelWrapper::OpenXls(bytes);
        if (ParseVolumes(*workbook)) {
            _initialized = true;
        } else {
            _error = true;
        }
    } catch (const std::exception& exception) {
        core::Logger().LogError(std::string("Error while loading Volume ") + kind + "-File " +
                                exception.what());
        _error = true;
    }
}

core::Routine VolumeRepository::Load() {
    // Whatever happens, the components waiting for the volumes are called back.
    struct Announce {
        VolumeRepository* repository;
        // A share of its own, so the flag can still be read after the repository is gone.
        std::shared_ptr<bool> alive;
        ~Announce() {
            if (*alive) {
                core::InitializationObserver::Notify<VolumeRepository>(repository);
            }
        }
    } announce{this, _alive};
    bool done = false;
    if (!_fileDownloaderFactory || !_paths) {
        // This early way out also passes through Announce, so waiting components hear of the
        // failure too.
        _error = true;
        co_return;
    }
    co_yield LoadWorkbook(false, done);
    if (!done) {
        co_yield LoadWorkbook(true, done);
    }
    if (!done) {
        _error = true;
    }
}

// Returns false if any of the seven columns is missing, leaving the volumes as they were. A bad
// row is logged and skipped, so true may also mean that few or no rows were usable.
bool VolumeRepository::ParseVolumes(shared::IExcelElement& workbook) {
    const shared::ExcelHelper header(workbook);
    const std::int32_t nameColumn = header.GetColumnIndex(NameColumn);
    std::int32_t columns[6];
    for (int i = 0; i < 6; ++i) {
        columns[i] = header.GetColumnIndex(CornerColumns[i]);
        if (columns[i] < 0) {
            return false;
        }
    }
    if (nameColumn < 0) {
        return false;
    }
    core::OrderedMap<std::string, math::types::Bounds> volumes;
    const std::int32_t rows = workbook.CellRangeRows();
    for (std::int32_t row = 1; row < rows; ++row) {
        // Caught per row, so that one unreadable cell costs its own row and not the whole file.
        try {
            const std::string name = workbook.GetValue(row, nameColumn).value_or("");
            std::optional<double> values[6];
            // Becomes false on an empty name or any missing corner value; the dereferences below
            // depend on this check.
            bool complete = !name.empty();
            for (int i = 0; i < 6; ++i) {
                values[i] = workbook.GetValueDouble(row, columns[i]);
                complete = complete && values[i].has_value();
            }
            if (!complete) {
                core::Logger().LogError("Can't parse Line " + std::to_string(row) + ": Invalid Field Values");
                continue;
            }
            math::BoundsD engineering;
            engineering.SetMinMax(math::Vector3D(*values[0], *values[1], *values[2]),
                                  math::Vector3D(*values[3], *values[4], *values[5]));
            // A repeated name replaces the earlier bounds, so the last row wins.
            volumes.insert_or_assign(name, math::Extensions::ToSmallSceneCoordinates(engineering));
        } catch (const std::exception& exception) {
            core::Logger().LogError("Can't parse Line " + std::to_string(row) + ": " + exception.what());
        }
    }
    // Replaced in one step after the last row, so no half-filled map is seen.
    _volumes = std::move(volumes);
    return true;
}

}  // namespace qzr::model
