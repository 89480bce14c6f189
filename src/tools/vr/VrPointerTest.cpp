/*
 * Checks the VR pointer and its menus, from single calculations up to a running scene. Dwell
 * progress, crosshair colour, menu pose, view stepping, ring sectors and the standing point are
 * computed from tables of cases. GazeTest hands rays and times straight to ProcessFrame, so
 * seconds of dwell pass without waiting. VrSceneTest steps a scene whose display reads mouse and
 * hand input from fields of the fixture: a test sets a field, runs frames and looks at how the
 * pointer, menus and settings react. Within a test the times must grow from call to call, because
 * a dwell is the difference between sample times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/CoreInstaller.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/InteractionTestSupport.h"
#include "platform/vr/SideBySideVrDisplay.h"
#include "testing/core/CapturingLogger.h"
#include "tools/ToolsInstaller.h"
#include "tools/vr/Pointer.h"
#include "tools/vr/VrContextMenu.h"
#include "tools/vr/VrController.h"
#include "tools/vr/VrInputModule.h"

namespace qzr::tools::vr {
namespace {

using math::types::Color;
using math::types::Ray;
using math::types::Vector2;
using math::types::Vector3;
using Hit = VrInputModule::PointerHit;

// The samples take only the addresses of these two, as two different target objects; the numbers
// in them play no part.
const int kButton = 1;
const int kOther = 2;

// Progress runs from 0 at 0.4 s to 1 at 0.9 s, so a steady dwell of d seconds gives (d - 0.4) /
// 0.5, kept within [0, 1]: 0.65 s gives 0.25 / 0.5 = 0.5. The newest sample decides which object
// and place the older ones are measured against.
TEST(VrDwellTest, TheProgressCountsSteadySamplesOfOneObjectWithinATenthOfTheirDistance) {
    struct Case {
        const char* name;
        std::list<Hit> hits;
        float progress;
    };
    const Vector3 p{0, 0, 10};
    // With another object between, the steady stretch begins at 0.3, so the sample at 0.8 has 0.5
    // s and gives 0.1 / 0.5 = 0.2. After the gap it begins at 0.2, and 0.85 gives 0.65 s, hence
    // 0.5. The tolerance at distance 10 is 1 unit: an offset of 0.9 stays inside, while 1.2 falls
    // outside and leaves the newest sample alone with no dwell.
    const Case cases[] = {
        {"no samples", {}, 0.0F},
        {"newest without a hit", {{p, 10.0F, &kButton, 0.0}, {{}, {}, nullptr, 1.0}}, 0.0F},
        {"0.3 s steady", {{p, 10.0F, &kButton, 0.0}, {p, 10.0F, &kButton, 0.3}}, 0.0F},
        {"0.4 s steady starts the ring", {{p, 10.0F, &kButton, 0.0}, {p, 10.0F, &kButton, 0.4}}, 0.0F},
        {"0.65 s is half way", {{p, 10.0F, &kButton, 0.0}, {p, 10.0F, &kButton, 0.65}}, 0.5F},
        {"0.9 s clicks", {{p, 10.0F, &kButton, 0.0}, {p, 10.0F, &kButton, 0.9}}, 1.0F},
        {"within the tolerance (1 unit at 10)",
         {{Vector3(0.9F, 0, 10), 10.0F, &kButton, 0.0}, {p, 10.0F, &kButton, 0.65}},
         0.5F},
        {"beyond the tolerance restarts",
         {{Vector3(1.2F, 0, 10), 10.0F, &kButton, 0.0}, {p, 10.0F, &kButton, 0.65}},
         0.0F},
        {"another object between: the dwell counts from after it",
         {{p, 10.0F, &kButton, 0.0},
          {p, 10.0F, &kOther, 0.2},
          {p, 10.0F, &kButton, 0.3},
          {p, 10.0F, &kButton, 0.8}},
         0.2F},
        {"a gap with no hit ends the dwell",
         {{p, 10.0F, &kButton, 0.0},
          {{}, {}, nullptr, 0.1},
          {p, 10.0F, &kButton, 0.2},
          {p, 10.0F, &kButton, 0.85}},
         0.5F},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(VrInputModule::DwellProgress(c.hits), c.progress, 1e-4F) << c.name;
    }
}

// The gaze on a panel's button, frame by frame, with the module's own processing.
class GazeTest : public ::testing::Test {
protected:
    // The module gets no camera, controller or raycasts, because Look supplies the ray and the
    // hits itself. The panel stands 4 units ahead of the eye at the origin and reaches 1 unit to
    // either side, with the button over its centre. Look(t, 0) therefore rests on the button and
    // Look(t, 3) passes the panel by.
    void SetUp() override {
        module = engine::SceneObject::Create("EventSystem")
                     ->AddComponent<VrInputModule>(canvas, nullptr, nullptr, nullptr);
        panel = &canvas.Add("Menu");
        panel->Active = true;
        panel->Position = {0, 0, 4};
        panel->Size = {2, 1};
        button = &panel->AddButton("Go", "Go", {-0.5F, -0.25F, 1.0F, 0.5F});
        // A count rather than a flag, so that a second click within one dwell shows up.
        button->OnClick = [this] { ++clicks; };
    }
    // Looks at (x, y) of the panel at time t; x beyond the panel looks at nothing.
    void Look(double t, float x, float y = 0.0F,
              std::optional<VrInputModule::ControllerButton> controller = std::nullopt) {
        // The ray is aimed through the point (x, y, 4) of the panel's plane and normalized, so
        // distances along it are in scene units: straight ahead the hit lies at 4.
        const Ray ray({0, 0, 0}, Vector3(x, y, 4).normalized());
        module->ProcessFrame(t, ray.direction(), canvas.Raycast(ray), std::nullopt, controller);
    }
    engine::Scene scene;
    VrCanvas canvas;
    VrInputModule* module = nullptr;
    VrPanel* panel = nullptr;
    VrButton* button = nullptr;
    int clicks = 0;
};

TEST_F(GazeTest, ADwellPressesAfterFourTenthsAndClicksOnceAtNineTenths) {
    struct Step {
        double t;
        bool pressed;
        int clicks;
    };
    // The dwell starts at 0.0. At 0.5 it is past 0.4 s and presses, 0.85 is still short of 0.9 s,
    // and 0.95 clicks and lets the button up. The steps at 1.5 and 3.0 stay on the button and must
    // add no click, even though by 3.0 the samples up to the click are older than
    // _maxHitLookbackTime.
    const Step steps[] = {{0.0, false, 0},  {0.3, false, 0}, {0.5, true, 0}, {0.85, true, 0},
                          {0.95, false, 1}, {1.5, false, 1}, {3.0, false, 1}};
    for (const Step& s : steps) {
        Look(s.t, 0.0F);
        EXPECT_EQ(button->Pressed, s.pressed) << s.t;
        EXPECT_EQ(clicks, s.clicks) << s.t;
        EXPECT_TRUE(button->Hovered);
    }
    ASSERT_TRUE(module->CurrentHit());
    EXPECT_EQ(module->CurrentHit()->HitType, VrInputModule::HitType::Ui);
    // Away and back: the next dwell clicks again.
    Look(3.1, 3.0F);
    EXPECT_FALSE(module->CurrentHit());
    EXPECT_FALSE(button->Hovered);
    // The new dwell starts at 3.2 and is complete at about 4.1. Adding 0.1 again and again gathers
    // rounding error, so the loop goes one step further to be sure of a sample past 0.9 s.
    for (double t = 3.2; t < 4.3; t += 0.1) {
        Look(t, 0.0F);
    }
    EXPECT_EQ(clicks, 2);
}

TEST_F(GazeTest, TheTextFormNamesTheModuleAndWhatItsPointerEventRestsOnAndPressed) {
    const std::string head = "<b>Pointer Input Module of type: </b>VrInputModule\n";
    struct Step {
        double t;
        float x;
        std::vector<std::string> lines;
    };
    // The first step looks past the panel, so the dwell starts at 0.1. At 0.7 it has lasted 0.6 s
    // and the button is pressed; at 1.1 it has lasted 1.0 s and has clicked, which clears
    // pointerPress while pointerEnter stays on the button.
    const Step steps[] = {
        {0.0, 3.0F, {"<b>pointerEnter</b>: Null", "<b>pointerPress</b>: Null", "<b>distance</b>: none"}},
        {0.1,
         0.0F,
         {"<b>pointerEnter</b>: Go", "<b>pointerPress</b>: Null", "<b>eligibleForClick</b>: False"}},
        {0.7, 0.0F, {"<b>pointerPress</b>: Go", "<b>eligibleForClick</b>: True", "<b>clickCount</b>: 1"}},
        {1.1,
         0.0F,
         {"<b>pointerEnter</b>: Go", "<b>pointerPress</b>: Null", "<b>eligibleForClick</b>: False"}},
    };
    for (const Step& step : steps) {
        Look(step.t, step.x);
        const std::string text = module->ToString();
        // A backward search from position 0 can match only at the very beginning, so this tests
        // for a prefix.
        EXPECT_EQ(text.rfind(head, 0), 0U) << text;
        for (const std::string& line : step.lines) {
            // The line break in front ties the expected text to the start of a line, so it cannot
            // match in the middle of another one.
            EXPECT_NE(text.find("\n" + line), std::string::npos) << step.t << ": " << line << " in\n" << text;
        }
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(*module->CurrentPointerEvent().Distance, 4.0F, 1e-4F);
}

// At 0.6 the dwell has pressed but not clicked. Looking away must drop the press instead of
// completing it, and the sample at 0.9, when the old dwell would have been complete, shows that no
// click was left pending.
TEST_F(GazeTest, LookingFromAPressedButtonToEmptySpaceReleasesWithoutAClick) {
    Look(0.0, 0.0F);
    Look(0.6, 0.0F);
    ASSERT_TRUE(button->Pressed);
    Look(0.7, 3.0F);
    EXPECT_FALSE(button->Pressed);
    EXPECT_EQ(module->PressedButton(), nullptr);
    Look(0.9, 3.0F);
    EXPECT_EQ(clicks, 0);
}

// Passing a ControllerButton at all, even an idle one, takes the dwell out of play, which is why
// five seconds at rest leave the progress at 0. Holding gives 0.5, which presses; the frame of the
// release gives 1, which clicks. In that frame Held is already false and ReleasedThisFrame alone
// carries the click.
TEST_F(GazeTest, WithAHandControllerTheButtonAloneClicks) {
    const VrInputModule::ControllerButton held{true, false};
    const VrInputModule::ControllerButton released{false, true};
    const VrInputModule::ControllerButton idle{false, false};
    Look(0.0, 0.0F, 0.0F, idle);
    Look(5.0, 0.0F, 0.0F, idle);
    EXPECT_EQ(module->CurrentHit()->Progress, 0.0F) << "dwell plays no part";
    Look(5.1, 0.0F, 0.0F, held);
    EXPECT_EQ(module->CurrentHit()->Progress, 0.5F);
    EXPECT_TRUE(button->Pressed);
    Look(5.2, 0.0F, 0.0F, released);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(module->UsesControllerButtons());
}

TEST_F(GazeTest, OnlyHitsOnTheLayersOfTheRaycastMaskCount) {
    // A panel on its own layer stands behind the menu, and the model behind both.
    VrPanel& back = canvas.Add("Back");
    back.Active = true;
    back.Position = {0, 0, 6};
    back.Size = {4, 2};
    back.Layer = 8;
    const VrInputModule::ModelHit model{9.0F, {0, 0, 9}, Vector3::back, {}};
    struct Case {
        std::int32_t mask;
        VrInputModule::HitType type;
        float distance;
    };
    // All layers give the nearest hit, the menu at 4. Bit 8 leaves only the back panel at 6. Bit 0
    // drops both panels and leaves the model at 9, so the menu's default layer must not be
    // ModelLayer. An empty mask leaves nothing.
    const Case cases[] = {
        {-1, VrInputModule::HitType::Ui, 4.0F},
        {1 << 8, VrInputModule::HitType::Ui, 6.0F},
        {1 << VrInputModule::ModelLayer, VrInputModule::HitType::ThreeD, 9.0F},
        {0, VrInputModule::HitType::None, 0.0F},
    };
    double t = 10.0;
    for (const Case& c : cases) {
        module->RaycastLayer = c.mask;
        const Ray ray({0, 0, 0}, Vector3::forward);
        // The mask acts in two places: the canvas filters the panels by its argument, while the
        // model hit is passed in every case and has to be dropped by the module through
        // RaycastLayer. Both must get the same value.
        module->ProcessFrame(t += 0.1, ray.direction(), canvas.Raycast(ray, c.mask), model);
        const auto& hit = module->CurrentHit();
        // Either an absent hit or one of type None counts as nothing, and there is no distance to
        // compare then.
        if (c.type == VrInputModule::HitType::None) {
            EXPECT_TRUE(!hit || hit->HitType == VrInputModule::HitType::None) << c.mask;
            continue;
        }
        ASSERT_TRUE(hit) << c.mask;
        EXPECT_EQ(hit->HitType, c.type) << c.mask;
        EXPECT_NEAR(hit->Distance, c.distance, 1e-4F) << c.mask;
    }
}

TEST(VrPointerTest, TheCrosshairColourFollowsTheDwell) {
    struct Case {
        std::optional<float> progress;
        Color color;
    };
    // No progress at all means the pointer is on nothing and gives red, unlike a progress of 0,
    // which is a hit whose dwell has not begun to count and gives white. Half way, red and green
    // have dropped to 0.5 while blue stays full; a complete dwell is green.
    const Case cases[] = {
        {std::nullopt, {1, 0, 0, 1}}, {0.0F, {1, 1, 1, 1}}, {0.5F, {0.5F, 0.5F, 1, 1}}, {1.0F, {0, 1, 0, 1}}};
    for (const Case& c : cases) {
        const Color got = Pointer::CrosshairColor(c.progress);
        EXPECT_NEAR(got.r, c.color.r, 1e-5F);
        EXPECT_NEAR(got.g, c.color.g, 1e-5F);
        EXPECT_NEAR(got.b, c.color.b, 1e-5F);
    }
}

TEST(VrPointerTest, TheMainMenuHangsSteeplyBelowTheLineOfSightEvenLookingStraightUpOrDown) {
    struct Case {
        const char* name;
        Vector3 forward;
        Vector3 horizontal;
    };
    // Straight up and straight down have no horizontal part to normalize, so the pose has to fall
    // back to a fixed direction, here (0, 0, 1), instead of dividing by zero.
    const Case cases[] = {
        {"ahead", {0, 0, 1}, {0, 0, 1}},
        {"looking down at 30 degrees to the right", Vector3(1, -0.5F, 0).normalized(), {1, 0, 0}},
        {"straight up", {0, 1, 0}, {0, 0, 1}},
        {"straight down", {0, -1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const Pointer::Pose pose = Pointer::MainMenuPose({1, 2, 3}, c.forward);
        // The menu lies 1 down for every 0.4 ahead, about 68 degrees below the horizon. Looking
        // ahead, m is (0, -0.928, 0.371), and at 4.01 units the menu stands about 3.72 below the
        // eye and 1.49 in front. Its forward runs along the same line, away from the eye.
        const Vector3 m = (c.horizontal * 0.4F + Vector3::down).normalized();
        EXPECT_LT(Vector3::Distance(pose.Position, Vector3(1, 2, 3) + m * 4.01F), 1e-4F) << c.name;
        EXPECT_LT(Vector3::Distance(pose.Rotation * Vector3::forward, m), 1e-4F) << c.name;
    }
}

TEST(VrMenusTest, LoadingAViewStepsAndWrapsAndTheListMarksTheCurrentOne) {
    struct Case {
        std::size_t count;
        std::optional<std::ptrdiff_t> current;
        int offset;
        std::optional<std::size_t> next;
    };
    // Stepping wraps at both ends: 2 + 1 of 3 gives 0, and 0 - 1 gives 2. Without a current view
    // either direction starts at 0. A current index of -1 is taken as a number: -1 + 1 gives 0,
    // and -1 - 1 gives -2, which wraps to 1. With no views there is no index to return, whatever
    // the current one says.
    const Case cases[] = {
        {3, 2, 1, 0},
        {3, 0, -1, 2},
        {3, 1, 1, 2},
        {3, std::nullopt, 1, 0},
        {3, std::nullopt, -1, 0},
        {3, -1, 1, 0},
        {3, -1, -1, 1},
        {0, std::nullopt, 1, std::nullopt},
        {0, 0, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VrContextMenu::NextViewIndex(c.count, c.current, c.offset), c.next)
            << c.count << " " << c.current.value_or(99) << " " << c.offset;
    }
    // The arrow takes the place in front of the tab, so the names stay aligned whether marked or
    // not.
    EXPECT_EQ(VrContextMenu::ViewListText({"North", "Pumps"}, std::string("Pumps")),
              "Views:\n\tNorth\n\u2192\tPumps");
    EXPECT_EQ(VrContextMenu::ViewListText({}, std::nullopt), "Views:");
}

TEST(VrMenusTest, RingSectorsHoldThePointsRoundTheCentreBetweenTheirRadiiAndAngles) {
    // Sectors are numbered clockwise from the top, and angles count clockwise from straight up.
    // Four of them span 90 degrees each, centred on their direction: the top one from -45 to 45,
    // the right one from 45 to 135. The top sector thus crosses 0 degrees, where a plain
    // comparison of start and end would fail for one half.
    const RingSector right = RingSector::Ring(4, 0.2F, 0.5F)[1];
    const RingSector top = RingSector::Ring(4, 0.2F, 0.5F)[0];
    const RingSector disc{0.0F, 360.0F, 0.0F, 0.2F};
    struct Case {
        const char* name;
        const RingSector& sector;
        Vector2 point;
        bool inside;
    };
    // The sine and cosine place a point at radius 0.3 and a given angle: 0.87 rad is about 50
    // degrees and lies past the border at 45, 0.7 rad is about 40 and lies before it.
    const Case cases[] = {
        {"right of the centre", right, {0.3F, 0.0F}, true},
        {"right, 50 degrees from straight up", right, {0.3F * std::sin(0.87F), 0.3F * std::cos(0.87F)}, true},
        {"right, 40 degrees from straight up belongs to the top",
         right,
         {0.3F * std::sin(0.7F), 0.3F * std::cos(0.7F)},
         false},
        {"top, just left of straight up (across 0 degrees)", top, {-0.05F, 0.3F}, true},
        {"top, just right of straight up", top, {0.05F, 0.3F}, true},
        {"in the hole", right, {0.1F, 0.0F}, false},
        {"beyond the ring", right, {0.6F, 0.0F}, false},
        {"the disc's centre", disc, {0.0F, 0.0F}, true},
        {"beyond the disc", disc, {0.0F, -0.25F}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.sector.Contains(c.point), c.inside) << c.name;
    }
    // The middle of a ring sector is half way between its radii, (0.2 + 0.5) / 2 = 0.35, at its
    // middle angle. For the full disc that rule would give a point off the centre, so the centre
    // itself is expected.
    EXPECT_LT((right.Middle() - Vector2(0.35F, 0.0F)).magnitude(), 1e-5F);
    EXPECT_LT(disc.Middle().magnitude(), 1e-6F);
}

TEST(VrMenusTest, TheContextMenusRadialMenusStandRoundTheButtonInTheMiddleThatOpensThem) {
    engine::Scene scene;
    VrCanvas canvas;
    VrPanel& panel = canvas.Add("ToolsUi");
    VrPanel& views = canvas.Add("ViewList");
    VrPanel& attributes = canvas.Add("AttributePanel");
    VrContextMenu menu(panel, views, attributes, nullptr, VrMenuServices{});
    panel.Active = true;
    // The list of views and the attributes stand beside it.
    menu.SetPosition({0, 0, 4}, math::types::Quaternion::identity);
    // What the gaze at a point of the menu (panel units from its centre, y up) rests on.
    const auto under = [&](Vector2 at) -> std::string {
        // The panel is placed 4 ahead without rotation, so a point of the panel is also the x and
        // y the ray has to pass through at z = 4.
        const Ray ray({0, 0, 0}, Vector3(at.x, at.y, 4.0F).normalized());
        const auto hit = canvas.Raycast(ray);
        // A miss and a hit on a part of the panel without a button count as the same result.
        return hit && hit->Button != nullptr ? hit->Button->Name : "";
    };
    enum class Shown { Closed, Main, Views };
    struct Case {
        Shown shown;
        Vector2 at;
        const char* button;
    };
    const Case cases[] = {
        {Shown::Closed, {0.0F, 0.0F}, "OpenMenuButton"},
        {Shown::Closed, {0.0F, 0.36F}, ""},
        {Shown::Main, {0.0F, 0.0F}, ""},
        {Shown::Main, {0.0F, 0.36F}, "TeleportButton"},
        {Shown::Main, {0.36F, 0.0F}, "ViewsButton"},
        {Shown::Main, {0.0F, -0.36F}, "AttributesButton"},
        {Shown::Main, {-0.36F, 0.0F}, "CloseButton"},
        {Shown::Main, {0.2F, 0.3F}, "TeleportButton"},
        {Shown::Main, {0.0F, 0.54F}, ""},
        {Shown::Views, {0.0F, 0.36F}, "SaveView"},
        {Shown::Views, {0.36F, 0.0F}, "NextView"},
        {Shown::Views, {0.0F, -0.36F}, "BackButton"},
        {Shown::Views, {-0.36F, 0.0F}, "PreviousView"},
        {Shown::Views, {0.0F, 0.0F}, ""},
    };
    for (const Case& c : cases) {
        // Each case starts from the closed menu, so the order of the table does not matter and no
        // ring stays open from the case before.
        menu.ResetState();
        if (c.shown == Shown::Main) {
            panel.FindButton("OpenMenuButton")->OnClick();
        } else if (c.shown == Shown::Views) {
            menu.SetViewMenuVisibility(true);
        }
        EXPECT_EQ(under(c.at), c.button) << static_cast<int>(c.shown) << " at " << c.at.ToString();
        // The label stands in the ring's hole while a ring is open, above the middle button otherwise.
        EXPECT_EQ(panel.TextInCentre(), c.shown != Shown::Closed);
    }
    menu.ResetState();
    EXPECT_EQ(menu.Label(), "Context menu");
    menu.SetViewMenuVisibility(true);
    EXPECT_EQ(menu.Label(), "Views");
}

TEST(VrMenusTest, TheTeleportStandsOutAlongTheNormalAndAboveACeiling) {
    struct Case {
        Vector3 normal;
        Vector3 standing;
    };
    // The eye stands 1.6 from the hit along the normal, so a wall facing x moves it from 5 to 6.6.
    // A normal almost straight down is flipped, which puts the viewer on top of the surface: 0.05
    // sideways (about 3 degrees) still flips, 0.2 (about 11 degrees) does not and leads below it.
    const Case cases[] = {
        {{0, 1, 0}, {5, 1.6F, 0}},
        {{0, -1, 0}, {5, 1.6F, 0}},
        {Vector3(0.05F, -1, 0).normalized(), Vector3(5, 0, 0) - Vector3(0.05F, -1, 0).normalized() * 1.6F},
        {{1, 0, 0}, {6.6F, 0, 0}},
        {Vector3(0.2F, -1, 0).normalized(), Vector3(5, 0, 0) + Vector3(0.2F, -1, 0).normalized() * 1.6F},
    };
    for (const Case& c : cases) {
        EXPECT_LT(Vector3::Distance(TeleportButton::StandingPoint({5, 0, 0}, c.normal), c.standing), 1e-4F)
            << c.normal.x << "," << c.normal.y;
    }
}

// The whole VR scene with the side-by-side display: the mouse turns the head.
class VrSceneTest : public interaction::testing::InteractionTest {
protected:
    // The display pulls its input through the two callbacks. A mouse movement is taken out as it
    // is read, so one assignment turns the view once. Toggle is cleared after one reading as well,
    // or the hand would be picked up and put down by turns, while PrimaryHeld stays until the test
    // changes it.
    void SetUp() override {
        InteractionTest::SetUp();
        auto display = std::make_shared<platform::SideBySideVrDisplay>(
            [this] { return std::exchange(mouse, {}); },
            [this] {
                const platform::SideBySideVrDisplay::HandControls now = hand;
                hand.Toggle = false;
                return now;
            });
        program.Executor = &executor;
        program.GuiState = &guiState;
        vr = AddVrController(display, rig.Hotkeys, rig.Camera, rig.Model, [this] { return &program; });
        guiState.Set(core::ConfigKey::FlightMode, std::string("vr"));
        // Setting the flight mode only asks for VR; it takes effect while frames run. The limit of
        // 20 makes a failed start end in the assertion below instead of an endless loop.
        for (int i = 0; i < 20 && !vr->Enabled(); ++i) {
            Frame();
        }
        ASSERT_TRUE(vr->Enabled());
        Frame();
        ASSERT_NE(vr->CurrentPointer(), nullptr);
    }
    // What the menus read of the open package.
    core::CoreInstallation program;
    Vector2 mouse;
    // The stand-in hand controller's key (for one frame) and primary button.
    platform::SideBySideVrDisplay::HandControls hand;
    VrController* vr = nullptr;
};

TEST_F(VrSceneTest, GazingDownAtTheExitButtonForASecondLeavesVr) {
    Pointer& pointer = *vr->CurrentPointer();
    // The main menu hangs atan(1 / 0.4) below the horizon: 0.2 degrees a pixel of upward mouse movement.
    const float down = std::atan(1.0F / 0.4F) * 180.0F / 3.14159265F;
    // 68.2 degrees at 0.2 degrees a pixel are about 341 pixels, negative because the view has to
    // go down.
    mouse = {0.0F, -down / platform::SideBySideVrDisplay::DegreesPerPixel};
    Frame(0.1);
    Frame(0.1);
    EXPECT_EQ(pointer.Cursor(), Pointer::CursorType::Ui);
    // The dwell needs about ten of these steps; 40 is only the bound for a click that fails to
    // come.
    for (int i = 0; i < 40 && vr->Enabled(); ++i) {
        Frame(0.1);
    }
    EXPECT_FALSE(vr->Enabled());
    EXPECT_EQ(guiState.GetValue<std::string>(core::ConfigKey::FlightMode), "orbit");
    // The pointer goes in a later frame than the switch of mode, so one more is run before
    // looking. The reference taken at the start must not be used from here on.
    Frame();
    EXPECT_EQ(vr->CurrentPointer(), nullptr) << "the pointer and its menus went with VR";
    EXPECT_TRUE(vr->Canvas().Panels().empty());
}

TEST_F(VrSceneTest, AHandControllerPointsInsteadOfTheHeadAndOnlyItsButtonClicks) {
    Pointer& pointer = *vr->CurrentPointer();
    VrInputModule& module = *vr->sceneObject().GetComponent<VrInputModule>();
    // A copy taken before any movement, so that both the hand's and the head's direction can be
    // compared with it later.
    const Vector3 ahead = rig.Camera->CameraComponent()->transform().forward();
    // Picked up, the hand points where the head looks; then the mouse points it down at the exit button.
    hand.Toggle = true;
    Frame(0.1);
    EXPECT_TRUE(module.UsesControllerButtons());
    EXPECT_LT(Vector3::Distance(module.RayDirection(), ahead), 1e-4F);
    const float down = std::atan(1.0F / 0.4F) * 180.0F / 3.14159265F;
    mouse = {0.0F, -down / platform::SideBySideVrDisplay::DegreesPerPixel};
    Frame(0.1);
    Frame(0.1);
    EXPECT_LT(Vector3::Distance(rig.Camera->CameraComponent()->transform().forward(), ahead), 1e-4F)
        << "the head stays";
    // One degree of slack below the full 68.2 the mouse asked for.
    EXPECT_GT(Vector3::Angle(module.RayDirection(), ahead), down - 1.0F);
    EXPECT_EQ(pointer.Cursor(), Pointer::CursorType::Ui);
    // Resting on the button clicks nothing; holding the primary button presses it, letting go clicks.
    for (int i = 0; i < 20; ++i) {
        // Two seconds at rest, more than twice what a dwell click takes.
        Frame(0.1);
    }
    ASSERT_TRUE(vr->Enabled()) << "no dwell click with a hand controller";
    hand.PrimaryHeld = true;
    Frame(0.1);
    ASSERT_TRUE(module.CurrentHit());
    EXPECT_EQ(module.CurrentHit()->Progress, 0.5F);
    ASSERT_NE(module.PressedButton(), nullptr);
    EXPECT_EQ(module.PressedButton()->Name, "ExitButton");
    // Letting go is what clicks the exit button, so VR ends in this frame and not in the one where
    // the button was held.
    hand.PrimaryHeld = false;
    Frame(0.1);
    EXPECT_FALSE(vr->Enabled());
}

TEST_F(VrSceneTest, ACompletedDwellOnTheModelOpensTheContextMenuOncePerDwell) {
    Pointer& pointer = *vr->CurrentPointer();
    VrInputModule& module = *vr->sceneObject().GetComponent<VrInputModule>();
    module.setEnabled(false);  // the test gives the model hits
    const Vector3 forward = rig.Camera->CameraComponent()->transform().forward();
    const VrInputModule::ModelHit model{10.0F, forward * 10.0F, Vector3::up, {}};
    // The samples run on a clock of their own, apart from the scene's frame time; only the
    // differences between them matter.
    double t = 100.0;
    auto gaze = [&](bool onModel) {
        t += 0.1;
        // The module takes the sample first, then the frame lets the pointer and the menu react to
        // the new hit.
        module.ProcessFrame(t, forward, std::nullopt, onModel ? std::optional(model) : std::nullopt);
        Frame();
    };
    // Twelve samples 0.1 s apart span 1.1 s, enough for one complete dwell with a little to spare
    // for rounding.
    for (int i = 0; i < 12; ++i) {
        gaze(true);
    }
    EXPECT_TRUE(pointer.ContextMenu().Shown());
    ASSERT_TRUE(pointer.CurrentWorldTarget);
    EXPECT_LT(Vector3::Distance(*pointer.CurrentWorldTarget, forward * 10.0F), 1e-4F);
    EXPECT_EQ(pointer.ThreeDCursorColor(), Color(0, 1, 0, 1));
    pointer.ContextMenu().Clear();
    // These samples continue the finished dwell, as the hit has not moved or been lost. Closing
    // the menu alone must not make it open again.
    for (int i = 0; i < 5; ++i) {
        gaze(true);
    }
    EXPECT_FALSE(pointer.ContextMenu().Shown()) << "the same dwell opens it only once";
    // A single sample without a hit is enough to end the dwell and turn the cursor red.
    gaze(false);
    EXPECT_EQ(pointer.ThreeDCursorColor(), Color(1, 0, 0, 1));
    for (int i = 0; i < 12; ++i) {
        gaze(true);
    }
    EXPECT_TRUE(pointer.ContextMenu().Shown()) << "looking away and back opens it again";
    // Three frames later it stands 4.02 ahead and 0.3 below.
    Frame();
    Frame();
    Frame();
    const VrPanel* tools = nullptr;
    for (const auto& panel : vr->Canvas().Panels()) {
        if (panel->Name == "ToolsUi") {
            tools = panel.get();
        }
    }
    ASSERT_NE(tools, nullptr);
    const auto& eye = rig.Camera->CameraComponent()->transform();
    EXPECT_LT(Vector3::Distance(tools->Position, eye.position() + forward * 4.02F - eye.up() * 0.3F), 1e-3F);
    // Teleporting there stands the camera 1.6 above the hit and closes the menu.
    qzr::testing::ScopedLogCapture log;
    VrButton* teleport = tools->FindButton("TeleportButton");
    ASSERT_NE(teleport, nullptr);
    // The teleport button belongs to the main ring and becomes active only once the middle button
    // has opened it.
    tools->FindButton("OpenMenuButton")->OnClick();
    ASSERT_TRUE(teleport->Active);
    teleport->OnPointerEnter();
    EXPECT_TRUE(pointer.ContextMenu().Teleport.PreviewFigure().Visible);
    teleport->OnClick();
    EXPECT_LT(Vector3::Distance(rig.Camera->CameraComponent()->transform().position(),
                                forward * 10.0F + Vector3::up * 1.6F),
              1e-3F);
    EXPECT_FALSE(pointer.ContextMenu().Shown());
    EXPECT_FALSE(pointer.CurrentWorldTarget);
    // The first click has used up the target, so the second has nowhere to go and must report that
    // instead of moving the camera.
    teleport->OnClick();
    EXPECT_TRUE(log->Contains("Missing target location"));
}

TEST_F(VrSceneTest, TheAttributePanelShowsWithTheContextMenuUntilToggledOff) {
    Pointer& pointer = *vr->CurrentPointer();
    VrContextMenu& menu = pointer.ContextMenu();
    VrPanel* tools = nullptr;
    for (const auto& panel : vr->Canvas().Panels()) {
        if (panel->Name == "ToolsUi") {
            tools = panel.get();
        }
    }
    ASSERT_NE(tools, nullptr);
    // A model element with no attribute keys known: the panel shows with the menu, empty.
    menu.Show(Vector3::forward);
    menu.SetCurrentObjectHit(interaction::ObjectInfo(
        model::elements::ElementIdentifier(7, model::elements::ElementSource::ThreeD)));
    EXPECT_TRUE(menu.AttributesShown());
    Frame();
    EXPECT_EQ(menu.Attributes().Text(), "");
    VrButton* info = tools->FindButton("AttributesButton");
    ASSERT_NE(info, nullptr);
    tools->FindButton("OpenMenuButton")->OnClick();
    ASSERT_TRUE(info->Active) << "the main radial menu offers the attributes";
    info->OnClick();
    EXPECT_FALSE(menu.AttributesShown());
    // Off stays off when the menu opens again, until toggled back on.
    menu.Clear();
    menu.Show(Vector3::forward);
    menu.SetCurrentObjectHit(std::nullopt);
    EXPECT_FALSE(menu.AttributesShown());
    // Two conditions have to hold for the panel to show: the user's toggle, which survives Clear,
    // and an open menu. Here the toggle is turned back on, and the next Clear hides the panel
    // through the menu alone.
    menu.ToggleAttributes();
    EXPECT_TRUE(menu.AttributesShown());
    menu.Clear();
    EXPECT_FALSE(menu.AttributesShown()) << "the panel goes with the menu";
}

}  // namespace
}  // namespace qzr::tools::vr
