// The projection sphere panel as a user meets it: a panorama sphere and a sphere made from a mapped
// picture stand in the scene; selecting the panorama enters it and the panel opens with the sphere marked
// in the recent list and its opacity on the slider; the slider sets every sphere's opacity, the list
// jumps to the picture sphere (which loads its picture), switching spheres off hides the panorama but not
// the entered picture, and the leave button leaves and closes the panel.

#include <QComboBox>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/SceneObject.h"
#include "model/render/TextureController.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "tools/ToolsInstaller.h"
#include "tools/projection/ProjectionSphereController.h"
#include "tools/projection/ProjectionSphereTestSupport.h"
#include "tools/ui/ProjectionSpherePanel.h"

namespace qzr::tools {
namespace {

using shell::testing::FramesUntil;
using shell::testing::ShellHost;

TEST(ProjectionSphereUiTest, ThePanelServesTheEnteredSphere) {
    ShellHost host(900, 640);
    engine::SceneObject* management = engine::SceneObject::Create("ManagementObject");
    // The texture registry registers itself as it starts.
    management->AddComponent<model::render::TextureController>(
        nullptr, model::render::TextureController::Services{nullptr, nullptr, &host.executor, {}});
    auto* controller = management->AddComponent<ProjectionSphereController>(
        nullptr, &*host.selection, nullptr, ProgramProjectionSphereServices());

    QMainWindow main;
    main.resize(900, 700);
    projectionsphere::UiHandler* panel = projectionsphere::InstallProjectionSpherePanel(main);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    host.Frame();
    EXPECT_FALSE(panel->isVisible()) << "no sphere is entered";

    model::SerializationModel::Panorama deck;
    deck.Name = "North deck";
    deck.Position = {2, 3, 1};
    deck.ViewType = model::SerializationModel::ViewType::Three60Degree;
    ProjectionSphere* panorama = controller->AddProjectionSphere(deck);
    // A sphere from a picture: the mapped photo, placed at its camera.
    spheretest::MappedPhoto photo(spheretest::SolidPng(16, 8, {180, 180, 180, 255}));
    CameraDefinition camera = spheretest::ForwardCamera(60.0F, 16, 8);
    camera.Position = {5, 5, 2};
    auto* picture = static_cast<PictureProjectionSphere*>(
        controller->AddPictureProjectionSphere(camera, &photo, nullptr));
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::ProjectionSphere, true);
    EXPECT_TRUE(panorama->sceneObject().activeSelf());

    // Picking the panorama enters it.
    panorama->OnSelect();
    ASSERT_TRUE(
        FramesUntil(host, [&] { return controller->ActiveSphere() == panorama && panel->isVisible(); }));
    QComboBox* recent = panel->findChild<QComboBox*>("RecentSpheresDropdown");
    QSlider* slider = panel->findChild<QSlider*>("ProjectionSphereOpacity");
    QPushButton* leave = panel->findChild<QPushButton*>("LeaveSphereMode");
    ASSERT_NE(recent, nullptr);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(leave, nullptr);
    ASSERT_EQ(recent->count(), 2);
    EXPECT_EQ(recent->itemText(0), "Pump photo");
    EXPECT_EQ(recent->itemText(1), "North deck");
    EXPECT_EQ(recent->currentIndex(), 1) << "the entered sphere, last in the list, is marked";
    EXPECT_EQ(slider->value(), 60) << "a fresh sphere's opacity";

    // The slider sets every sphere's opacity: from 60 two pages down and five steps down is 35.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageDown);
    QTest::keyClick(slider, Qt::Key_PageDown);
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(slider, Qt::Key_Left);
    }
    EXPECT_EQ(slider->value(), 35);
    EXPECT_FLOAT_EQ(panorama->Alpha(), 0.35F);
    EXPECT_FLOAT_EQ(picture->Alpha(), 0.35F);
    // One opacity step down (the sphere key) shows on the slider.
    controller->ChangeOpacityStep(false);
    EXPECT_EQ(slider->value(), 15);

    // The list jumps to the picture sphere without changing the history.
    recent->setFocus();
    QTest::keyClick(recent, Qt::Key_Up);
    ASSERT_TRUE(
        FramesUntil(host, [&] { return controller->ActiveSphere() == picture && !picture->Loading(); }));
    EXPECT_NE(picture->TextureIdentifier(), nullptr) << "the entered picture sphere has its photo";
    EXPECT_EQ(controller->RecentSpheres, (std::vector<ProjectionSphere*>{picture, panorama}));
    EXPECT_EQ(recent->currentIndex(), 0);

    // Spheres switched off: the panorama goes, the entered picture sphere stays; on again, it is back.
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::ProjectionSphere, false);
    EXPECT_FALSE(panorama->sceneObject().activeSelf());
    EXPECT_TRUE(picture->sceneObject().activeSelf());
    EXPECT_EQ(controller->ActiveSphere(), picture);
    core::GuiStateHandler::Instance()->Set(core::ConfigKey::ProjectionSphere, true);
    EXPECT_TRUE(panorama->sceneObject().activeSelf());

    // The leave button leaves the sphere, drops its photo and closes the panel.
    QTest::mouseClick(leave, Qt::LeftButton);
    EXPECT_EQ(controller->ActiveSphere(), nullptr);
    EXPECT_EQ(picture->TextureIdentifier(), nullptr);
    EXPECT_TRUE(FramesUntil(host, [&] { return !panel->isVisible(); }));
}

}  // namespace
}  // namespace qzr::tools
