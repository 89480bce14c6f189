#pragma once

// Two-sided isometric sheets: for each drawing sheet the view is prepared around the sheet's objects
// (clipped to them with an offset, highlighted, seen from the chosen isometric perspective on a white
// background), pictured, and the sheet's own pages and the picture are added to one PDF; afterwards the
// view commands are undone as far as they record undo actions.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/jobs/CommandList.h"
#include "core/jobs/Routine.h"
#include "model/ids/ElementIdentifier.h"
#include "output/screenshots/GenerateTwoSidedISO.h"
#include "pid/repositories/ExtendedDrawingElement.h"

namespace qzr::core {
class GuiStateHandler;
}
namespace qzr::model::render {
class BackgroundColorController;
class IScreenshotService;
}  // namespace qzr::model::render
namespace qzr::interaction {
class CameraFittingController;
class IMainCameraInterface;
class Selection;
}  // namespace qzr::interaction

namespace qzr::output {

// The automatic labels of the 3D view: clearing the labels made, and restricting them to objects (none
// lifts the restriction). Either is empty where the program places no labels.
struct TwoSidedISOLabels {
    std::function<void()> Clear;
    std::function<void(const std::optional<std::vector<model::elements::ElementIdentifier>>&)> Restrict;
};

// Asks the user for the path of a PDF to save (no proposed name) and answers the chosen path, or none when
// the question is cancelled or refused.
using TwoSidedISOPdfQuestion = std::function<void(std::function<void(std::optional<std::string>)>)>;

// What the view commands of a sheet move: the main camera, the program's selection and the camera fitting
// (each outlives the builder, or is null), and the automatic labels; and how a PDF's path is asked for
// (empty where nobody can be asked: no PDF is started then).
struct TwoSidedISOServices {
    interaction::IMainCameraInterface* Camera = nullptr;
    interaction::Selection* Selection = nullptr;
    interaction::CameraFittingController* Fitting = nullptr;
    TwoSidedISOLabels Labels;
    TwoSidedISOPdfQuestion AskPdfPath;
    // The GUI state whose switches (highlight, automatic labels) and isometric perspective the commands
    // follow (none: both off, the first perspective); it outlives the services.
    const core::GuiStateHandler* GuiState = nullptr;
    // The highlight of the sheet's objects and the pictures of the 3D view, which come with the model and
    // the window, asked when used (none: nothing highlighted, no picture).
    std::function<model::render::BackgroundColorController*()> Highlights;
    std::function<model::render::IScreenshotService*()> Screenshots;
};

namespace TwoSidedISOUtils {

inline constexpr float SorviClippingOffset = 3.0F;

// The view commands of one sheet, built but not run; `generatePdf` false builds those of the simulation.
std::shared_ptr<core::CommandList> PrepareSingleSheetCommands(const TwoSidedISOServices& services,
                                                              const pid::DrawingSheetData& sheet,
                                                              bool generatePdf);
// Clipping to the region around the elements, with the offset above.
void HandleSorviClipping(std::span<const model::elements::ElementIdentifier> elements);
// Puts the camera on the isometric direction of the chosen perspective (GUI state
// PrintCameraISOPerspective of `gui`; "NorthUp" without it), keeping its target and its distance to it.
void CameraIsoMode(interaction::IMainCameraInterface& camera, const core::GuiStateHandler* gui);

}  // namespace TwoSidedISOUtils

class TwoSidedISOBuilder {
public:
    explicit TwoSidedISOBuilder(TwoSidedISOServices services) : _services(services) {}

    // Shows the sheet's view in the 3D tab, without a PDF; the view stays as prepared.
    void SimulatePdf(const pid::DrawingSheetData& sheet);
    // A new document for `path`, into which the sheets go.
    void StartPdf(const std::string& path);
    // Asks for the PDF's path; on a chosen path starts the document for it and calls `prepared` with true,
    // on cancel calls it with false.
    void PreparePdf(std::function<void(bool)> prepared);
    // Asks for the PDF's path and, once the document for it is started, hands the sheet to `build`, which
    // runs its AddSheet and FinishPDF (the caller's way: behind the loading screen, with its error box).
    void CreateSimplePdf(pid::DrawingSheetData sheet, std::function<void(pid::DrawingSheetData)> build);
    // Adds one sheet (its pages and its picture), runs `finish` (may be empty) and undoes the sheet's view
    // commands.
    core::Routine AddSheet(pid::DrawingSheetData sheet, std::function<void()> finish);
    // Prepares the view, takes the picture and adds the sheet's pages; on a failure the view commands are
    // undone and the error passed on.
    core::Routine AddDoublePage(pid::DrawingSheetData sheet);
    // Saves the document to its path, then calls `saved` with the path. File errors are base::IOError.
    void FinishPDF(const std::function<void(const std::string&)>& saved);

    // Fits the camera on the elements (not on their centre), then lets one frame pass: the preparation
    // of a sheet's picture.
    core::Routine FitCameraRoutine(std::vector<model::elements::ElementIdentifier> elements) const;

    GenerateTwoSidedISO* Document() { return gen.get(); }
    const std::shared_ptr<core::CommandList>& Commands() const { return _commands; }

private:
    TwoSidedISOServices _services;
    std::shared_ptr<core::CommandList> _commands;
    std::unique_ptr<GenerateTwoSidedISO> gen;
};

}  // namespace qzr::output
