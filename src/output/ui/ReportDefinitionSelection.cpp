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
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "model/files/ModelFilePathProvider.h"
#include "output/reports/DefaultReportAttributeConfig.h"
#include "output/reports/ReportCreator.h"
#include "platform/access/IFileDownloader.h"
#include "shell/MenuCommands.h"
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

// The report attribute editor.

ReportAttributesHandler* ReportAttributesHandler::Show(
    std::shared_ptr<IReportAttributeConfig> config,
    std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk, QWidget* parent) {
    return new ReportAttributesHandler(std::move(config), std::move(onOk), parent);
}

ReportAttributesHandler::ReportAttributesHandler(
    std::shared_ptr<IReportAttributeConfig> config,
    std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk, QWidget* parent)
    : QObject(parent), _config(std::move(config)), _onOk(std::move(onOk)) {
    attributes::DragHandlerBase handler;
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
        new attributes::AttributeListEditor(TermPrefix, "TXT_ReportAttributes", std::move(handler), parent);
    _editor->setObjectName("ReportAttributesEditor");
    // The handler lives as long as its editor.
    setParent(_editor);

    auto* scope = new QGroupBox(Term(std::string(TermPrefix) + "TXT_ChooseExportElements"), _editor);
    auto* scopeLayout = new QHBoxLayout(scope);
    _all = new QRadioButton(Term(std::string(TermPrefix) + "TXT_All"), scope);
    _selection = new QRadioButton(Term(std::string(TermPrefix) + "TXT_Selected"), scope);
    _visible = new QRadioButton(Term(std::string(TermPrefix) + "TXT_Visible"), scope);
    _all->setObjectName("TargetModeAll");
    _selection->setObjectName("TargetModeSelection");
    _visible->setObjectName("TargetModeVisible");
    auto* group = new QButtonGroup(scope);
    for (auto* toggle : {_selection, _visible, _all}) {
        group->addButton(toggle);
        scopeLayout->addWidget(toggle);
    }
    _includeSketchData = new QCheckBox(Term("Prefabs/Report/TXT_IncludeSketchData"), _editor);
    _includeSketchData->setObjectName("IncludeSketchData");
    _reportInfo = new QLabel(_editor);
    _reportInfo->setObjectName("ReportInfo");
    _reportInfo->setWordWrap(true);
    if (auto* layout = qobject_cast<QVBoxLayout*>(_editor->layout())) {
        layout->insertWidget(0, _reportInfo);
        layout->insertWidget(2, scope);
        layout->insertWidget(3, _includeSketchData);
    }

    const auto& definition = _config->Definition();
    if (definition) {
        const std::string description = definition->Description.value_or("");
        _reportInfo->setText(
            QString::fromStdString(definition->Name() + (description.empty() ? "" : ": " + description)));
        _includeSketchData->setChecked(definition->IncludeSketchElements);
    }
    _config->InitialiseScope();
    QRadioButton* on = nullptr;
    switch (_config->Scope()) {
        case ReportTarget::Type::Selected:
            on = _selection;
            break;
        case ReportTarget::Type::Visible:
            on = _visible;
            break;
        case ReportTarget::Type::All:
            on = _all;
            break;
        default:
            break;
    }
    connect(_all, &QRadioButton::toggled, this, &ReportAttributesHandler::OnTargetModeSetTargetAll);
    connect(_selection, &QRadioButton::toggled, this,
            &ReportAttributesHandler::OnTargetModeSetTargetSelected);
    connect(_visible, &QRadioButton::toggled, this, &ReportAttributesHandler::OnTargetModeSetTargetVisible);
    if (on) {
        if (definition && definition->InitialScope != ReportTarget::Type::Unknown) {
            on->setText(on->text() + "*");
        }
        on->setChecked(true);
    }
    _editor->show();
}

void ReportAttributesHandler::OnTargetModeSetTargetAll(bool on) {
    if (on) {
        _config->SetScope(ReportTarget::Type::All);
    }
}

void ReportAttributesHandler::OnTargetModeSetTargetSelected(bool on) {
    if (on) {
        _config->SetScope(ReportTarget::Type::Selected);
    }
}

void ReportAttributesHandler::OnTargetModeSetTargetVisible(bool on) {
    if (on) {
        _config->SetScope(ReportTarget::Type::Visible);
    }
}

void ReportAttributesHandler::Ok(const std::vector<std::string>& keys) {
    if (const auto& definition = _config->Definition()) {
        definition->IncludeSketchElements = _includeSketchData->isChecked();
    }
    // Changeable attribute keys fall away when sketch elements were switched off.
    const auto available = _config->AvailableKeys();
    const std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> known(
        available.begin(), available.end());
    std::vector<std::string> active;
    for (const auto& key : keys) {
        if (known.contains(key)) {
            active.push_back(key);
        }
    }
    _config->SetActiveKeys(active);
    if (_onOk) {
        _onOk(_config);
    }
}

// The report definition selection.

QPointer<ReportAttributesHandler>& ReportDefinitionSelectionHandler::LastEditor() {
    static QPointer<ReportAttributesHandler> editor;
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
        if (row >= 0 && static_cast<std::size_t>(row) < _definitions.size()) {
            OnDefinitionSelected(_definitions[static_cast<std::size_t>(row)]);
        }
    });
    resize(460, 420);

    // The package's definitions, loaded once.
    auto* downloaders = _services.Downloaders ? _services.Downloaders() : nullptr;
    const auto* paths = _services.Paths ? _services.Paths() : nullptr;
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
    if (!_config && _services.Configurations) {
        _config = (*_services.Configurations)[_attributeSource];
    }
    return _config;
}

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
    for (const auto& key : definition->Attributes) {
        if (known.contains(key)) {
            active.push_back(key);
        }
    }
    config->SetActiveKeys(active);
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
        item->setSizeHint(row->sizeHint());
        _items->setItemWidget(item, row);
    }
}

void ReportDefinitionSelectionHandler::OnDefinitionSelected(std::shared_ptr<ReportDefinition> definition) {
    SetSelectedDefinition(definition);
    auto config = ReportAttributeConfig();
    close();
    if (_services.SwitchToReportTab && _services.SwitchToReportTab(definition->Name())) {
        return;
    }
    if (_services.Creator && config) {
        _services.Creator->CreateDefaultReport(config);
    }
}

void ReportDefinitionSelectionHandler::OnCustomiseClicked(std::shared_ptr<ReportDefinition> definition) {
    SetSelectedDefinition(definition);
    if (_services.SwitchToReportTab && _services.SwitchToReportTab(definition->Name())) {
        close();
        return;
    }
    ShowReportAttributesEditor(ReportAttributeConfig());
}

void ReportDefinitionSelectionHandler::OnSaveClicked(std::shared_ptr<ReportDefinition> definition) {
    SetSelectedDefinition(definition);
    auto config = ReportAttributeConfig();
    close();
    if (_services.Creator && config) {
        _services.Creator->CreateExcelReport(config);
    }
}

void ReportDefinitionSelectionHandler::OnNewClicked() {
    if (!_services.Configurations) {
        return;
    }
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
    if (_attributeSource != model::AttributeSource::Default) {
        throw base::ArgumentOutOfRangeError("AttributeSource");
    }
    ReportCreator* creator = _services.Creator;
    LastEditor() = ReportAttributesHandler::Show(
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
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    if (!files) {
        core::Logger().LogError("A report file cannot be chosen: there is no file chooser");
        return;
    }
    files->Show(
        shell::OpenSaveEnum::Save, "xlsx|csv",
        shell::FileChooserManager::PathCallback(
            [onChosen = std::move(onChosen)](platform::RequestPath path) { onChosen(std::move(path)); }),
        {}, suggestedFileName);
}

ReportCommandsInstallation::ReportCommandsInstallation(QWidget* window, ReportDialogServices services)
    : _chooser(std::make_shared<ReportFileChooser>()) {
    core::InstanceLocator::RegisterInstance<IReportFileChooser>(_chooser, false);
    shell::MenuCommands::Set(interaction::UIID::CreateReport, [window = QPointer<QWidget>(window), services] {
        ReportDefinitionSelectionHandler::Show(model::AttributeSource::Default, services, window);
    });
}

ReportCommandsInstallation::~ReportCommandsInstallation() {
    shell::MenuCommands::Remove(interaction::UIID::CreateReport);
    core::InstanceLocator::UnregisterInstance<IReportFileChooser>(_chooser.get());
}

std::unique_ptr<ReportCommandsInstallation> InstallReportCommands(QWidget* window) {
    using core::InstanceLocator;
    ReportDialogServices services;
    services.Creator = InstanceLocator::Resolve<ReportCreator>();
    services.Configurations = InstanceLocator::Resolve<ReportAttributesPersistenceManager>();
    services.Downloaders = [] { return InstanceLocator::Resolve<platform::IFileDownloaderFactory>(); };
    services.Paths = []() -> const model::ModelFilePathProvider* {
        return InstanceLocator::Resolve<model::ModelFilePathProvider>();
    };
    services.SwitchToReportTab = [](const std::string& name) {
        auto* tabs = shell::TabButtonController::Instance();
        const shell::TabInfo tab(shell::TabViewType::Report, name);
        if (!tabs || !tabs->IsTabOpen(tab)) {
            return false;
        }
        tabs->SwitchTo(tab);
        return true;
    };
    return std::make_unique<ReportCommandsInstallation>(window, std::move(services));
}

}  // namespace qzr::output
