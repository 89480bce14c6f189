// The sketch tree on a sketch of 10 000 items (cubes, a tenth of them in 100 containers): filling the
// tree (a root made for the sketch, every item's row at its sorted place, shown in a tree view), and a
// selection change in it (a row clicked in the tree, the 3D selection following). The baseline fills a
// QStandardItemModel with the same names under the same containers and sorts it. Medians in ms. Runs on
// Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <QApplication>
#include <QPushButton>
#include <QStandardItemModel>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MedianTime.h"
#include "OffscreenApplication.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/selection/Selection.h"
#include "model/meshes/MeshCache.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/ui/SketchPanel.h"
#include "sketches/ui/SketchTreeController.h"
#include "sketches/ui/SketchTreeView.h"
#include "sketches/ui/SketchViewsController.h"

namespace {

using namespace qzr;
using sketches::items::SketchItemType;

constexpr int kItems = 10000;
constexpr int kContainers = 100;

QApplication& App() {
    return bench::OffscreenApplication("bench_sketchtree");
}

std::string ItemName(int i) {
    return "Item " + std::to_string((i * 7919) % kItems);
}

}  // namespace

int main() {
    App();
    engine::Scene scene;
    interaction::Selection selection;
    sketches::SketchViewServices services;
    services.Selection = &selection;
    auto* views =
        scene.CreateObject("Views")->AddComponent<sketches::SketchViewsController>(std::move(services));
    sketches::SketchView& view = views->CreateView("Bench", {});
    std::shared_ptr<sketches::SketchView> shared = views->OpenViews().back();
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    sketches::items::SketchItemKit kit{sketches::items::SketchRenderServices{&cache, nullptr},
                                       view.ItemsController()};
    std::vector<sketches::items::SketchItemContainer*> containers;
    for (int c = 0; c < kContainers; ++c) {
        containers.push_back(kit.CreateContainer(view.SceneObject(), "Folder " + std::to_string(c)));
        // The item factories give each item its identity in the program; the kit leaves that to its caller.
        containers.back()->ElementId =
            model::elements::ElementIdentifier(c + 1, model::elements::ElementSource::Sketch);
    }
    std::vector<sketches::items::SketchItem*> items;
    for (int i = 0; i < kItems - kContainers; ++i) {
        auto* box =
            kit.CreateBox(view.SceneObject(), SketchItemType::Cube, {1, 1, 1}, {}, {0.5F, 0.5F, 0.5F, 1});
        box->setName(ItemName(i));
        box->ElementId =
            model::elements::ElementIdentifier(kContainers + i + 1, model::elements::ElementSource::Sketch);
        if (i % 10 == 0) {
            containers[static_cast<std::size_t>(i / 10 % kContainers)]->Add(*box);
        }
        items.push_back(box);
    }

    // Filling: a root for the sketch with every row at its place, shown in a tree view.
    std::unique_ptr<sketches::SketchTreeModel> model;
    sketches::SketchTreeView tree;
    tree.resize(320, 600);
    tree.show();
    const double fill = benchsupport::MedianMicroseconds(
        [&] {
            tree.setModel(nullptr);
            model = std::make_unique<sketches::SketchTreeModel>();
            tree.setModel(model.get());
        },
        [&] {
            model->AddView(shared);
            tree.expandAll();
            QApplication::processEvents();
        },
        5);
    const sketches::SketchTreeFolder* filled = model->Folder(view);
    std::printf("sketch tree: filling with %d items (%zu in the sketch, %d rows at its top): %.2f ms\n",
                kItems, view.ItemsController()->Items().size(),
                filled != nullptr ? static_cast<int>(filled->Children().size()) : 0, fill / 1000.0);

    // The same names under the same containers in a standard item model, sorted once.
    std::unique_ptr<QStandardItemModel> standard;
    const double baseline = benchsupport::MedianMicroseconds(
        [&] {
            tree.setModel(nullptr);
            standard = std::make_unique<QStandardItemModel>();
            tree.setModel(standard.get());
        },
        [&] {
            auto* root = new QStandardItem("Bench");
            std::vector<QStandardItem*> folders;
            for (int c = 0; c < kContainers; ++c) {
                folders.push_back(new QStandardItem(QString::fromStdString("Folder " + std::to_string(c))));
                root->appendRow(folders.back());
            }
            for (int i = 0; i < kItems - kContainers; ++i) {
                auto* row = new QStandardItem(QString::fromStdString(ItemName(i)));
                (i % 10 == 0 ? folders[static_cast<std::size_t>(i / 10 % kContainers)] : root)
                    ->appendRow(row);
            }
            standard->appendRow(root);
            standard->sort(0);
            tree.expandAll();
            QApplication::processEvents();
        },
        5);
    std::printf("baseline: a standard item model with the same rows: %.2f ms\n", baseline / 1000.0);

    // A selection change: a row selected in the tree, the 3D selection following.
    tree.setModel(nullptr);
    QPushButton create, active, restore, remove;
    sketches::SketchTreeController controller(*views, tree, create, active, restore, remove);
    controller.Sync();
    tree.setRowHidden(0, {}, false);
    tree.expandAll();
    std::size_t next = 0;
    const double select = benchsupport::MedianMicroseconds(
        [&] { next = (next + 997) % items.size(); },
        [&] {
            sketches::SketchTreeFolder* folder = controller.Model().Folder(view);
            const QModelIndex row = controller.Model().IndexOf(folder->ItemNode(items[next]->ElementId));
            tree.selectionModel()->select(row,
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            tree.scrollTo(row);
            QApplication::processEvents();
        },
        21);
    std::printf("sketch tree: a selection change among %d items: %.3f ms (3D selection: %d objects)\n",
                kItems, select / 1000.0, selection.SelectedObjectsCount());
    return 0;
}
