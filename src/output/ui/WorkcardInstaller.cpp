#include "output/ui/WorkcardInstaller.h"

#include <QDockWidget>
#include <QMainWindow>

#include <algorithm>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CustomAttributeColorController.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/panel/LinkHandler.h"
#include "core/messages/Lifetime.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "output/ui/WorkcardViewController.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/MenuCommands.h"

namespace qzr::output {

namespace {

using core::InstanceLocator;

std::shared_ptr<attributes::CustomAttributeStore> Store(model::AttributeSource source) {
    auto* stores = InstanceLocator::Resolve<attributes::CustomAttributeRepositoryManager>();
    return stores != nullptr ? (*stores)[source] : nullptr;
}

WorkcardViewController::Services PanelServices(model::AttributeSource source) {
    WorkcardViewController::Services services;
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
    services.Meta = [source](const std::string& key) -> std::optional<std::string> {
        const auto store = Store(source);
        if (!store) {
            return std::nullopt;
        }
        const auto found = store->MetaConfiguration.find(key);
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
    services.OpenUrl = [](const std::string& url) {
        if (auto* opener = InstanceLocator::Resolve<attributes::IUrlOpener>()) {
            opener->OpenUrl(url);
        }
    };
    return services;
}

class Installation final : public WorkcardPanelInstallation {
public:
    explicit Installation(QMainWindow& window) : _dock(new QDockWidget(&window)) {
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
        Offer(core::GuiStateHandler::Is(core::ConfigKey::ShowWorkCardButton));
    }
    ~Installation() override { shell::MenuCommands::Remove(interaction::UIID::OpenWorkCardView); }

    QDockWidget& Dock() override { return *_dock; }

    void Open() override {
        const auto* repository = InstanceLocator::Resolve<WorkcardRepository>();
        if (repository == nullptr || _dock == nullptr) {
            return;
        }
        delete _dock->widget();
        _dock->setWidget(new WorkcardViewController(repository->ExcelLines(),
                                                    PanelServices(model::AttributeSource::Default), _dock));
        _dock->show();
        _dock->raise();
    }

private:
    void Offer(bool offered) {
        if (offered) {
            shell::MenuCommands::Set(interaction::UIID::OpenWorkCardView, [this] { Open(); });
        } else {
            shell::MenuCommands::Remove(interaction::UIID::OpenWorkCardView);
        }
    }

    QPointer<QDockWidget> _dock;
    core::Lifetime _lifetime;
};

}  // namespace

std::unique_ptr<WorkcardPanelInstallation> InstallWorkcardPanel(QMainWindow& window) {
    return std::make_unique<Installation>(window);
}

}  // namespace qzr::output
