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
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "interaction/input/UiIds.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ILoadingScreen.h"
#include "shell/MenuCommands.h"
#include "shell/Texts.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/WrittenFileOpener.h"

namespace qzr::pid {

namespace {

namespace fs = std::filesystem;
using ColorModes = ColorModeManager::ColorModes;

QString Term(const char* key) {
    return QString::fromStdString(shell::Localize(key));
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    return Lower(a) == Lower(b);
}

std::string Replace(std::string text, const std::string& marker, const std::string& value) {
    if (const auto at = text.find(marker); at != std::string::npos) {
        text.replace(at, marker.size(), value);
    }
    return text;
}

std::string DisplayName(const DrawingElement& drawing) {
    return drawing.DisplayName.value_or(drawing.FileName.value_or(std::string()));
}

// The loading screen as the export shows its progress.
class LoadingScreenProgress final : public IPdfExportProgress {
public:
    void Show(const std::string& text, float progress) override {
        if (auto* screen = core::InstanceLocator::Resolve<shell::ILoadingScreen>()) {
            screen->SetEnabled(true);
            screen->SetText(text);
            screen->SetProgress(progress);
        }
    }
    void SetProgress(float progress) override {
        if (auto* screen = core::InstanceLocator::Resolve<shell::ILoadingScreen>()) {
            screen->SetProgress(progress);
        }
    }
    void Hide() override {
        if (auto* screen = core::InstanceLocator::Resolve<shell::ILoadingScreen>()) {
            screen->SetEnabled(false);
        }
    }
};

class DesktopPdfViewer final : public IPdfViewer {
public:
    bool Open(const std::string& path) override { return shell::OpenWrittenFile(path); }
};

void AskOverwrite(const char* textTerm, std::function<void()> yes) {
    auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>();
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

void ShowFileChooser(bool folder, const std::string& suggested,
                     std::function<void(const std::string&)> chosen) {
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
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

bool ClientInControl() {
    auto* client = core::InstanceLocator::Resolve<shell::IBrowserClientFileIO>();
    return client != nullptr && client->UseBrowserClientIO();
}

// While a browser client holds control the sheets' PDFs are made in memory and go to the client as
// downloads: one sheet as the file the client's save request answered, several each under its own name
// beside it. Nothing is written on this computer.
void SendPdfsToClient(const std::vector<std::shared_ptr<DrawingElement>>& drawings, ColorModes mode,
                      const platform::RequestPath& target) {
    std::vector<std::string> names;
    for (const auto& drawing : drawings) {
        names.push_back(DisplayName(*drawing));
    }
    const std::vector<std::string> urls =
        drawings.size() == 1 ? std::vector<std::string>{target.Url}
                             : PdfExportFlow::FileNames(fs::path(target.Url).parent_path().string(), names);
    std::vector<SorviPidToPdfInput> inputs;
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        platform::RequestPath part = target;
        part.Url = urls[i];
        inputs.emplace_back(std::string(), drawings[i], [part](const std::vector<std::uint8_t>& pdf) {
            const std::string name = part.FileName();
            shell::SendToClient(part, pdf, [name](const std::optional<std::string>& failure) {
                if (!failure) {
                    core::Logger().Log("The PDF " + name + " was sent to the browser client");
                    return;
                }
                core::Logger().LogError(*failure);
                if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
                    boxes->ShowError(*failure);
                }
            });
        });
    }
    PdfExportFlow::ExportSorviPidToPdf(
        std::move(inputs), mode, [](const std::vector<SorviPidToPdfResult>& results) {
            std::string failures;
            for (const auto& r : results) {
                if (!r.Succeeded) {
                    failures += "\n" + r.DisplayName + ": " + r.Error;
                }
            }
            auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>();
            if (!failures.empty() && boxes != nullptr) {
                boxes->ShowError(
                    shell::Localize("ControllerScripts/SorviPid/SorviPidToPdfExecuter/TXT_CantCreatePDF") +
                    failures);
            }
        });
}

// The client's save request for the PDFs of `drawings`, the file suggested as `suggested` (no extension).
void AskClientForPdfs(std::vector<std::shared_ptr<DrawingElement>> drawings, ColorModes mode,
                      const std::string& suggested) {
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    if (files == nullptr) {
        return;
    }
    try {
        files->ShowWithClientRoute(
            shell::OpenSaveEnum::Save, "pdf",
            shell::FileChooserManager::StringCallback([](const std::string& path) {
                // The client gave up control while it was asked.
                core::Logger().LogWarning("The PDF export to " + path +
                                          " was not started: the browser client left");
            }),
            shell::FileChooserManager::PathCallback([drawings, mode](const platform::RequestPath& target) {
                SendPdfsToClient(drawings, mode, target);
            }),
            {}, suggested);
    } catch (const base::InvalidOperationError& error) {
        core::Logger().LogWarning(error.what());
    }
}

}  // namespace

PdfExportConfigurationDialog::PdfExportConfigurationDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("PdfExportConfigurationDialog");
    setWindowTitle(Term("App/PdfExport/TXT_Title"));
    setAttribute(Qt::WA_DeleteOnClose);
    _sorviPidRepository = core::InstanceLocator::Resolve<SorviPidRepository>();
    _sorviPidController = core::InstanceLocator::Resolve<SorviPidController>();

    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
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
        b->setAutoDefault(false);
        row->addWidget(b);
    };
    button(SelectCurrentButton, "SelectCurrentButton", "App/PdfExport/TXT_SelectCurrent", selects);
    button(SelectAllOpenButton, "SelectAllOpenButton", "App/PdfExport/TXT_SelectOpen", selects);
    button(SelectAllButton, "SelectAllButton", "App/PdfExport/TXT_SelectAll", selects);
    layout->addLayout(selects);

    DrawingTemplates = new QListWidget(this);
    DrawingTemplates->setObjectName("DrawingTemplates");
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

    if (_sorviPidRepository != nullptr) {
        for (const auto& drawing : _sorviPidRepository->GetAllDrawings()) {
            _allDrawings.push_back(SorviPidRepository::DisplayPath(*drawing));
        }
    }
    ApplyFilter({});
    SelectOpenDrawings();
    resize(520, 480);
}

PdfExportConfigurationDialog* PdfExportConfigurationDialog::Show(
    QWidget* parent, QPointer<PdfExportConfigurationDialog>& open) {
    if (open == nullptr) {
        open = new PdfExportConfigurationDialog(parent);
    }
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

void PdfExportConfigurationDialog::Install(QWidget* mainWindow) {
    if (core::InstanceLocator::Resolve<IPdfExportProgress>() == nullptr) {
        core::InstanceLocator::MarkLongLived<IPdfExportProgress>();
        core::InstanceLocator::RegisterInstance<IPdfExportProgress>(std::make_shared<LoadingScreenProgress>(),
                                                                    false);
    }
    if (core::InstanceLocator::Resolve<IPdfViewer>() == nullptr) {
        core::InstanceLocator::MarkLongLived<IPdfViewer>();
        core::InstanceLocator::RegisterInstance<IPdfViewer>(std::make_shared<DesktopPdfViewer>(), false);
    }
    // The command keeps the dialog it opened, so that the next use brings that one back.
    shell::MenuCommands::Set(
        interaction::UIID::SorviPidExportToPDF,
        [window = QPointer<QWidget>(mainWindow),
         open = std::make_shared<QPointer<PdfExportConfigurationDialog>>()] { Show(window, *open); });
}

bool PdfExportConfigurationDialog::IsSelected(const std::string& entry) const {
    return std::any_of(_selectedDrawings.begin(), _selectedDrawings.end(),
                       [&entry](const std::string& s) { return EqualsIgnoreCase(s, entry); });
}

std::vector<std::string> PdfExportConfigurationDialog::SelectedDrawings() const {
    return _selectedDrawings;
}

void PdfExportConfigurationDialog::ApplyFilter(const QString& filter) {
    _updatingList = true;
    DrawingTemplates->clear();
    const std::string wanted = Lower(filter.toStdString());
    for (const std::string& path : _allDrawings) {
        if (wanted.empty() || Lower(path).find(wanted) != std::string::npos) {
            DrawingTemplates->addItem(QString::fromStdString(path));
        }
    }
    _updatingList = false;
    for (const std::string& entry : std::vector<std::string>(_selectedDrawings)) {
        Select(entry);
    }
}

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
        if (item->isSelected() && !IsSelected(text)) {
            _selectedDrawings.push_back(text);
        } else if (!item->isSelected() && IsSelected(text)) {
            std::erase_if(_selectedDrawings,
                          [&text](const std::string& s) { return EqualsIgnoreCase(s, text); });
        }
    }
    RefreshIndicator();
}

void PdfExportConfigurationDialog::ResetSelection() {
    _selectedDrawings.clear();
    _updatingList = true;
    DrawingTemplates->clearSelection();
    _updatingList = false;
    RefreshIndicator();
}

void PdfExportConfigurationDialog::RefreshIndicator() {
    std::string text = shell::Localize("App/PdfExport/TXT_Selected");
    text = Replace(text, "{0}", std::to_string(_selectedDrawings.size()));
    text = Replace(text, "{1}", std::to_string(_allDrawings.size()));
    SelectIndicatorLabel->setText(QString::fromStdString(text));
}

void PdfExportConfigurationDialog::SelectCurrentDrawing() {
    ResetSelection();
    if (SorviPidView* view = _sorviPidController != nullptr ? _sorviPidController->CurrentView() : nullptr) {
        if (view->Drawing() != nullptr) {
            Select(SorviPidRepository::DisplayPath(*view->Drawing()));
        }
    }
    RefreshIndicator();
}

void PdfExportConfigurationDialog::SelectOpenDrawings() {
    ResetSelection();
    if (_sorviPidController != nullptr) {
        for (const auto& drawing : _sorviPidController->OpenDrawings()) {
            Select(SorviPidRepository::DisplayPath(*drawing));
        }
    }
    RefreshIndicator();
}

void PdfExportConfigurationDialog::SelectAllDrawings() {
    ResetSelection();
    for (const std::string& path : _allDrawings) {
        Select(path);
    }
    RefreshIndicator();
}

void PdfExportConfigurationDialog::ResetButtonClick() {
    ResetSelection();
    Filter->blockSignals(true);
    Filter->clear();
    Filter->blockSignals(false);
    ApplyFilter({});
}

void PdfExportConfigurationDialog::CancelButtonClick() {
    close();
}

void PdfExportConfigurationDialog::OkButtonClick() {
    ApplyFilter({});
    ColorModes mode = ColorModes::Default;
    if (ColorModeAsShown->isChecked()) {
        mode = ColorModes::Default;
    } else if (ColorModeAsModified->isChecked()) {
        mode = ColorModes::AsModified;
    } else if (ColorModeOriginal->isChecked()) {
        mode = ColorModes::Original;
    } else {
        core::Logger().LogError("Unknown color mode");
        mode = ColorModeManager::CurrentColorMode();
    }
    std::vector<std::shared_ptr<DrawingElement>> drawings;
    if (_sorviPidRepository != nullptr) {
        // In the list's order, whatever order they were selected in.
        for (const auto& drawing : _sorviPidRepository->GetAllDrawings()) {
            if (IsSelected(SorviPidRepository::DisplayPath(*drawing))) {
                drawings.push_back(drawing);
            }
        }
    }
    if (drawings.size() > 1) {
        close();
        if (ClientInControl()) {
            AskClientForPdfs(std::move(drawings), mode, "SorviPid2Pdf");
            return;
        }
        ShowFileChooser(true, "SorviPid2Pdf", [drawings, mode](const std::string& folder) {
            std::error_code error;
            fs::create_directories(folder, error);
            std::vector<std::string> names;
            for (const auto& drawing : drawings) {
                names.push_back(DisplayName(*drawing));
            }
            const std::vector<std::string> files = PdfExportFlow::FileNames(folder, names);
            std::vector<SorviPidToPdfInput> inputs;
            bool exists = false;
            for (std::size_t i = 0; i < drawings.size(); ++i) {
                inputs.emplace_back(files[i], drawings[i], nullptr);
                exists = exists || fs::exists(inputs.back().LegacyOutputPath, error);
            }
            if (exists) {
                AskOverwrite("App/PdfExport/TXT_OverwriteFiles",
                             [inputs, mode] { PdfExportFlow::WritePdfsToFileSystem(inputs, mode); });
            } else {
                PdfExportFlow::WritePdfsToFileSystem(std::move(inputs), mode);
            }
        });
        return;
    }
    // The one selected sheet, or the current one when none is selected.
    std::shared_ptr<DrawingElement> drawing = drawings.empty() ? nullptr : drawings.front();
    if (drawing == nullptr && _sorviPidController != nullptr &&
        _sorviPidController->CurrentView() != nullptr) {
        drawing = _sorviPidController->CurrentView()->Drawing();
    }
    if (drawing == nullptr) {
        if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
            boxes->ShowError(shell::Localize("App/PdfExport/TXT_NoSheet"));
        }
        return;
    }
    close();
    if (ClientInControl()) {
        AskClientForPdfs({drawing}, mode, SafeFileName(DisplayName(*drawing)));
        return;
    }
    ShowFileChooser(false, SafeFileName(DisplayName(*drawing)) + ".pdf",
                    [drawing, mode](const std::string& file) {
                        std::vector<SorviPidToPdfInput> inputs;
                        inputs.emplace_back(file, drawing, nullptr);
                        const std::string target = inputs.back().LegacyOutputPath;
                        std::error_code error;
                        if (fs::exists(target, error)) {
                            AskOverwrite("App/PdfExport/TXT_OverwriteFile", [inputs, mode, target] {
                                PdfExportFlow::WritePdfToFileSystem(inputs, mode, target);
                            });
                        } else {
                            PdfExportFlow::WritePdfToFileSystem(std::move(inputs), mode, target);
                        }
                    });
}

std::vector<std::string> PdfExportFlow::FileNames(const std::string& folder,
                                                  const std::vector<std::string>& displayNames) {
    std::vector<std::string> files;
    std::set<std::string> taken;
    for (const std::string& name : displayNames) {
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

void PdfExportFlow::WritePdfToFileSystem(std::vector<SorviPidToPdfInput> inputs, ColorModes mode,
                                         const std::string& fileName) {
    ExportSorviPidToPdf(std::move(inputs), mode, [fileName](const std::vector<SorviPidToPdfResult>& results) {
        if (!results.empty() && results.front().Succeeded) {
            OpenPdf(fileName);
        } else if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
            boxes->ShowError(
                shell::Localize("ControllerScripts/SorviPid/SorviPidToPdfExecuter/TXT_CantCreatePDF") +
                (results.empty() ? std::string() : "\n" + fileName + ": " + results.front().Error));
        }
    });
}

void PdfExportFlow::WritePdfsToFileSystem(std::vector<SorviPidToPdfInput> inputs, ColorModes mode) {
    SorviPidController* controller = core::InstanceLocator::Resolve<SorviPidController>();
    SorviPidView* view = controller != nullptr ? controller->CurrentView() : nullptr;
    const std::shared_ptr<DrawingElement> remembered = view != nullptr ? view->Drawing() : nullptr;
    ExportSorviPidToPdf(
        std::move(inputs), mode, [remembered](const std::vector<SorviPidToPdfResult>& results) {
            if (SorviPidController* c = core::InstanceLocator::Resolve<SorviPidController>();
                c != nullptr && remembered != nullptr) {
                c->ViewLoadManager()->OpenPid(remembered, {}, std::nullopt);
            }
            const auto written =
                std::count_if(results.begin(), results.end(), [](const auto& r) { return r.Succeeded; });
            std::string text = std::to_string(written) + shell::Localize("App/PdfExport/TXT_Created");
            for (const auto& r : results) {
                if (!r.Succeeded) {
                    text += "\n" + (r.OutputPath.empty() ? r.DisplayName : r.OutputPath) + ": " + r.Error;
                }
            }
            if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
                boxes->ShowMessage(text, shell::Localize("App/PdfExport/TXT_Information"), {});
            }
        });
}

void PdfExportFlow::ExportSorviPidToPdf(std::vector<SorviPidToPdfInput> inputs, ColorModes mode,
                                        SorviPidToPdfExecuter::Callback callback) {
    ColorModeManager::SetCurrentColorMode(mode);
    // A frame for the sheets to take the new colours before the job draws them.
    core::ExecutionController::StartRoutine(
        [](std::vector<SorviPidToPdfInput> in, SorviPidToPdfExecuter::Callback done) -> core::Routine {
            co_yield nullptr;
            if (auto* executor = core::ExecutionController::Instance()) {
                executor->EnqueueJob(std::make_shared<SorviPidToPdfExecuter>(std::move(in), std::move(done)));
            }
        }(std::move(inputs), std::move(callback)));
}

void PdfExportFlow::OpenPdf(const std::string& pdfFileName) {
    auto* viewer = core::InstanceLocator::Resolve<IPdfViewer>();
    if (viewer != nullptr && viewer->Open(pdfFileName)) {
        return;
    }
    // The file is written and whole: only showing it failed, which is no PDF error.
    core::Logger().LogWarning("The PDF " + pdfFileName + " was saved but not opened: no program to show it");
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowMessage(core::Format(shell::Localize("App/PdfExport/TXT_SavedNotOpened"), pdfFileName),
                           shell::Localize("App/PdfExport/TXT_Information"), {});
    }
}

}  // namespace qzr::pid
