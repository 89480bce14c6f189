/*
 * Lets the user choose sheets, a colour mode and a target, and runs the PDF export. The selection
 * is kept as display paths apart from the list widget, so filtering the list does not lose it. OK
 * turns those paths back into drawings and hands them to a shared PdfExportFlow, which the
 * callbacks keep alive after the dialog has closed. One sheet goes to a file, several go to a
 * folder, and with a browser client in control they go to the client. All of these end in
 * ExportSorviPidToPdf, which sets the colours, waits a frame and queues the job.
 */
#include "pid/ui/PdfExportDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/Texts.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::pid {

namespace {

namespace fs = std::filesystem;
using ColorModes = ColorModeManager::ColorModes;

QString Term(const char* key) {
    return QString::fromStdString(shell::Localize(key));
}

// The unsigned char parameter matters: passing a negative char to std::tolower is undefined.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    return Lower(a) == Lower(b);
}

// Replaces the first occurrence only; a text without the marker comes back unchanged.
std::string Replace(std::string text, const std::string& marker, const std::string& value) {
    if (const auto at = text.find(marker); at != std::string::npos) {
        text.replace(at, marker.size(), value);
    }
    return text;
}

// The file name stands in for a missing display name, and a drawing with neither gives an empty
// string.
std::string DisplayName(const DrawingElement& drawing) {
    return drawing.DisplayName.value_or(drawing.FileName.value_or(std::string()));
}

using Flow = std::shared_ptr<const PdfExportFlow>;

// Runs `yes` only on a clear Yes. With no message box service the question cannot be put, so
// nothing is overwritten.
void AskOverwrite(const PidWindowServices& window, const char* textTerm, std::function<void()> yes) {
    auto* boxes = window.Boxes();
    if (boxes == nullptr) {
        return;
    }
    boxes->ShowYesNo(shell::Localize(textTerm), shell::Localize("App/PdfExport/TXT_OverwriteTitle"),
                     platform::MessageBoxResult::Yes, platform::MessageBoxResult::No,
                     [yes = std::move(yes)](platform::MessageBoxResult button) {
                         if (button == platform::MessageBoxResult::Yes) {
                             yes();
                         }
                     });
}

// Passes the chosen path to `chosen`. A folder is asked for without an extension, a file with
// "pdf".
void ShowFileChooser(const PidWindowServices& window, bool folder, const std::string& suggested,
                     std::function<void(const std::string&)> chosen) {
    auto* files = window.FilesOrNull();
    if (files == nullptr) {
        return;
    }
    try {
        files->Show(shell::OpenSaveEnum::Save, folder ? std::string() : std::string("pdf"),
                    shell::FileChooserManager::StringCallback(std::move(chosen)), {}, suggested, folder);
    } catch (const base::InvalidOperationError& error) {
        // Another file dialog is open and keeps the user's attention.
        core::Logger().LogWarning(error.what());
    }
}

// A connected client is not enough; it must also have taken over input and output.
bool ClientInControl(const PidWindowServices& window) {
    auto* client = window.BrowserClientOrNull();
    return client != nullptr && client->UseBrowserClientIO();
}

// While a browser client holds control the sheets' PDFs are made in memory and go to the client as
// downloads: one sheet as the file the client's save request answered, several each under its own name
// beside it. Nothing is written on this computer.
void SendPdfsToClient(const Flow& flow, const std::vector<std::shared_ptr<DrawingElement>>& drawings,
                      ColorModes mode, const platform::RequestPath& target) {
    std::vector<std::string> names;
    for (const auto& drawing : drawings) {
        names.push_back(DisplayName(*drawing));
    }
    // The names come back in the order of the drawings, so the index below pairs each drawing with
    // its own.
    const std::vector<std::string> urls =
        drawings.size() == 1 ? std::vector<std::string>{target.Url}
                             : PdfExportFlow::FileNames(fs::path(target.Url).parent_path().string(), names);
    std::vector<SorviPidToPdfInput> inputs;
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        // Each part is a copy of the client's request that differs only in its path.
        platform::RequestPath part = target;
        part.Url = urls[i];
        // An empty output path with a callback asks for the bytes instead of a file. The flow is
        // captured because the answer to the sending needs the message boxes after this function
        // has returned.
        inputs.emplace_back(std::string(), drawings[i], [flow, part](const std::vector<std::uint8_t>& pdf) {
            const std::string name = part.FileName();
            shell::SendToClient(part, pdf, [flow, name](const std::optional<std::string>& failure) {
                if (!failure) {
                    core::Logger().Log("The PDF " + name + " was sent to the browser client");
                    return;
                }
                core::Logger().LogError(*failure);
                if (auto* boxes = flow->Services().Window.Boxes()) {
                    boxes->ShowError(*failure);
                }
            });
        });
    }
    // Two kinds of failure are reported apart: sheets that could not be made are gathered here
    // into one message, while a failed transfer is reported by its own callback above. Full
    // success shows no box.
    flow->ExportSorviPidToPdf(
        std::move(inputs), mode, [flow](const std::vector<SorviPidToPdfResult>& results) {
            std::string failures;
            for (const auto& r : results) {
                if (!r.Succeeded) {
                    failures += "\n" + r.DisplayName + ": " + r.Error;
                }
            }
            auto* boxes = flow->Services().Window.Boxes();
            if (!failures.empty() && boxes != nullptr) {
                boxes->ShowError(
                    shell::Localize("ControllerScripts/SorviPid/SorviPidToPdfExecuter/TXT_CantCreatePDF") +
                    failures);
            }
        });
}

// The client's save request for the PDFs of `drawings`, the file suggested as `suggested` (no extension).
void AskClientForPdfs(const Flow& flow, std::vector<std::shared_ptr<DrawingElement>> drawings,
                      ColorModes mode, const std::string& suggested) {
    auto* files = flow->Services().Window.FilesOrNull();
    if (files == nullptr) {
        return;
    }
    try {
        // One of two callbacks continues: a request path starts the export, while a plain path
        // means the client no longer has control and only leaves a warning.
        files->ShowWithClientRoute(shell::OpenSaveEnum::Save, "pdf",
                                   shell::FileChooserManager::StringCallback([](const std::string& path) {
                                       // The client gave up control while it was asked.
                                       core::Logger().LogWarning("The PDF export to " + path +
                                                                 " was not started: the browser client left");
                                   }),
                                   shell::FileChooserManager::PathCallback(
                                       [flow, drawings, mode](const platform::RequestPath& target) {
                                           SendPdfsToClient(flow, drawings, mode, target);
                                       }),
                                   {}, suggested);
    } catch (const base::InvalidOperationError& error) {
        // Another dialog is already open, as in ShowFileChooser; the export is not started.
        core::Logger().LogWarning(error.what());
    }
}

}  // namespace

PdfExportConfigurationDialog::PdfExportConfigurationDialog(QWidget* parent, PdfExportServices services)
    : QDialog(parent), _services(std::move(services)) {
    setObjectName("PdfExportConfigurationDialog");
    setWindowTitle(Term("App/PdfExport/TXT_Title"));
    // Closing also deletes the dialog, so work that continues after close() must not rely on its
    // members.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    // The three radio buttons share one parent, which makes Qt treat them as exclusive.
    const auto mode = [&](QRadioButton*& button, const char* name, const char* term) {
        button = new QRadioButton(Term(term), this);
        button->setObjectName(name);
        modes->addWidget(button);
    };
    mode(ColorModeAsShown, "ColorModeAsShown", "App/PdfExport/TXT_AsShown");
    mode(ColorModeAsModified, "ColorModeAsModified", "App/PdfExport/TXT_AsModified");
    mode(ColorModeOriginal, "ColorModeOriginal", "App/PdfExport/TXT_Original");
    ColorModeAsShown->setChecked(true);
    layout->addLayout(modes);

    Filter = new QLineEdit(this);
    Filter->setObjectName("Filter");
    Filter->setPlaceholderText(Term("App/PdfExport/TXT_Filter"));
    Filter->setClearButtonEnabled(true);
    layout->addWidget(Filter);

    auto* selects = new QHBoxLayout;
    const auto button = [this](QPushButton*& b, const char* name, const char* term, QBoxLayout* row) {
        b = new QPushButton(Term(term), this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default and would take Enter when focused; turning
        // that off leaves Enter to OkButton, the default set below.
        b->setAutoDefault(false);
        row->addWidget(b);
    };
    button(SelectCurrentButton, "SelectCurrentButton", "App/PdfExport/TXT_SelectCurrent", selects);
    button(SelectAllOpenButton, "SelectAllOpenButton", "App/PdfExport/TXT_SelectOpen", selects);
    button(SelectAllButton, "SelectAllButton", "App/PdfExport/TXT_SelectAll", selects);
    layout->addLayout(selects);

    DrawingTemplates = new QListWidget(this);
    DrawingTemplates->setObjectName("DrawingTemplates");
    // A click toggles one row and leaves the others selected, without Ctrl or Shift.
    DrawingTemplates->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(DrawingTemplates, 1);

    SelectIndicatorLabel = new QLabel(this);
    SelectIndicatorLabel->setObjectName("SelectIndicatorLabel");
    layout->addWidget(SelectIndicatorLabel);

    auto* actions = new QHBoxLayout;
    button(ResetButton, "ResetButton", "App/PdfExport/TXT_Reset", actions);
    actions->addStretch(1);
    button(CancelButton, "CancelButton", "App/PdfExport/TXT_Cancel", actions);
    button(OkButton, "OkButton", "App/PdfExport/TXT_Ok", actions);
    OkButton->setDefault(true);
    layout->addLayout(actions);

    connect(Filter, &QLineEdit::textChanged, this, [this](const QString& text) { ApplyFilter(text); });
    connect(Filter, &QLineEdit::editingFinished, this, [this] { ApplyFilter(Filter->text()); });
    connect(SelectCurrentButton, &QPushButton::clicked, this, [this] { SelectCurrentDrawing(); });
    connect(SelectAllOpenButton, &QPushButton::clicked, this, [this] { SelectOpenDrawings(); });
    connect(SelectAllButton, &QPushButton::clicked, this, [this] { SelectAllDrawings(); });
    connect(ResetButton, &QPushButton::clicked, this, [this] { ResetButtonClick(); });
    connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(DrawingTemplates, &QListWidget::itemSelectionChanged, this, [this] { OnListSelectionChanged(); });

    // The paths are read once, so the list shows the sheets known when the dialog was built.
    // Without a sheet repository it stays empty.
    if (SorviPidRepository* sheets = _services.Window.SheetsOrNull()) {
        for (const auto& drawing : sheets->GetAllDrawings()) {
            _allDrawings.push_back(SorviPidRepository::DisplayPath(*drawing));
        }
    }
    // The rows must exist before the open sheets are selected, otherwise there is nothing to mark.
    ApplyFilter({});
    SelectOpenDrawings();
    resize(520, 480);
}

// Keeps at most one dialog per `open`. The QPointer turns null when the closed dialog is deleted,
// and the next call then builds a new one. While a dialog is open it is only brought to the front,
// and the `services` passed are not used.
PdfExportConfigurationDialog* PdfExportConfigurationDialog::Show(QWidget* parent,
                                                                 QPointer<PdfExportConfigurationDialog>& open,
                                                                 const PdfExportServices& services) {
    if (open == nullptr) {
        open = new PdfExportConfigurationDialog(parent, services);
    }
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

// Ignores case, as the other comparisons of entries here do, so one sheet cannot be selected twice
// under two spellings.
bool PdfExportConfigurationDialog::IsSelected(const std::string& entry) const {
    return std::any_of(_selectedDrawings.begin(), _selectedDrawings.end(),
                       [&entry](const std::string& s) { return EqualsIgnoreCase(s, entry); });
}

std::vector<std::string> PdfExportConfigurationDialog::SelectedDrawings() const {
    return _selectedDrawings;
}

// Rebuilds the rows and marks the selected ones again. With "A/P-101" and "A/P-202" both selected,
// the filter "p-1" lists only the first, yet the second stays selected and will be exported.
void PdfExportConfigurationDialog::ApplyFilter(const QString& filter) {
    // Rebuilding the list can change its selection, which must not be taken for the user's clicks.
    _updatingList = true;
    DrawingTemplates->clear();
    const std::string wanted = Lower(filter.toStdString());
    for (const std::string& path : _allDrawings) {
        if (wanted.empty() || Lower(path).find(wanted) != std::string::npos) {
            DrawingTemplates->addItem(QString::fromStdString(path));
        }
    }
    _updatingList = false;
    // Works on a copy because Select may append to the vector. The flag is lowered first, since
    // Select raises and lowers it on its own.
    for (const std::string& entry : std::vector<std::string>(_selectedDrawings)) {
        Select(entry);
    }
}

// Adds the entry once and marks its row if the filter shows one. The indicator is left to the
// caller, so selecting many entries updates it once at the end.
void PdfExportConfigurationDialog::Select(const std::string& entry) {
    if (!IsSelected(entry)) {
        _selectedDrawings.push_back(entry);
    }
    for (int i = 0; i < DrawingTemplates->count(); ++i) {
        QListWidgetItem* item = DrawingTemplates->item(i);
        if (EqualsIgnoreCase(item->text().toStdString(), entry)) {
            _updatingList = true;
            item->setSelected(true);
            _updatingList = false;
            break;
        }
    }
}

void PdfExportConfigurationDialog::OnListSelectionChanged() {
    if (_updatingList) {
        return;
    }
    // The user's clicks: visible entries follow the list, hidden ones stay as they are.
    for (int i = 0; i < DrawingTemplates->count(); ++i) {
        QListWidgetItem* item = DrawingTemplates->item(i);
        const std::string text = item->text().toStdString();
        // Only differences are applied, so entries already in step keep their place and no
        // duplicates arise.
        if (item->isSelected() && !IsSelected(text)) {
            _selectedDrawings.push_back(text);
        } else if (!item->isSelected() && IsSelected(text)) {
            std::erase_if(_selectedDrawings,
                          [&text](const std::string& s) { return EqualsIgnoreCase(s, text); });
        }
    }
    RefreshIndicator();
}

// Also drops entries hidden by the filter. The select buttons call this first, so each replaces
// the selection and does not add to it.
void PdfExportConfigurationDialog::ResetSelection() {
    _selectedDrawings.clear();
    _updatingList = true;
    DrawingTemplates->clearSelection();
    _updatingList = false;
    RefreshIndicator();
}

// Fills the numbers into the localized text: "{0} of {1}" with 2 of 10 sheets selected becomes "2
// of 10". Hidden entries count as well.
void PdfExportConfigurationDialog::RefreshIndicator() {
    std::string text = shell::Localize("App/PdfExport/TXT_Selected");
    text = Replace(text, "{0}", std::to_string(_selectedDrawings.size()));
    text = Replace(text, "{1}", std::to_string(_allDrawings.size()));
    SelectIndicatorLabel->setText(QString::fromStdString(text));
}

// If there is no viewer, no current view or no drawing in it, the selection ends up empty.
void PdfExportConfigurationDialog::SelectCurrentDrawing() {
    ResetSelection();
    SorviPidController* controller = _services.Window.ViewerOrNull();
    if (SorviPidView* view = controller != nullptr ? controller->CurrentView() : nullptr) {
        if (view->Drawing() != nullptr) {
            Select(SorviPidRepository::DisplayPath(*view->Drawing()));
        }
    }
    RefreshIndicator();
}

void PdfExportConfigurationDialog::SelectOpenDrawings() {
    ResetSelection();
    if (SorviPidController* controller = _services.Window.ViewerOrNull()) {
        for (const auto& drawing : controller->OpenDrawings()) {
            Select(SorviPidRepository::DisplayPath(*drawing));
        }
    }
    RefreshIndicator();
}

// Takes the full list and not the visible rows, so sheets hidden by the filter are selected too.
void PdfExportConfigurationDialog::SelectAllDrawings() {
    ResetSelection();
    for (const std::string& path : _allDrawings) {
        Select(path);
    }
    RefreshIndicator();
}

void PdfExportConfigurationDialog::ResetButtonClick() {
    ResetSelection();
    // Clearing the field would otherwise run ApplyFilter through textChanged; blocked, the list is
    // rebuilt just once below. The colour mode keeps its setting.
    Filter->blockSignals(true);
    Filter->clear();
    Filter->blockSignals(false);
    ApplyFilter({});
}

void PdfExportConfigurationDialog::CancelButtonClick() {
    close();
}

void PdfExportConfigurationDialog::OkButtonClick() {
    // Lists every sheet again before the export, so selected entries that were hidden become
    // visible; the selection itself does not change.
    ApplyFilter({});
    ColorModes mode = ColorModes::Default;
    if (ColorModeAsShown->isChecked()) {
        mode = ColorModes::Default;
    } else if (ColorModeAsModified->isChecked()) {
        mode = ColorModes::AsModified;
    } else if (ColorModeOriginal->isChecked()) {
        mode = ColorModes::Original;
    } else {
        // Reached only if no radio button is checked; the export then keeps the colours in use.
        core::Logger().LogError("Unknown color mode");
        mode = ColorModeManager::CurrentColorMode();
    }
    std::vector<std::shared_ptr<DrawingElement>> drawings;
    // Paths are turned back into drawings through the repository as it is now, so a selected path
    // that no longer has a sheet drops out.
    if (SorviPidRepository* sheets = _services.Window.SheetsOrNull()) {
        // In the list's order, whatever order they were selected in.
        for (const auto& drawing : sheets->GetAllDrawings()) {
            if (IsSelected(SorviPidRepository::DisplayPath(*drawing))) {
                drawings.push_back(drawing);
            }
        }
    }
    // The export outlives the dialog, which goes when it closes.
    const auto flow = std::make_shared<const PdfExportFlow>(_services);
    // Refers to the flow's copy of the services and not to the dialog's, so it stays valid after
    // close().
    const PidWindowServices& window = flow->Services().Window;
    if (drawings.size() > 1) {
        close();
        if (ClientInControl(window)) {
            AskClientForPdfs(flow, std::move(drawings), mode, "SorviPid2Pdf");
            return;
        }
        ShowFileChooser(window, true, "SorviPid2Pdf", [flow, drawings, mode](const std::string& folder) {
            std::error_code error;
            // With the error code this does not throw, and a folder that already exists is no
            // error.
            fs::create_directories(folder, error);
            std::vector<std::string> names;
            for (const auto& drawing : drawings) {
                names.push_back(DisplayName(*drawing));
            }
            const std::vector<std::string> files = PdfExportFlow::FileNames(folder, names);
            std::vector<SorviPidToPdfInput> inputs;
            bool exists = false;
            for (std::size_t i = 0; i < drawings.size(); ++i) {
                // No callback here: with a path given, the job is to write a file.
                inputs.emplace_back(files[i], drawings[i], nullptr);
                // Tests the path held by the input, which is the one that would be written. A
                // single existing file is enough to ask, and the one answer covers them all.
                exists = exists || fs::exists(inputs.back().LegacyOutputPath, error);
            }
            if (exists) {
                AskOverwrite(flow->Services().Window, "App/PdfExport/TXT_OverwriteFiles",
                             [flow, inputs, mode] { flow->WritePdfsToFileSystem(inputs, mode); });
            } else {
                flow->WritePdfsToFileSystem(std::move(inputs), mode);
            }
        });
        return;
    }
    // The one selected sheet, or the current one when none is selected.
    std::shared_ptr<DrawingElement> drawing = drawings.empty() ? nullptr : drawings.front();
    // Looks at the viewer only when nothing is selected; a selected sheet takes precedence over
    // the current one.
    if (SorviPidController* controller = window.ViewerOrNull();
        drawing == nullptr && controller != nullptr && controller->CurrentView() != nullptr) {
        drawing = controller->CurrentView()->Drawing();
    }
    // The dialog is not closed yet, so after this message the user can still select a sheet.
    if (drawing == nullptr) {
        if (auto* boxes = window.Boxes()) {
            boxes->ShowError(shell::Localize("App/PdfExport/TXT_NoSheet"));
        }
        return;
    }
    close();
    if (ClientInControl(window)) {
        AskClientForPdfs(flow, {drawing}, mode, SafeFileName(DisplayName(*drawing)));
        return;
    }
    ShowFileChooser(window, false, SafeFileName(DisplayName(*drawing)) + ".pdf",
                    [flow, drawing, mode](const std::string& file) {
                        std::vector<SorviPidToPdfInput> inputs;
                        inputs.emplace_back(file, drawing, nullptr);
                        // Copied out because the inputs are moved away below while the path is
                        // still needed to open the finished file.
                        const std::string target = inputs.back().LegacyOutputPath;
                        std::error_code error;
                        if (fs::exists(target, error)) {
                            AskOverwrite(flow->Services().Window, "App/PdfExport/TXT_OverwriteFile",
                                         [flow, inputs, mode, target] {
                                             flow->WritePdfToFileSystem(inputs, mode, target);
                                         });
                        } else {
                            flow->WritePdfToFileSystem(std::move(inputs), mode, target);
                        }
                    });
}

// Gives each name its own path, in the order and number of the input. "P1", "p1", "P1" become
// "P1.pdf", "p1 (2).pdf" and "P1 (3).pdf": the third finds both "p1" and "p1 (2)" taken. Case is
// ignored because some file systems, such as the usual one on Windows, treat such names as one
// file.
std::vector<std::string> PdfExportFlow::FileNames(const std::string& folder,
                                                  const std::vector<std::string>& displayNames) {
    std::vector<std::string> files;
    std::set<std::string> taken;
    for (const std::string& name : displayNames) {
        // Made into a file name before the comparison, since two different display names may
        // become the same one.
        const std::string base = SafeFileName(name);
        std::string candidate = base;
        for (int n = 2; taken.count(Lower(candidate)) > 0; ++n) {
            candidate = base + " (" + std::to_string(n) + ")";
        }
        taken.insert(Lower(candidate));
        files.push_back((fs::path(folder) / (candidate + ".pdf")).string());
    }
    return files;
}

// Meant for a single sheet: only the first result is looked at. Success opens the file; failure,
// or no result at all, shows the error.
void PdfExportFlow::WritePdfToFileSystem(std::vector<SorviPidToPdfInput> inputs, ColorModes mode,
                                         const std::string& fileName) const {
    // The callback holds a copy of the flow, so it does not depend on this object still existing
    // when the job ends.
    ExportSorviPidToPdf(
        std::move(inputs), mode, [flow = *this, fileName](const std::vector<SorviPidToPdfResult>& results) {
            if (!results.empty() && results.front().Succeeded) {
                flow.OpenPdf(fileName);
            } else if (auto* boxes = flow._services.Window.Boxes()) {
                boxes->ShowError(
                    shell::Localize("ControllerScripts/SorviPid/SorviPidToPdfExecuter/TXT_CantCreatePDF") +
                    (results.empty() ? std::string() : "\n" + fileName + ": " + results.front().Error));
            }
        });
}

void PdfExportFlow::WritePdfsToFileSystem(std::vector<SorviPidToPdfInput> inputs, ColorModes mode) const {
    SorviPidController* controller = _services.Window.ViewerOrNull();
    SorviPidView* view = controller != nullptr ? controller->CurrentView() : nullptr;
    // Noted before the job starts, so that the viewer can return to this sheet afterwards. Null
    // when nothing is shown, and then nothing is reopened.
    const std::shared_ptr<DrawingElement> remembered = view != nullptr ? view->Drawing() : nullptr;
    ExportSorviPidToPdf(
        std::move(inputs), mode,
        [window = _services.Window, remembered](const std::vector<SorviPidToPdfResult>& results) {
            if (SorviPidController* c = window.ViewerOrNull(); c != nullptr && remembered != nullptr) {
                c->ViewLoadManager()->OpenPid(remembered, {}, std::nullopt);
            }
            // One message sums up the whole run, partial failures included: the count of written
            // files first, then a line for each sheet that failed.
            const auto written =
                std::count_if(results.begin(), results.end(), [](const auto& r) { return r.Succeeded; });
            std::string text = std::to_string(written) + shell::Localize("App/PdfExport/TXT_Created");
            for (const auto& r : results) {
                if (!r.Succeeded) {
                    // The path names the failed file; the display name stands in when the result
                    // has no path.
                    text += "\n" + (r.OutputPath.empty() ? r.DisplayName : r.OutputPath) + ": " + r.Error;
                }
            }
            if (auto* boxes = window.Boxes()) {
                boxes->ShowMessage(text, shell::Localize("App/PdfExport/TXT_Information"), {});
            }
        });
}

void PdfExportFlow::ExportSorviPidToPdf(std::vector<SorviPidToPdfInput> inputs, ColorModes mode,
                                        SorviPidToPdfExecuter::Callback callback) const {
    SorviPidController* viewer = _services.Window.ViewerOrNull();
    // Comes before the wait, since the frame below is there for this change to take effect.
    // Without a viewer the mode is set with no repository.
    ColorModeManager::SetCurrentColorMode(mode, viewer != nullptr ? viewer->Repository() : nullptr);
    // A frame for the sheets to take the new colours before the job draws them.
    core::ExecutionController::StartRoutine([](PdfExportServices services, std::vector<SorviPidToPdfInput> in,
                                               SorviPidToPdfExecuter::Callback done) -> core::Routine {
        co_yield nullptr;
        // Looked up only after the frame. Without an executor no job is queued and the callback
        // does not run.
        if (auto* executor = services.Window.ExecutorOrNull()) {
            executor->EnqueueJob(std::make_shared<SorviPidToPdfExecuter>(
                services.Window.ViewerOrNull(), services.Progress, std::move(in), std::move(done)));
        }
    }(_services, std::move(inputs), std::move(callback)));
}

void PdfExportFlow::OpenPdf(const std::string& pdfFileName) const {
    // The function may be empty and may also return null; both end in the same message as a viewer
    // that fails to open the file.
    auto* viewer = _services.PdfViewer ? _services.PdfViewer() : nullptr;
    if (viewer != nullptr && viewer->Open(pdfFileName)) {
        return;
    }
    // The file is written and whole: only showing it failed, which is no PDF error.
    core::Logger().LogWarning("The PDF " + pdfFileName + " was saved but not opened: no program to show it");
    if (auto* boxes = _services.Window.Boxes()) {
        boxes->ShowMessage(core::Format(shell::Localize("App/PdfExport/TXT_SavedNotOpened"), pdfFileName),
                           shell::Localize("App/PdfExport/TXT_Information"), {});
    }
}

}  // namespace qzr::pid
