#include "engine/scene/SceneLoader.h"

#include <exception>
#include <map>
#include <utility>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/scene/Scene.h"

namespace qzr::engine {

namespace {

struct RegisteredScene {
    std::string name;
    SceneLoader::Builder builder;
};

std::map<int, RegisteredScene>& Registry() {
    static std::map<int, RegisteredScene> registry;
    return registry;
}

const RegisteredScene* FindByName(std::string_view name) {
    for (const auto& [number, scene] : Registry()) {
        if (scene.name == name) {
            return &scene;
        }
    }
    return nullptr;
}

void Load(const RegisteredScene& registered, LoadSceneMode mode) {
    // A copy, so a builder that registers or removes scenes does not pull itself from under its feet.
    const SceneLoader::Builder builder = registered.builder;
    Scene& scene = Scene::current();
    if (mode == LoadSceneMode::Single) {
        scene.Reset();
    }
    struct Build {
        Scene& scene;
        explicit Build(Scene& s) : scene(s) { scene.BeginBuild(); }
        ~Build() { scene.EndBuild(); }
    } build(scene);
    builder(scene);
}

}  // namespace

void SceneLoader::Register(int number, std::string name, Builder builder) {
    if (!builder) {
        throw base::ArgumentNullError("A scene needs a builder.");
    }
    if (number < 0) {
        throw base::ArgumentOutOfRangeError("A scene number must not be negative.");
    }
    if (name.empty()) {
        throw base::ArgumentError("A scene needs a name.");
    }
    if (Registry().contains(number)) {
        throw base::ArgumentError("A scene is already registered under the number " + std::to_string(number) +
                                  ".");
    }
    if (FindByName(name) != nullptr) {
        throw base::ArgumentError("A scene is already registered under the name \"" + name + "\".");
    }
    Registry().emplace(number, RegisteredScene{std::move(name), std::move(builder)});
}

bool SceneLoader::Unregister(int number) {
    return Registry().erase(number) > 0;
}

bool SceneLoader::Contains(int number) {
    return Registry().contains(number);
}

bool SceneLoader::Contains(std::string_view name) {
    return FindByName(name) != nullptr;
}

void SceneLoader::Clear() {
    Registry().clear();
}

void SceneLoader::LoadScene(int number, LoadSceneMode mode) {
    const auto it = Registry().find(number);
    if (it == Registry().end()) {
        throw base::KeyNotFoundError("No scene is registered under the number " + std::to_string(number) +
                                     ".");
    }
    Load(it->second, mode);
}

void SceneLoader::LoadScene(std::string_view name, LoadSceneMode mode) {
    const RegisteredScene* scene = FindByName(name);
    if (scene == nullptr) {
        throw base::KeyNotFoundError("No scene is registered under the name \"" + std::string(name) + "\".");
    }
    Load(*scene, mode);
}

void SceneLoader::LoadMainView() {
    LoadScene(kMainViewScene, LoadSceneMode::Single);
}

void SceneLoader::LoadTabScenesAdditive() {
    for (int number = kFirstTabScene; number <= kLastTabScene; ++number) {
        const auto it = Registry().find(number);
        if (it == Registry().end()) {
            core::Logger().LogWarning("Tab scene " + std::to_string(number) +
                                      " is not registered; it is not loaded.");
            continue;
        }
        const std::string name = it->second.name;
        try {
            Load(it->second, LoadSceneMode::Additive);
        } catch (const std::exception& error) {
            core::Logger().LogError("Loading tab scene " + std::to_string(number) + " (" + name +
                                    ") failed: " + error.what());
        }
    }
}

}  // namespace qzr::engine
