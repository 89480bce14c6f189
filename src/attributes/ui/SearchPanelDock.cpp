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
    // The dock may grow, or be dragged wider, for the results of a search; reset, it gives that width
    // up and is as wide as it was when the search began, with the panels that share its side. Nothing
    // else moves it: the width a user gave it before the search stays, and a reset while no search is
    // shown (the PDF viewer's and the external interface's searches clear the panel first) keeps the 3D
    // view beside it as it is.
    QObject::connect(_panel, &SearchPanelController::ModeUpdated, _dock,
                     [dock = _dock, panel = _panel, searchShown = false, widthBefore = 0]() mutable {
                         const bool shownBefore = searchShown;
                         searchShown = panel->GetMode() != SearchPanelController::Mode::Normal;
                         if (searchShown && !shownBefore) {
                             // A dock hidden or floating then has no width of its own to go back to.
                             widthBefore = dock->isVisible() && !dock->isFloating() ? dock->width() : 0;
                         }
                         auto* main = qobject_cast<QMainWindow*>(dock->parentWidget());
                         if (!shownBefore || searchShown || main == nullptr || !dock->isVisible() ||
                             dock->isFloating() || widthBefore == 0 || dock->width() <= widthBefore) {
                             return;
                         }
                         main->resizeDocks({dock}, {widthBefore}, Qt::Horizontal);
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
