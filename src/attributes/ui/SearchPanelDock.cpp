#include "attributes/ui/SearchPanelDock.h"

#include <QAction>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>

#include <exception>
#include <string>
#include <utility>

#include "attributes/ui/SearchPanelController.h"
#include "attributes/ui/SearchTerms.h"
#include "core/logging/IDebugLogger.h"
#include "platform/settings/StoredSettings.h"

namespace qzr::attributes {

SearchPanelInstallation::SearchPanelInstallation(QWidget& window, SearchPanelServices services)
    : _window(window), _dock(new QDockWidget(SearchTerm("RightMenu/Search/TXT_InputPlaceholder"), &window)) {
    _dock->setObjectName("SearchDock");
    platform::StoredSettings* settings = nullptr;
    try {
        settings = &platform::StoredSettings::Current();
    } catch (const std::exception& e) {
        core::Logger().LogWarning(std::string("The search history is not kept: ") + e.what());
    }
    _panel = new SearchPanelController(std::move(services), settings, _dock);
    _dock->setWidget(_panel);
    _dock->hide();
    // The panel may be dragged wider for the results of a search; reset, it shows no results and takes
    // its own width again, with the panels that share its side.
    QObject::connect(_panel, &SearchPanelController::ModeUpdated, _dock, [dock = _dock, panel = _panel] {
        auto* main = qobject_cast<QMainWindow*>(dock->parentWidget());
        const int own = dock->sizeHint().width();
        if (panel->GetMode() == SearchPanelController::Mode::Normal && main != nullptr && dock->isVisible() &&
            !dock->isFloating() && dock->width() > own) {
            main->resizeDocks({dock}, {own}, Qt::Horizontal);
        }
    });
    _show = new QAction(SearchTerm("RightMenu/Search/TXT_SearchPanel"), &window);
    _show->setObjectName("ShowSearchPanel");
    _show->setShortcut(QKeySequence::Find);
    _show->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(_show, &QAction::triggered, _dock, [this] { Show(); });
    window.addAction(_show);
}

SearchPanelInstallation::~SearchPanelInstallation() {
    _window.removeAction(_show);
    delete _show;
}

void SearchPanelInstallation::Show() const {
    _dock->show();
    _dock->raise();
    _panel->Input()->setFocus(Qt::ShortcutFocusReason);
    _panel->Input()->selectAll();
}

}  // namespace qzr::attributes
