// A picture mapping as a user makes it: a new mapping object on the 3D tab asks which picture to map, the
// user chooses a JPEG file in the file chooser, and the mapping view opens beside the 3D view with the
// picture drawn as its page, its file name, the focal length field and the opacity slider; typing a
// focal length takes it, a refused store says why and stays open, closing hides the view. The mapping
// object is saved as its container and read back.

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/jobs/Routine.h"
#include "core/services/InstanceLocator.h"
#include "platform/settings/MiscDataRepository.h"
#include "platform/settings/StoredSettings.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/CommandTable.h"
#include "shell/ui/FileBrowser.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "tools/ToolsInstaller.h"
#include "tools/mapping/TwoDThreeDMappingMeasureController.h"
#include "tools/mapping/TwoDToThreeDController.h"
#include "tools/mapping/TwoDToThreeDObject.h"
#include "tools/ui/MappingPageCanvas.h"
#include "tools/ui/TwoDToThreeDMappingPanel.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::tools {
namespace {

namespace fs = std::filesystem;
using shell::testing::FramesUntil;
using shell::testing::ShellHost;

TEST(TwoDToThreeDMappingUiTest, AChosenPictureOpensInTheMappingViewAndIsSaved) {
    const fs::path root = fs::temp_directory_path() / ("qzr_mapping_ui_" + std::to_string(::getpid()));
    fs::create_directories(root);
    platform::StoredSettings::SetCurrent(std::make_shared<platform::StoredSettings>(root / "settings.json"));
    platform::MiscDataRepository::SetLastFileBrowserPath(root.string());
    ShellHost host(900, 640);
    {
        QImage picture(400, 200, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        ASSERT_TRUE(picture.save(QString::fromStdString((root / "site.jpg").string()), "JPG", 90));
    }
    auto chooser = std::make_shared<shell::FileChooserManager>();
    core::InstanceLocator::RegisterInstance<shell::FileChooserManager>(chooser, false);
    auto controller =
        std::make_shared<TwoDToThreeDController>(&host.executor, RegisteredMappingSources(), nullptr);
    core::InstanceLocator::RegisterInstance<TwoDToThreeDController>(controller, false);
    TwoDToThreeDObject::Services services;
    services.Controller = [&controller] { return controller.get(); };
    trees::ObjectTypeRegistry kinds;
    TwoDToThreeDObject::RegisterObjectType(kinds, services);
    QMainWindow main;
    main.resize(900, 700);
    TwoDToThreeDMappingPanel* panel = InstallTwoDToThreeDMapping(main, host.commands);
    ASSERT_NE(panel, nullptr);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_FALSE(panel->isVisible()) << "the mapping view is closed until a mapping is opened";

    // A new mapping object on the 3D tab: the picture question opens; the user picks the file.
    auto object =
        trees::Make<TwoDToThreeDObject>(std::make_shared<const TwoDToThreeDObject::Services>(services));
    object->CreateNewInstance(nullptr);
    EXPECT_TRUE(object->CreatedSuccessfully());
    host.Frame();
    auto* open = host.window->findChild<QPushButton*>("OpenFileDialog");
    ASSERT_NE(open, nullptr);
    QTest::mouseClick(open, Qt::LeftButton);
    shell::FileBrowser* browser = chooser->CurrentFileBrowser();
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(browser->fileButtons().size(), 1U);
    QTest::mouseClick(browser->fileContent->viewport(), Qt::LeftButton, Qt::NoModifier,
                      browser->fileContent->visualItemRect(browser->fileContent->item(0)).center());
    QTest::mouseClick(browser->SelectButton, Qt::LeftButton);

    // The file is read and made a page over a few frames.
    ASSERT_TRUE(FramesUntil(host, [&] { return panel->Page()->HasPage() && panel->isVisible(); }));
    ASSERT_FALSE(!panel->Page()->HasPage());
    EXPECT_EQ(panel->Page()->PagePicture().width(), 400) << "the page is the picture's size in points";
    EXPECT_EQ(panel->Page()->PagePicture().height(), 200);
    EXPECT_EQ(panel->Page()->PagePicture().pixelColor(200, 100).red() / 10, 20) << "the picture is drawn";
    EXPECT_EQ(panel->Source()->text(), "site");
    EXPECT_TRUE(panel->Page()->isEnabled()) << "a drawn page takes the pointer";
    ASSERT_NE(object->Mapping(), nullptr);
    EXPECT_EQ(object->Name(), "site");
    EXPECT_TRUE(object->CurrentlyEdited());
    EXPECT_EQ(panel->FocalLengthInput()->text(), "26000") << "no camera data: the default 26 mm";
    EXPECT_EQ(panel->OrthogonalSphereTransparencySlider()->value(), 100);

    // Typing a focal length (letters are dropped) and moving the opacity.
    panel->FocalLengthInput()->selectAll();
    QTest::keyClicks(panel->FocalLengthInput(), "3a5000");
    EXPECT_EQ(controller->FocalLength(), 35.0F);
    EXPECT_EQ(panel->FocalLengthInput()->text(), "35000");
    panel->OrthogonalSphereTransparencySlider()->setValue(40);
    EXPECT_FLOAT_EQ(controller->OrthogonalAlpha(), 0.4F);

    // Storing without pins is refused; the view stays open and says why.
    QTest::mouseClick(panel->SaveAndCloseButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->Status()->text().isEmpty());
    EXPECT_EQ(object->Mapping()->FocalLengthInMM, 35.0F);

    QTest::mouseClick(panel->DiscardAndCloseButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(object->CurrentlyEdited());
    EXPECT_TRUE(!panel->Page()->HasPage());

    // Saved and read back: the same mapping with its picture.
    std::shared_ptr<shared::SerializationContainer> container;
    core::Routine save =
        object->ToContainer([&](std::shared_ptr<shared::SerializationContainer> c) { container = c; });
    while (save.Step()) {
    }
    ASSERT_TRUE(container);
    const auto* reader = kinds.FindReader(shared::FeatureTypes::TwoDToThreeD);
    ASSERT_NE(reader, nullptr);
    auto loaded = std::dynamic_pointer_cast<TwoDToThreeDObject>((*reader)(*container, nullptr));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Name(), "site");
    ASSERT_NE(loaded->Mapping(), nullptr);
    EXPECT_EQ(loaded->Mapping()->PictureFileData, object->Mapping()->PictureFileData);
    EXPECT_EQ(loaded->Mapping()->FocalLengthInMM, 35.0F);
    // Editing the loaded object opens its picture again.
    loaded->Edit();
    EXPECT_TRUE(FramesUntil(host, [&] { return panel->Page()->HasPage(); }));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->FocalLengthInput()->text(), "35000") << "the stored focal length";
    loaded->Dispose();
    EXPECT_FALSE(panel->isVisible());

    object->Dispose();
    TwoDToThreeDObject::UnregisterObjectType(kinds);
    core::InstanceLocator::UnregisterInstance<TwoDToThreeDController>(controller.get());
    core::InstanceLocator::UnregisterInstance<shell::FileChooserManager>(chooser.get());
    platform::StoredSettings::SetCurrent(nullptr);
    fs::remove_all(root);
}

// The view's widget groups follow the chosen mapping type and the edited entry's sphere: the focal length
// only for photos, the opacity and axis pinning only for orthogonal mappings, neither for panoramas, and
// the sphere's group only while the camera is in the edited entry's sphere.
TEST(TwoDToThreeDMappingUiTest, TheViewShowsTheControlsOfTheMappingTypeAndTheActiveSphere) {
    ShellHost host(900, 640);
    auto controller =
        std::make_shared<TwoDToThreeDController>(&host.executor, RegisteredMappingSources(), nullptr);
    auto pins = std::make_shared<TwoDThreeDMappingMeasureController>(nullptr, ProgramMeasureRaycasting());
    controller->SetMeasurementPoints(pins.get());
    core::InstanceLocator::RegisterInstance<TwoDToThreeDController>(controller, false);
    core::InstanceLocator::RegisterInstance<TwoDThreeDMappingMeasureController>(pins, false);
    {
        QMainWindow main;
        main.resize(900, 700);
        TwoDToThreeDMappingPanel* panel = InstallTwoDToThreeDMapping(main, host.commands);
        ASSERT_NE(panel, nullptr);
        auto* sphereHint = new QLabel("in the sphere", panel);
        panel->UIMapper().ShowOnActiveProjectionSphere = {sphereHint};
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(QColor(40, 160, 40));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "JPG", 90));
        TwoDToThreeDController::Entry* entry = controller->AddProjectionConfigFileMapping(
            std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()), std::string("yard"));
        ASSERT_NE(entry, nullptr);
        controller->Toggle2DTo3DMapper(entry, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 20000));

        struct Shown {
            const char* what;
            bool focalLength, opacity, axisPinning, sphere;
        };
        const auto expectShown = [&](const Shown& want) {
            SCOPED_TRACE(want.what);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return panel->FocalLengthInput()->isVisible() == want.focalLength &&
                           panel->OrthogonalSphereTransparencySlider()->isVisible() == want.opacity &&
                           panel->AxisPinningDropdown()->isVisible() == want.axisPinning &&
                           sphereHint->isVisible() == want.sphere;
                },
                20000));
            EXPECT_EQ(panel->FocalLengthInput()->isVisible(), want.focalLength);
            EXPECT_EQ(panel->OrthogonalSphereTransparencySlider()->isVisible(), want.opacity);
            EXPECT_EQ(panel->AxisPinningDropdown()->isVisible(), want.axisPinning);
            EXPECT_EQ(sphereHint->isVisible(), want.sphere);
        };
        expectShown({"a photo, outside its sphere", true, false, false, false});

        // The user walks the type drop-down down: a panorama, then an orthogonal mapping, then back up.
        QComboBox* type = panel->MappingTypeDropdown();
        type->setFocus();
        QTest::keyClick(type, Qt::Key_Down);
        ASSERT_EQ(pins->CurrentMappingType(), MappingType::Picture360);
        expectShown({"a panorama", false, false, false, false});
        QTest::keyClick(type, Qt::Key_Down);
        ASSERT_EQ(pins->CurrentMappingType(), MappingType::Orthogonal);
        expectShown({"an orthogonal mapping", false, true, true, false});
        QTest::keyClick(type, Qt::Key_Up);
        QTest::keyClick(type, Qt::Key_Up);
        ASSERT_EQ(pins->CurrentMappingType(), MappingType::Picture);
        expectShown({"a photo again", true, false, false, false});

        // The edited entry's photo projection is shown: the camera is in its sphere; hidden again, it is not.
        ProjectionConfiguration photo;
        photo.MappingType = MappingType::Picture;
        photo.Scale = 0.5;
        entry->ProjectionConfiguration = photo;
        entry->ProjectionActive = true;
        expectShown({"in the photo's sphere", true, false, false, true});
        entry->ProjectionActive = false;
        expectShown({"the photo's sphere left", true, false, false, false});

        controller->Toggle2DTo3DMapper(nullptr, true);
    }
    core::InstanceLocator::UnregisterInstance<TwoDThreeDMappingMeasureController>(pins.get());
    core::InstanceLocator::UnregisterInstance<TwoDToThreeDController>(controller.get());
}

}  // namespace
}  // namespace qzr::tools
