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
#include <utility>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "model/files/AttributeSource.h"
#include "output/reports/ReportDefinitionWorkbook.h"
#include "output/reports/ReportResultProcessors.h"
#include "output/reports/ReportTarget.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qzr::attributes {
class AttributeListEditor;
}

namespace qzr::shell {
class CommandTable;
class FileChooserManager;
}  // namespace qzr::shell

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
    // Tells a configuration what the viewer shows before a report is made of it (the open P&ID sheets,
    // the one in front and its selection); none leaves it as it is.
    std::function<void(IReportAttributeConfig&)> SetExecutionContext;
    // The window's file chooser, in which report files are chosen (none: they cannot be).
    std::function<shell::FileChooserManager*()> FileChooser;
};

// What both report attribute editors share: the available and the chosen keys as two lists, the scope
// toggles of their class, whether sketch elements count, and the definition it edits. OK gives the
// edited configuration to `onOk`; Cancel closes without it.
class ReportAttributesHandlerBase : public QObject {
    Q_OBJECT
public:
    attributes::AttributeListEditor* Editor() const { return _editor; }
    QCheckBox* IncludeSketchData() const { return _includeSketchData; }
    QLabel* ReportInfo() const { return _reportInfo; }

protected:
    struct Toggle {
        const char* Name;
        const char* Term;
        ReportTarget::Type Scope;
    };
    // `keepAllKeys`: OK keeps every chosen key, also those no longer offered.
    ReportAttributesHandlerBase(std::shared_ptr<IReportAttributeConfig> config,
                                std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk,
                                QWidget* parent, const char* termPrefix, const std::vector<Toggle>& toggles,
                                bool keepAllKeys, bool infoBeforeScope);
    QRadioButton* ToggleOf(ReportTarget::Type scope) const;
    void SetScopeWhenOn(ReportTarget::Type scope, bool on);

private:
    void Ok(const std::vector<std::string>& keys);

    std::shared_ptr<IReportAttributeConfig> _config;
    std::function<void(std::shared_ptr<IReportAttributeConfig>)> _onOk;
    bool _keepAllKeys;
    attributes::AttributeListEditor* _editor = nullptr;
    std::vector<std::pair<ReportTarget::Type, QRadioButton*>> _toggles;
    QCheckBox* _includeSketchData = nullptr;
    QLabel* _reportInfo = nullptr;
};

// The report attribute editor of the 3D model: the scopes All, Selected and Visible; OK drops the chosen
// keys that are no longer offered (the changeable ones when sketch elements were switched off).
class ReportAttributesHandler final : public ReportAttributesHandlerBase {
    Q_OBJECT
public:
    static constexpr const char* TermPrefix = "Resources/Prefabs/UI/ReportAttributes/";

    static ReportAttributesHandler* Show(std::shared_ptr<IReportAttributeConfig> config,
                                         std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk,
                                         QWidget* parent);

    QRadioButton* TargetModeAll() const { return ToggleOf(ReportTarget::Type::All); }
    QRadioButton* TargetModeSelection() const { return ToggleOf(ReportTarget::Type::Selected); }
    QRadioButton* TargetModeVisible() const { return ToggleOf(ReportTarget::Type::Visible); }

    void OnTargetModeSetTargetAll(bool on) { SetScopeWhenOn(ReportTarget::Type::All, on); }
    void OnTargetModeSetTargetSelected(bool on) { SetScopeWhenOn(ReportTarget::Type::Selected, on); }
    void OnTargetModeSetTargetVisible(bool on) { SetScopeWhenOn(ReportTarget::Type::Visible, on); }

private:
    using ReportAttributesHandlerBase::ReportAttributesHandlerBase;
};

// The report attribute editor of the P&ID sheets: the scopes All, AllOpen, Selected and CurrentDrawing;
// OK keeps every chosen key.
class SorviPidReportAttributesHandler final : public ReportAttributesHandlerBase {
    Q_OBJECT
public:
    static constexpr const char* TermPrefix = "Resources/Prefabs/UI/SorviPIDReportAttributes/";

    static SorviPidReportAttributesHandler* Show(
        std::shared_ptr<IReportAttributeConfig> config,
        std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk, QWidget* parent);

    QRadioButton* TargetModeAll() const { return ToggleOf(ReportTarget::Type::All); }
    QRadioButton* TargetModeAllOpen() const { return ToggleOf(ReportTarget::Type::AllOpen); }
    QRadioButton* TargetModeSelection() const { return ToggleOf(ReportTarget::Type::Selected); }
    QRadioButton* TargetModeCurrentPid() const { return ToggleOf(ReportTarget::Type::CurrentDrawing); }

    void OnTargetModeSetTargetAll(bool on) { SetScopeWhenOn(ReportTarget::Type::All, on); }
    void OnTargetModeSetTargetSelection(bool on) { SetScopeWhenOn(ReportTarget::Type::Selected, on); }
    void OnTargetModeSetTargetCurrent(bool on) { SetScopeWhenOn(ReportTarget::Type::CurrentDrawing, on); }
    void OnTargetModeSetTargetAllOpen(bool on) { SetScopeWhenOn(ReportTarget::Type::AllOpen, on); }

private:
    using ReportAttributesHandlerBase::ReportAttributesHandlerBase;
};

// Opens the editor of the configuration's class (3D or P&ID); `onOk` receives the confirmed
// configuration. The editor, or null for a configuration of another source.
ReportAttributesHandlerBase* ShowReportAttributes(
    std::shared_ptr<IReportAttributeConfig> config,
    std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk, QWidget* parent);
// The P&ID sheets' report column editor over the configuration.
SorviPidReportAttributesHandler* ShowSorviPidReportAttributes(
    std::shared_ptr<IReportAttributeConfig> config,
    std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk, QWidget* parent);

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
    static QPointer<ReportAttributesHandlerBase>& LastEditor();

private:
    ReportDefinitionSelectionHandler(model::AttributeSource attributeSource, ReportDialogServices services,
                                     QWidget* parent);
    void ShowReportAttributesEditor(std::shared_ptr<IReportAttributeConfig> config);
    void SetExecutionContext(IReportAttributeConfig* config) const;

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
    explicit ReportFileChooser(std::function<shell::FileChooserManager*()> files)
        : _files(std::move(files)) {}

    void ChooseReportFile(const std::optional<std::string>& suggestedFileName,
                          std::function<void(platform::RequestPath)> onChosen) override;

private:
    std::function<shell::FileChooserManager*()> _files;
};

// What InstallReportCommands made: the side menu's "Create report" commands (of the model and of the P&ID
// sheets) and the report file chooser, withdrawn when it goes.
class ReportCommandsInstallation {
public:
    // The commands are rows of `commands`, which outlives the installation.
    ReportCommandsInstallation(QWidget* window, ReportDialogServices services, shell::CommandTable& commands);
    ~ReportCommandsInstallation();
    ReportCommandsInstallation(const ReportCommandsInstallation&) = delete;
    ReportCommandsInstallation& operator=(const ReportCommandsInstallation&) = delete;

private:
    shell::CommandTable& _commands;
    std::shared_ptr<ReportFileChooser> _chooser;
};

}  // namespace qzr::output
