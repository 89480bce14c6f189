#include "app/ui/HierarchyDock.h"

#include <QAction>
#include <QDockWidget>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>

#include <algorithm>
#include <functional>

#include "app/OpenPackage.h"
#include "app/Setup.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "engine/ui/EngineView.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/DrawingTree.h"
#include "pid/repositories/PDFRepository.h"
#include "pid/repositories/SorviPidRepository.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/MenuLayout.h"
#include "shell/ui/TermBinding.h"
#include "trees/hierarchy/AttributeTree.h"
#include "trees/ui/ModelHierarchyView.h"
#include "trees/ui/TreeBar.h"
#include "trees/ui/TreePanelInstaller.h"

namespace qzr::app {

namespace {

using Texts = shell::ScriptLocalization::Trees_ModelHierarchy;
using DrawingList = pid::DrawingRepository::DrawingList;

// The rows of a drawing tree, each indented by its depth below the tree's root; a folder ends in "/".
std::vector<std::string> RowTexts(pid::BreadcrumpTree& tree) {
    std::vector<std::string> texts;
    for (const pid::TreeNode* node : tree.Rows()) {
        int depth = 0;
        for (const pid::TreeFolder* up = node->Parent(); up != nullptr && up != &tree.Root();
             up = up->Parent()) {
            ++depth;
        }
        texts.push_back(std::string(static_cast<std::size_t>(depth) * 4, ' ') + node->DisplayName() +
                        (node->IsFolder() ? "/" : ""));
    }
    return texts;
}

// A side list over a drawing tree, built from its repository's entries when the list is first shown.
trees::HierarchySideList TreeList(std::string (*title)(), std::function<DrawingList()> entries,
                                  pid::BreadcrumpTree::Opener opener,
                                  std::optional<shell::TabViewType> tabType) {
    auto tree = std::make_shared<pid::BreadcrumpTree>(title(), std::move(opener));
    auto build = [tree, entries = std::move(entries)]() -> pid::BreadcrumpTree& {
        if (!tree->IsInitialized()) {
            DrawingList list = entries();
            if (!list.empty()) {
                tree->Initialize(list);
            }
        }
        return *tree;
    };
    return {[title] { return QString::fromStdString(title()); }, [build] { return RowTexts(build()); },
            [build](int index) {
                const auto rows = build().Rows();
                if (index >= 0 && static_cast<std::size_t>(index) < rows.size()) {
                    rows[static_cast<std::size_t>(index)]->OnElementClicked();
                }
            },
            tabType,
            [build](const shell::TabInfo& tab) {
                pid::BreadcrumpTree& built = build();
                const pid::TreeElement* leaf =
                    tab.DrawingElement ? built.GetTreeElementForDrawing(tab.DrawingElement) : nullptr;
                const auto rows = built.Rows();
                const auto found = std::find(rows.begin(), rows.end(), leaf);
                return leaf != nullptr && found != rows.end() ? static_cast<int>(found - rows.begin()) : -1;
            }};
}

// `documents` answers the open package's PDF controller, which opens drawings and documents in their tabs.
std::vector<trees::HierarchySideList> SideLists(const OpenPackage& open,
                                                const PdfControllerGetter& documents) {
    std::vector<trees::HierarchySideList> lists;
    lists.push_back(TreeList(
        Texts::TXT_Drawings,
        [open] {
            const Setup* setup = open.Current();
            pid::DrawingRepository* drawings = setup != nullptr ? setup->Pid().Drawings.get() : nullptr;
            return drawings ? drawings->GetDrawings() : DrawingList();
        },
        [documents](const std::shared_ptr<pid::DrawingElement>& drawing) {
            if (auto* pdfs = documents ? documents() : nullptr) {
                pdfs->OpenDrawing(drawing, std::nullopt, nullptr);
            }
        },
        shell::TabViewType::DrawingPdf));
    lists.push_back(TreeList(
        Texts::TXT_PidSheets,
        [open] {
            const Setup* setup = open.Current();
            pid::SorviPidRepository* sheets = setup != nullptr ? setup->Pid().Sheets.get() : nullptr;
            return sheets ? sheets->GetAllDrawings() : DrawingList();
        },
        [open](const std::shared_ptr<pid::DrawingElement>& drawing) {
            const Setup* setup = open.Current();
            if (auto* controller = setup != nullptr ? setup->Pid().Viewer.Get() : nullptr) {
                controller->ViewLoadManager()->OpenPid(drawing, nullptr, std::nullopt);
            }
        },
        shell::TabViewType::SorviPid));
    lists.push_back(TreeList(
        Texts::TXT_Documents,
        [open] {
            const Setup* setup = open.Current();
            pid::PDFRepository* documents = setup != nullptr ? setup->Pid().Documents.get() : nullptr;
            return documents ? documents->GetDrawings() : DrawingList();
        },
        [documents](const std::shared_ptr<pid::DrawingElement>& document) {
            if (auto* pdfs = documents ? documents() : nullptr) {
                pdfs->OpenDocument(document, nullptr);
            }
        },
        shell::TabViewType::DocumentPdf));
    return lists;
}

// The tree bar over the view: the path of the shown element; its moves expand the hierarchy panel.
trees::TreeBar* AddTreeBar(QMainWindow& window, trees::AttributeTree& tree, trees::ModelHierarchyView& panel,
                           interaction::Selection& selection, const OpenPackage& open,
                           const PdfControllerGetter& documents) {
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
    auto* bar = new trees::TreeBar(trees::RegisteredTreePanelServices(), tree, SideLists(open, documents),
                                   selection, toolbar);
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
    return bar;
}

}  // namespace

void AddHierarchyDock(QMainWindow& window, engine::EngineView& view, interaction::Selection& selection,
                      OpenPackage open, PdfControllerGetter documents) {
    // The start-up registers the tree when the package opens, which may come after the window; a package
    // opened after one that failed brings a new tree, and the panel of the old one goes with it.
    core::InitializationObserver::Observe<trees::AttributeTree>(
        [window = QPointer<QMainWindow>(&window), view = QPointer<engine::EngineView>(&view),
         selection = &selection, open = std::move(open),
         documents = std::move(documents)](trees::AttributeTree* tree) {
            if (!window || !view) {
                return;
            }
            auto* dock = window->findChild<QDockWidget*>("ModelHierarchyDock");
            if (dock == nullptr) {
                dock = new QDockWidget(window);
                dock->setObjectName("ModelHierarchyDock");
                shell::BindTerms(
                    dock, [dock] { dock->setWindowTitle(QString::fromStdString(Texts::TXT_Title())); });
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
            auto* panel = new trees::ModelHierarchyView(*tree, SideLists(open, documents), *selection, dock);
            dock->setWidget(panel);
            dock->setEnabled(true);
            // The bar is kept by its pointer: looking it up in the window's widgets on every frame
            // cost a whole walk of the widget tree per frame.
            const QPointer<trees::TreeBar> bar(
                AddTreeBar(*window, *tree, *panel, *selection, open, documents));
            // The panel reads its tree only while that tree is the registered one.
            QObject::connect(view, &engine::EngineView::frameFinished, panel, [panel, dock, tree, bar, open] {
                const Setup* setup = open.Current();
                const bool current = setup != nullptr && setup->Hierarchy().Tree.get() == tree;
                dock->setEnabled(current);
                if (current) {
                    panel->Synchronize();
                    // The tab strip starts with the first frame; the bar follows it from then on.
                    if (bar) {
                        bar->WatchTabs();
                    }
                }
            });
        });
}

}  // namespace qzr::app
