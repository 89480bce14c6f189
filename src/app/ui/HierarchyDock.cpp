#include "app/ui/HierarchyDock.h"

#include <QAction>
#include <QDockWidget>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>

#include <set>

#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "engine/ui/EngineView.h"
#include "model/files/DocumentLinkCache.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/SorviPidRepository.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/MenuLayout.h"
#include "trees/hierarchy/AttributeTree.h"
#include "trees/ui/ModelHierarchyView.h"
#include "trees/ui/TreeBar.h"

namespace qzr::app {

namespace {

using Texts = shell::ScriptLocalization::Trees_ModelHierarchy;

std::string NameOf(const model::SerializationModel::DrawingElement& drawing) {
    if (drawing.DisplayName && !drawing.DisplayName->empty()) {
        return *drawing.DisplayName;
    }
    return drawing.OriginalOrCurrentFileName();
}

std::vector<std::string> Names(
    const std::vector<std::shared_ptr<model::SerializationModel::DrawingElement>>& list) {
    std::vector<std::string> names;
    for (const auto& drawing : list) {
        if (drawing) {
            names.push_back(NameOf(*drawing));
        }
    }
    return names;
}

std::vector<trees::HierarchySideList> SideLists() {
    std::vector<trees::HierarchySideList> lists;
    lists.push_back({QString::fromStdString(Texts::TXT_Drawings()),
                     [] {
                         auto* drawings = core::InstanceLocator::Resolve<pid::DrawingRepository>();
                         return drawings ? Names(drawings->GetDrawings()) : std::vector<std::string>();
                     },
                     nullptr, std::nullopt, nullptr});
    lists.push_back({QString::fromStdString(Texts::TXT_PidSheets()),
                     [] {
                         auto* sheets = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
                         return sheets ? Names(sheets->GetAllDrawings()) : std::vector<std::string>();
                     },
                     [](int index) {
                         auto* sheets = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
                         auto* controller = pid::SorviPidController::Instance();
                         if (sheets == nullptr || controller == nullptr) {
                             return;
                         }
                         const auto all = sheets->GetAllDrawings();
                         if (index >= 0 && static_cast<std::size_t>(index) < all.size()) {
                             controller->ViewLoadManager()->OpenPid(all[static_cast<std::size_t>(index)],
                                                                    nullptr, std::nullopt);
                         }
                     },
                     shell::TabViewType::SorviPid,
                     [](const shell::TabInfo& tab) {
                         auto* sheets = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
                         if (sheets == nullptr || !tab.DrawingElement) {
                             return -1;
                         }
                         const auto all = sheets->GetAllDrawings();
                         for (std::size_t i = 0; i < all.size(); ++i) {
                             if (all[i] && (all[i] == tab.DrawingElement ||
                                            NameOf(*all[i]) == NameOf(*tab.DrawingElement))) {
                                 return static_cast<int>(i);
                             }
                         }
                         return -1;
                     }});
    lists.push_back({QString::fromStdString(Texts::TXT_Documents()),
                     [] {
                         std::vector<std::string> names;
                         auto* caches = core::InstanceLocator::Resolve<model::DocumentLinkCacheManager>();
                         if (caches == nullptr) {
                             return names;
                         }
                         std::set<std::string> seen;
                         for (const auto& link :
                              (*caches)[model::AttributeSource::Default].GetData(false).Links) {
                             const std::string name = link.Name.value_or(link.OriginalUrl.value_or(""));
                             if (!name.empty() && seen.insert(name).second) {
                                 names.push_back(name);
                             }
                         }
                         return names;
                     },
                     nullptr, std::nullopt, nullptr});
    return lists;
}

// The tree bar over the view: the path of the shown element; its moves expand the hierarchy panel.
void AddTreeBar(QMainWindow& window, trees::AttributeTree& tree, trees::ModelHierarchyView& panel) {
    auto* toolbar = window.findChild<QToolBar*>("TreeBarToolBar");
    if (toolbar == nullptr) {
        toolbar = new QToolBar(&window);
        toolbar->setObjectName("TreeBarToolBar");
        toolbar->setMovable(false);
        window.addToolBar(Qt::TopToolBarArea, toolbar);
    }
    for (QAction* old : toolbar->actions()) {
        toolbar->removeAction(old);
    }
    for (auto* old : toolbar->findChildren<trees::TreeBar*>()) {
        old->deleteLater();
    }
    auto* bar = new trees::TreeBar(tree, SideLists(), toolbar);
    toolbar->addWidget(bar);
    // Menu containers over the view keep clear of the bar.
    shell::SetMenuTreeBar(toolbar);
    // The bar is the hub of the moves: the panel expands to what the bar is asked to show.
    panel.SetFollowsSelection(false);
    bar->OnExpandToNode.Subscribe(
        [panel = QPointer<trees::ModelHierarchyView>(&panel)](const trees::TreeBarItem& node) {
            if (panel && node.Type == trees::TreeBarItem::Kind::Model &&
                node.Node.NodeType == trees::AttributeNodeType::Element) {
                panel->ExpandTo(node.Node);
            }
        });
}

}  // namespace

void AddHierarchyDock(QMainWindow& window, engine::EngineView& view) {
    // The start-up registers the tree when the package opens, which may come after the window; a package
    // opened after one that failed brings a new tree, and the panel of the old one goes with it.
    core::InitializationObserver::Observe<trees::AttributeTree>(
        [window = QPointer<QMainWindow>(&window),
         view = QPointer<engine::EngineView>(&view)](trees::AttributeTree* tree) {
            if (!window || !view) {
                return;
            }
            auto* dock = window->findChild<QDockWidget*>("ModelHierarchyDock");
            if (dock == nullptr) {
                dock = new QDockWidget(QString::fromStdString(Texts::TXT_Title()), window);
                dock->setObjectName("ModelHierarchyDock");
                window->addDockWidget(Qt::LeftDockWidgetArea, dock);
                // Like the search panel it waits until asked for, so the view keeps its width: Ctrl+H
                // shows and hides it (and the dock's own close button hides it).
                dock->hide();
                auto* toggle = dock->toggleViewAction();
                toggle->setObjectName("ShowModelHierarchy");
                toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
                toggle->setShortcutContext(Qt::WindowShortcut);
                window->addAction(toggle);
            }
            if (QWidget* old = dock->widget()) {
                old->deleteLater();
            }
            auto* panel = new trees::ModelHierarchyView(*tree, SideLists(), dock);
            dock->setWidget(panel);
            dock->setEnabled(true);
            AddTreeBar(*window, *tree, *panel);
            // The panel reads its tree only while that tree is the registered one.
            QObject::connect(view, &engine::EngineView::frameFinished, panel, [panel, dock, tree, window] {
                const bool current = core::InstanceLocator::Resolve<trees::AttributeTree>() == tree;
                dock->setEnabled(current);
                if (current) {
                    panel->Synchronize();
                    // The tab strip starts with the first frame; the bar follows it from then on.
                    if (auto* bar = window->findChild<trees::TreeBar*>("TreeBar")) {
                        bar->WatchTabs();
                    }
                }
            });
        });
}

}  // namespace qzr::app
