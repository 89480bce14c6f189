/*
 * Turns the controller's last results into a workbook spread over several frames. Export takes a
 * snapshot of the results, requests the additional attributes and asks for a path; once both have
 * arrived, a routine steps BuildReportAndSaveTo, which in turn steps WriteReport and then saves.
 * The snapshot members belong to the running export and must stay untouched until Finish releases
 * them and clears _running. Callbacks can arrive after the exporter is gone, so they check a
 * lifetime token before touching it.
 */
#include "tools/cog/COGExporter.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "math/conversions/CoordinateConversions.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shell/localization/ScriptLocalization.h"
#include "tools/cog/CenterOfGravityController.h"

namespace qzr::tools {

namespace {

using Terms = shell::ScriptLocalization::ControllerScripts_CenterOfGravity_COGExporter;

// Engineering order (Z up) of a scene-order vector, the floats widened without rounding.
math::Vector3D Engineering(const math::types::Vector3& scene) {
    // Y and Z change places: the scene vector (1, 0.5, 2) becomes (1, 2, 0.5).
    return {static_cast<double>(scene.x), static_cast<double>(scene.z), static_cast<double>(scene.y)};
}

// Rows and columns count from 0, so row 4 with column 1 is cell B5. The label is joined without a
// space ("TotalCOG X"), and column 3 stays empty between the two halves.
void WriteSummaryLine(shared::ExcelElement& workbook, std::int32_t row, const std::string& name, double total,
                      double approximated) {
    workbook.SetValue(row, 1, core::Value("Total" + name));
    workbook.SetValue(row, 2, core::Value(total));
    workbook.SetValue(row, 4, core::Value("Approximated" + name));
    workbook.SetValue(row, 5, core::Value(approximated));
}

// A missing value leaves the cell empty, so a reader can tell it from a real 0.
void WriteOptional(shared::ExcelElement& workbook, std::int32_t row, std::int32_t column,
                   const std::optional<double>& value) {
    if (value) {
        workbook.SetValue(row, column, core::Value(*value));
    }
}

}  // namespace

COGExporter::COGExporter(CenterOfGravityController& controller, COGExportUserInterface ui)
    : _controller(controller), _ui(std::move(ui)) {}

// The token ends first, so a callback arriving later returns before it uses `this`. The routine
// holds a plain pointer to the exporter and must therefore be stopped as well, while the members
// still exist.
COGExporter::~COGExporter() {
    _lifetime.End();
    core::ExecutionController::StopRoutine(_routine);
}

// Searches item by item and drops each name once it is found, so the scan stops early when all are
// in use. An entry without a value does not count, but an empty text does. A name configured twice
// is returned twice.
std::vector<std::string> COGExporter::GetUsedAdditionalAttributes(const COGItems& items,
                                                                  const COGAttributeConfig& config,
                                                                  const ElementAttributeTexts& data) {
    std::vector<std::string> remaining = config.AdditionalReportAttributes;
    std::vector<std::string> used;
    for (const auto& item : items) {
        if (remaining.empty()) {
            break;
        }
        const auto values = data.find(item->Identifier);
        if (values == data.end()) {
            continue;
        }
        for (const std::string& name : remaining) {
            const auto value = values->second.find(name);
            if (value != values->second.end() && value->second) {
                used.push_back(name);
            }
        }
        // Erased only after the loop over `remaining`, whose iterators would otherwise become
        // invalid.
        std::erase_if(remaining, [&used](const std::string& name) {
            return std::find(used.begin(), used.end(), name) != used.end();
        });
    }
    // `used` is in order of discovery. With A, B configured, a first item having only B and a
    // second having A give B, A; this pass restores A, B.
    std::vector<std::string> ordered;
    for (const std::string& name : config.AdditionalReportAttributes) {
        if (std::find(used.begin(), used.end(), name) != used.end()) {
            ordered.push_back(name);
        }
    }
    return ordered;
}

// The routine keeps references to its arguments across every pause, so the caller must keep the
// workbook, items, results, configuration and data alive and unchanged until Step returns false.
// Only `beforeBlock` is held by value.
core::Routine COGExporter::WriteReport(
    shared::ExcelElement& workbook, const COGItems& items, const CenterOfGravityService& results,
    const COGAttributeConfig& config, const ElementAttributeTexts& data,
    std::function<void(std::size_t index, std::size_t count)> beforeBlock) {
    const std::vector<std::string> additional = GetUsedAdditionalAttributes(items, config, data);
    workbook.SetValue(0, 0, core::Value("Center of Gravity analysis"));
    workbook.SetValue(2, 0, core::Value("Status: " + config.StateName));
    // A result without a centre is written as 0, 0, 0 in the summary, unlike the element rows,
    // where such cells stay empty.
    const math::Vector3D total = results.Total.Force ? Engineering(*results.Total.Force) : math::Vector3D();
    const math::Vector3D approximated =
        results.Approximated.Force ? Engineering(*results.Approximated.Force) : math::Vector3D();
    WriteSummaryLine(workbook, 4, "COG X", total.X, approximated.X);
    WriteSummaryLine(workbook, 5, "COG Y", total.Y, approximated.Y);
    WriteSummaryLine(workbook, 6, "COG Z", total.Z, approximated.Z);
    workbook.SetValue(7, 1, core::Value("Total Weight"));
    workbook.SetValue(7, 2, core::Value(TryGetDouble(results.Total.Weight)));
    workbook.SetValue(7, 4, core::Value("Approximated Weight"));
    workbook.SetValue(7, 5, core::Value(TryGetDouble(results.Approximated.Weight)));
    // The order here fixes columns 0 to 8; the row loop below writes by the same numbers, so both
    // must change together.
    const std::string headers[] = {COGAttributeConfig::UIDAttribute,
                                   COGAttributeConfig::FileNameAttribute,
                                   config.X,
                                   config.Y,
                                   config.Z,
                                   config.Weight,
                                   "Torque X",
                                   "Torque Y",
                                   "Torque Z"};
    for (std::int32_t column = 0; column < 9; ++column) {
        workbook.SetValue(10, column, core::Value(headers[column]));
    }
    co_yield nullptr;
    for (std::size_t index = 0; index < additional.size(); ++index) {
        // Additional attributes start at column 9, right after the fixed ones, and the rows use
        // the same offset and the same list.
        workbook.SetValue(10, static_cast<std::int32_t>(9 + index), core::Value(additional[index]));
    }
    for (std::size_t index = 0; index < items.size(); ++index) {
        // Index 0 qualifies too, so progress is announced and a frame passes before the first row:
        // 20000 items pause at 0, 8000 and 16000.
        if (index % RowsPerFrame == 0) {
            if (beforeBlock) {
                beforeBlock(index, items.size());
            }
            co_yield nullptr;
        }
        const COGItem& item = *items[index];
        // Row 10 holds the headers, so item 0 goes to row 11, which a spreadsheet shows as row 12.
        const auto row = static_cast<std::int32_t>(11 + index);
        workbook.SetValue(row, 0, core::Value(item.UID));
        if (item.FileName) {
            workbook.SetValue(row, 1, core::Value(*item.FileName));
        }
        const MomentOfForce* moment = item.Current();
        const std::optional<math::Vector3D> centre =
            moment != nullptr && moment->Force ? std::optional(Engineering(*moment->Force)) : std::nullopt;
        const std::optional<math::Vector3D> torque =
            moment != nullptr && moment->Torque ? std::optional(Engineering(*moment->Torque)) : std::nullopt;
        WriteOptional(workbook, row, 2, centre ? std::optional(centre->X) : std::nullopt);
        WriteOptional(workbook, row, 3, centre ? std::optional(centre->Y) : std::nullopt);
        WriteOptional(workbook, row, 4, centre ? std::optional(centre->Z) : std::nullopt);
        // The weight is the exception among the numbers: when missing it is written as 0 and not
        // left empty.
        workbook.SetValue(row, 5,
                          core::Value(TryGetDouble(moment != nullptr ? moment->Weight : std::nullopt)));
        WriteOptional(workbook, row, 6, torque ? std::optional(torque->X) : std::nullopt);
        WriteOptional(workbook, row, 7, torque ? std::optional(torque->Y) : std::nullopt);
        WriteOptional(workbook, row, 8, torque ? std::optional(torque->Z) : std::nullopt);
        const auto values = data.find(item.Identifier);
        // The test against data.end() stands in the loop condition so that an item without loaded
        // attributes never dereferences `values`.
        for (std::size_t column = 0; column < additional.size() && values != data.end(); ++column) {
            const auto value = values->second.find(additional[column]);
            if (value != values->second.end() && value->second) {
                workbook.SetValue(row, static_cast<std::int32_t>(9 + column), core::Value(*value->second));
            }
        }
    }
}

void COGExporter::Export() {
    const auto show = [this](const std::string& text, const std::string& title) {
        core::Logger().Log(text);
        if (_ui.ShowMessage) {
            _ui.ShowMessage(text, title);
        }
    };
    // A call during a running export returns silently and leaves that export's snapshot alone.
    if (_running) {
        return;
    }
    if (!_controller.HasResults()) {
        show(Terms::TXT_NothingToExport(), "Info");
        return;
    }
    // Set before any callback is handed out, because a chooser may answer within the call. Set
    // later, it would overwrite the false that Finish stores on a cancel and block further
    // exports.
    _running = true;
    _currentItems = _controller.CurrentItems();
    _centerOfGravityService = _controller.SharedResults();
    _config = _controller.UsedConfig();
    // Finish leaves these two filled. Without the reset the routine would find the previous
    // export's attributes and not wait for its own.
    _additionalAttributeData.reset();
    _path.reset();
    const core::OwnerToken alive = _lifetime.Token();
    // Requested before the file dialog opens, so loading can go on while the user chooses.
    _controller.GetAttributes(_config->AdditionalReportAttributes,
                              [this, alive](ElementAttributeTexts values) {
                                  if (core::OwnerAlive(alive)) {
                                      _additionalAttributeData = std::move(values);
                                  }
                              });
    if (!_ui.ChooseSaveFile) {
        Finish();
        return;
    }
    if (_ui.Progress) {
        _ui.Progress(false, Terms::TXT_CollectingAttributeData(), 0.0F);
    }
    _ui.ChooseSaveFile("xlsx", [this, alive](std::optional<std::string> path) {
        if (!core::OwnerAlive(alive)) {
            return;
        }
        if (!path || path->empty()) {
            // Cancelled: nothing is written and the next export may start.
            Finish();
            return;
        }
        _path = std::move(path);
        // The lambda captures nothing on purpose: captures live in the temporary closure, which is
        // gone after this statement, while parameters are copied into the coroutine and last as
        // long as it does.
        _routine = core::ExecutionController::StartRoutine(
            [](COGExporter* self, core::OwnerToken alive) -> core::Routine {
                // Wait for the attribute values of this export.
                while (core::OwnerAlive(alive) && !self->_additionalAttributeData) {
                    co_yield nullptr;
                }
                if (!core::OwnerAlive(alive)) {
                    co_return;
                }
                core::Logger().Log("Starting COG report creation");
                auto build = self->BuildReportAndSaveTo(*self->_path);
                // The inner routine is stepped by hand, so each of its pauses becomes one frame's
                // pause of this one.
                while (build.Step()) {
                    co_yield nullptr;
                }
            }(this, alive));
    });
}

core::Routine COGExporter::BuildReportAndSaveTo(std::string path) {
    // Calls Finish on every way out of the routine: the normal end, the co_return after a failed
    // save, an exception, or destruction while paused. Without it _running could stay true.
    struct Done {
        COGExporter& Exporter;
        ~Done() { Exporter.Finish(); }
    } done{*this};
    const auto progress = [this](const std::string& text, float value) {
        if (_ui.Progress) {
            _ui.Progress(true, text, value);
        }
    };
    progress(Terms::TXT_PreparingExcelLayout(), 0.1F);
    std::string names;
    for (const std::string& name :
         GetUsedAdditionalAttributes(_currentItems, *_config, *_additionalAttributeData)) {
        names += "," + name;
    }
    core::Logger().Log("Build report with additional attributes: " + names);
    co_yield nullptr;
    progress(Terms::TXT_GeneratingExcelFile(), 0.3F);
    std::shared_ptr<shared::ExcelElement> workbook = shared::ExcelWrapper::CreateNew();
    auto rows = WriteReport(*workbook, _currentItems, *_centerOfGravityService, *_config,
                            *_additionalAttributeData, [&progress](std::size_t index, std::size_t count) {
                                // Rows fill the range from 0.3 to 0.8: item 8000 of 20000 gives
                                // 0.3 + 0.5 * 0.4 = 0.5. The count cannot be 0, since the call
                                // comes from inside the item loop.
                                progress(Terms::TXT_GeneratingExcelFile(),
                                         0.3F + 0.5F * static_cast<float>(index) / static_cast<float>(count));
                            });
    while (rows.Step()) {
        co_yield nullptr;
    }
    progress(Terms::TXT_SavingExcelFile(), 0.8F);
    co_yield nullptr;
    std::string failure;
    try {
        // The workbook is built in memory first, so an error in Save is caught before an existing
        // file at the path is truncated.
        std::ostringstream bytes;
        workbook->Save(bytes);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        const std::string text = bytes.str();
        file.write(text.data(), static_cast<std::streamsize>(text.size()));
        file.close();
        // Checked after close, which flushes, so one test covers a failed open, write or flush.
        if (!file) {
            failure = "the file cannot be written";
        }
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (_ui.Progress) {
        _ui.Progress(false, "", 1.0F);
    }
    if (_ui.Finished) {
        _ui.Finished(path, failure.empty());
    }
    if (!failure.empty()) {
        core::Logger().LogError("The centre-of-gravity report " + path + " cannot be saved: " + failure);
        if (_ui.ShowMessage) {
            _ui.ShowMessage(Terms::TXT_CantSaveFile() + ": " + path + ": " + failure, "Error");
        }
        co_return;
    }
    core::Logger().Log("Centre-of-gravity report written to " + path);
    if (_ui.ShowMessage) {
        _ui.ShowMessage(Terms::TXT_ReportCreated() + "\n" + path, "Info");
    }
    // After success the export counts as running for one more frame; the failure path above ends
    // at once.
    co_yield nullptr;
}

// Also serves exports that never reached the routine, so Progress may be told to hide twice.
// _running is cleared last, when the snapshot is already released.
void COGExporter::Finish() {
    if (_ui.Progress) {
        _ui.Progress(false, "", 1.0F);
    }
    _currentItems.clear();
    _centerOfGravityService.reset();
    _config.reset();
    _running = false;
}

}  // namespace qzr::tools
