/*
 * Lets the user pick a report definition from a list and either create the report, save it as
 * Excel or edit its attributes first. The dialog loads the definitions, writes the chosen one into
 * an attribute config and hands that config to the report creator or to an attribute editor. The
 * editor changes the same config and returns it through its OK callback. The config is therefore
 * the shared state: it gets its definition, keys, scope and execution context before a report is
 * created from it. The installation at the end ties the dialogs to two commands and publishes the
 * file chooser.
 */
#include "output/ui/ReportDefinitionSelection.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <unordered_set>

#include "attributes/ui/DragConfigManager.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "model/files/ModelFilePathProvider.h"
#include "output/reports/DefaultReportAttributeConfig.h"
#include "output/reports/ReportCreator.h"
#include "output/reports/SorviPidReportAttributeConfig.h"
#include "platform/access/IFileDownloader.h"
#include "shell/CommandTable.h"
#include "shell/TabInfo.h"
#include "shell/Texts.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::output {

namespace {

QString Term(const std::string& key) {
    return QString::fromStdString(shell::Localize(key));
}

}  // namespace

// The report attribute editors.

ReportAttributesHandlerBase::ReportAttributesHandlerBase(
    std::shared_ptr<IReportAttributeConfig> config,
    std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk, QWidget* parent,
    const char* termPrefix, const std::vector<Toggle>& toggles, bool keepAllKeys, bool infoBeforeScope)
    : QObject(parent), _config(std::move(config)), _onOk(std::move(onOk)), _keepAllKeys(keepAllKeys) {
    const std::string prefix = termPrefix;
    attributes::DragHandlerBase handler;
    // The hooks work on the editor they are handed and not on _editor, which is assigned only
    // after the editor's constructor has returned.
    handler.Fill = [this](attributes::AttributeListEditor& editor) {
        editor.AvailableKeys()->Initialise(_config->AvailableKeys());
        editor.SelectedKeys()->Initialise(_config->ActiveKeys());
    };
    handler.Apply = [this](const std::vector<std::string>& keys) { Ok(keys); };
    handler.Reset = [this](attributes::AttributeListEditor& editor) {
        _config->SetActiveKeys({});
        editor.AvailableKeys()->Initialise(_config->AvailableKeys());
        editor.SelectedKeys()->Initialise(_config->ActiveKeys());
    };
    _editor =
        new attributes::AttributeListEditor(termPrefix, "TXT_ReportAttributes", std::move(handler), parent);
    _editor->setObjectName("ReportAttributesEditor");
    // The handler lives as long as its editor.
    setParent(_editor);

    auto* scope = new QGroupBox(Term(prefix + "TXT_ChooseExportElements"), _editor);
    auto* scopeLayout = new QHBoxLayout(scope);
    auto* group = new QButtonGroup(scope);
    for (const Toggle& toggle : toggles) {
        auto* button = new QRadioButton(Term(prefix + toggle.Term), scope);
        button->setObjectName(toggle.Name);
        group->addButton(button);
        scopeLayout->addWidget(button);
        _toggles.emplace_back(toggle.Scope, button);
    }
    _includeSketchData = new QCheckBox(Term("Prefabs/Report/TXT_IncludeSketchData"), _editor);
    _includeSketchData->setObjectName("IncludeSketchData");
    _reportInfo = new QLabel(_editor);
    _reportInfo->setObjectName("ReportInfo");
    _reportInfo->setWordWrap(true);
    // The indexes count items as they stand after each insertion: the info goes to 0 and pushes
    // the editor's first item to 1, then the scope box takes 2 and the sketch box 3, ahead of
    // whatever followed that first item. With another kind of layout the three widgets are not
    // placed.
    if (auto* layout = qobject_cast<QVBoxLayout*>(_editor->layout())) {
        layout->insertWidget(0, _reportInfo);
        layout->insertWidget(2, scope);
        layout->insertWidget(3, _includeSketchData);
    }

    const auto& definition = _config->Definition();
    const auto showDefinition = [&] {
        if (definition) {
            const std::string description = definition->Description.value_or("");
            _reportInfo->setText(
                QString::fromStdString(definition->Name() + (description.empty() ? "" : ": " + description)));
            _includeSketchData->setChecked(definition->IncludeSketchElements);
        }
    };
    // The P&ID editor reads the definition before it settles the scope.
    if (infoBeforeScope) {
        showDefinition();
    }
    _config->InitialiseScope();
    if (!infoBeforeScope) {
        showDefinition();
    }
    for (const auto& [value, button] : _toggles) {
        connect(button, &QRadioButton::toggled, this,
                [this, value = value](bool on) { SetScopeWhenOn(value, on); });
    }
    // The connections already exist here, so checking the button also runs SetScopeWhenOn() and
    // writes the same scope back. A scope without a button leaves all of them unchecked. The star
    // is added when the definition brings an initial scope of its own.
    if (QRadioButton* on = ToggleOf(_config->Scope())) {
        if (definition && definition->InitialScope != ReportTarget::Type::Unknown) {
            on->setText(on->text() + "*");
        }
        on->setChecked(true);
    }
    _editor->show();
}

// Returns null for a scope this editor offers no button for, such as Visible in the P&ID editor.
QRadioButton* ReportAttributesHandlerBase::ToggleOf(ReportTarget::Type scope) const {
    for (const auto& [value, button] : _toggles) {
        if (value == scope) {
            return button;
        }
    }
    return nullptr;
}

// Switching radio buttons emits toggled twice, off for the old one and on for the new one; only
// the on signal may set the scope. The config changes at once, while the keys and the sketch flag
// wait for OK.
void ReportAttributesHandlerBase::SetScopeWhenOn(ReportTarget::Type scope, bool on) {
    if (on) {
        _config->SetScope(scope);
    }
}

void ReportAttributesHandlerBase::Ok(const std::vector<std::string>& keys) {
    // The flag goes into the definition before the available keys are read below, because they
    // depend on it.
    if (const auto& definition = _config->Definition()) {
        definition->IncludeSketchElements = _includeSketchData->isChecked();
    }
    if (_keepAllKeys) {
        _config->SetActiveKeys(keys);
    } else {
        // Changeable attribute keys fall away when sketch elements were switched off.
        const auto available = _config->AvailableKeys();
        const std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> known(
            available.begin(), available.end());
        std::vector<std::string> active;
        // Keeps the order and spelling of the editor's keys. With keys Tag, Size, Note and
        // available tag, NOTE the result is Tag, Note.
        for (const auto& key : keys) {
            if (known.contains(key)) {
                active.push_back(key);
            }
        }
        _config->SetActiveKeys(active);
    }
    if (_onOk) {
        _onOk(_config);
    }
}

ReportAttributesHandler* ReportAttributesHandler::Show(
    std::shared_ptr<IReportAttributeConfig> config,
    std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk, QWidget* parent) {
    static const std::vector<Toggle> toggles{
        {"TargetModeSelection", "TXT_Selected", ReportTarget::Type::Selected},
        {"TargetModeVisible", "TXT_Visible", ReportTarget::Type::Visible},
        {"TargetModeAll", "TXT_All", ReportTarget::Type::All}};
    // The two flags at the end: keys that are not available are dropped on OK, and the definition
    // is shown after the scope has been initialised.
    return new ReportAttributesHandler(std::move(config), std::move(onOk), parent, TermPrefix, toggles, false,
                                       false);
}

SorviPidReportAttributesHandler* SorviPidReportAttributesHandler::Show(
    std::shared_ptr<IReportAttributeConfig> config,
    std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk, QWidget* parent) {
    static const std::vector<Toggle> toggles{
        {"TargetModeSelection", "TXT_SelectionInCurrentPid", ReportTarget::Type::Selected},
        {"TargetModeCurrentPid", "TXT_AllElementsInCurrentPid", ReportTarget::Type::CurrentDrawing},
        {"TargetModeAllOpen", "TXT_AllElementsFromAllOpenPids", ReportTarget::Type::AllOpen},
        {"TargetModeAll", "TXT_AllElements", ReportTarget::Type::All}};
    // Here both flags are set: OK takes the keys exactly as the editor gives them, and the
    // definition is read before InitialiseScope() runs.
    return new SorviPidReportAttributesHandler(std::move(config), std::move(onOk), parent, TermPrefix,
                                               toggles, true, true);
}

ReportAttributesHandlerBase* ShowReportAttributes(
    std::shared_ptr<IReportAttributeConfig> config,
    std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk, QWidget* parent) {
    if (!config) {
        return nullptr;
    }
    // The source is read before the config is moved into the matching editor. Other sources have
    // no editor and yield null, just as a missing config does.
    switch (config->AttributeSource()) {
        case model::AttributeSource::Default:
            return ReportAttributesHandler::Show(std::move(config), std::move(onOk), parent);
        case model::AttributeSource::SorviPid:
            return ShowSorviPidReportAttributes(std::move(config), std::move(onOk), parent);
        default:
            return nullptr;
    }
}

SorviPidReportAttributesHandler* ShowSorviPidReportAttributes(
    std::shared_ptr<IReportAttributeConfig> config,
    std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk, QWidget* parent) {
    return SorviPidReportAttributesHandler::Show(std::move(config), std::move(onOk), parent);
}

// The report definition selection.

QPointer<ReportAttributesHandlerBase>& ReportDefinitionSelectionHandler::LastEditor() {
    // One weak pointer for the whole program: it holds the editor opened last from this dialog and
    // turns null once that editor is destroyed.
    static QPointer<ReportAttributesHandlerBase> editor;
    return editor;
}

ReportDefinitionSelectionHandler* ReportDefinitionSelectionHandler::Show(
    model::AttributeSource attributeSource, ReportDialogServices services, QWidget* parent) {
    auto* dialog = new ReportDefinitionSelectionHandler(attributeSource, std::move(services), parent);
    dialog->show();
    return dialog;
}

ReportDefinitionSelectionHandler::ReportDefinitionSelectionHandler(model::AttributeSource attributeSource,
                                                                   ReportDialogServices services,
                                                                   QWidget* parent)
    : QDialog(parent),
      _attributeSource(attributeSource),
      _services(std::move(services)),
      _items(new QListWidget(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("ReportDefinitionSelection");
    setWindowTitle(Term(std::string(TermPrefix) + "TXT_ReportDefinitionSelection"));
    _items->setObjectName("FileItemsContainer");
    auto* newButton = new QPushButton(Term(std::string(TermPrefix) + "TXT_New"), this);
    newButton->setObjectName("NewButton");
    auto* cancel = new QPushButton(Term(std::string(TermPrefix) + "TXT_Cancel"), this);
    cancel->setObjectName("CancelButton");
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(newButton);
    buttons->addStretch();
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Term(std::string(TermPrefix) + "TXT_AvailableReportDefinitions"), this));
    layout->addWidget(_items);
    layout->addLayout(buttons);
    connect(newButton, &QPushButton::clicked, this, &ReportDefinitionSelectionHandler::OnNewClicked);
    connect(cancel, &QPushButton::clicked, this, &ReportDefinitionSelectionHandler::OnCancelClicked);
    connect(_items, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int row = _items->row(item);
        // Rows stand in the same order as _definitions, so the row number is the index; the check
        // keeps out -1, which row() gives for an unknown item, and a row past the end.
        if (row >= 0 && static_cast<std::size_t>(row) < _definitions.size()) {
            OnDefinitionSelected(_definitions[static_cast<std::size_t>(row)]);
        }
    });
    resize(460, 420);

    // The package's definitions, loaded once.
    auto* downloaders = _services.Downloaders ? _services.Downloaders() : nullptr;
    const auto* paths = _services.Paths ? _services.Paths() : nullptr;
    // Without downloaders or paths the list just stays empty; New does not need them.
    if (downloaders && paths) {
        try {
            _loading = core::ExecutionController::StartRoutine(ReportDefinitionWorkbook::LoadDefinitions(
                *downloaders, ReportDefinitionWorkbook::Files(attributeSource, *paths),
                [this](ReportDefinitions definitions) { SetDefinitions(std::move(definitions)); }));
        } catch (const std::exception& error) {
            core::Logger().LogError(std::string("The report definitions cannot be loaded: ") + error.what());
        }
    }
}

ReportDefinitionSelectionHandler::~ReportDefinitionSelectionHandler() {
    // The loading reports into this dialog.
    core::ExecutionController::StopRoutine(_loading);
}

std::shared_ptr<IReportAttributeConfig> ReportDefinitionSelectionHandler::ReportAttributeConfig() {
    // Fetched once and then kept, so later calls return the config that SetSelectedDefinition() or
    // OnNewClicked() may have put in its place. Null without Configurations.
    if (!_config && _services.Configurations) {
        _config = (*_services.Configurations)[_attributeSource];
    }
    return _config;
}

// Brings the config in line with the definition: the definition first, then its attributes as
// active keys, then the scope. A null definition just clears the active keys, and without a config
// only the selection is remembered.
void ReportDefinitionSelectionHandler::SetSelectedDefinition(std::shared_ptr<ReportDefinition> definition) {
    _selectedDefinition = definition;
    auto config = ReportAttributeConfig();
    if (!config) {
        return;
    }
    if (!definition) {
        config->SetActiveKeys({});
        return;
    }
    // A config that already carries a definition of another name is not overwritten; a new one
    // takes its place in this dialog, while the same name reuses the config. Configurations cannot
    // be null at this point, since a config comes only from there.
    if (config->Definition() && config->Definition()->Name() != definition->Name()) {
        _config = _services.Configurations->CreateNew(_attributeSource);
        config = _config;
    }
    config->SetDefinition(definition);
    // Attributes the model does not know are dropped.
    std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> known(
        config->ActiveKeys().begin(), config->ActiveKeys().end());
    for (auto& key : config->AvailableKeys()) {
        known.insert(std::move(key));
    }
    std::vector<std::string> active;
    // Known are the keys active so far plus the available ones, compared without regard to case.
    // With Tag active and Name, Size available, a definition listing size, Colour, tag gives size,
    // tag: its own order and spelling, without Colour.
    for (const auto& key : definition->Attributes) {
        if (known.contains(key)) {
            active.push_back(key);
        }
    }
    config->SetActiveKeys(active);
    // Drops the scope left from an earlier use, so that InitialiseScope() starts from Unknown for
    // this definition.
    config->SetScope(ReportTarget::Type::Unknown);
    config->InitialiseScope();
}

void ReportDefinitionSelectionHandler::SetDefinitions(ReportDefinitions definitions) {
    _definitions = std::move(definitions);
    _items->clear();
    for (const auto& definition : _definitions) {
        auto* item = new QListWidgetItem(_items);
        auto* row = new QWidget(_items);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 2, 4, 2);
        const QString name = QString::fromStdString(definition->Name());
        auto* label = new QLabel(name, row);
        layout->addWidget(label, 1);
        const QString tooltip = QString::fromStdString(definition->Description.value_or(""));
        item->setToolTip(tooltip);
        row->setToolTip(tooltip);
        row->setObjectName("Definition_" + name);
        if (definition->CustomisingAllowed) {
            auto* customise = new QPushButton(row);
            customise->setObjectName("CustomiseButton");
            customise->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
            customise->setToolTip(Term("Prefabs/ReportView/TT_CustomiseReportAttributes"));
            connect(customise, &QPushButton::clicked, this,
                    [this, definition] { OnCustomiseClicked(definition); });
            layout->addWidget(customise);
        }
        if (definition->SavingAllowed) {
            auto* save = new QPushButton(row);
            save->setObjectName("SaveButton");
            save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
            save->setToolTip(Term("Prefabs/ReportView/TT_SaveReportToExcelFile"));
            connect(save, &QPushButton::clicked, this, [this, definition] { OnSaveClicked(definition); });
            layout->addWidget(save);
        }
        // The list does not take the height from the embedded widget, so the item is given the
        // row's size hint, after the buttons have been added to it.
        item->setSizeHint(row->sizeHint());
        _items->setItemWidget(item, row);
    }
}

void ReportDefinitionSelectionHandler::SetExecutionContext(IReportAttributeConfig* config) const {
    if (config && _services.SetExecutionContext) {
        _services.SetExecutionContext(*config);
    }
}

// An open tab for this report is brought to the front and nothing new is created; otherwise the
// creator gets the prepared config. The shared pointer is taken by value, so the definition stays
// valid while the dialog closes.
void ReportDefinitionSelectionHandler::OnDefinitionSelected(std::shared_ptr<ReportDefinition> definition) {
    SetSelectedDefinition(definition);
    auto config = ReportAttributeConfig();
    SetExecutionContext(config.get());
    // With WA_DeleteOnClose the deletion is deferred to the event loop, so the members used below
    // are still there.
    close();
    if (_services.SwitchToReportTab && _services.SwitchToReportTab(definition->Name())) {
        return;
    }
    if (_services.Creator && config) {
        _services.Creator->CreateDefaultReport(config);
    }
}

// The dialog closes here only when a tab of that name is already open; otherwise
// ShowReportAttributesEditor() closes it after opening the editor, and leaves it open if there is
// no config.
void ReportDefinitionSelectionHandler::OnCustomiseClicked(std::shared_ptr<ReportDefinition> definition) {
    SetSelectedDefinition(definition);
    SetExecutionContext(ReportAttributeConfig().get());
    if (_services.SwitchToReportTab && _services.SwitchToReportTab(definition->Name())) {
        close();
        return;
    }
    ShowReportAttributesEditor(ReportAttributeConfig());
}

void ReportDefinitionSelectionHandler::OnSaveClicked(std::shared_ptr<ReportDefinition> definition) {
    SetSelectedDefinition(definition);
    auto config = ReportAttributeConfig();
    SetExecutionContext(config.get());
    close();
    if (_services.Creator && config) {
        _services.Creator->CreateExcelReport(config);
    }
}

void ReportDefinitionSelectionHandler::OnNewClicked() {
    if (!_services.Configurations) {
        return;
    }
    // Starts from a new config with a default-constructed definition, which also becomes the
    // dialog's config. The execution context is set later, in ShowReportAttributesEditor().
    auto config = _services.Configurations->CreateNew(_attributeSource);
    config->SetDefinition(std::make_shared<ReportDefinition>());
    _config = config;
    ShowReportAttributesEditor(config);
}

void ReportDefinitionSelectionHandler::OnCancelClicked() {
    close();
}

void ReportDefinitionSelectionHandler::ShowReportAttributesEditor(
    std::shared_ptr<IReportAttributeConfig> config) {
    if (!config) {
        return;
    }
    if (_attributeSource != model::AttributeSource::Default &&
        _attributeSource != model::AttributeSource::SorviPid) {
        throw base::ArgumentOutOfRangeError("AttributeSource");
    }
    SetExecutionContext(config.get());
    // Copied out because the OK callback can run after this dialog is gone and must not capture
    // it.
    ReportCreator* creator = _services.Creator;
    // The editor's parent is the dialog's parent, since a child of the dialog would be destroyed
    // together with it a moment later.
    LastEditor() = output::ShowReportAttributes(
        std::move(config),
        [creator](std::shared_ptr<IReportAttributeConfig> edited) {
            if (creator) {
                creator->CreateDefaultReport(std::move(edited));
            }
        },
        parentWidget());
    close();
}

// The file chooser and the commands.

void ReportFileChooser::ChooseReportFile(const std::optional<std::string>& suggestedFileName,
                                         std::function<void(platform::RequestPath)> onChosen) {
    // onChosen is not called when there is no chooser, when a dialog is already open or when
    // Show() throws, so a caller must not count on an answer.
    shell::FileChooserManager* files = _files ? _files() : nullptr;
    if (!files) {
        core::Logger().LogError("A report file cannot be chosen: there is no file chooser");
        return;
    }
    // A second Save… while the dialog is open brings that dialog to the front; it answers the first.
    if (files->BringOpenDialogForward()) {
        return;
    }
    try {
        files->Show(
            shell::OpenSaveEnum::Save, "xlsx|csv",
            shell::FileChooserManager::PathCallback(
                [onChosen = std::move(onChosen)](platform::RequestPath path) { onChosen(std::move(path)); }),
            {}, suggestedFileName, false, true);
    } catch (const base::InvalidOperationError& error) {
        // Another file dialog is open: it keeps the user's attention.
        core::Logger().LogWarning(error.what());
    }
}

// The handlers keep their own copies of the services, so the dialogs can be opened for as long as
// the rows exist. The window is held weakly; once it is destroyed, a dialog opens without a
// parent. Registering the chooser lets other code find it through the locator.
ReportCommandsInstallation::ReportCommandsInstallation(QWidget* window, ReportDialogServices services,
                                                       shell::CommandTable& commands)
    : _commands(commands), _chooser(std::make_shared<ReportFileChooser>(services.FileChooser)) {
    core::InstanceLocator::RegisterInstance<IReportFileChooser>(_chooser, false);
    _commands.Set(interaction::UIID::CreateReport, [window = QPointer<QWidget>(window), services] {
        ReportDefinitionSelectionHandler::Show(model::AttributeSource::Default, services, window);
    });
    _commands.Set(
        interaction::UIID::ConfigureSorviPidReportAttributes, [window = QPointer<QWidget>(window), services] {
            ReportDefinitionSelectionHandler::Show(model::AttributeSource::SorviPid, services, window);
        });
}

// Undoes the constructor's registrations. The chooser is unregistered by its own pointer while
// _chooser still holds it.
ReportCommandsInstallation::~ReportCommandsInstallation() {
    _commands.Remove(interaction::UIID::CreateReport);
    _commands.Remove(interaction::UIID::ConfigureSorviPidReportAttributes);
    core::InstanceLocator::UnregisterInstance<IReportFileChooser>(_chooser.get());
}

}  // namespace qzr::output
