#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qzr::engine {

class Scene;

enum class LoadSceneMode {
    // The scene replaces everything in the current scene except the trees kept with DontDestroyOnLoad.
    Single,
    // The scene's objects join those already there.
    Additive,
};

// Loads the program's scenes. A scene is a builder registered under a number and a name that makes the
// scene's objects in the current scene; Awake and OnEnable of everything it makes run once the builder
// has finished, so a component may find its siblings and children when it wakes.
//
// Loading takes effect at once: in single mode the objects of the scene before are freed (with OnDisable
// and OnDestroy) before the builder runs, so a caller that lives in that scene must not touch its own
// objects after the call.
class SceneLoader {
public:
    using Builder = std::function<void(Scene& scene)>;

    // The main view, which replaces the start screen once a model is chosen.
    static constexpr int kMainViewScene = 1;
    static constexpr const char* kMainViewSceneName = "MainView";
    // The scenes of the tab views, loaded in this order into the main view.
    static constexpr int kFirstTabScene = 4;
    static constexpr int kLastTabScene = 17;

    // A number or name already taken, a negative number or an empty name is an argument error.
    static void Register(int number, std::string name, Builder builder);
    // Returns false when no scene has that number.
    static bool Unregister(int number);
    static bool Contains(int number);
    static bool Contains(std::string_view name);
    static void Clear();

    // An unknown number or name is a key-not-found error. An error of the builder is passed on; what it
    // made until then stays.
    static void LoadScene(int number, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);

    // Loads the main view as the single scene, replacing the start screen.
    static void LoadMainView();
    // Loads the tab-view scenes, numbers 4 to 17 in that order, additively. A number with no scene
    // registered is skipped with a warning; a scene whose builder fails is logged and the others still load.
    static void LoadTabScenesAdditive();
};

}  // namespace qzr::engine
