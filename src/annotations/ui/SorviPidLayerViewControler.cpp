/*
 * Keeps a list widget in step with the layers of the sheet in front and carries the user's row
 * changes back to them. UpdateList rebuilds the rows in the layer manager's order, so a row number
 * is also the index of its layer, which SelectRow and SetRowVisible rely on. It runs at the start,
 * on a layer change message, after a selection and when the current view differs from the one last
 * listed. The _refreshing flag marks changes made by this code, so that the signals they raise are
 * not taken for the user's.
 */
#include "annotations/ui/SorviPidLayerViewControler.h"

#include <QFont>
#include <QLineEdit>
#include <QListWidget>

#include "core/messages/MessageManager.h"
#include "interaction/camera/ViewRaycast.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLayerItem.h"
#include "pid/sketch/SorviPidLayerManager.h"

namespace qzr::annotations {

using pid::sketch::SketchItemFactory;
using LayerManager = pid::sketch::SorviPidLayerManager;

SorviPidLayerViewControler::SorviPidLayerViewControler(QListWidget* target, QLineEdit* layerName,
                                                       std::function<core::MessageManager*()> messages)
    : Target(target), _layerName(layerName), _messages(std::move(messages)) {
    if (Target) {
        // The list is the connection's context, so the connection ends with the widget; the token
        // covers the opposite order, where the component goes first and the list still sends
        // signals.
        QObject::connect(Target, &QListWidget::currentRowChanged, Target,
                         [this, alive = lifetimeToken()](int row) {
                             if (!alive.expired()) {
                                 SelectRow(row);
                             }
                         });
        // Qt sends itemChanged for a new text, font or colour as well as for the check box, so
        // SetRowVisible has to sort out the calls that change no visibility.
        QObject::connect(Target, &QListWidget::itemChanged, Target,
                         [this, alive = lifetimeToken()](QListWidgetItem* item) {
                             if (!alive.expired() && Target) {
                                 SetRowVisible(Target->row(item), item->checkState() == Qt::Checked);
                             }
                         });
    }
}

pid::sketch::SorviPidLayerManager* SorviPidLayerViewControler::SorviPidLayerManager() const {
    return LayerManager::Current();
}

void SorviPidLayerViewControler::Start() {
    // Without a message bus the list is still filled below and follows a change of sheet through
    // Update, but not a change of layers.
    if (core::MessageManager* messages = _messages ? _messages() : nullptr) {
        messages->Register<bool>(core::MessageType::SorviPidLayerChanged, lifetimeToken(),
                                 [this](const bool&, const core::MessageInfo&) {
                                     if (!_refreshing) {
                                         UpdateList();
                                     }
                                 });
    }
    UpdateList();
}

void SorviPidLayerViewControler::Update() {
    // UpdateList stores the view it lists, so a change of sheet costs one rebuild and not one per
    // frame.
    if (SketchItemFactory::CurrentView() != _shown) {
        UpdateList();
    }
}

void SorviPidLayerViewControler::OnDestroy() {
    DestoryLayerDisplays();
}

void SorviPidLayerViewControler::DestoryLayerDisplays() {
    if (Target) {
        // The earlier value is put back because UpdateList calls this with the flag already set:
        // resetting it to false here would let the signals of the refill through to SelectRow.
        const bool wasRefreshing = _refreshing;
        _refreshing = true;
        Target->clear();
        _refreshing = wasRefreshing;
    }
}

void SorviPidLayerViewControler::UpdateList() {
    _shown = SketchItemFactory::CurrentView();
    if (!Target) {
        return;
    }
    // Set before the first change to the list: clearing, adding and setCurrentRow all raise
    // signals, and setCurrentRow(1) would otherwise enter SelectRow(1), which calls UpdateList
    // again.
    _refreshing = true;
    DestoryLayerDisplays();
    if (auto* manager = LayerManager::GetLayerManager(_shown)) {
        const auto* active = manager->ActiveSorviPidLayer();
        for (const auto* layer : manager->SorviPidLayers()) {
            // Giving the list as parent appends the row and makes the list its owner, so the clear
            // at the next rebuild deletes it.
            auto* entry = new QListWidgetItem(QString::fromStdString(layer->Name()), Target);
            // The row's check box shows and hides the layer's items.
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(layer->Visible() ? Qt::Checked : Qt::Unchecked);
            // A black layer shows in the list's own text colour (its label colour is for dark grounds).
            const auto& c = layer->Color;
            // Only an exact (0, 0, 0) counts as black; (0, 0, 0.1) is still set as the row's
            // colour.
            if (c.r != 0 || c.g != 0 || c.b != 0) {
                entry->setForeground(QColor::fromRgbF(c.r, c.g, c.b));
            }
        }
        // The active layer's row is bold, the others normal.
        InitializationfontStyle();
        const auto layers = manager->SorviPidLayers();
        for (int i = 0; i < static_cast<int>(layers.size()); ++i) {
            if (layers[static_cast<std::size_t>(i)] == active && Target->item(i) != nullptr) {
                QFont bold = Target->item(i)->font();
                bold.setBold(true);
                Target->item(i)->setFont(bold);
                Target->setCurrentRow(i);
            }
        }
    }
    // From here on a change of row or check box counts as the user's again.
    _refreshing = false;
}

void SorviPidLayerViewControler::InitializationfontStyle() {
    if (!Target) {
        return;
    }
    for (int i = 0; i < Target->count(); ++i) {
        QFont normal = Target->item(i)->font();
        normal.setBold(false);
        Target->item(i)->setFont(normal);
    }
}

void SorviPidLayerViewControler::SelectRow(int row) {
    // Qt reports row -1 when the list has no current row, which selects nothing.
    if (_refreshing || row < 0) {
        return;
    }
    auto* manager = SorviPidLayerManager();
    if (manager == nullptr) {
        return;
    }
    const auto layers = manager->SorviPidLayers();
    if (row >= static_cast<int>(layers.size())) {
        return;
    }
    auto* layer = layers[static_cast<std::size_t>(row)];
    layer->IsActive = true;
    manager->SelectedLayerChanged(layer);
    manager->SetActiveSorviPidLayer(layer);
    manager->DisplayActiveLayer(layer);
    if (_layerName) {
        _layerName->setText(QString::fromStdString(layer->Name()));
    }
    // The rebuild moves the bold font and the current row to the layer just made active.
    UpdateList();
}

void SorviPidLayerViewControler::SetRowVisible(int row, bool visible) {
    if (_refreshing || row < 0) {
        return;
    }
    auto* manager = LayerManager::GetLayerManager(_shown);
    if (manager == nullptr) {
        return;
    }
    const auto layers = manager->SorviPidLayers();
    // Stops a signal that leaves the visibility as it is: for a visible layer whose row is
    // checked, true equals true, so no message is sent and no redraw is requested.
    if (row >= static_cast<int>(layers.size()) ||
        layers[static_cast<std::size_t>(row)]->Visible() == visible) {
        return;
    }
    layers[static_cast<std::size_t>(row)]->SetVisible(visible);
    // The list already shows the change: its own refresh would rebuild the row that is reporting it.
    _refreshing = true;
    LayerManager::SendLayerChanged(true);
    _refreshing = false;
    interaction::RequestResponsiveScreenUpdate();
}

}  // namespace qzr::annotations
