/*
 * Runs the menu commands for two-sided isometric sheets: simulating the current sheet, making a
 * PDF of it or of a batch file's drawings, and choosing the perspective. The ways to a PDF meet in
 * `RunSheets`, which starts a routine that feeds the sheets to the builder step by step and then
 * has it write the document. One document is made at a time, and `Busy` guards the ways in. For a
 * browser client the PDF is first written to a temporary folder, and `_clientPdf` and
 * `_clientPdfDir` hold the target and the folder until it is sent. Services are looked up at each
 * use and may be null.
 */
#include "output/ui/TwoSidedISOManager.h"

#include <QCursor>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "attributes/panel/LinkHandler.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/SorviPidSeams.h"
#include "platform/ServiceGetter.h"
#include "platform/access/CustomIO.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shell/CommandTable.h"
#include "shell/ILoadingScreen.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::output {

using platform::Found;

namespace {

using interaction::UIID;
using ManagerTerms = shell::ScriptLocalization::ControllerScripts_Drawings_TwoSidedISOs_TwoSidedISOManager;
using BuilderTerms = shell::ScriptLocalization::ControllerScripts_Drawings_TwoSidedISOs_TwoSidedISOBuilder;

// The destructor removes these commands, so the list has to match those the constructor sets. One
// left out would keep a callback into a destroyed manager.
constexpr UIID kCommands[] = {UIID::ShowTwoSidedISO, UIID::GenerateTwoSidedISOPDF,
                              UIID::ConfigureTwoSidedISOPerspective, UIID::LoadTwoSidedISOBatchFile};
constexpr std::size_t kMaxMessage = 200;

// Joins at most `count` items and gives no sign of those left out; the callers add the dots.
std::string Joined(const std::vector<std::string>& items, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < items.size() && i < count; ++i) {
        text += (i == 0 ? "" : ", ") + items[i];
    }
    return text;
}

std::string Trimmed(const std::string& text) {
    const auto begin = text.find_first_not_of(" \t\r\n");
    // For blank text `begin` is npos, and substr would throw on it, so this case returns early.
    // Otherwise " A-1\r" becomes "A-1".
    if (begin == std::string::npos) {
        return {};
    }
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

}  // namespace

const std::vector<TwoSidedISOManager::Perspective>& TwoSidedISOManager::Perspectives() {
    // Static, so the entries keep their addresses for the whole run. The actions of the
    // perspective menu refer to them after the function that built the menu has returned.
    static const std::vector<Perspective> perspectives = {{"NorthUp", "Plant North"},
                                                          {"NorthDown", "Plant South"},
                                                          {"NorthRight", "Plant East"},
                                                          {"NorthLeft", "Plant West"}};
    return perspectives;
}

TwoSidedISOManager::TwoSidedISOManager(TwoSidedISOServices services, TwoSidedISOWindow window,
                                       shell::CommandTable& commands)
    : _services(services),
      _window(std::move(window)),
      _commands(commands),
      _builder(WithPdfQuestion(std::move(services))) {
    // The callbacks hold `this`, so the manager has to stay at its address until the destructor
    // has removed them.
    _commands.Set(UIID::ShowTwoSidedISO, [this] { SimulateTwoSidedISO(); });
    _commands.Set(UIID::GenerateTwoSidedISOPDF, [this] { CreateTwoSidedISO_PDF(); });
    _commands.Set(UIID::ConfigureTwoSidedISOPerspective, [this] { SelectISOPerspective(); });
    _commands.Set(UIID::LoadTwoSidedISOBatchFile, [this] { TwoSidedISOBatchGeneration(); });
}

TwoSidedISOManager::~TwoSidedISOManager() {
    // The commands go first, so none can start a new routine, and then the running one is stopped,
    // since it works on this object's members.
    for (const UIID id : kCommands) {
        _commands.Remove(id);
    }
    core::ExecutionController::StopRoutine(_routine);
}

bool TwoSidedISOManager::Busy() const {
    const core::ExecutionController* executor = Found(_window.Executor);
    // Without an executor nothing can be running, so the answer is no.
    return executor != nullptr && executor->IsRunning(_routine);
}

void TwoSidedISOManager::ShowMessage(const std::string& text, const std::string& title,
                                     std::function<void()> closed) const {
    // `closed` carries the work that follows the message. With no message boxes registered it runs
    // at once, so a batch goes on instead of waiting for a box that does not come.
    if (platform::IMessageBoxService* boxes = Found(_window.Boxes)) {
        boxes->ShowMessage(text, title, std::move(closed));
    } else if (closed) {
        closed();
    }
}

std::string TwoSidedISOManager::ISOPerspective() {
    const auto* gui = core::GuiStateHandler::Instance();
    // Without GUI state the result is empty, which matches no identifier, so the menu then shows
    // no entry as checked.
    return gui != nullptr ? gui->GetValue<std::string>(core::ConfigKey::PrintCameraISOPerspective)
                          : std::string();
}

void TwoSidedISOManager::SetISOPerspective(const std::string& perspective) {
    if (auto* gui = core::GuiStateHandler::Instance()) {
        gui->Set(core::ConfigKey::PrintCameraISOPerspective, perspective);
    }
}

void TwoSidedISOManager::SelectISOPerspective() {
    auto* menu = new QMenu();
    menu->setObjectName("TwoSidedISOPerspectives");
    // popup returns while the menu is still open, so the menu has no owner here and deletes itself
    // when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::string current = ISOPerspective();
    for (const Perspective& perspective : Perspectives()) {
        QAction* action = menu->addAction(QString::fromUtf8(perspective.Name));
        action->setObjectName(QString::fromUtf8(perspective.Identifier));
        action->setCheckable(true);
        action->setChecked(current == perspective.Identifier);
        // The reference is to an entry of the static list, not to a local copy, so it is still
        // valid when the action is triggered later.
        QObject::connect(action, &QAction::triggered, [&perspective] { OnSelect(&perspective, false); });
    }
    menu->popup(QCursor::pos());
}

void TwoSidedISOManager::OnSelect(const Perspective* item, bool cancelled) {
    if (item != nullptr && !cancelled) {
        SetISOPerspective(item->Identifier);
    }
}

std::string TwoSidedISOManager::GetPdfFilePath(const pid::DrawingElement& sheet,
                                               const model::ModelFilePathProvider* paths) {
    if (paths == nullptr || !sheet.FileName) {
        return {};
    }
    std::string url = paths->GetDrawingPdfFilePath(*sheet.FileName).Url;
    // Searches from the start after each removal, until no prefix is left. The return below then
    // restores a lost leading slash: "data/a.pdf" becomes "/data/a.pdf", while an address that
    // still has "://" keeps its form.
    for (std::size_t at = url.find(FilePrefix); at != std::string::npos; at = url.find(FilePrefix)) {
        url.erase(at, std::string(FilePrefix).size());
    }
    // What stays of a local address is its path from the root.
    return !url.empty() && url.front() != '/' && url.find("://") == std::string::npos ? "/" + url : url;
}

std::vector<model::elements::ElementIdentifier> TwoSidedISOManager::GetSelectionIds(
    const pid::DrawingElement& sheet, const pid::DrawingRepository& drawings) {
    return drawings.GetObjectIds(sheet);
}

pid::DrawingSheetData TwoSidedISOManager::SheetData(const std::shared_ptr<pid::DrawingElement>& sheet,
                                                    const pid::DrawingRepository& drawings,
                                                    const model::ModelFilePathProvider* paths) {
    // Identifiers and path are looked up at the moment of the call, so the result belongs to the
    // model open now. Without `paths` the PDF path stays empty.
    pid::DrawingSheetData data(sheet, sheet->OriginalOrCurrentFileName());
    data.SelectionIds = GetSelectionIds(*sheet, drawings);
    data.PdfFilePath = GetPdfFilePath(*sheet, paths);
    return data;
}

std::optional<pid::DrawingSheetData> TwoSidedISOManager::CurrentSheet() const {
    pid::IPdfTabBar* tabs = Found(_window.PdfTabs);
    pid::DrawingRepository* drawings = Found(_window.Drawings);
    const auto tab = tabs != nullptr ? tabs->ActivePdfTab() : std::nullopt;
    // There is a current sheet when the active PDF tab shows a drawing, not a document, and the
    // drawings are loaded. A missing path provider does not count against it.
    if (!tab || !tab->Drawing || tab->IsDocument || drawings == nullptr) {
        return std::nullopt;
    }
    return SheetData(tab->Drawing, *drawings, Found(_window.Paths));
}

void TwoSidedISOManager::SimulateTwoSidedISO() {
    // The sheet is taken before the switch to the 3D tab, because CurrentSheet reads the active
    // tab.
    if (const auto sheet = CurrentSheet()) {
        _builder.SimulatePdf(*sheet);
        if (pid::ISorviPidTabBar* tabs = Found(_window.SheetTabs)) {
            tabs->SwitchTo3DTab();
        }
    }
}

TwoSidedISOServices TwoSidedISOManager::WithPdfQuestion(TwoSidedISOServices services) {
    // The builder asks for its target through this callback, which leads back to AskPdfPath. It
    // holds `this`, not the copy of the services.
    services.AskPdfPath = [this](std::function<void(std::optional<std::string>)> answer) {
        AskPdfPath(std::move(answer));
    };
    return services;
}

void TwoSidedISOManager::AskPdfPath(std::function<void(std::optional<std::string>)> answer) {
    // Asks where the PDF should go and passes the path to `answer`, or nullopt when there will be
    // no document. On the desktop that is the chosen path itself. A browser client has no path
    // here, so its PDF gets a local one in a temporary folder and the chosen target is remembered
    // for later.
    auto* chooser = Found(_window.FileChooser);
    if (chooser == nullptr) {
        answer(std::nullopt);
        return;
    }
    // Sheets started meanwhile (the command API) keep their document.
    auto refusedWhileBusy = [this, answer](const std::string& name) {
        // Checked when the choice arrives and not when the dialog opens, as a document may have
        // been started in between. A true result means that `answer` has already been called, so
        // the caller just returns.
        if (!Busy()) {
            return false;
        }
        core::Logger().LogWarning("A two-sided isometric PDF is being made: " + name +
                                  " is not started beside it");
        answer(std::nullopt);
        return true;
    };
    try {
        chooser->ShowWithClientRoute(
            shell::OpenSaveEnum::Save, "pdf",
            shell::FileChooserManager::StringCallback([refusedWhileBusy, answer](const std::string& path) {
                if (!refusedWhileBusy(path)) {
                    answer(path);
                }
            }),
            shell::FileChooserManager::PathCallback(
                [this, refusedWhileBusy, answer](platform::RequestPath target) {
                    const std::string name = shell::ChosenFileName(target);
                    if (refusedWhileBusy(name)) {
                        return;
                    }
                    // QTemporaryDir deletes its folder when it is destroyed. It is therefore kept
                    // in a member until the PDF has been read back.
                    auto folder = std::make_unique<QTemporaryDir>();
                    if (!folder->isValid()) {
                        core::Logger().LogWarning("The two-sided isometric PDF " + name +
                                                  " cannot be made: no temporary folder (" +
                                                  folder->errorString().toStdString() + ")");
                        answer(std::nullopt);
                        return;
                    }
                    const std::string local = folder->filePath("TwoSidedISO.pdf").toStdString();
                    // Target and folder are stored together, after the checks above, so a refused
                    // or failed request does not disturb those of a document being made.
                    _clientPdf = std::move(target);
                    _clientPdfDir = std::move(folder);
                    answer(local);
                }),
            [answer] { answer(std::nullopt); }, std::string());
    } catch (const base::InvalidOperationError& error) {
        // The chooser throws this when it cannot open. The builder still gets its answer and is
        // not left waiting.
        core::Logger().LogWarning(error.what());
        answer(std::nullopt);
    }
}

void TwoSidedISOManager::SendClientPdf(const std::string& written) {
    // Needs `_clientPdf` to be set, which the caller checks. The target is copied because
    // DropClientPdf empties the member before the PDF is sent.
    const platform::RequestPath target = *_clientPdf;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = platform::CustomIO::FileReadAllBytes(written);
    } catch (const std::exception& error) {
        // Dropped here as well, so that a failed document does not leave its target behind for the
        // next one.
        DropClientPdf();
        core::Logger().LogWarning("The two-sided isometric PDF " + shell::ChosenFileName(target) +
                                  " cannot be read back: " + error.what());
        ShowMessage(BuilderTerms::TXT_CantCreatePDF(), BuilderTerms::TXT_PDFError(), {});
        return;
    }
    // The bytes are in memory: the temporary file goes now.
    DropClientPdf();
    const std::string name = shell::ChosenFileName(target);
    // The callback captures the name and not `this`, so it can run after the manager has gone.
    shell::SendToClient(target, std::move(bytes), [name](const std::optional<std::string>& failure) {
        if (failure) {
            core::Logger().LogError(*failure);
        } else {
            core::Logger().Log("The two-sided isometric PDF " + name + " was sent to the browser client");
        }
    });
}

void TwoSidedISOManager::DropClientPdf() {
    // Both go together: while `_clientPdf` is set, a finished document is sent to the client.
    // Resetting the folder deletes it with the file in it.
    _clientPdf.reset();
    _clientPdfDir.reset();
}

void TwoSidedISOManager::CreateTwoSidedISO_PDF() {
    auto sheet = CurrentSheet();
    if (!sheet || Busy()) {
        return;
    }
    // The callback passes on just the drawing element, and the routine collects the sheet's data
    // again when it reaches it.
    _builder.CreateSimplePdf(std::move(*sheet),
                             [this](const pid::DrawingSheetData& data) { RunSheets({data.Element}, true); });
}

std::vector<std::string> TwoSidedISOManager::BatchLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : text) {
        // Either character ends a line and empty lines are dropped, so "A\r\n\r\nB" gives A and B.
        // A line of spaces is kept.
        if (c == '\r' || c == '\n') {
            if (!line.empty()) {
                lines.push_back(line);
            }
            line.clear();
        } else {
            line += c;
        }
    }
    // The last line may end without a line break.
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

TwoSidedISOManager::ParsedBatch TwoSidedISOManager::ParseLines(const std::vector<std::string>& entries,
                                                               const pid::DrawingRepository& drawings) {
    std::vector<std::string> distinct;
    std::vector<std::string> duplicated;
    std::unordered_set<std::string> seen;
    std::unordered_set<std::string> counted;
    for (const std::string& entry : entries) {
        // For the entries A, B, B, A this gives `distinct` A, B and `duplicated` B, A, which the
        // sort below turns into A, B. `counted` keeps an entry that occurs three times from being
        // listed twice.
        if (seen.insert(entry).second) {
            distinct.push_back(entry);
        } else if (counted.insert(entry).second) {
            duplicated.push_back(entry);
        }
    }
    std::string duplicates;
    if (!duplicated.empty()) {
        // In the order of their first occurrence.
        std::stable_sort(duplicated.begin(), duplicated.end(),
                         [&](const std::string& a, const std::string& b) {
                             return std::find(distinct.begin(), distinct.end(), a) <
                                    std::find(distinct.begin(), distinct.end(), b);
                         });
        duplicates = "Duplicates found (" + Joined(duplicated, 3) + ")" +
                     (entries.size() - distinct.size() > 3 ? "..." : "");
    }
    ParsedBatch batch;
    std::vector<std::string> missing;
    for (const std::string& entry : distinct) {
        // Blanks are cut for the lookup alone; the messages show the entry as it stands in the
        // file.
        auto sheets = drawings.GetSheetsForDrawing(Trimmed(entry));
        if (sheets.empty()) {
            // An unknown drawing does not stop the batch: it is named in the message and the
            // others go on.
            missing.push_back(entry);
            continue;
        }
        // The sheets of one drawing are ordered by file name, compared as text, so "S10" comes
        // before "S2". The drawings themselves keep the order of the batch file.
        std::sort(sheets.begin(), sheets.end(), [](const auto& a, const auto& b) {
            return a->OriginalOrCurrentFileName() < b->OriginalOrCurrentFileName();
        });
        batch.Sheets.insert(batch.Sheets.end(), sheets.begin(), sheets.end());
    }
    if (!missing.empty()) {
        batch.Message = ManagerTerms::TXT_NoSheetsFoundFor() + ": " + Joined(missing, 3) +
                        (missing.size() > 3 ? " ..." : "") + "\n" + duplicates;
    } else {
        batch.Message = duplicates;
    }
    return batch;
}

void TwoSidedISOManager::TwoSidedISOBatchGeneration() {
    auto* chooser = Found(_window.FileChooser);
    if (chooser == nullptr || Busy()) {
        return;
    }
    try {
        // A desktop user's choice arrives as a path that is read here. A browser client's choice
        // arrives with its content, so it goes straight to LoadBatchBytes.
        chooser->ShowWithClientRoute(
            shell::OpenSaveEnum::Open, "txt|xls|xlsx",
            shell::FileChooserManager::StringCallback(
                [this](const std::string& path) { LoadBatchFile(path); }),
            shell::FileChooserManager::PathCallback([this](const platform::RequestPath& upload) {
                // The upload carries the client's file: nothing is read from this computer.
                LoadBatchBytes(shell::ChosenFileName(upload), shell::ClientUploadBytes(upload));
            }),
            {}, std::string());
    } catch (const base::InvalidOperationError& error) {
        core::Logger().LogWarning(error.what());
    }
}

std::vector<std::string> TwoSidedISOManager::WorkbookEntries(std::span<const std::uint8_t> bytes, bool xlsx) {
    const std::shared_ptr<shared::ExcelElement> workbook =
        xlsx ? shared::ExcelWrapper::OpenXlsx(bytes) : shared::ExcelWrapper::OpenXls(bytes);
    std::vector<std::string> entries;
    if (workbook->Worksheets().empty()) {
        return entries;
    }
    // The first worksheet is made the active one before its rows and cells are asked for; other
    // sheets are not read.
    workbook->SetActive(workbook->Worksheets().front().Name());
    const std::int32_t rows = workbook->CellRangeRows();
    for (std::int32_t row = workbook->NextRowWithValue(0); row < rows;
         row = workbook->NextRowWithValue(row + 1)) {
        // A row can have a value in another column and none in the first, so the cell is checked
        // again and the row skipped.
        if (auto value = workbook->GetValue(row, 0); value && !value->empty()) {
            entries.push_back(std::move(*value));
        }
    }
    return entries;
}

void TwoSidedISOManager::LoadBatchFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = platform::CustomIO::FileReadAllBytes(path);
    } catch (const std::exception& error) {
        // The user sees no message here; the failure goes to the log and no batch starts.
        core::Logger().LogWarning("The batch file " + path + " cannot be read: " + error.what());
        return;
    }
    LoadBatchBytes(path, bytes);
}

void TwoSidedISOManager::LoadBatchBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    auto* drawings = Found(_window.Drawings);
    if (drawings == nullptr) {
        return;
    }
    // `path` serves for the extension and the messages, as the content is already in `bytes`.
    // Lower case lets "LIST.TXT" pass as ".txt".
    const std::string extension = base::Ascii::Lower(std::filesystem::path(path).extension().string());
    std::vector<std::string> entries;
    if (extension == ".txt") {
        const std::string text(bytes.begin(), bytes.end());
        // A text of nothing but blanks and line breaks counts as empty, and the user is told so.
        if (Trimmed(text).empty()) {
            std::string message = ManagerTerms::TXT_FileIsEmpty();
            if (const auto at = message.find("{FILE}"); at != std::string::npos) {
                // 6 is the length of "{FILE}". A translation without the placeholder is shown as
                // it is.
                message.replace(at, 6, path);
            }
            if (auto* boxes = Found(_window.Boxes)) {
                boxes->ShowError(message);
            }
            return;
        }
        entries = BatchLines(text);
    } else if ((extension == ".xlsx" || extension == ".xls") && !bytes.empty()) {
        try {
            entries = WorkbookEntries(bytes, extension == ".xlsx");
        } catch (const std::exception& error) {
            core::Logger().LogWarning("The batch file " + path + " cannot be read: " + error.what());
            return;
        }
    } else {
        // Other extensions, and workbooks without a single byte, end here without a message.
        return;
    }
    ParsedBatch batch = ParseLines(entries, *drawings);
    // Holds its own copy of the sheets, because it may run when the message box closes, after this
    // function has returned and `batch` is gone.
    auto ask = [this, sheets = batch.Sheets] {
        _builder.PreparePdf([this, sheets](bool prepared) {
            if (prepared) {
                RunSheets(sheets, true);
            }
        });
    };
    if (batch.Message.empty()) {
        ask();
        return;
    }
    std::string message = batch.Message;
    // A message of 250 bytes is cut to its first 200 and " ..." is added, for the log as well as
    // the box.
    if (message.size() > kMaxMessage) {
        message = message.substr(0, kMaxMessage) + " ...";
    }
    core::Logger().LogWarning(message);
    // The question for the PDF path comes once the user has closed this message, so the two do not
    // overlap.
    ShowMessage(message, ManagerTerms::TXT_Information(), ask);
}

void TwoSidedISOManager::ProcessSheets(pid::DrawingRepository::DrawingList sheets, const std::string& path,
                                       bool open) {
    // Checked before anything is dropped, since a document in the making may still need its client
    // target and folder.
    if (Busy()) {
        return;
    }
    // A document asked for by path is this computer's file, whatever a browser client chose before.
    DropClientPdf();
    // The path is already known, so the builder starts its document directly and asks nothing.
    // This has to come before the routine adds sheets.
    _builder.StartPdf(path);
    RunSheets(std::move(sheets), open);
}

void TwoSidedISOManager::RunSheets(pid::DrawingRepository::DrawingList sheets, bool open) {
    // Replaces the stored handle. A routine still running would then be out of reach of Busy and
    // of the destructor, hence the Busy checks on the ways here.
    _routine = core::ExecutionController::StartRoutine(ProcessSheetsRoutine(std::move(sheets), open));
}

core::Routine TwoSidedISOManager::ProcessSheetsRoutine(pid::DrawingRepository::DrawingList sheets,
                                                       bool open) {
    // A coroutine, so the sheets are taken by value and live in its frame across the pauses. It
    // also uses `this` after each pause, which is why the destructor stops it.
    auto* loading = Found(_window.Loading);
    // Switches the loading screen off however the routine ends: at its end, at an early co_return,
    // on an exception, or when its frame is destroyed during a pause.
    struct Hide {
        shell::ILoadingScreen* screen;
        ~Hide() {
            if (screen != nullptr) {
                screen->SetEnabled(false);
            }
        }
    } hide{loading};
    if (loading != nullptr) {
        loading->SetEnabled(true);
        // One step for each sheet, matched by the NextStep at the end of each pass.
        loading->InitialiseSteps(static_cast<int>(sheets.size()), 10);
    }
    const std::size_t count = sheets.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Looked up again for every sheet: the routine pauses in between, and the model may have
        // been closed meanwhile.
        auto* drawings = Found(_window.Drawings);
        if (drawings == nullptr) {
            co_return;
        }
        pid::DrawingSheetData sheet = SheetData(sheets[i], *drawings, Found(_window.Paths));
        if (loading != nullptr) {
            loading->NextSubStep();
            loading->SetText("Processing " + sheets[i]->OriginalOrCurrentFileName() + " (" +
                             std::to_string(i + 1) + " / " + std::to_string(count) + ")");
        }
        // The builder's own routine is stepped by hand from here. After each of its steps this one
        // yields too, so the window stays responsive and the loading screen moves on.
        core::Routine add = _builder.AddSheet(std::move(sheet), {});
        while (add.Step()) {
            if (loading != nullptr) {
                loading->NextSubStep();
            }
            co_yield nullptr;
        }
        if (loading != nullptr) {
            loading->NextStep();
        }
    }
    try {
        _builder.FinishPDF([this, open](const std::string& written) {
            // A remembered client target decides where the document goes: it is sent to the
            // browser, and otherwise it stays at its path and may be opened here.
            if (_clientPdf) {
                SendClientPdf(written);
                return;
            }
            core::Logger().Log("Two-sided isometric PDF written to " + written);
            if (open) {
                // With the desktop's handler of PDF files.
                if (auto* opener = Found(_window.UrlOpener)) {
                    opener->OpenUrl("file://" + written);
                }
            }
        });
    } catch (const base::IOError& error) {
        // The target is forgotten on failure too, so the next document written on this computer is
        // not sent to the client.
        DropClientPdf();
        core::Logger().LogWarning(
            std::string("PDF creation error (PDF probably opened in another program): ") + error.what());
        ShowMessage(BuilderTerms::TXT_CantCreatePDF(), BuilderTerms::TXT_PDFError(), {});
    }
}

}  // namespace qzr::output
