/*
 * Gives each test deriving from `CommentScene` a small working world, built in SetUp and taken
 * down in TearDown. SetUp fills the process-wide places (the instance locator, the current
 * graphics device, the geometry translation), builds the element storage from `SceneBoxes`, and
 * then installs the trees and the annotations on top of it. A test that needs another model
 * overrides `SceneBoxes`, and reaches the result through `Manager`, `Element` and `LabelAt`.
 * Questions asked on the way are answered from the queue in `boxes`.
 */
#pragma once

// A scene for the comment tests: a main camera on a null device looking along +z at the origin over an
// 800 × 600 picture, the GUI state store, the message bus, the user object tree and the annotations
// installed, a model of a few elements with boxes, and message boxes that answer as the test says.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "annotations/AnnotationsInstaller.h"
#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentManager.h"
#include "core/CoreInstaller.h"
#include "core/ids/Guid.h"
#include "core/messages/MessageManager.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "interaction/selection/Selection.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "platform/access/IMessageBoxService.h"
#include "trees/TreesInstaller.h"

namespace qzr::annotations::testsupport {

// Answers within the ShowYesNo call itself, so a test sees the outcome as soon as its own call
// returns. Each question uses up one entry of `Answers`, and an empty queue means No: with {Yes}
// queued, the first question gets Yes and the second No.
class AnsweringMessageBoxes final : public platform::IMessageBoxService {
public:
    void ShowYesNo(const std::string& text, const std::string&, platform::MessageBoxResult,
                   platform::MessageBoxResult,
                   std::function<void(platform::MessageBoxResult)> onClosed) override {
        Asked.push_back(text);
        const platform::MessageBoxResult answer =
            Answers.empty() ? platform::MessageBoxResult::No : Answers.front();
        // The answer is taken off before `onClosed` runs, so a question asked from inside that
        // callback gets the next one.
        if (!Answers.empty()) {
            Answers.pop_front();
        }
        onClosed(answer);
    }
    void ShowError(const std::string& text) override { Errors.push_back(text); }

    std::deque<platform::MessageBoxResult> Answers;
    std::vector<std::string> Asked;
    std::vector<std::string> Errors;
};

class FixedTranslation final : public math::IGeometryTranslationProvider {
public:
    std::optional<math::Vector3D> GeometryTranslation() const override {
        return math::Vector3D(100.0, 0.0, 0.0);
    }
};

class CommentScene : public ::testing::Test {
protected:
    static constexpr int Width = 800;
    static constexpr int Height = 600;

    void SetUp() override {
        // What an earlier test left registered would otherwise be found by this one.
        core::InstanceLocator::ClearAll();
        core::InitializationObserver::Clear();
        engine::GraphicsDevice::setCurrent(device);
        math::Extensions::SetGeometryTranslationProvider(translation);
        engine::SceneObject* cameraObject = engine::SceneObject::Create("Main Camera");
        cameraObject->setTag("MainCamera");
        cameraObject->transform().setPosition({0.0F, 0.0F, -10.0F});
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->setTargetTexture(std::make_shared<engine::RenderTexture>(Width, Height, 24));
        core::InstanceLocator::RegisterInstance<core::MessageManager>(messages, false);
        // Must stay above the local `boxes` below, which hides the member of that name from there
        // on.
        core::InstanceLocator::RegisterInstance<platform::IMessageBoxService>(&boxes, false);
        const std::vector<SceneBox> boxes = SceneBoxes();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            objects.push_back(core::Guid::NewGuid());
        }
        using namespace model::elements;
        // Entry i of `objects`, `parts` and `rows` describes the same element, with one part to
        // each.
        auto parts = std::make_shared<std::vector<model::streaming::PartInfoData>>(objects.size());
        auto lods = std::make_shared<std::vector<model::streaming::PartLodInfo>>();
        std::vector<ElementData> rows;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            (*parts)[i].Bounds = boxes[i].Box;
            rows.emplace_back(objects[i], static_cast<std::int32_t>(i), 1, u'/');
            rows.back().LoadedPartsCount = boxes[i].Loaded ? 1 : 0;
        }
        threeD = std::make_shared<ElementStorage>(std::move(rows), parts, lods, std::nullopt, std::nullopt);
        elements =
            std::make_shared<MasterElementStorage>(threeD, std::make_shared<pid::SorviPidElementStorage>());
        core::InstanceLocator::RegisterInstance<MasterElementStorage>(elements, true);
        treesInstallation = trees::InstallTrees();
        // Carries the very message manager registered above, so code that uses the locator and
        // code that uses this struct share one bus.
        core::CoreInstallation core;
        core.Messages = messages;
        core.GuiState = &state;
        installation = InstallAnnotations(nullptr, &*selection, core, treesInstallation.Trees.get(),
                                          *treesInstallation.Types, nullptr, fonts);
    }

    // Takes things down in the reverse order: the annotations were given a raw pointer to the
    // trees, so they are uninstalled before them, and the selection is cleared while both are
    // still there.
    void TearDown() override {
        selection->ClearSelection();
        installation.Uninstall();
        treesInstallation.Uninstall();
        core::InstanceLocator::ClearAll();
        core::InitializationObserver::Clear();
        math::Extensions::SetGeometryTranslationProvider(nullptr);
        engine::GraphicsDevice::setCurrent(nullptr);
    }

    struct SceneBox {
        math::types::Bounds Box;
        bool Loaded = true;
    };
    // Three objects: two stand in the scene, the third is not loaded.
    virtual std::vector<SceneBox> SceneBoxes() const {
        std::vector<SceneBox> boxes;
        // i * 3 - 3 gives x = -3, 0 and 3, which puts the middle box straight in front of the
        // camera.
        for (int i = 0; i < 3; ++i) {
            boxes.push_back(
                {math::types::Bounds({static_cast<float>(i) * 3.0F - 3.0F, 0.0F, 0.0F}, {1.0F, 2.0F, 1.0F}),
                 i < 2});
        }
        return boxes;
    }

    CommentManager& Manager() { return *installation.Comments; }
    // `i` counts in the order of `SceneBoxes`, so with the default boxes Element(2) is the one
    // that is not loaded.
    model::elements::ElementIdentifier Element(std::size_t i) const {
        model::elements::ElementIdentifier id;
        threeD->TryGetElementStorageIdentifier(objects[i], id);
        return id;
    }
    // A comment of no known object, its label standing where the test puts it.
    Comments::CommentPtr LabelAt(const math::types::Vector3& position, const std::string& text = "label") {
        CommentCreation creation;
        creation.Position = position;
        creation.Origin = position;
        return Manager().CreateComment(core::Guid::NewGuid(), text, creation);
    }

    // Members are destroyed from the last to the first, so the installations at the end go before
    // the selection, fonts, state and storages they were given.
    std::shared_ptr<engine::NullGraphicsDevice> device = std::make_shared<engine::NullGraphicsDevice>();
    std::shared_ptr<FixedTranslation> translation = std::make_shared<FixedTranslation>();
    // The 3D view's selection, which the scene's components outlive no longer than the test.
    interaction::ScopedSelection selection;
    // The faces of the markups' texts, which outlive them.
    engine::FontLibrary fonts;
    engine::Scene scene;
    // Set by SetUp and not owned here; it belongs to the scene object it was added to.
    engine::Camera* camera = nullptr;
    core::GuiStateHandler state;
    std::shared_ptr<core::MessageManager> messages = std::make_shared<core::MessageManager>();
    AnsweringMessageBoxes boxes;
    std::vector<core::Guid> objects;
    std::shared_ptr<model::elements::ElementStorage> threeD;
    std::shared_ptr<model::elements::MasterElementStorage> elements;
    trees::TreesInstallation treesInstallation;
    AnnotationsInstallation installation;
};

}  // namespace qzr::annotations::testsupport
