#include "output/ui/ReportTabController.h"

#include <QEvent>

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/selection/Selection.h"
#include "model/render/ColorControllers.h"
#include "output/reports/ReportCreator.h"
#include "output/reports/ReportResultProcessors.h"
#include "output/ui/ReportDefinitionSelection.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::output {

namespace {

// Shows a regenerated report in its view, then yields once. The action is the routine's own copy: the
// routine may outlive the processor that made it.
core::Routine ShowRegenerated(ReportViewServices::ResultAction done,
                              std::shared_ptr<ReportGeneratorResult> result) {
    done(std::move(result));
    co_yield nullptr;
}

// Keeps the report canvas over the whole view as the view is resized.
class CanvasFitter final : public QObject {
public:
    CanvasFitter(QWidget* view, QWidget* canvas) : QObject(canvas), _canvas(canvas) {
        view->installEventFilter(this);
        canvas->setGeometry(view->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && _canvas != nullptr) {
            _canvas->setGeometry(static_cast<QWidget*>(watched)->rect());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> _canvas;
};

}  // namespace

ReportViewsController::~ReportViewsController() {
    for (const auto& view : _views) {
        delete view.data();
    }
}

ReportView* ReportViewsController::CreateView() {
    auto* view = new ReportView(_services, _canvas);
    view->setObjectName(QString::fromStdString(view->DisplayName()));
    view->hide();
    // Every view fills the canvas.
    if (_canvas != nullptr) {
        new CanvasFitter(_canvas, view);
    }
    _views.emplace_back(view);
    _current = view;
    return view;
}

ReportView* ReportViewsController::Find(const shell::TabInfo& tab) const {
    const auto found = std::find_if(_views.begin(), _views.end(), [&](const QPointer<ReportView>& view) {
        return view != nullptr && view->GetTabInfo().Equals(tab);
    });
    return found == _views.end() ? nullptr : found->data();
}

void ReportViewsController::SwitchTo(const shell::TabInfo& tab) {
    ReportView* view = Find(tab);
    if (view == nullptr) {
        core::Logger().LogError(std::string(shell::kTabInfoText) + " not found!");
        return;
    }
    if (_current != nullptr && _current != view) {
        _current->Deactivate();
    }
    _current = view;
    view->Activate();
}

void ReportViewsController::Remove(const shell::TabInfo& tab) {
    ReportView* view = Find(tab);
    if (view == nullptr) {
        return;
    }
    std::erase_if(_views, [view](const QPointer<ReportView>& v) { return v == view || v == nullptr; });
    OnRemoveViewInternal(*view);
    if (_current == view) {
        _current = nullptr;
    }
    delete view;
}

ReportTabController::ReportTabController(QWidget* view, ReportViewServices services)
    : _view(view), _services(std::move(services)) {
    if (_view != nullptr) {
        _canvas = new QWidget(_view);
        _canvas->setObjectName("ReportCanvas");
        new CanvasFitter(_view, _canvas);
        _views = std::make_unique<ReportViewsController>(_canvas, _services);
    }
    SetActive(false);
}

ReportTabController::~ReportTabController() {
    core::InstanceLocator::UnregisterInstance<ReportTabController>(this);
    core::InstanceLocator::UnregisterInstance<IReportTabController>(this);
    if (_initialized && shell::TabButtonController::Instance() == _tabs) {
        _tabs->OnTabChanged.Unsubscribe(_changed);
        _tabs->OnTabClosed.Unsubscribe(_closed);
    }
    _views.reset();
    delete _canvas.data();
}

bool ReportTabController::Initialize() {
    shell::TabButtonController* tabs = shell::TabButtonController::Instance();
    if (tabs == nullptr || !_views) {
        return false;
    }
    if (_initialized && tabs == _tabs) {
        return true;
    }
    _tabs = tabs;
    _initialized = true;
    _changed = tabs->OnTabChanged.Subscribe([this](const shell::TabChangedEventArgs& e) {
        const bool report = e.NewValue != nullptr && e.NewValue->ViewType() == shell::TabViewType::Report;
        SetActive(report);
        if (report && _views->Contains(e.NewValue->TabIdentifier)) {
            _views->SwitchTo(e.NewValue->TabIdentifier);
        }
    });
    _closed = tabs->OnTabClosed.Subscribe([this](const shell::TabClosedEventArgs& e) {
        if (e.Tab != nullptr && _views->Contains(e.Tab->TabIdentifier)) {
            _views->Remove(e.Tab->TabIdentifier);
        }
    });
    return true;
}

void ReportTabController::CreateNewTab(std::shared_ptr<ReportGeneratorResult> result) {
    if (!Initialize()) {
        core::Logger().LogError("The report cannot be shown: the window has no tab bar.");
        return;
    }
    const shell::TabInfo info(shell::TabViewType::Report, result ? result->Name() : "New report");
    // The tab bar keeps one tab per name: a report of an open tab's name replaces what that tab shows.
    if (ReportView* open = _views->Find(info)) {
        open->Init(std::move(result));
        _tabs->SwitchTo(info);
        return;
    }
    ReportView* view = _views->CreateView();
    view->Init(std::move(result));
    _tabs->AddTab(view->GetTabInfo(), true, false);
    _views->SwitchTo(view->GetTabInfo());
    SetActive(_tabs->IsActiveTab(shell::TabViewType::Report));
}

bool ReportTabController::SwitchTo(const shell::TabInfo& tabInfo) {
    if (!Initialize() || !_views->Contains(tabInfo)) {
        return false;
    }
    _tabs->SwitchTo(tabInfo);
    return true;
}

void ReportTabController::SetActive(bool active) {
    if (_canvas != nullptr) {
        _canvas->setEnabled(active);
        _canvas->setVisible(active);
        if (active) {
            _canvas->raise();
        }
    }
}

std::unique_ptr<ReportTabController> InstallReportTab(QWidget& view, ReportViewServices services) {
    auto tabs = std::make_unique<ReportTabController>(&view, std::move(services));
    core::InstanceLocator::RegisterInstance<ReportTabController>(tabs.get(), true);
    core::InstanceLocator::MarkLongLived<ReportTabController>();
    core::InstanceLocator::RegisterInstance<IReportTabController>(tabs.get(), true);
    core::InstanceLocator::MarkLongLived<IReportTabController>();
    return tabs;
}

std::unique_ptr<ReportTabController> InstallReportTab(QWidget& view, interaction::Selection* selection,
                                                      interaction::CameraFittingController* fitting) {
    using core::InstanceLocator;
    ReportViewServices services;
    services.HighlightObjects = [](const ReportViewServices::Uids& uids) {
        if (auto* background = InstanceLocator::Resolve<model::render::BackgroundColorController>()) {
            background->SetHighlight(uids);
        }
    };
    services.ShowInModel = [selection, fitting](const ReportViewServices::Uids& uids) {
        if (auto* tabs = shell::TabButtonController::Instance()) {
            tabs->SwitchTo3DTab();
        }
        if (selection != nullptr) {
            selection->SetSelection(std::span<const model::elements::ElementIdentifier>(uids),
                                    interaction::SelectOperation::Exclusive);
        }
        if (fitting != nullptr) {
            fitting->FitObjects(uids, false);
        }
    };
    // The P&ID viewer of the open package.
    services.SelectPidObjects = [](const ReportViewServices::Uids& uids) {
        if (auto* sheets = InstanceLocator::Resolve<pid::SorviPidController>()) {
            sheets->SelectObjects(uids);
        }
    };
    services.ShowPidObjects = [](const ReportViewServices::Uids& uids) {
        auto* sheets = InstanceLocator::Resolve<pid::SorviPidController>();
        if (sheets != nullptr && sheets->ViewLoadManager() != nullptr) {
            sheets->ViewLoadManager()->SelectObjectsAndOpenPid(uids, true);
        }
    };
    services.ShowInformation = [](const std::string& text) {
        if (auto* boxes = InstanceLocator::Resolve<platform::IMessageBoxService>()) {
            boxes->ShowMessage(text, "", {});
        }
    };
    // The report creator of the open model.
    services.SaveReport = [](std::shared_ptr<ReportGeneratorResult> result) {
        if (auto* creator = InstanceLocator::Resolve<ReportCreator>()) {
            creator->SaveExistingReport(std::move(result));
        }
    };
    services.Regenerate = [](std::shared_ptr<IReportAttributeConfig> config,
                             ReportViewServices::ResultAction done) {
        auto* creator = InstanceLocator::Resolve<ReportCreator>();
        if (creator == nullptr) {
            return;
        }
        creator->CreateReport(std::move(config),
                              std::make_shared<DefaultReportResultProcessor>(
                                  [done = std::move(done)](std::shared_ptr<ReportGeneratorResult> result) {
                                      return ShowRegenerated(done, std::move(result));
                                  }));
    };
    services.Customise = [window = QPointer<QWidget>(view.window())](
                             std::shared_ptr<IReportAttributeConfig> config,
                             std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk) {
        ShowReportAttributes(std::move(config), std::move(onOk), window);
    };
    return InstallReportTab(view, std::move(services));
}

}  // namespace qzr::output
