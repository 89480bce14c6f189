#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/Errors.h"
#include "engine/Application.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/TestClock.h"

namespace qzr::engine {
namespace {

using Log = std::vector<std::string>;

// Writes every lifecycle call as "<object>.<call>" and runs an optional action on Update.
class Recorder : public Component {
public:
    explicit Recorder(Log& log) : _log(log) {}
    std::function<void()> onUpdate;
    std::function<void()> onStart;

protected:
    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write("OnEnable"); }
    void Start() override {
        Write("Start");
        if (onStart) {
            onStart();
        }
    }
    void Update() override {
        Write("Update");
        if (onUpdate) {
            onUpdate();
        }
    }
    void LateUpdate() override { Write("LateUpdate"); }
    void OnDisable() override { Write("OnDisable"); }
    void OnDestroy() override { Write("OnDestroy"); }

private:
    void Write(const char* call) { _log.push_back(name() + "." + call); }
    Log& _log;
};

class Other : public Component {};

// Components with only one of the two frame calls, or only their own Start.
class UpdateOnly : public Component {
public:
    explicit UpdateOnly(Log& log) : _log(log) {}

protected:
    void Update() override { _log.push_back(name() + ".Update"); }

private:
    Log& _log;
};

class LateOnly : public Component {
public:
    explicit LateOnly(Log& log) : _log(log) {}

protected:
    void Start() override { _log.push_back(name() + ".Start"); }
    void LateUpdate() override { _log.push_back(name() + ".LateUpdate"); }

private:
    Log& _log;
};

// A class below one with an Update of its own keeps it.
class UpdateOnlyBelow final : public UpdateOnly {
public:
    using UpdateOnly::UpdateOnly;
};

class SceneTest : public ::testing::Test {
protected:
    void Frame() {
        clock.Advance(0.1);
        Application::Frame(nullptr);
    }
    Log TakeLog() {
        Log taken;
        taken.swap(log);
        return taken;
    }

    // Declared first so that it outlives the scene, whose teardown still writes to it.
    Log log;
    testing::TestClock clock;
    Scene scene;
};

TEST_F(SceneTest, LifecycleRunsInEngineOrder) {
    SceneObject* a = SceneObject::Create("A");
    Recorder* ra = a->AddComponent<Recorder>(log);
    // Awake and OnEnable run at once on an active object; Start waits for the frame.
    EXPECT_EQ(TakeLog(), (Log{"A.Awake", "A.OnEnable"}));

    SceneObject* hidden = SceneObject::Create("H");
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>(log);
    SceneObject* off = SceneObject::Create("D");
    off->SetActive(false);
    off->AddComponent<Recorder>(log)->setEnabled(false);
    off->SetActive(true);
    // A disabled component still wakes; one on an inactive object waits for activation.
    EXPECT_EQ(TakeLog(), (Log{"D.Awake"}));

    SceneObject* b = nullptr;
    ra->onUpdate = [&] {
        if (b == nullptr) {
            b = SceneObject::Create("B");
            b->AddComponent<Recorder>(log);
        }
    };
    Frame();
    // B, added during A's Update, gets no calls but Awake/OnEnable until the next frame.
    EXPECT_EQ(TakeLog(), (Log{"A.Start", "A.Update", "B.Awake", "B.OnEnable", "A.LateUpdate"}));

    Frame();
    EXPECT_EQ(TakeLog(), (Log{"B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));

    hidden->SetActive(true);
    EXPECT_EQ(TakeLog(), (Log{"H.Awake", "H.OnEnable"}));
    a->SetActive(false);
    EXPECT_EQ(TakeLog(), (Log{"A.OnDisable"}));
    Frame();
    // Calls go in the order the components were added, whatever the order of activation.
    EXPECT_EQ(TakeLog(), (Log{"H.Start", "H.Update", "B.Update", "H.LateUpdate", "B.LateUpdate"}));

    // Destroying during Update: no further calls this frame, teardown at the end of the frame.
    ra->onUpdate = nullptr;
    const Ref<SceneObject> bRef(b);
    ra->onUpdate = [&] { Destroy(bRef.Get()); };
    a->SetActive(true);
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"A.OnEnable", "A.Update", "H.Update", "A.LateUpdate", "H.LateUpdate",
                              "B.OnDisable", "B.OnDestroy"}));
    // Only objects that woke get OnDestroy; a disabled one gets no OnDisable.
    off->AddComponent<Other>();
    Destroy(off);
    Frame();
    Log last = TakeLog();
    EXPECT_EQ(last.back(), "D.OnDestroy");
    EXPECT_EQ(std::count(last.begin(), last.end(), "D.OnDisable"), 0);
}

// The frame phases pass over the components without calls of their own; those with calls keep their order
// across frames, destruction, deactivation and components added later.
TEST_F(SceneTest, FramePhasesCallOnlyWhatComponentsHaveInTheOrderAdded) {
    SceneObject* silent = SceneObject::Create("S");
    for (int i = 0; i < 100; ++i) {
        silent->AddComponent<Other>();
    }
    SceneObject* u = SceneObject::Create("U");
    u->AddComponent<UpdateOnly>(log);
    SceneObject* l = SceneObject::Create("L");
    l->AddComponent<LateOnly>(log);
    SceneObject* r = SceneObject::Create("R");
    Recorder* recorder = r->AddComponent<Recorder>(log);
    SceneObject* below = SceneObject::Create("B");
    below->AddComponent<UpdateOnlyBelow>(log);
    TakeLog();
    const Log steady{"U.Update", "R.Update", "B.Update", "L.LateUpdate", "R.LateUpdate"};
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"L.Start", "R.Start", "U.Update", "R.Update", "B.Update", "L.LateUpdate",
                              "R.LateUpdate"}));
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        EXPECT_EQ(TakeLog(), steady) << "frame " << frame;
    }
    // Silent components added later stay out; a disabled one comes back in its place.
    silent->AddComponent<Other>();
    u->SetActive(false);
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"R.Update", "B.Update", "L.LateUpdate", "R.LateUpdate"}));
    u->SetActive(true);
    Frame();
    EXPECT_EQ(TakeLog(), steady);
    // Destroying silent components and a called one leaves the others in order.
    Destroy(silent);
    DestroyImmediate(l);
    SceneObject* added = nullptr;
    recorder->onUpdate = [&] {
        if (added == nullptr) {
            added = SceneObject::Create("N");
            added->AddComponent<UpdateOnly>(log);
        }
    };
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"U.Update", "R.Update", "B.Update", "R.LateUpdate"}));
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"U.Update", "R.Update", "B.Update", "N.Update", "R.LateUpdate"}));
}

TEST_F(SceneTest, DestructionTakesEffectAtTheEndOfTheFrame) {
    SceneObject* parent = SceneObject::Create("Parent");
    SceneObject* child = SceneObject::Create("Child", parent);
    Recorder* childRecorder = child->AddComponent<Recorder>(log);
    Other* other = parent->AddComponent<Other>();
    Ref<SceneObject> parentRef(parent);
    Ref<SceneObject> childRef(child);
    Ref<Recorder> recorderRef(childRecorder);
    Ref<Component> asBase = recorderRef;
    Ref<Other> otherRef(other);
    const core::OwnerToken token = childRecorder->lifetimeToken();

    // Destroying a component alone leaves its object in place.
    Destroy(other);
    EXPECT_TRUE(otherRef);
    EXPECT_TRUE(other->isDestroyed());
    Frame();
    EXPECT_FALSE(otherRef);
    EXPECT_EQ(parent->GetComponent<Other>(), nullptr);
    EXPECT_TRUE(parentRef);

    Destroy(parent);
    Destroy(parent);  // twice is once
    // Still readable and findable until the frame ends, and the subtree counts as destroyed.
    EXPECT_TRUE(childRef);
    EXPECT_TRUE(child->isDestroyed());
    EXPECT_EQ(SceneObject::Find("Parent/Child"), child);
    EXPECT_EQ(scene.objectCount(), 2U);
    TakeLog();
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"Child.OnDisable", "Child.OnDestroy"}));
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(recorderRef);
    EXPECT_FALSE(asBase);
    EXPECT_TRUE(recorderRef == nullptr);
    EXPECT_EQ(recorderRef.Get(), nullptr);
    EXPECT_TRUE(token.expired());
    EXPECT_THROW(recorderRef->enabled(), base::InvalidOperationError);
    EXPECT_EQ(scene.objectCount(), 0U);
    EXPECT_EQ(scene.rootCount(), 0U);
    EXPECT_FALSE(Ref<SceneObject>());
}

TEST_F(SceneTest, DestroyImmediateDuringUpdateSkipsTheVictim) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    SceneObject* c = SceneObject::Create("C");
    Recorder* ra = a->AddComponent<Recorder>(log);
    b->AddComponent<Recorder>(log);
    Recorder* rc = c->AddComponent<Recorder>(log);
    Frame();
    ra->onUpdate = [&] { DestroyImmediate(b); };
    // A component that destroys its own object: the rest of the frame goes on.
    rc->onUpdate = [&] { Destroy(c); };
    TakeLog();
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"A.Update", "B.OnDisable", "B.OnDestroy", "C.Update", "A.LateUpdate",
                              "C.OnDisable", "C.OnDestroy"}));
    ra->onUpdate = nullptr;
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"A.Update", "A.LateUpdate"}));
}

TEST_F(SceneTest, ErrorsInLifecycleCallsAreLoggedAndTheFrameGoesOn) {
    testing::ScopedLogCapture capture;
    SceneObject* a = SceneObject::Create("A");
    Recorder* ra = a->AddComponent<Recorder>(log);
    SceneObject::Create("B")->AddComponent<Recorder>(log);
    ra->onStart = [] { throw std::runtime_error("no model"); };
    ra->onUpdate = [] { throw std::runtime_error("lost"); };
    TakeLog();
    Frame();
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate",
                              "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
    EXPECT_EQ(capture->Count(core::LogLevel::Error, "Start of "), 1);
    EXPECT_EQ(capture->Count(core::LogLevel::Error, "on \"A\" failed: lost"), 2);
}

TEST_F(SceneTest, DontDestroyOnLoadTreesSurviveReset) {
    SceneObject* keep = SceneObject::Create("Keep");
    SceneObject* kept = SceneObject::Create("Kept", SceneObject::Create("Inner", keep));
    kept->AddComponent<Recorder>(log);
    SceneObject* loose = SceneObject::Create("Loose");
    loose->AddComponent<Recorder>(log);
    SceneObject* pending = SceneObject::Create("Pending");
    DontDestroyOnLoad(kept);  // marks its whole tree
    Ref<SceneObject> looseRef(loose);
    Ref<SceneObject> keptRef(kept);
    Destroy(keep);
    Ref<SceneObject> pendingRef(pending);
    TakeLog();

    // A destruction already asked for still happens.
    scene.Reset();
    EXPECT_FALSE(looseRef);
    EXPECT_FALSE(keptRef);
    EXPECT_FALSE(pendingRef);
    EXPECT_EQ(TakeLog(), (Log{"Kept.OnDisable", "Kept.OnDestroy", "Loose.OnDisable", "Loose.OnDestroy"}));

    SceneObject* service = SceneObject::Create("Service");
    SceneObject* child = SceneObject::Create("Child", service);
    DontDestroyOnLoad(service);
    SceneObject::Create("Level");
    scene.Reset();
    ASSERT_EQ(scene.rootCount(), 1U);
    EXPECT_EQ(scene.GetRoot(0), service);
    EXPECT_EQ(service->FindChild("Child"), child);
    scene.Reset();
    EXPECT_EQ(scene.objectCount(), 2U);
}

TEST_F(SceneTest, FindsObjectsByNameAndPath) {
    SceneObject* canvas = SceneObject::Create("Canvas");
    SceneObject* panel = SceneObject::Create("Panel", canvas);
    SceneObject* button = SceneObject::Create("Button", panel);
    SceneObject* other = SceneObject::Create("Other");
    SceneObject* otherPanel = SceneObject::Create("Panel", other);
    SceneObject* hidden = SceneObject::Create("Hidden", panel);
    hidden->SetActive(false);
    SceneObject* deep = SceneObject::Create("Deep", hidden);

    struct Case {
        std::string_view query;
        SceneObject* expected;
    };
    const Case cases[] = {
        {"Canvas", canvas},
        {"Button", button},
        {"Panel", panel},  // the first in hierarchy order
        {"Canvas/Panel/Button", button},
        {"Panel/Button", button},  // the path may start below a root
        {"/Canvas/Panel", panel},
        {"/Panel", nullptr},  // a leading slash means a root
        {"Other/Panel", otherPanel},
        {"Canvas/Button", nullptr},
        {"Hidden", nullptr},  // inactive objects are not found
        {"Panel/Hidden/Deep", nullptr},
        {"Deep", nullptr},
        {"", nullptr},
        {"Canvas/", nullptr},
        {"Canvas//Panel", nullptr},
        {"Nothing", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SceneObject::Find(c.query), c.expected) << c.query;
    }
    // Relative lookups include inactive objects.
    EXPECT_EQ(canvas->FindChild("Panel/Hidden/Deep"), deep);
    EXPECT_EQ(canvas->transform().Find("Panel/Button"), &button->transform());
    EXPECT_EQ(canvas->FindChild("Button"), nullptr);
    EXPECT_EQ(canvas->FindChild(""), nullptr);
}

TEST_F(SceneTest, ComponentLookupsWalkTheTree) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* a = SceneObject::Create("A", root);
    SceneObject* b = SceneObject::Create("B", a);
    SceneObject* c = SceneObject::Create("C", root);
    Recorder* onB = b->AddComponent<Recorder>(log);
    Recorder* onC = c->AddComponent<Recorder>(log);
    Other* onRoot = root->AddComponent<Other>();

    EXPECT_EQ(root->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), onB);  // depth first
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{onB, onC}));
    EXPECT_EQ(root->GetComponentsInChildren<Component>().size(), 3U);
    EXPECT_EQ(onB->GetComponentInParent<Other>(), onRoot);
    EXPECT_EQ(onB->GetComponent<Recorder>(), onB);
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), onC);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), onB);
    EXPECT_EQ(scene.FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{onC}));
    EXPECT_EQ(scene.FindObjectOfType<Other>(), onRoot);
}

TEST_F(SceneTest, ReparentingKeepsTheTreeSound) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B", a);
    SceneObject* c = SceneObject::Create("C", b);
    SceneObject* off = SceneObject::Create("Off");
    off->SetActive(false);
    Recorder* rc = c->AddComponent<Recorder>(log);

    EXPECT_THROW(a->SetParent(c), base::InvalidOperationError);
    EXPECT_THROW(a->SetParent(a), base::InvalidOperationError);
    EXPECT_EQ(a->parent(), nullptr);

    TakeLog();
    b->SetParent(off);
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_TRUE(c->activeSelf());
    EXPECT_EQ(TakeLog(), (Log{"C.OnDisable"}));
    b->SetParent(nullptr);
    EXPECT_TRUE(rc->isActiveAndEnabled());
    EXPECT_EQ(TakeLog(), (Log{"C.OnEnable"}));
    EXPECT_EQ(scene.rootObjects(), (std::vector<SceneObject*>{a, off, b}));

    b->SetSiblingIndex(0);
    EXPECT_EQ(scene.rootObjects(), (std::vector<SceneObject*>{b, a, off}));
    a->SetAsLastSibling();
    EXPECT_EQ(scene.rootObjects(), (std::vector<SceneObject*>{b, off, a}));
    EXPECT_EQ(a->GetSiblingIndex(), 2U);
    EXPECT_THROW(a->GetChild(0), base::ArgumentOutOfRangeError);
    EXPECT_THROW(a->setLayer(32), base::ArgumentOutOfRangeError);
}

TEST_F(SceneTest, TeardownCallsMayDestroyCreateAndReparent) {
    SceneObject* a = SceneObject::Create("A");
    SceneObject* b = SceneObject::Create("B");
    SceneObject* c = SceneObject::Create("C", a);
    SceneObject* d = SceneObject::Create("D", a);
    SceneObject* e = SceneObject::Create("E", a);

    // A's teardown asks for B's destruction: it happens in the same frame end.
    class DestroysOther : public Component {
    public:
        SceneObject* other = nullptr;

    protected:
        void OnDestroy() override { Destroy(other); }
    };
    a->AddComponent<DestroysOther>()->other = b;
    b->AddComponent<Recorder>(log);
    // C destroys its dying parent again, D adds a child to it, E tries to escape to the root.
    class Meddler : public Component {
    public:
        std::function<void()> onDisable;

    protected:
        void OnDisable() override { onDisable(); }
    };
    c->AddComponent<Meddler>()->onDisable = [&] { DestroyImmediate(a); };
    d->AddComponent<Meddler>()->onDisable = [&] {
        SceneObject::Create("Late", a)->AddComponent<Recorder>(log);
    };
    e->AddComponent<Meddler>()->onDisable = [&] { e->SetParent(nullptr); };
    Ref<SceneObject> eRef(e);

    testing::ScopedLogCapture capture;
    Destroy(a);
    TakeLog();
    Frame();
    EXPECT_EQ(TakeLog(), (Log{"B.Start", "B.Update", "B.LateUpdate", "Late.Awake", "Late.OnEnable",
                              "Late.OnDisable", "Late.OnDestroy", "B.OnDisable", "B.OnDestroy"}));
    EXPECT_EQ(capture->Count(core::LogLevel::Error, "cannot be moved while its destruction runs"), 1);
    EXPECT_EQ(scene.objectCount(), 0U);
    EXPECT_FALSE(eRef);

    // Before the frame ends, an object may still leave a doomed tree and live on; one moved in goes with it.
    SceneObject* doomed = SceneObject::Create("Doomed");
    SceneObject* leaving = SceneObject::Create("Leaving", doomed);
    Recorder* leavingRecorder = leaving->AddComponent<Recorder>(log);
    SceneObject* joining = SceneObject::Create("Joining");
    Destroy(doomed);
    EXPECT_TRUE(leavingRecorder->isDestroyed());
    leaving->SetParent(nullptr);
    joining->SetParent(doomed);
    EXPECT_FALSE(leaving->isDestroyed());
    EXPECT_FALSE(leavingRecorder->isDestroyed());
    EXPECT_TRUE(joining->isDestroyed());
    Frame();
    EXPECT_EQ(scene.rootObjects(), (std::vector<SceneObject*>{leaving}));
}

}  // namespace
}  // namespace qzr::engine
