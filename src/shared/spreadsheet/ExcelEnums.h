#pragma once

namespace qzr::shared::workbook {

// The provider saves only Xlsx.
enum class FileFormat { Xls = -4143, Xlsx = 51 };
enum class XlSearchOrder { XlByRows = 0, XlByColumns = 1 };
enum class XlSearchDirection { XlNext = 0, XlPrevious = 1 };

}  // namespace qzr::shared::workbook
