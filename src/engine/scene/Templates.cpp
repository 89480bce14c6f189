#include "engine/scene/Templates.h"

#include <map>

#include "base/Errors.h"
#include "engine/scene/Scene.h"

namespace qzr::engine {

namespace {
std::map<std::string, Templates::Factory, std::less<>>& Registry() {
    static std::map<std::string, Templates::Factory, std::less<>> registry;
    return registry;
}
}  // namespace

void Templates::Register(std::string path, Factory factory) {
    if (!factory) {
        throw base::ArgumentNullError("A template needs a factory.");
    }
    if (Registry().contains(path)) {
        throw base::ArgumentError("A template is already registered under \"" + path + "\".");
    }
    Registry().emplace(std::move(path), std::move(factory));
}

bool Templates::Unregister(std::string_view path) {
    auto& registry = Registry();
    const auto it = registry.find(path);
    if (it == registry.end()) {
        return false;
    }
    registry.erase(it);
    return true;
}

bool Templates::Contains(std::string_view path) {
    return Registry().find(path) != Registry().end();
}

void Templates::Clear() {
    Registry().clear();
}

SceneObject* Templates::Instantiate(std::string_view path, SceneObject* parent) {
    const auto it = Registry().find(path);
    if (it == Registry().end()) {
        throw base::KeyNotFoundError("No template is registered under \"" + std::string(path) + "\".");
    }
    // A copy, so a factory that registers or removes templates does not pull itself from under its feet.
    const Factory factory = it->second;
    Scene& scene = parent != nullptr ? parent->ownerScene() : Scene::current();
    struct Build {
        Scene& scene;
        explicit Build(Scene& s) : scene(s) { scene.BeginBuild(); }
        ~Build() { scene.EndBuild(); }
    } build(scene);
    SceneObject* root = factory(parent);
    if (root == nullptr) {
        throw base::InvalidOperationError("The template \"" + std::string(path) + "\" made no object.");
    }
    if (root->parent() != parent) {
        root->SetParent(parent, false);
    }
    return root;
}

}  // namespace qzr::engine
