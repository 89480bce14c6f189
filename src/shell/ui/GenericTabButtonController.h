#pragma once

// Opens one kind of view in a tab when its message arrives on the message bus, and shows, hides and
// destroys the view as its tab becomes active, inactive or closed.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "core/messages/Event.h"
#include "core/messages/MessageManager.h"
#include "core/messages/MessageType.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "shell/TabInfo.h"

namespace qzr::shell {

struct TabChangedEventArgs;
struct TabClosedEventArgs;

class GenericTabButtonController : public engine::Component {
public:
    GenericTabButtonController(std::string tabButtonKey, core::MessageType messageType,
                               TabViewType tabViewType, QWidget* mainCanvas, std::string viewTemplate);
    ~GenericTabButtonController() override;

    std::string tabButtonKey;
    core::MessageType messageType;
    TabViewType tabViewType;
    QPointer<QWidget> MainCanvas;
    std::string ViewTemplate;
    std::function<void()> TabChanged;
    std::function<void()> TabOpened;
    std::function<void()> TabClosed;

    engine::SceneObject* ViewInstance() const;
    bool IsActive() const { return _isActive; }
    // The view when `name` is this controller's tab, else none.
    engine::SceneObject* GetView(const std::string& name) const;

    void OnOpenView();
    void OnTabChanged(const TabChangedEventArgs& e);
    void OnTabClosed(const TabClosedEventArgs& e);
    void SetCanvasActive(bool active);

protected:
    void Start() override;
    void OnDestroy() override;
    // Makes the view from the template under this controller's object.
    virtual engine::SceneObject* CreateView();

private:
    void Unsubscribe();

    engine::SceneObject* _view = nullptr;
    core::OwnerToken _viewAlive;
    bool _isActive = false;
    bool _initialized = false;
    std::uint64_t _changedToken = 0;
    std::uint64_t _closedToken = 0;
    core::ListenerHandle _message;
};

}  // namespace qzr::shell
