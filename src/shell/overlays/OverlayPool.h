#pragma once

// The store of reusable overlay objects of one kind: a component on the kind's container object, which
// holds the overlays' scene objects as its children. Overlays taken out are made active by their users;
// given back they are reset and wait, inactive, under the container, or are destroyed when the store is
// full. The container and its store are made again in a scene that lacks them.

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "core/services/ObjectPool.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace qzr::shell {

template <class T>
class OverlayPool : public engine::Component {
public:
    using CreateAction = std::function<T*(engine::SceneObject& container)>;
    using ResetAction = std::function<void(T&)>;

    OverlayPool(std::size_t maximum, CreateAction create, ResetAction reset)
        : _create(std::move(create)),
          _pool(
              maximum,
              [reset = std::move(reset)](engine::Ref<T>& item) {
                  if (T* target = item.Get()) {
                      reset(*target);
                  }
              },
              [this] { return engine::Ref<T>(_create(sceneObject())); }) {}

    // The store under the container of that name, made with it when the scene has none.
    static OverlayPool& Of(const std::string& containerName, std::size_t maximum, CreateAction create,
                           ResetAction reset) {
        static engine::Ref<OverlayPool> current;
        if (!current || current->isDestroyed()) {
            engine::SceneObject* container = engine::SceneObject::Create(containerName);
            current = container->AddComponent<OverlayPool>(maximum, std::move(create), std::move(reset));
        }
        return *current;
    }

    // A stored overlay, or a new one under the container.
    T* Take() {
        while (true) {
            engine::Ref<T> item = _pool.New();
            if (T* target = item.Get(); target != nullptr && !target->isDestroyed()) {
                return target;
            }
        }
    }

    // Keeps the overlay for reuse, or destroys its object when the store is full.
    void Give(T* item) {
        if (item == nullptr) {
            return;
        }
        if (!_pool.Store(engine::Ref<T>(item))) {
            engine::Destroy(&item->sceneObject());
        }
    }

    std::size_t Count() const { return _pool.Count(); }

private:
    CreateAction _create;
    core::ObjectPool<engine::Ref<T>> _pool;
};

}  // namespace qzr::shell
