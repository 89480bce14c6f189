#pragma once

// The centre-of-gravity report: the summary of the total and approximated results and one row per analysed
// element (its centre, weight, moments and the configuration's additional attributes), written as one XLSX
// workbook to the file the user chooses. The work runs as a routine, a frame's pause every 8000 rows, with
// progress on the loading screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/messages/Lifetime.h"
#include "tools/cog/CenterOfGravity.h"

namespace qzr::shared {
class ExcelElement;
}

namespace qzr::tools {

class CenterOfGravityController;

// How the export meets the user; every member may be empty.
struct COGExportUserInterface {
    // Asks for the file to save to; `chosen` is called with its path, or with none when the user cancels.
    std::function<void(const std::string& extension, std::function<void(std::optional<std::string>)> chosen)>
        ChooseSaveFile;
    std::function<void(bool shown, const std::string& text, float progress)> Progress;
    std::function<void(const std::string& text, const std::string& title)> ShowMessage;
    // Told once for every chosen path when its export ends, with whether the report was written there.
    std::function<void(const std::string& path, bool written)> Finished;
};

class COGExporter {
public:
    static constexpr std::int32_t RowsPerFrame = 8000;

    COGExporter(CenterOfGravityController& controller, COGExportUserInterface ui);
    ~COGExporter();
    COGExporter(const COGExporter&) = delete;
    COGExporter& operator=(const COGExporter&) = delete;

    // Exports the controller's last results; refused with a message when there are none, or while an
    // export runs.
    void Export();
    bool Running() const { return _running; }

    // The additional report attributes that at least one item has a value for, in the configuration's order.
    static std::vector<std::string> GetUsedAdditionalAttributes(const COGItems& items,
                                                                const COGAttributeConfig& config,
                                                                const ElementAttributeTexts& data);
    // Writes the whole report into `workbook`; `beforeBlock(index)` runs before the row of every item
    // whose index is a multiple of RowsPerFrame and may pause (the routine yields there).
    static core::Routine WriteReport(shared::ExcelElement& workbook, const COGItems& items,
                                     const CenterOfGravityService& results, const COGAttributeConfig& config,
                                     const ElementAttributeTexts& data,
                                     std::function<void(std::size_t index, std::size_t count)> beforeBlock);
    static double TryGetDouble(const std::optional<float>& value) {
        return value ? static_cast<double>(*value) : 0.0;
    }

private:
    core::Routine BuildReportAndSaveTo(std::string path);
    void Finish();

    CenterOfGravityController& _controller;
    COGExportUserInterface _ui;
    COGItems _currentItems;
    std::shared_ptr<const CenterOfGravityService> _centerOfGravityService;
    std::optional<COGAttributeConfig> _config;
    std::optional<ElementAttributeTexts> _additionalAttributeData;
    std::optional<std::string> _path;
    bool _running = false;
    core::RoutineHandle _routine;
    core::Lifetime _lifetime;
};

}  // namespace qzr::tools
