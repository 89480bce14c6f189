#pragma once

// The list of the current sheet's layers in the sheet menu's sketch group: one row a layer, in the
// layer manager's order, with a check box that shows and hides the layer's items; the active layer's row
// is bold. A click on a row selects its layer and puts its name into the layer name field. The list is
// rebuilt on every layer change and whenever another sheet comes in front. The rows are the items of
// one Qt list widget rather than a scene object each.

#include <QPointer>

#include <functional>

#include "engine/scene/Component.h"

class QLineEdit;
class QListWidget;

namespace qzr::pid {
class SorviPidView;
}
namespace qzr::pid::sketch {
class SorviPidLayerManager;
}

namespace qzr::core {
class MessageManager;
}

namespace qzr::annotations {

class SorviPidLayerViewControler final : public engine::Component {
public:
    // `target` holds the rows; `layerName` is the field a selected row's name goes into (may be null).
    // `messages`: the message bus (none while there is no model), which tells of changed layers.
    SorviPidLayerViewControler(QListWidget* target, QLineEdit* layerName,
                               std::function<core::MessageManager*()> messages);

    QPointer<QListWidget> Target;

    // The layer manager of the sheet in front, or null.
    pid::sketch::SorviPidLayerManager* SorviPidLayerManager() const;
    // One row for each layer of the sheet in front; none without a sheet.
    void UpdateList();
    void DestoryLayerDisplays();
    // Every row of the list in the normal font (the active layer's row is then made bold).
    void InitializationfontStyle();
    // The row's layer becomes the selected and the active one.
    void SelectRow(int row);
    // Shows or hides the items of the row's layer.
    void SetRowVisible(int row, bool visible);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    QPointer<QLineEdit> _layerName;
    std::function<core::MessageManager*()> _messages;
    pid::SorviPidView* _shown = nullptr;
    bool _refreshing = false;
};

}  // namespace qzr::annotations
