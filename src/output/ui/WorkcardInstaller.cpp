/*
 * Adds a hidden dock to the main window, offers or withdraws the command that opens it as a GUI
 * state flag changes, and ties the panel inside to colouring, attributes and reports. Each opening
 * builds a new WorkcardViewController from the repository's lines and a set of callbacks, which
 * look up the program's services at the moment they are called. The report definitions are loaded
 * by a routine started after the panel is built; it fills a list that the callbacks share, so
 * report names are not found before it has finished. The installation object holds the command,
 * the routine and the state subscription together.
 */
#include "output/ui/WorkcardInstaller.h"

#include <QAbstractButton>
#include <QDockWidget>
#include <QMainWindow>

#include <algorithm>
#include <unordered_set>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CustomAttributeColorController.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/panel/LinkHandler.h"
#include "base/Ascii.h"
#include "core/jobs/ExecutionController.h"
#include "core/messages/Lifetime.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/camera/CameraFittingController.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/render/ColorControllers.h"
#include "model/render/MeshController.h"
#include "output/reports/DefaultReportAttributeConfig.h"
#include "output/reports/ReportCreator.h"
#include "output/reports/ReportDefinitionWorkbook.h"
#include "output/ui/ImageLoader.h"
#include "output/ui/WorkcardViewController.h"
#include "platform/IBrowserClientServices.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/CommandTable.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::output {

namespace {

using core::InstanceLocator;

// Gives null when there is no repository manager, so callers test the result before they use it.
std::shared_ptr<attributes::CustomAttributeStore> Store(model::AttributeSource source) {
    auto* stores = InstanceLocator::Resolve<attributes::CustomAttributeRepositoryManager>();
    return stores != nullptr ? (*stores)[source] : nullptr;
}

// The open package's pictures, found when a loader asks.
ImageLoader::Services PictureServices() {
    ImageLoader::Services pictures;
    pictures.Paths = []() -> const model::ModelFilePathProvider* {
        return InstanceLocator::Resolve<model::ModelFilePathProvider>();
    };
    pictures.Downloaders = [] { return InstanceLocator::Resolve<platform::IFileDownloaderFactory>(); };
    pictures.Executor = [] { return InstanceLocator::Resolve<core::ExecutionController>(); };
    return pictures;
}

// The callbacks capture at most the source, by value. They therefore stay usable after this
// function returns, and none keeps a service pointer from one call to the next.
WorkcardViewController::Services PanelServices(model::AttributeSource source) {
    WorkcardViewController::Services services;
    // The name must equal the mode exactly, case included. An empty mode, an unknown name and an
    // attribute that is not a ChangeableCustomAttribute all end in Reset, so earlier colouring
    // does not stay behind.
    services.ColorBy = [source](const std::string& colorMode) {
        auto* colors = InstanceLocator::Resolve<attributes::DefaultColorController>();
        if (colors == nullptr) {
            return;
        }
        const auto store = Store(source);
        std::shared_ptr<attributes::ChangeableCustomAttribute> match;
        if (store && !colorMode.empty()) {
            for (const auto& attribute : store->CustomAttributesWithColor()) {
                if (attribute->Definition().Name == colorMode) {
                    match = std::dynamic_pointer_cast<attributes::ChangeableCustomAttribute>(attribute);
                    // The search ends at the first attribute of that name even when the cast gave
                    // null; a later one with the same name is not tried.
                    break;
                }
            }
        }
        if (match) {
            colors->ColorBy(match);
        } else {
            colors->Reset();
        }
    };
    // Keeps the requested order and drops keys the repository does not know: asked for {B, X, A}
    // with {A, B} known, it sets {B, A}. If nothing matches, or the repository gives no key list,
    // an empty list is still set.
    services.SetPriorityAttributes = [source](const std::vector<std::string>& keys) {
        auto* manager = InstanceLocator::Resolve<attributes::AttributeKeyManager>();
        if (manager == nullptr) {
            return;
        }
        attributes::IAttributeKeyRepository& repository = (*manager)[source];
        const attributes::KeyList known = repository.AllAttributeKeysList();
        std::vector<std::string> priority;
        for (const std::string& key : keys) {
            if (known && std::find(known->begin(), known->end(), key) != known->end()) {
                priority.push_back(key);
            }
        }
        repository.SetPriorityAttributes(priority);
    };
    // An absent key gives nullopt, which the caller can tell apart from a key whose stored text is
    // empty.
    services.Meta = [source](const std::string& key) -> std::optional<std::string> {
        const auto store = Store(source);
        if (!store) {
            return std::nullopt;
        }
        const auto found = store->MetaConfiguration.find(key);
        // The explicit optional is needed because nullopt and a plain string have no common type
        // for the conditional.
        return found == store->MetaConfiguration.end() ? std::nullopt
                                                       : std::optional<std::string>(found->second);
    };
    services.ChangesetText = [source] {
        return attributes::CustomAttributePersistenceRepository::GetChangesetText(source);
    };
    services.ShowInformation = [](const std::string& text) {
        if (auto* boxes = InstanceLocator::Resolve<platform::IMessageBoxService>()) {
            boxes->ShowMessage(text, "", {});
        }
    };
    services.BrowserClient = [] { return InstanceLocator::Resolve<platform::IBrowserClientServices>(); };
    services.OpenUrl = [](const std::string& url) {
        if (auto* opener = InstanceLocator::Resolve<attributes::IUrlOpener>()) {
            opener->OpenUrl(url);
        }
    };
    services.Pictures = PictureServices();
    return services;
}

// The package's report definitions, read when the panel opens; empty until then.
using Definitions = std::shared_ptr<ReportDefinitions>;

// Letter case is ignored, so "valves" finds "Valves"; the first match wins and null entries are
// skipped. The returned pointer keeps the definition alive even if the list is replaced
// afterwards.
std::shared_ptr<ReportDefinition> FindDefinition(const Definitions& definitions, const std::string& name) {
    for (const auto& definition : *definitions) {
        if (definition && base::Ascii::EqualsIgnoreCase(definition->Name(), name)) {
            return definition;
        }
    }
    return nullptr;
}

// A new configuration of the source for the definition: its attributes that the model offers, in its order.
std::shared_ptr<IReportAttributeConfig> ConfigurationFor(const std::shared_ptr<ReportDefinition>& definition,
                                                         model::AttributeSource source) {
    // The definition must not be null, as it is read below without a test. A null result means
    // that there is no configuration manager.
    auto* configurations = InstanceLocator::Resolve<ReportAttributesPersistenceManager>();
    if (configurations == nullptr) {
        return nullptr;
    }
    std::shared_ptr<IReportAttributeConfig> config = configurations->CreateNew(source);
    const std::vector<std::string> offered = DistinctKeys(config->ActiveKeys(), config->AvailableKeys());
    std::vector<std::string> keys;
    // Walking the definition's attributes rather than the offered keys is what keeps the
    // definition's order: {C, Z, A} against offered {A, B, C} becomes {C, A}.
    for (const std::string& key : definition->Attributes) {
        if (std::find(offered.begin(), offered.end(), key) != offered.end()) {
            keys.push_back(key);
        }
    }
    config->SetActiveKeys(keys);
    config->SetDefinition(definition);
    config->InitialiseScope();
    return config;
}

// Highlights every object of the report, brings the view up to date and fits the camera to them.
core::Routine SelectAllResultRows(std::shared_ptr<ReportGeneratorResult> result, QPointer<QObject> alive,
                                  interaction::CameraFittingController* fitting) {
    // Hands control back once before the rows are read. The parameters are taken by value because
    // the routine goes on after its caller has returned.
    co_yield nullptr;
    std::vector<model::elements::ElementIdentifier> uids;
    if (result && result->Rows()) {
        std::unordered_set<model::elements::ElementIdentifier> seen;
        for (const auto& row : *result->Rows()) {
            for (const auto& uid : row->Uids()) {
                // The set only filters, while the vector keeps the order of first appearance: rows
                // with objects (7, 8) and (8, 9) give 7, 8, 9.
                if (seen.insert(uid).second) {
                    uids.push_back(uid);
                }
            }
        }
    }
    // Without a result or rows the list is empty and is set all the same.
    if (auto* background = InstanceLocator::Resolve<model::render::BackgroundColorController>()) {
        background->SetHighlight(uids);
    }
    model::render::MeshController::ForceUpdate();
    // The QPointer turns null when its object is destroyed, and the raw camera pointer is then
    // left unused. Highlighting does not depend on it.
    if (alive != nullptr && fitting != nullptr) {
        fitting->FitObjects(uids, true);
    }
}

// The callbacks hold the definitions through the shared pointer, so they see a list that is filled
// after they were made. The command table is held by reference and must outlive them.
void AddReportServices(WorkcardViewController::Services& services, const Definitions& definitions,
                       model::AttributeSource source, QPointer<QObject> alive,
                       interaction::CameraFittingController* fitting, shell::CommandTable& commands) {
    // The result tells whether the name is known, not whether a report was made: it is also true
    // when the creator or the configuration is not available.
    services.GoToReport = [definitions, source](const std::string& name) {
        const auto definition = FindDefinition(definitions, name);
        if (!definition) {
            return false;
        }
        // An open report of that name is shown, not generated again.
        const shell::TabInfo tab(shell::TabViewType::Report, definition->Name());
        if (auto* tabs = shell::TabButtonController::Instance(); tabs != nullptr && tabs->IsTabOpen(tab)) {
            tabs->SwitchTo(tab);
            return true;
        }
        auto* creator = InstanceLocator::Resolve<ReportCreator>();
        if (const auto config = ConfigurationFor(definition, source); creator != nullptr && config) {
            creator->CreateDefaultReport(config);
        }
        return true;
    };
    // Unlike GoToReport, this requests a new report even if a tab of that name is open, and
    // returns false when the creator or the configuration is missing.
    services.ShowReportInModel = [definitions, source, alive, fitting](const std::string& name) {
        const auto definition = FindDefinition(definitions, name);
        auto* creator = InstanceLocator::Resolve<ReportCreator>();
        const auto config = definition ? ConfigurationFor(definition, source) : nullptr;
        if (creator == nullptr || !config) {
            return false;
        }
        creator->CreateDefaultReport(config, [alive, fitting](std::shared_ptr<ReportGeneratorResult> result) {
            return SelectAllResultRows(std::move(result), alive, fitting);
        });
        if (auto* tabs = shell::TabButtonController::Instance()) {
            tabs->SwitchTo3DTab();
        }
        return true;
    };
    services.OpenReportSelection = [&commands] { commands.Execute(interaction::UIID::CreateReport); };
}

// The window and the dock may be destroyed before this object, but the command table must outlive
// it, since the destructor still uses it.
class Installation final : public WorkcardPanelInstallation {
public:
    Installation(QMainWindow& window, interaction::CameraFittingController* fitting,
                 shell::CommandTable& commands)
        : _window(&window), _dock(new QDockWidget(&window)), _fitting(fitting), _commands(commands) {
        // Qt's saving and restoring of a main window's layout identifies docks by their object
        // name.
        _dock->setObjectName("WorkcardDock");
        _dock->setWindowTitle(QObject::tr("Work card"));
        _dock->hide();
        window.addDockWidget(Qt::RightDockWidgetArea, _dock);
        // The menu offers the command once a workbook was read, and withdraws it when a package without
        // one opens.
        core::GuiStateHandler::OnGuiStateChanged().Subscribe(
            [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
                if (args.Key == core::ConfigKey::ShowWorkCardButton) {
                    Offer(args.GetNewValue<bool>());
                }
            },
            _lifetime.Token());
        // The subscription reports only later changes, so a flag that was already set has to be
        // applied here once.
        Offer(core::GuiStateHandler::Is(core::ConfigKey::ShowWorkCardButton));
    }
    // The command's handler captures this object and must not remain in the table after it. The
    // dock is left to the window, its parent.
    ~Installation() override {
        core::ExecutionController::StopRoutine(_loading);
        _commands.Remove(interaction::UIID::OpenWorkCardView);
    }

    // Call this only while the dock exists, because the pointer is dereferenced without a test.
    QDockWidget& Dock() override { return *_dock; }

    void Open() override {
        const auto* repository = InstanceLocator::Resolve<WorkcardRepository>();
        if (repository == nullptr || _dock == nullptr) {
            return;
        }
        // A repeated opening starts with a fresh panel. On the first one there is no widget yet,
        // and deleting null does nothing.
        delete _dock->widget();
        const auto source = model::AttributeSource::Default;
        // Each opening gets its own list, so the callbacks of one panel never search the
        // definitions loaded for another.
        auto definitions = std::make_shared<ReportDefinitions>();
        WorkcardViewController::Services services = PanelServices(source);
        AddReportServices(services, definitions, source, _dock.data(), _fitting, _commands);
        _dock->setWidget(new WorkcardViewController(repository->ExcelLines(), std::move(services), _dock));
        LoadDefinitions(definitions, source);
        _dock->show();
        _dock->raise();
    }

private:
    // Reads the package's report definitions into `definitions`, which the panel's commands search.
    void LoadDefinitions(const Definitions& definitions, model::AttributeSource source) {
        // Opening again during a load stops the earlier routine, whose list belongs to the
        // replaced panel.
        core::ExecutionController::StopRoutine(_loading);
        auto* downloaders = InstanceLocator::Resolve<platform::IFileDownloaderFactory>();
        const auto* paths = InstanceLocator::Resolve<model::ModelFilePathProvider>();
        if (downloaders == nullptr || paths == nullptr) {
            return;
        }
        // The assignment replaces the contents of the shared list, not the pointer, which is how
        // the callbacks made earlier come to see the loaded definitions.
        _loading = core::ExecutionController::StartRoutine(ReportDefinitionWorkbook::LoadDefinitions(
            *downloaders, ReportDefinitionWorkbook::Files(source, *paths),
            [definitions](ReportDefinitions loaded) { *definitions = std::move(loaded); }));
    }

    void Offer(bool offered) {
        if (offered) {
            _commands.Set(interaction::UIID::OpenWorkCardView, [this] { Open(); });
            // The menu's button takes the package's icon, when it brings one.
            auto* button =
                _window != nullptr ? _window->findChild<QAbstractButton*>("OpenWorkCardView") : nullptr;
            // The flag can be set more than once, and looking for an existing child by name keeps
            // a second loader from being added. The button, as parent, owns the loader.
            if (button != nullptr &&
                button->findChild<QObject*>("ImageLoader", Qt::FindDirectChildrenOnly) == nullptr) {
                new ImageLoader(button, ImageLoader::ImageIdentifier::WorkcardMenuIcon, PictureServices());
            }
        } else {
            // The package goes: its downloads with it.
            core::ExecutionController::StopRoutine(_loading);
            _commands.Remove(interaction::UIID::OpenWorkCardView);
        }
    }

    QPointer<QMainWindow> _window;
    QPointer<QDockWidget> _dock;
    // May be null; it is tested before the camera is moved.
    interaction::CameraFittingController* _fitting;
    shell::CommandTable& _commands;
    core::RoutineHandle _loading;
    // Declared last and so destroyed first, while the members that the subscribed handler uses
    // still exist.
    core::Lifetime _lifetime;
};

}  // namespace

// The caller owns the result and has to keep it for as long as the command should be offered,
// because destroying it removes the command.
std::unique_ptr<WorkcardPanelInstallation> InstallWorkcardPanel(QMainWindow& window,
                                                                interaction::CameraFittingController* fitting,
                                                                shell::CommandTable& commands) {
    return std::make_unique<Installation>(window, fitting, commands);
}

}  // namespace qzr::output
