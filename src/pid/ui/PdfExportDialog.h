#pragma once

// The dialog of the P&ID sheets' PDF export: the sheets of the model in a list that a filter narrows,
// buttons that select the current, the open or all sheets, the colours to export in, and the export
// itself. One sheet goes into a file the user names and is opened when written; several go into a folder
// the user picks, one file a sheet, and a message tells how many were written.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "pid/export/SorviPidToPdfExecuter.h"
#include "pid/ui/PidWindowServices.h"
#include "pid/view/ColorDefinitions.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qzr::shell {
class CommandTable;
}

namespace qzr::pid {

// Shows a written PDF file (the desktop's program for PDF files); false when nothing could show it.
class IPdfViewer {
public:
    virtual ~IPdfViewer() = default;
    virtual bool Open(const std::string& path) = 0;
};

// What the dialog and the export after it reach: the window's P&ID services, the viewer of written files
// and the export's progress.
struct PdfExportServices {
    PidWindowServices Window;
    std::function<IPdfViewer*()> PdfViewer;
    SorviPidToPdfExecuter::ProgressGetter Progress;
};

class PdfExportConfigurationDialog final : public QDialog {
public:
    PdfExportConfigurationDialog(QWidget* parent, PdfExportServices services);

    // Opens the dialog over the main window, or brings back `open`, the one opened before, while it is there.
    static PdfExportConfigurationDialog* Show(QWidget* parent, QPointer<PdfExportConfigurationDialog>& open,
                                              const PdfExportServices& services);

    void ApplyFilter(const QString& filter);
    void SelectCurrentDrawing();
    void SelectOpenDrawings();
    void SelectAllDrawings();
    void Select(const std::string& entry);
    void ResetSelection();
    void RefreshIndicator();
    void ResetButtonClick();
    void OkButtonClick();
    void CancelButtonClick();

    QRadioButton* ColorModeAsShown = nullptr;
    QRadioButton* ColorModeAsModified = nullptr;
    QRadioButton* ColorModeOriginal = nullptr;
    QLineEdit* Filter = nullptr;
    QPushButton* SelectCurrentButton = nullptr;
    QPushButton* SelectAllOpenButton = nullptr;
    QPushButton* SelectAllButton = nullptr;
    QListWidget* DrawingTemplates = nullptr;
    QPushButton* ResetButton = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QLabel* SelectIndicatorLabel = nullptr;

    const std::vector<std::string>& AllDrawings() const { return _allDrawings; }
    std::vector<std::string> SelectedDrawings() const;

private:
    bool IsSelected(const std::string& entry) const;
    void OnListSelectionChanged();

    PdfExportServices _services;
    std::vector<std::string> _allDrawings;
    // Compared ignoring case; in the order they were selected.
    std::vector<std::string> _selectedDrawings;
    bool _updatingList = false;
};

// The export after the dialog has gone: the file choice, the overwrite question, the job, the report.
class PdfExportFlow {
public:
    explicit PdfExportFlow(PdfExportServices services) : _services(std::move(services)) {}

    const PdfExportServices& Services() const { return _services; }

    void WritePdfToFileSystem(std::vector<SorviPidToPdfInput> inputs, ColorModeManager::ColorModes mode,
                              const std::string& fileName) const;
    void WritePdfsToFileSystem(std::vector<SorviPidToPdfInput> inputs,
                               ColorModeManager::ColorModes mode) const;
    void ExportSorviPidToPdf(std::vector<SorviPidToPdfInput> inputs, ColorModeManager::ColorModes mode,
                             SorviPidToPdfExecuter::Callback callback) const;
    void OpenPdf(const std::string& pdfFileName) const;
    // One file name a sheet in the folder, unique even where display names repeat.
    static std::vector<std::string> FileNames(const std::string& folder,
                                              const std::vector<std::string>& displayNames);

private:
    PdfExportServices _services;
};

// Registers the export's progress on the window's loading screen and the viewer of written files (the
// desktop's), and binds the menu's export command (a row of `commands`) to the dialog's opener over
// `mainWindow`.
void InstallPdfExportDialog(QWidget* mainWindow, PidWindowServices window, shell::CommandTable& commands);

}  // namespace qzr::pid
