#pragma once

// The report commands of the window: the report definition selection dialog (the package's definitions,
// each to show as a report tab, to customise first, or to save straight into a file; a new definition
// from scratch), the report attribute editor (the columns and the scope of a report), and the file
// chooser that report files are saved through.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "model/files/AttributeSource.h"
#include "output/reports/ReportDefinitionWorkbook.h"
#include "output/reports/ReportResultProcessors.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qzr::attributes {
class AttributeListEditor;
}

namespace qzr::output {

class IReportAttributeConfig;
class ReportAttributesPersistenceManager;
class ReportCreator;

// What the dialogs use: the creator and the stored configurations, and where the definition workbooks
// come from (without a downloader or paths the list stays empty).
struct ReportDialogServices {
    ReportCreator* Creator = nullptr;
    ReportAttributesPersistenceManager* Configurations = nullptr;
    std::function<platform::IFileDownloaderFactory*()> Downloaders;
    std::function<const model::ModelFilePathProvider*()> Paths;
    // Switches to the open report tab of that name; false when there is none.
    std::function<bool(const std::string& name)> SwitchToReportTab;
};

// The report attribute editor: the available and the chosen keys as two lists, the scope, whether sketch
// elements count, and the definition it edits. OK gives the edited configuration to `onOk`.
class ReportAttributesHandler final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* TermPrefix = "Resources/Prefabs/UI/ReportAttributes/";

    static ReportAttributesHandler* Show(std::shared_ptr<IReportAttributeConfig> config,
                                         std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk,
                                         QWidget* parent);

    attributes::AttributeListEditor* Editor() const { return _editor; }
    QRadioButton* TargetModeAll() const { return _all; }
    QRadioButton* TargetModeSelection() const { return _selection; }
    QRadioButton* TargetModeVisible() const { return _visible; }
    QCheckBox* IncludeSketchData() const { return _includeSketchData; }
    QLabel* ReportInfo() const { return _reportInfo; }

    void OnTargetModeSetTargetAll(bool on);
    void OnTargetModeSetTargetSelected(bool on);
    void OnTargetModeSetTargetVisible(bool on);

private:
    ReportAttributesHandler(std::shared_ptr<IReportAttributeConfig> config,
                            std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk,
                            QWidget* parent);
    void Ok(const std::vector<std::string>& keys);

    std::shared_ptr<IReportAttributeConfig> _config;
    std::function<void(std::shared_ptr<IReportAttributeConfig>)> _onOk;
    attributes::AttributeListEditor* _editor = nullptr;
    QRadioButton* _all = nullptr;
    QRadioButton* _selection = nullptr;
    QRadioButton* _visible = nullptr;
    QCheckBox* _includeSketchData = nullptr;
    QLabel* _reportInfo = nullptr;
};

class ReportDefinitionSelectionHandler final : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/ReportDefinitionSelection";
    static constexpr const char* TermPrefix = "Resources/Prefabs/UI/ReportDefinitionSelection/";

    // Opens the dialog, which starts loading the package's definitions of the source; it deletes itself
    // when it closes.
    static ReportDefinitionSelectionHandler* Show(model::AttributeSource attributeSource,
                                                  ReportDialogServices services, QWidget* parent);
    ~ReportDefinitionSelectionHandler() override;

    model::AttributeSource AttributeSource() const { return _attributeSource; }
    const std::shared_ptr<ReportDefinition>& SelectedDefinition() const { return _selectedDefinition; }
    void SetSelectedDefinition(std::shared_ptr<ReportDefinition> definition);
    std::shared_ptr<IReportAttributeConfig> ReportAttributeConfig();

    // One entry per definition: its name (the description as tooltip), a customise button when customising
    // is allowed and a save button when saving is allowed.
    void SetDefinitions(ReportDefinitions definitions);
    QListWidget* FileItemsContainer() const { return _items; }

    void OnDefinitionSelected(std::shared_ptr<ReportDefinition> definition);
    void OnCustomiseClicked(std::shared_ptr<ReportDefinition> definition);
    void OnSaveClicked(std::shared_ptr<ReportDefinition> definition);
    void OnNewClicked();
    void OnCancelClicked();

    // The report attribute editor last opened from the dialog.
    static QPointer<ReportAttributesHandler>& LastEditor();

private:
    ReportDefinitionSelectionHandler(model::AttributeSource attributeSource, ReportDialogServices services,
                                     QWidget* parent);
    void ShowReportAttributesEditor(std::shared_ptr<IReportAttributeConfig> config);

    model::AttributeSource _attributeSource;
    ReportDialogServices _services;
    std::shared_ptr<ReportDefinition> _selectedDefinition;
    std::shared_ptr<IReportAttributeConfig> _config;
    ReportDefinitions _definitions;
    QListWidget* _items;
    core::RoutineHandle _loading;
};

// Report files are chosen in the shell's file chooser ("xlsx|csv").
class ReportFileChooser final : public IReportFileChooser {
public:
    void ChooseReportFile(const std::optional<std::string>& suggestedFileName,
                          std::function<void(platform::RequestPath)> onChosen) override;
};

// What InstallReportCommands made: the side menu's "Create report" command and the report file chooser,
// withdrawn when it goes.
class ReportCommandsInstallation {
public:
    ReportCommandsInstallation(QWidget* window, ReportDialogServices services);
    ~ReportCommandsInstallation();
    ReportCommandsInstallation(const ReportCommandsInstallation&) = delete;
    ReportCommandsInstallation& operator=(const ReportCommandsInstallation&) = delete;

private:
    std::shared_ptr<ReportFileChooser> _chooser;
};

// The services from the locator: the creator and configurations of the output library, the model's
// downloaders and paths, and the tab bar's report tabs.
std::unique_ptr<ReportCommandsInstallation> InstallReportCommands(QWidget* window);

}  // namespace qzr::output
