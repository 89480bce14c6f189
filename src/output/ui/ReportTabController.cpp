/*
 * Keeps one report view per report tab and shows the view that belongs to the active tab.
 * ReportTabController owns a canvas laid over the given widget and listens to the tab bar;
 * ReportViewsController holds the views on that canvas and finds them by tab info. Opening a
 * report creates or reuses a view, while later switching and closing arrive as tab bar events.
 * Initialize must succeed before the tab bar is used, so the public calls run it themselves.
 */
#include "output/ui/ReportTabController.h"

#include <QEvent>

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "output/ui/ReportDefinitionSelection.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::output {

namespace {

// Keeps the report canvas over the whole view as the view is resized.
class CanvasFitter final : public QObject {
public:
    // A child of the widget it fits, so Qt deletes it along with that widget and no one needs to
    // keep the pointer.
    CanvasFitter(QWidget* view, QWidget* canvas) : QObject(canvas), _canvas(canvas) {
        view->installEventFilter(this);
        canvas->setGeometry(view->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && _canvas != nullptr) {
            _canvas->setGeometry(static_cast<QWidget*>(watched)->rect());
        }
        // The event is passed on, so the watched widget still handles its own resize.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> _canvas;
};

}  // namespace

ReportViewsController::~ReportViewsController() {
    for (const auto& view : _views) {
        // The pointer is null for a view Qt has already deleted with its parent; deleting null
        // does nothing.
        delete view.data();
    }
}

ReportView* ReportViewsController::CreateView() {
    auto* view = new ReportView(_services, _canvas);
    view->setObjectName(QString::fromStdString(view->DisplayName()));
    view->hide();
    // Every view fills the canvas.
    if (_canvas != nullptr) {
        // Here the canvas is the widget watched and the report view the one fitted to it.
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

// The entry leaves the list first, along with entries whose view is already gone.
// OnRemoveViewInternal still gets a live view, and _current is cleared before the delete.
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
    // Without a widget there is neither canvas nor views, and Initialize then returns false.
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
    // The handlers capture this, so they must be unsubscribed, but only if the services still
    // return the same tab bar; otherwise _tabs is not touched.
    if (_initialized && _services.Tabs && _services.Tabs() == _tabs) {
        _tabs->OnTabChanged.Unsubscribe(_changed);
        _tabs->OnTabClosed.Unsubscribe(_closed);
    }
    _views.reset();
    delete _canvas.data();
}

// Can be called repeatedly: for the same tab bar it subscribes only once. False means that there
// is no tab bar yet, and a later call tries again.
bool ReportTabController::Initialize() {
    shell::TabButtonController* tabs = _services.Tabs ? _services.Tabs() : nullptr;
    if (tabs == nullptr || !_views) {
        return false;
    }
    if (_initialized && tabs == _tabs) {
        return true;
    }
    _tabs = tabs;
    _initialized = true;
    _changed = tabs->OnTabChanged.Subscribe([this](const shell::TabChangedEventArgs& e) {
        // No new tab counts as no report, which hides the canvas.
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

// A null result opens under the name "New report".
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
    // The view is created and filled before its tab is added, so a tab change for it finds the
    // view in _views.
    ReportView* view = _views->CreateView();
    view->Init(std::move(result));
    _tabs->AddTab(view->GetTabInfo(), true, false);
    _views->SwitchTo(view->GetTabInfo());
    SetActive(_tabs->IsActiveTab(shell::TabViewType::Report));
}

// Only the tab bar is switched here; the view follows in the OnTabChanged handler.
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
            // Brings the canvas above its sibling widgets.
            _canvas->raise();
        }
    }
}

}  // namespace qzr::output
