#pragma once

// What one sheet's PDF export needs: the sheet, where its file goes and who receives the bytes, and how the
// sheet is cut into tiles that are drawn one per frame.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math/types/Rect.h"
#include "pid/repositories/ExtendedDrawingElement.h"

namespace qzr::pid {

struct SorviPidToPdfInput {
    using ResultAction = std::function<void(const std::vector<std::uint8_t>& pdf)>;

    SorviPidToPdfInput() = default;
    // An empty file name writes no file: the PDF goes to the result action only.
    SorviPidToPdfInput(std::string fileName, std::shared_ptr<DrawingElement> drawing,
                       ResultAction resultAction);

    std::string FileName;
    std::shared_ptr<DrawingElement> Drawing;
    ResultAction Result;
    // The normalised file name the PDF is written to (a local file: the export writes nothing through the
    // data-access layer); empty for an export into memory only.
    std::string LegacyOutputPath;

    // "plan", "plan.PDF" and "plan." give "plan.pdf"; an existing folder gives "SorviPid.pdf" inside it; the
    // empty name gives none.
    static std::optional<std::string> GetSavePath(const std::string& fileName);
};

// How one sheet is tiled: at most 128 view units a tile, whole units, tiles of equal size.
struct PidExportParameters {
    int AmountOfBlocksY = 0;
    int AmountOfBlocksX = 0;
    float BlockHeight = 0.0F;
    float BlockWidth = 0.0F;
    float PidHeight = 0.0F;
    float PidWidth = 0.0F;
    math::types::Rect PidViewSection;

    static constexpr float MaxBlockSize = 128.0F;

    // None for a sheet smaller than one unit in either direction.
    static std::optional<PidExportParameters> Calculate(const math::types::Rect& pidSize);
};

// A sheet's display name as a file name: no folders, no control or reserved characters, never empty,
// "." or "..".
std::string SafeFileName(const std::string& displayName);

}  // namespace qzr::pid
