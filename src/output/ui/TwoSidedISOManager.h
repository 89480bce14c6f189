#pragma once

// The menu commands of the two-sided isometric PDFs: the isometric view of the sheet in the current PDF tab
// (shown, or as a PDF of that sheet), the choice of the isometric perspective, and one PDF of all sheets
// of the drawings that a batch file names.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "output/screenshots/TwoSidedISOBuilder.h"
#include "pid/repositories/DrawingRepository.h"
#include "platform/access/RequestPath.h"

class QTemporaryDir;

namespace qzr::attributes {
class IUrlOpener;
}
namespace qzr::model {
class ModelFilePathProvider;
}
namespace qzr::pid {
class IPdfTabBar;
class ISorviPidTabBar;
}  // namespace qzr::pid
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::shell {
class CommandTable;
class FileChooserManager;
class ILoadingScreen;
}  // namespace qzr::shell

namespace qzr::output {

// The window's and the open model's services that the two-sided isometric commands use, each asked when a
// command runs (null while it is not there: the command then does nothing, or only logs).
struct TwoSidedISOWindow {
    // The executor of the run, which tells whether the sheets' routine still runs.
    std::function<const core::ExecutionController*()> Executor;
    std::function<platform::IMessageBoxService*()> Boxes;
    std::function<shell::FileChooserManager*()> FileChooser;
    std::function<shell::ILoadingScreen*()> Loading;
    // Opens the finished PDF.
    std::function<attributes::IUrlOpener*()> UrlOpener;
    // The current PDF tab, and the tabs that switch to the 3D view.
    std::function<pid::IPdfTabBar*()> PdfTabs;
    std::function<pid::ISorviPidTabBar*()> SheetTabs;
    // The package's drawings and their files.
    std::function<pid::DrawingRepository*()> Drawings;
    std::function<const model::ModelFilePathProvider*()> Paths;
};

class TwoSidedISOManager {
public:
    static constexpr const char* FilePrefix = "file:///";
    struct Perspective {
        const char* Identifier;
        const char* Name;
    };
    static const std::vector<Perspective>& Perspectives();

    // What a batch file's entries came to: the sheets in order and the message that names the entries
    // without sheets and the duplicates (empty when there is nothing to say).
    struct ParsedBatch {
        pid::DrawingRepository::DrawingList Sheets;
        std::string Message;
    };

    // Sets the menu commands as rows of `commands`, which outlives the manager; they go with it.
    TwoSidedISOManager(TwoSidedISOServices services, TwoSidedISOWindow window, shell::CommandTable& commands);
    ~TwoSidedISOManager();
    TwoSidedISOManager(const TwoSidedISOManager&) = delete;
    TwoSidedISOManager& operator=(const TwoSidedISOManager&) = delete;

    void SimulateTwoSidedISO();
    void CreateTwoSidedISO_PDF();
    // Opens the drop-down of the perspectives at the pointer (a menu whose items are checkable, the
    // current perspective checked); the item chosen goes to OnSelect.
    void SelectISOPerspective();
    // Stores the perspective of the chosen drop-down item; without an item, or cancelled, nothing
    // changes.
    static void OnSelect(const Perspective* item, bool cancelled);
    static std::string ISOPerspective();
    static void SetISOPerspective(const std::string& perspective);
    // Asks for a batch file (".txt", ".xls" or ".xlsx"), then reads it.
    void TwoSidedISOBatchGeneration();
    // Reads the batch file, reports what it lacks and asks for the PDF's path. A workbook that cannot be
    // read is logged with its path and the cause; any other ending does nothing.
    void LoadBatchFile(const std::string& path);
    // The same for a batch file's bytes, `name` giving its kind by its ending and naming it in messages
    // (a browser client's upload).
    void LoadBatchBytes(const std::string& name, std::span<const std::uint8_t> bytes);
    // The lines of a text batch file, empty lines dropped.
    static std::vector<std::string> BatchLines(const std::string& text);
    // The first column of the first sheet of a batch workbook (XLSX, else XLS), from the first row on,
    // empty cells dropped. A workbook that cannot be opened raises the workbook reader's error.
    static std::vector<std::string> WorkbookEntries(std::span<const std::uint8_t> bytes, bool xlsx);
    static ParsedBatch ParseLines(const std::vector<std::string>& entries,
                                  const pid::DrawingRepository& drawings);
    // All sheets into one PDF at `path`, with the loading screen's progress; opened when finished unless
    // `open` is false.
    void ProcessSheets(pid::DrawingRepository::DrawingList sheets, const std::string& path, bool open = true);
    bool Busy() const;

    // The path of the sheet's drawing PDF in the package whose files `paths` name, with "file:///" taken
    // out (a local path for a package on local storage); empty without a package or a file name.
    static std::string GetPdfFilePath(const pid::DrawingElement& sheet,
                                      const model::ModelFilePathProvider* paths);
    // The 3D elements that the drawing mapping links to the sheet.
    static std::vector<model::elements::ElementIdentifier> GetSelectionIds(
        const pid::DrawingElement& sheet, const pid::DrawingRepository& drawings);
    // The sheet's name (its original file name, else its current one), selection and drawing PDF.
    static pid::DrawingSheetData SheetData(const std::shared_ptr<pid::DrawingElement>& sheet,
                                           const pid::DrawingRepository& drawings,
                                           const model::ModelFilePathProvider* paths);

private:
    core::Routine ProcessSheetsRoutine(pid::DrawingRepository::DrawingList sheets, bool open);
    // The sheets into the builder's started document, behind the loading screen.
    void RunSheets(pid::DrawingRepository::DrawingList sheets, bool open);
    // The builder's question for a PDF's path: the save dialog with the "pdf" filter; a path chosen while
    // sheets are being made is refused, so that their document stays theirs.
    TwoSidedISOServices WithPdfQuestion(TwoSidedISOServices services);
    void AskPdfPath(std::function<void(std::optional<std::string>)> answer);
    std::optional<pid::DrawingSheetData> CurrentSheet() const;
    // A PDF chosen by a remote browser client in control: written to a temporary file of this computer
    // while its sheets are made, then sent to the client as one download.
    void SendClientPdf(const std::string& written);
    void DropClientPdf();
    void ShowMessage(const std::string& text, const std::string& title, std::function<void()> closed) const;

    TwoSidedISOServices _services;
    TwoSidedISOWindow _window;
    shell::CommandTable& _commands;
    TwoSidedISOBuilder _builder;
    core::RoutineHandle _routine{};
    std::optional<platform::RequestPath> _clientPdf;
    std::unique_ptr<QTemporaryDir> _clientPdfDir;
};

}  // namespace qzr::output
