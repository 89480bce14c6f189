#pragma once

// Reads a piping specification from the measurements and end-preparation workbooks (XLSX or XLS), and
// from the built-in tables the program brings for a package without them. Lengths are converted to
// metres by the unit written beside each of them.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "sketches/piping/PipingSpecification.h"

namespace qzr::core {
class CancellationToken;
class IDebugLogger;
}  // namespace qzr::core

namespace qzr::shared {
class ExcelSheet;
}

namespace qzr::sketches::piping {

// A cell of a specification workbook that cannot be read: the text names the workbook, the sheet, the
// row and the column as the user sees them (rows from 1, columns by letter).
class PipingSpecificationError : public base::Error {
public:
    using base::Error::Error;
};

namespace PipingSpecificationLoader {

inline constexpr std::int32_t FirstDataRow = 4;

inline constexpr std::int32_t NPDColumn = 0;
inline constexpr std::int32_t NameColumn = 1;
inline constexpr std::int32_t DiameterColumn = 2;
inline constexpr std::int32_t FlangeLengthColumn = 4;
inline constexpr std::int32_t FlangeDiameterColumn = 6;
inline constexpr std::int32_t FlangeThicknessColumn = 8;
inline constexpr std::int32_t TNodePartLengthColumn = 10;
inline constexpr std::int32_t ElbowRadiusColumn = 12;
inline constexpr std::int32_t GateValveLength = 14;
inline constexpr std::int32_t GateValveHandWheelHeight = 16;
inline constexpr std::int32_t GateValveHandWheelShaftDiameter = 18;
inline constexpr std::int32_t GateValveHandWheelDiameter = 20;
inline constexpr std::int32_t BallValveLength = 22;
inline constexpr std::int32_t BallValveHandWheelHeight = 24;
inline constexpr std::int32_t BallValveHandWheelShaftDiameter = 26;
inline constexpr std::int32_t BallValveHandWheelDiameter = 28;

inline constexpr std::int32_t EPFlangeDiameterColumn = 1;
inline constexpr std::int32_t EPFlangeThicknessColumn = 3;
inline constexpr std::int32_t EPHubOutsideDiameter = 5;
inline constexpr std::int32_t EPHubThickness = 7;

inline constexpr std::string_view MeasurementsName = "Measurements.xlsx";
inline constexpr std::string_view EndprepsName = "Endpreps.xlsx";

// The base data from `data`, then the end preparations from `enpPreps`. An empty `enpPreps` means the
// package has no end-preparation workbook: the built-in end preparations are applied instead.
// Failure: the spreadsheet wrapper's error for a workbook it cannot open, PipingSpecificationError for a
// workbook without a sheet, with too few columns or with a value of the wrong type, and also once `stop`
// (when given) is cancelled.
PipingSpecification LoadFromXls(std::span<const std::uint8_t> data, std::span<const std::uint8_t> enpPreps,
                                core::IDebugLogger& log, std::string_view dataName = MeasurementsName,
                                std::string_view enpPrepsName = EndprepsName,
                                const core::CancellationToken* stop = nullptr);

// The built-in tables.
PipingSpecification LoadDefault(core::IDebugLogger& log);
// The built-in base data with the end preparations of a package's workbook.
PipingSpecification LoadDefaultWithEndPreparations(std::span<const std::uint8_t> enpPreps,
                                                   core::IDebugLogger& log,
                                                   std::string_view enpPrepsName = EndprepsName,
                                                   const core::CancellationToken* stop = nullptr);

void ReadBaseData(const shared::ExcelSheet& sheet, std::string_view workbook,
                  PipingSpecification& specification, core::IDebugLogger& log,
                  const core::CancellationToken* stop = nullptr);
void ReadEndPreporations(const shared::ExcelSheet& sheet, std::string_view workbook,
                         PipingSpecification& specification, core::IDebugLogger& log,
                         const core::CancellationToken* stop = nullptr);

// The value in metres for a unit ("mm", "m", "cm", "in", "inch", any case, blanks around); any other unit
// is warned about and leaves the value as it is.
float ConvertToMeter(float value, std::string_view units, core::IDebugLogger& log);

// A sheet of cells from a tab-separated table, its first line at row `firstRow`; lines starting with "#"
// are comments. A cell that is a whole number is a number, any other is text.
shared::ExcelSheet SheetFromTable(std::string_view name, std::string_view table, std::int32_t firstRow);

}  // namespace PipingSpecificationLoader

}  // namespace qzr::sketches::piping
