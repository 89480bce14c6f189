#pragma once

// The aspects panel of the side menu: one check box per aspect of the model (the named groups of its
// geometry), sorted by name, kept in step with the aspect controller both ways. A click shows or hides
// the aspect in the 3D view; a change made elsewhere (show all, hide all) moves the boxes.

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/messages/Lifetime.h"
#include "core/messages/MessageManager.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Component.h"
#include "shell/ModelSources.h"

class QBoxLayout;
class QWidget;

namespace qzr::model::meshes {
class AspectController;
}

namespace qzr::shell {

class CheckboxButton;

// What the list reaches of the open model, each read when it acts (none while no model is open): its
// aspects and its message bus, which tells of aspects switched elsewhere.
struct AspectListServices {
    std::function<model::meshes::AspectController*()> Aspects;
    MessagesSource Messages;
};

class AspectItem : public QObject {
    Q_OBJECT

public:
    // Makes the entry's check box under `parent` and adds it to `layout`.
    AspectItem(QWidget* parent, QBoxLayout* layout, AspectListServices services);
    ~AspectItem() override;

    void Initialize(const std::string& aspectName, std::int32_t aspectId, bool visible);
    void UpdateCheckstate();
    void AddListeners();
    void RemoveListeners();

    bool IsVisible() const;
    std::int32_t AspectId() const { return _aspectId; }
    // The box goes first when its widget goes (it was made first), so it is watched.
    QPointer<CheckboxButton> Checkbox;

private:
    void OnCheckedChanged(bool state);

    AspectListServices _services;
    // The bus the entry listens on, so that it leaves the one it joined.
    core::MessageManager* _messages = nullptr;
    std::int32_t _aspectId = 0;
    core::Event<bool>::Token _checkToken = 0;
    core::GuiStateHandler::ChangedEvent::Token _stateToken = 0;
    core::ListenerHandle _messageHandle;
    bool _listening = false;
    core::Lifetime _lifetime;
};

class AspectListController : public engine::Component {
public:
    // `listPanel` gets one entry per aspect, in the layout it holds.
    AspectListController(QWidget* listPanel, AspectListServices services);

    bool Initialized() const { return _initialized; }
    const std::vector<QPointer<AspectItem>>& Items() const { return _items; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Fill(model::meshes::AspectController& aspects);

    QPointer<QWidget> _listPanel;
    AspectListServices _services;
    std::vector<QPointer<AspectItem>> _items;
    const model::meshes::AspectController* _filledFor = nullptr;
    bool _initialized = false;
};

}  // namespace qzr::shell
