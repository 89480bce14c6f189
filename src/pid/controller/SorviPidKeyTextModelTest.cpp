/*
 * Checks that a sheet's colour key keeps its content on both of its ways: from stored JSON into a
 * model, and from a live element container into a model, its dictionary and back. The model tests
 * share a fixture whose message box records texts, so a refused read shows as an empty result with
 * one recorded error. The last test leaves the model aside and drives two key items frame by frame
 * with a scripted pointer, through a camera set up so that world units match screen pixels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputProvider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/controller/SorviPidKeyTextModel.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidKeyItem.h"

namespace qzr::pid {
namespace {

using Json = core::OrderedJson;

// Collects the error texts in call order, so that a test can tell both how many boxes came up and
// what they said.
class RecordedBoxes final : public ISorviPidMessageBoxes {
public:
    void ShowError(const std::string& text) override { errors.push_back(text); }
    // The callback is dropped uncalled: code that asks a question here gets no answer.
    void AskYesNo(const std::string&, const std::string&, std::function<void(bool)>) override {}
    std::vector<std::string> errors;
};

class SorviPidKeyTextModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The getter hands out the address of a fixture member, so the services must not be used
        // once the fixture is gone.
        services.SheetBoxes = [this]() -> ISorviPidMessageBoxes* { return &boxes; };
    }
    RecordedBoxes boxes;
    ViewerServices services;
};

// Lower case with hyphens is the form ToString is expected to give back; the comparisons below are
// exact.
const std::string kGuid = "0a1b2c3d-0000-4000-8000-00000000abcd";

// Bad entries have two outcomes: a list of the wrong length or a key without its partner is left
// out and the read goes on, whereas a bare number in place of a list ends the whole read. In the
// third case A has three position numbers and no colour, while B's three colour numbers are
// enough, so one text remains.
TEST_F(SorviPidKeyTextModelTest, TheDictionaryFormIsReadAsStoredAndBadEntriesAreSkippedOrRefused) {
    const struct {
        const char* what;
        std::string json;
        std::size_t texts;
        std::size_t rects;
        std::string error;  // empty: the read succeeds
    } cases[] = {
        {"both members",
         R"({"Name":"V","KeyTextsPositions":{"Steam":[1,2]},"KeyTextsColors":{"Steam":[1,0,0,1]}})", 1, 0,
         ""},
        {"positions without colours", R"({"KeyTextsPositions":{"Steam":[1,2]}})", 0, 0, ""},
        {"three numbers skipped",
         R"({"KeyTextsPositions":{"A":[1,2,3],"B":[4,5]},"KeyTextsColors":{"B":[0,0,1]}})", 1, 0, ""},
        {"rectangles keep Guid keys only",
         R"({"KeyColorRectsPositions":{")" + kGuid +
             R"(":[3,4],"not-a-guid":[1,1]},"KeyColorRectsColors":{")" + kGuid + R"(":[0,1,0,1]}})",
         0, 1, ""},
        {"a single number", R"({"KeyTextsPositions":{"Water":5},"KeyTextsColors":{"Water":[0,0,0,1]}})", 0, 0,
         "No valid data for element with id 'Water'"},
        {"no data", "null", 0, 0, "No parseable data from file!"},
    };
    for (const auto& c : cases) {
        // The fixture's boxes last for the whole loop; without this an earlier case's error would
        // be counted in the next one.
        boxes.errors.clear();
        const auto model = SorviPidKeyTextModel::FromDict(Json::parse(c.json), services);
        if (c.error.empty()) {
            // Ends the test on an empty result, before the lines below dereference it.
            ASSERT_TRUE(model.has_value()) << c.what;
            EXPECT_EQ(model->KeyTexts.size(), c.texts) << c.what;
            EXPECT_EQ(model->KeyColorRects.size(), c.rects) << c.what;
            EXPECT_TRUE(boxes.errors.empty()) << c.what;
        } else {
            EXPECT_FALSE(model.has_value()) << c.what;
            ASSERT_EQ(boxes.errors.size(), 1U) << c.what;
            // The reason must start a line of its own after a colon; the wording before it is left
            // open.
            EXPECT_NE(boxes.errors[0].find(":\n" + c.error), std::string::npos) << boxes.errors[0];
        }
    }
}

TEST_F(SorviPidKeyTextModelTest, NumbersReadInAnyStyleAndAWordReadsAsZero) {
    // Blanks and the thousands comma drop out of " 1,000 ", giving 1000; "-2.5e1" is -2.5 × 10 =
    // -25; "red" is no number and gives 0 instead of an error; the brackets of "(1)" mean minus,
    // giving -1, so colour parts are not clamped to 0..1. The raw string needs the delimiter j
    // because "(1)" has a bracket followed by a quote, which would end a plain one.
    const auto model = SorviPidKeyTextModel::FromDict(
        Json::parse(
            R"j({"Name":"PID-1","KeyTextsPositions":{"Oil":[" 1,000 ","-2.5e1"]},"KeyTextsColors":{"Oil":["0.5","red",1,"(1)"]}})j"),
        services);
    ASSERT_TRUE(model.has_value());
    ASSERT_EQ(model->KeyTexts.size(), 1U);
    const auto& key = *model->KeyTexts[0].second;
    EXPECT_EQ(model->Name, "PID-1");
    EXPECT_FLOAT_EQ(key.position.x, 1000.0F);
    EXPECT_FLOAT_EQ(key.position.y, -25.0F);
    EXPECT_FLOAT_EQ(key.color.r, 0.5F);
    EXPECT_FLOAT_EQ(key.color.g, 0.0F);
    EXPECT_FLOAT_EQ(key.color.b, 1.0F);
    EXPECT_FLOAT_EQ(key.color.a, -1.0F);
}

TEST_F(SorviPidKeyTextModelTest, TheSheetsKeysMakeAModelThatSurvivesItsDictionaryForm) {
    engine::FontLibrary fonts;
    engine::Scene scene;
    auto* root = engine::SceneObject::Create("Container");
    auto* container = root->AddComponent<SorviPidElementContainer>();
    // Position, text and colour sit on one object; y stays 7, so x tells two keys of the same text
    // apart.
    const auto addText = [&](const std::string& text, float x, const math::types::Color& colour) {
        auto* object = engine::SceneObject::Create("key text", root);
        object->AddComponent<engine::RectTransform>()->setAnchoredPosition({x, 7});
        auto* field = object->AddComponent<engine::TextGraphic>(fonts);
        field->setText(text);
        field->setColor(colour);
        auto* key = object->AddComponent<SorviPidKeyTextItem>();
        // Linked before the key is registered, so the container gets no key without its text.
        key->TextField = field;
        container->AddKey(key);
    };
    addText("Steam", 10, {1, 0, 0, 1});
    addText("Steam", 50, {0, 0, 1, 1});  // the same text again: the first one counts
    addText("Water", 20, {0, 0, 1, 1});
    // Two rectangles are registered, but the second one's identifier is no Guid, and the model is
    // expected to drop it without an error.
    for (const std::string& id : {kGuid, std::string("no guid")}) {
        auto* object = engine::SceneObject::Create("key rect", root);
        object->AddComponent<engine::RectTransform>()->setAnchoredPosition({3, 4});
        object->AddComponent<SorviPidIdContainer>()->TextIdentifier = id;
        container->AddKeyColorRect(object->AddComponent<SorviPidKeyItem>());
    }

    const auto model = SorviPidKeyTextModel::CreateKeyTextModel("PID-100", container);
    // Three texts went in. An x of 10 and not 50, with red at 1 and not 0, shows that the second
    // Steam did not overwrite the first either.
    ASSERT_EQ(model.KeyTexts.size(), 2U);
    EXPECT_EQ(model.KeyTexts[0].first, "Steam");
    EXPECT_FLOAT_EQ(model.KeyTexts[0].second->position.x, 10.0F);
    EXPECT_FLOAT_EQ(model.KeyTexts[0].second->color.r, 1.0F);
    ASSERT_EQ(model.KeyColorRects.size(), 1U);
    EXPECT_EQ(model.KeyColorRects[0].first.ToString(), kGuid);

    const Json dict = model.ToDict();
    // Comparing the dumped text also fixes the order of the members and the way floats are
    // written. No colour was given to the rectangle, and its four parts come out as 0.0.
    EXPECT_EQ(dict.dump(), R"({"Name":"PID-100","KeyTextsPositions":{"Steam":[10.0,7.0],"Water":[20.0,7.0]},)"
                           R"("KeyTextsColors":{"Steam":[1.0,0.0,0.0,1.0],"Water":[0.0,0.0,1.0,1.0]},)"
                           R"("KeyColorRectsPositions":{")" +
                               kGuid + R"(":[3.0,4.0]},"KeyColorRectsColors":{")" + kGuid +
                               R"(":[0.0,0.0,0.0,0.0]}})");
    // Parsing the dumped text, not handing over the dictionary itself, takes the numbers through
    // printing and reading as storage would.
    const auto read = SorviPidKeyTextModel::FromDict(Json::parse(dict.dump()), services);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->ToDict(), dict);
    const SorviPidKeyTextModel clone = model.Clone();
    EXPECT_EQ(clone.ToDict(), dict);
    // Pointers are compared here, so equal values would not be enough. A colour or position
    // changed through the clone changes in the original too.
    EXPECT_EQ(clone.KeyTexts[0].second, model.KeyTexts[0].second) << "the clone shares the containers";

    EXPECT_THROW(SorviPidKeyTextModel::CreateKeyTextModel("PID-100", nullptr), std::runtime_error);
}

// A new colour rectangle grows with the drag (at most 100 × 20) and stops at the button's release; a new
// key text only moves, and stops at the next press.
TEST(SorviPidKeyItemTest, NewKeysFollowThePointerUntilTheirKindPutsThemDown) {
    engine::Scene scene;
    engine::Screen::SetSize(400, 400);
    engine::ScriptedInputProvider input;
    // The provider is set for the whole of Input but lives on this test's stack, which is why the
    // last line takes it out again.
    engine::Input::setProvider(&input);
    auto* cameraObject = engine::SceneObject::Create("Camera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->setOrthographic(true);
    // Half the view's height: 200 up and 200 down cover the 400 pixels of the screen. With the
    // camera at (200, 200), the screen point (100, 100) is the same point in the world.
    camera->setOrthographicSize(200);
    cameraObject->transform().setPosition({200, 200, -10});
    auto* canvas = engine::SceneObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    const auto make = [&](bool text) -> SorviPidKeyItem* {
        engine::RectTransform* rect = engine::Canvas::CreateObject("key", *canvas);
        rect->SetSizeWithCurrentAnchors({10, 10});
        SorviPidKeyItem* key =
            text ? static_cast<SorviPidKeyItem*>(rect->sceneObject().AddComponent<SorviPidKeyTextItem>())
                 : rect->sceneObject().AddComponent<SorviPidKeyItem>();
        key->SetCamera(camera);
        return key;
    };
    SorviPidKeyItem* rect = make(false);
    SorviPidKeyItem* text = make(true);
    const auto frame = [&](math::types::Vector2 mouse) {
        // The pointer moves before the frame begins, so both keys see the new position in the same
        // frame.
        input.MoveMouse(mouse);
        engine::Input::BeginFrame();
        rect->UpdateStartPositioning();
        text->UpdateStartPositioning();
    };
    // As from a window: the pointer comes to the press's point, then the button goes down.
    input.MoveMouse({100, 100});
    input.PressMouseButton(0);
    frame({100, 100});
    EXPECT_TRUE(rect->IsStartPositioning());
    EXPECT_FALSE(text->IsStartPositioning()) << "a key text is put down by a press";
    const auto textAt = text->Rect()->anchoredPosition();
    frame({400, 95});  // 300 to the right, 5 down
    // Grown from 10 by 300, the width would be 310 and is held at 100; the height, 10 + 5 = 15,
    // stays under its limit of 20.
    EXPECT_FLOAT_EQ(rect->Rect()->rect().width, 100.0F);
    EXPECT_NEAR(rect->Rect()->rect().height, 15.0F, 0.01F);
    EXPECT_NEAR(rect->Rect()->anchoredPosition().x, 300.0F, 0.01F);
    EXPECT_EQ(text->Rect()->anchoredPosition(), textAt) << "only drags move a key that was put down";
    input.ReleaseMouseButton(0);
    frame({410, 95});
    EXPECT_FALSE(rect->IsStartPositioning());
    // Taken after the frame of the release, so the next frame shows whether the pointer still
    // pulls the key.
    const auto rectAt = rect->Rect()->anchoredPosition();
    frame({450, 50});
    EXPECT_EQ(rect->Rect()->anchoredPosition(), rectAt);
    // Once put down, the key moves by the drag's distance: (10, 0) adds 10 to x.
    rect->OnDrag({450, 50}, {10, 0}, *camera);
    EXPECT_NEAR(rect->Rect()->anchoredPosition().x, rectAt.x + 10.0F, 0.01F);
    engine::Input::setProvider(nullptr);
}

}  // namespace
}  // namespace qzr::pid
