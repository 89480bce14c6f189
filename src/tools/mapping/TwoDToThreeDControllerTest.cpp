// The mapping controller with a scripted view, point pairs and mapper: the focal length field, opening
// and closing the view, storing and previewing, the default mapping type of pictures, the focal length
// and opacity a mapping opens with, and showing projections.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/render/TextureController.h"
#include "model/schema/DrawingMappingMessages.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/view/PdfTestSupport.h"
#include "shared/images/ImageCodec.h"
#include "testing/core/FrameDriver.h"
#include "testing/core/TempFolder.h"
#include "tools/ToolsInstaller.h"
#include "tools/mapping/ExifTestSupport.h"
#include "tools/mapping/TwoDToThreeDController.h"

namespace qzr::tools {
namespace {

using Entry = ProjectionMappingConfigurationEntry;

// Stands in for the Qt panel. Each setter keeps the last value it was given, so a test compares
// the view's state after a call and not the calls themselves.
struct FakeView : ITwoDToThreeDMappingView {
    bool Visible = false;
    std::string FocalText;
    float Opacity = -1;
    int Pages = 0;
    std::vector<std::string> Messages;
    void SetViewVisible(bool visible) override { Visible = visible; }
    // Answers at once with a page of 720 x 360 points, whatever the PDF holds; the metre values
    // the tests expect rest on this size, not on the picture's. No PDF gives a zero size, as the
    // interface asks.
    math::types::Vector2 ShowPage(const std::vector<std::uint8_t>* pdf, const std::string&) override {
        Pages += pdf != nullptr ? 1 : 0;
        return pdf != nullptr ? math::types::Vector2(720, 360) : math::types::Vector2();
    }
    void SetFocalLengthText(const std::string& text) override { FocalText = text; }
    void SetOpacity(float value) override { Opacity = value; }
    void SetLoading(bool) override {}
    // Keeps the text and drops the error flag, so tests can count messages but cannot tell a
    // refusal from a notice.
    void ShowMessage(const std::string& message, bool) override { Messages.push_back(message); }
};

// Plays the panel's type choice and its point list. The controller writes Type as well as reading
// it, so a test can preset a type and see whether loading replaced it.
struct FakePoints : IMappingMeasurementPoints {
    MappingType Type = MappingType::Orthogonal;
    OrthogonalMappingAxisPinning Pinning = OrthogonalMappingAxisPinning::None;
    std::vector<MappedCoordinates> Pairs;
    int Created = 0;
    MappingType ChosenMappingType() const override { return Type; }
    void SetChosenMappingType(MappingType type) override { Type = type; }
    OrthogonalMappingAxisPinning ChosenAxisPinning() const override { return Pinning; }
    void SetChosenAxisPinning(OrthogonalMappingAxisPinning pinning) override { Pinning = pinning; }
    // Gives the same pairs for every mapping type; changing Type does not change what a
    // computation receives.
    std::vector<MappedCoordinates> GetCoordinates(MappingType) const override { return Pairs; }
    // Counts the restored pairs without adding them to Pairs. After a stored mapping is reopened,
    // a test that wants to compute must still fill Pairs itself.
    void CreateMappingMeasurement(MappingType, const MappedCoordinates&, math::types::Vector2,
                                  float) override {
        ++Created;
    }
    void DeleteMappingMeasurement() override {}
    // Empties the list, so pairs set before the controller calls this are lost. The tests
    // therefore set theirs after opening the view.
    void DeleteCompleteMappingMeasurement() override { Pairs.clear(); }
};

// Does no geometry: it records what the controller asks for and keeps a list of shown identifiers,
// which ProjectionActive then answers from.
struct FakeMapper : ITwoDToThreeDMapper {
    int Computed = 0;
    bool Refuse = false;
    std::vector<float> AppliedAlpha;
    std::vector<core::Guid> Active;
    Converter2DTo3DParameter Last;
    std::optional<ProjectionConfiguration> Convert2DTo3DSpace(const Converter2DTo3DParameter& parameter,
                                                              const Entry&) override {
        // Counted before the refusal, so Computed is the number of attempts and not of results.
        ++Computed;
        Last = parameter;
        if (Refuse) {
            return std::nullopt;
        }
        // Passes on the type and the pairs alone; the other fields keep their defaults. Checks on
        // the border or the picture size must look at Last, not at the resulting configuration.
        ProjectionConfiguration c;
        c.MappingType = parameter.MappingType;
        c.MappedCoordinates = parameter.Coordinates;
        return c;
    }
    bool ProjectionActive(const core::Guid& id) const override {
        return std::find(Active.begin(), Active.end(), id) != Active.end();
    }
    // Appends without looking for an earlier entry, so applying twice lists the identifier twice.
    // AppliedAlpha grows with each call, which makes back() the opacity of the latest one.
    void ApplyOrthogonalProjection(const Entry& entry, float alpha, const ProjectionConfiguration*) override {
        AppliedAlpha.push_back(alpha);
        Active.push_back(entry.Identifier);
    }
    // std::erase takes out all equal identifiers, so one removal switches off a projection that
    // was applied several times.
    void RemoveProjection(const core::Guid& id) override { std::erase(Active, id); }
    void AddProjection(const Entry& entry) override { Active.push_back(entry.Identifier); }
    void SetAlpha(const core::Guid&, float) override {}
};

// Connects one controller to the three fakes. No projection spheres are set, so the sphere cases
// here test the controller's own flags and events.
class TwoDToThreeDControllerTest : public ::testing::Test {
protected:
    TwoDToThreeDControllerTest() {
        controller.SetView(&view);
        controller.SetMeasurementPoints(&points);
        controller.SetMapper(&mapper);
        // Records each box the controller wants the camera to fit; the size of Focused tells how
        // often the camera would have moved.
        controller.FocusCamera = [this](const math::types::Vector3& min, const math::types::Vector3& max) {
            Focused.emplace_back(min, max);
        };
    }

    // Adds a JPEG without EXIF data, so its focal length falls back to the default of 26. The
    // default size has a ratio of 1.33, below the panorama limit of 2. The controller owns the
    // entry, and the reference ends with it.
    Entry& PictureEntry(int width = 640, int height = 480) {
        return *controller.AddProjectionConfigFileMapping(exiftest::Jpeg(std::nullopt, width, height),
                                                          "photo");
    }
    // Replaces the list with identical copies. That is enough because the fake mapper ignores
    // positions and the controller's minimum looks at the number of pairs.
    void Pairs(int count) {
        points.Pairs.assign(static_cast<std::size_t>(count),
                            MappedCoordinates{{0.1, 0.2}, {1, 2, 3}, {1, 2, 3}});
    }
    // Opens the view on the entry and waits for its page.
    void Open(Entry& entry) {
        // The page is made through the executor and is not there when the toggle returns; frames
        // have to run until PagePdf stops being null.
        controller.Toggle2DTo3DMapper(&entry, true);
        ASSERT_TRUE(frames.RunUntil([&] { return controller.PagePdf() != nullptr; }, 50));
    }

    // The order of the members matters. They are destroyed from last to first, so the controller
    // goes before the fakes and the executor it points to.
    core::ExecutionController executor;
    testing::FrameDriver frames{executor};
    FakeView view;
    FakePoints points;
    FakeMapper mapper;
    // The texture lookup runs each time the controller asks, so a texture controller registered in
    // the middle of a test is still found.
    TwoDToThreeDController controller{
        &executor, RegisteredMappingSources(),
        [] { return core::InstanceLocator::Resolve<model::render::TextureController>(); }};
    std::vector<std::pair<math::types::Vector3, math::types::Vector3>> Focused;
};

// The field's text is the focal length times 1000: the default 26 reads 26000, and typing 35000
// gives 35.
TEST_F(TwoDToThreeDControllerTest, FocalLengthFieldHoldsThousandthsOfAMillimetre) {
    Entry& entry = PictureEntry();
    Open(entry);
    EXPECT_EQ(view.FocalText, "26000");
    // Three pairs are the least a preview needs; with fewer, Computed would stay at 0 for every
    // case below.
    Pairs(3);
    struct Case {
        const char* Text;
        float FocalLength;
        int Computed;
    };
    // The cases build on each other, and Computed is a running total. The letter in the second
    // text leaves the value at 35, so nothing is computed again. The empty text falls back to 26
    // with the total still at 1, and 50000 brings the second computation.
    const Case cases[] = {{"35000", 35.0F, 1}, {"3a5000", 35.0F, 1}, {"", 26.0F, 1}, {"50000", 50.0F, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        controller.OnFocalLengthTextChanged(c.Text);
        EXPECT_EQ(controller.FocalLength(), c.FocalLength);
        EXPECT_EQ(mapper.Computed, c.Computed) << "only a changed value refreshes the preview";
    }
    EXPECT_EQ(view.FocalText, "50000");
}

TEST_F(TwoDToThreeDControllerTest, RefreshNeedsThreePairsAndStoringClosesOnlyOnSuccess) {
    Entry& entry = PictureEntry();
    Open(entry);
    points.Type = MappingType::Orthogonal;
    // One pair below the minimum. The preview gives up silently here, while storing reports a
    // message and does not run its completion.
    Pairs(2);
    controller.RefreshCurrentEditedProjections();
    EXPECT_EQ(mapper.Computed, 0);
    EXPECT_TRUE(view.Messages.empty()) << "the preview does not even start below three pairs";
    int closed = 0;
    controller.StoreProjectionConfig([&] { ++closed; });
    EXPECT_EQ(closed, 0);
    ASSERT_EQ(view.Messages.size(), 1u) << "the store is refused with the reason";
    EXPECT_FALSE(entry.ProjectionConfiguration);
    EXPECT_EQ(entry.FocalLengthInMM, 26.0F) << "the focal length is kept even when the store fails";

    Pairs(3);
    controller.RefreshCurrentEditedProjections();
    EXPECT_EQ(mapper.Computed, 1);
    EXPECT_FALSE(entry.ProjectionConfiguration) << "a preview keeps the stored configuration";
    EXPECT_TRUE(entry.ProjectionActive);
    // The border in page metres: the whole page of 720 x 360 points.
    ASSERT_TRUE(mapper.Last.Bounds);
    // A point is 1/72 inch and an inch 0.0254 m, so 720 points are 10 inches or 0.254 m.
    EXPECT_NEAR(mapper.Last.Bounds->Size().X, 720 * 0.0254 / 72, 1e-9);
    EXPECT_EQ(mapper.Last.Width, 640) << "the picture's size from its header";
    // The completion runs once the projection is stored, and here it closes the view by toggling
    // with no entry. The checks that follow cover both the kept configuration and the closed
    // state.
    controller.StoreProjectionConfig([&] { controller.Toggle2DTo3DMapper(nullptr, true); });
    ASSERT_TRUE(entry.ProjectionConfiguration);
    EXPECT_FALSE(controller.IsMapperOpen());
    EXPECT_FALSE(view.Visible);
    EXPECT_EQ(controller.CurrentActiveFile(), nullptr);
    EXPECT_EQ(controller.FocalLength(), 26.0F);
    EXPECT_EQ(controller.OrthogonalAlpha(), 1.0F);
}

TEST_F(TwoDToThreeDControllerTest, ActivatingASecondMappingClosesAndThenOpensIt) {
    Entry& first = PictureEntry();
    Entry& second = PictureEntry();
    Open(first);
    // While another entry is open, the first call just closes the view; a second call with the
    // same entry is needed to open it.
    controller.Force2DTo3DMapperActivation(&second);
    EXPECT_FALSE(controller.IsMapperOpen());
    controller.Force2DTo3DMapperActivation(&second);
    EXPECT_TRUE(controller.IsMapperOpen());
    EXPECT_EQ(controller.CurrentActiveFile(), &second);
    controller.Force2DTo3DMapperActivation(&second);
    EXPECT_TRUE(controller.IsMapperOpen()) << "the edited entry itself changes nothing";
    // Disposing the entry being edited closes the view too. The controller owned it, so `second`
    // must not be used after this line.
    controller.DisposeMappingEntry(&second);
    EXPECT_FALSE(controller.IsMapperOpen());
    EXPECT_EQ(controller.Configuration().Values.size(), 1u);
}

TEST_F(TwoDToThreeDControllerTest, PicturesOfRatioTwoOrMoreBecomePanoramas) {
    // The first two cases sit on either side of the limit: 4000 / 2000 is exactly 2 and counts as
    // a panorama, 3999 / 2000 is 1.9995 and stays a photo.
    const std::tuple<int, int, MappingType> cases[] = {{4000, 2000, MappingType::Picture360},
                                                       {3999, 2000, MappingType::Picture},
                                                       {640, 480, MappingType::Picture}};
    for (const auto& [width, height, expected] : cases) {
        // Reset to a type no case expects, so that a match shows this load made the choice and not
        // the one before.
        points.Type = MappingType::Orthogonal;
        Entry& entry = PictureEntry(width, height);
        // No frame runs before the check: the type has to be chosen during the load call, ahead of
        // the page's arrival.
        controller.Load2DPdf(entry);
        EXPECT_EQ(points.Type, expected) << width << " x " << height;
        controller.Unload2DPdf();
    }
}

TEST_F(TwoDToThreeDControllerTest, FocalLengthAndOpacityAMappingOpensWith) {
    // A stored focal length comes first; this entry has no picture from which another could be
    // read.
    Entry stored;
    stored.FocalLengthInMM = 35;
    EXPECT_EQ(controller.InitialFocalLength(&stored), 35.0F);
    EXPECT_EQ(controller.InitialFocalLength(nullptr), 26.0F);
    // A picture file whose EXIF names a camera of the sensor table and its focal length.
    const exiftest::TiffWriter w(true);
    auto tiff = w.Write({{{exiftest::TiffWriter::Ascii(0x0110, "DJI FC300X"), w.Rational(0x920A, {{45, 10}})},
                          std::nullopt}});
    Entry file(exiftest::Jpeg(tiff), std::nullopt);
    // The rational 45/10 is 4.5 mm, and 4.5 * 36 / 6.16 is about 26.30. That is close to the
    // default of 26, yet the exact comparison tells them apart.
    EXPECT_EQ(controller.InitialFocalLength(&file), static_cast<float>(4.5 * 36 / 6.16));
    // The same focal length with a camera the table does not hold: without a sensor width there is
    // nothing to convert with, so the default applies.
    tiff = w.Write({{{exiftest::TiffWriter::Ascii(0x0110, "No Such Camera"), w.Rational(0x920A, {{45, 10}})},
                     std::nullopt}});
    Entry unknown(exiftest::Jpeg(tiff), std::nullopt);
    EXPECT_EQ(controller.InitialFocalLength(&unknown), 26.0F);

    Entry& entry = PictureEntry();
    entry.OrthogonalAlpha = 0;
    controller.Load2DPdf(entry);
    EXPECT_EQ(controller.OrthogonalAlpha(), 1.0F) << "a stored opacity of 0 opens fully opaque";
    EXPECT_EQ(view.Opacity, 1.0F);
    controller.Unload2DPdf();
    // The opacity is read from the entry at each load, so a change made between two loads shows in
    // the view.
    entry.OrthogonalAlpha = 0.4F;
    controller.Load2DPdf(entry);
    EXPECT_EQ(view.Opacity, 0.4F);
}

TEST_F(TwoDToThreeDControllerTest, ReopeningRestoresPairsAndBorderOfTheStoredProjection) {
    Entry& entry = PictureEntry();
    // Refers to the value inside the entry's optional, so the later change of the view port goes
    // straight into the stored projection.
    ProjectionConfiguration& stored = entry.ProjectionConfiguration.emplace();
    stored.MappingType = MappingType::Orthogonal;
    stored.AxisOffset = 2.5F;
    stored.MappedCoordinates = std::vector<MappedCoordinates>(3);
    // Centre and size in page metres: the right half of the 720-point-wide page.
    const double w = 720 * 0.0254 / 72;
    const double h = 360 * 0.0254 / 72;
    // The page is 0.254 m wide. The centre at 0.1905 less half the width of 0.127 puts the left
    // edge at 0.127 m, which is 0.5 of the page.
    stored.ViewPort2d = math::Bounds2D({w * 0.75, h * 0.5}, {w * 0.5, h});
    Open(entry);
    EXPECT_EQ(points.Created, 3);
    EXPECT_NEAR(controller.VisibleBorder().x, 0.5F, 1e-5);
    EXPECT_NEAR(controller.VisibleBorder().width, 0.5F, 1e-5);
    EXPECT_EQ(controller.AxisOffset, 2.5F);
    controller.Toggle2DTo3DMapper(nullptr, false);
    // Read literally, a centre at zero would put the left edge at -0.127 m, half a page outside.
    // The expected result is the full width instead.
    stored.ViewPort2d = math::Bounds2D({0, 0}, {w, h});
    Open(entry);
    EXPECT_EQ(controller.VisibleBorder().width, 1.0F) << "a view port centred at zero opens the whole page";
}

TEST_F(TwoDToThreeDControllerTest, ShowingOrthogonalProjectionsAndFocusingTheCamera) {
    Entry& entry = PictureEntry();
    ProjectionConfiguration& stored = entry.ProjectionConfiguration.emplace();
    stored.MappingType = MappingType::Orthogonal;
    // Engineering (x, y, z) is scene (x, z, y).
    stored.MappedCoordinates = std::vector<MappedCoordinates>{{{}, {0, 0, 0}, {}}, {{}, {10, 2, 5}, {}}};
    entry.OrthogonalAlpha = 0.3F;
    // The second argument says whether this is one of many toggles; false lets the camera move to
    // the projection.
    controller.ToggleProjection(&entry, false);
    EXPECT_TRUE(entry.ProjectionActive);
    ASSERT_EQ(Focused.size(), 1u);
    // The second point (10, 2, 5) is (10, 5, 2) in the scene. The box from (0, 0, 0) to that
    // point, widened by 1 on each side, runs from (-1, -1, -1) to (11, 6, 3).
    EXPECT_EQ(Focused[0].first, math::types::Vector3(-1, -1, -1));
    EXPECT_EQ(Focused[0].second, math::types::Vector3(11, 6, 3));
    EXPECT_EQ(mapper.AppliedAlpha.back(), 0.3F) << "toggling on uses the stored opacity";
    controller.ToggleProjection(&entry, false);
    EXPECT_FALSE(entry.ProjectionActive);
    EXPECT_TRUE(mapper.Active.empty());
    controller.ToggleProjection(&entry, true);
    EXPECT_EQ(Focused.size(), 1u) << "a mass operation leaves the camera";
    // Differs from the entry's stored 0.3, so the next check can tell which of the two opacities
    // was used.
    controller.SetOrthogonalAlpha(0.8F);
    controller.ForceUpdateProjection(entry, nullptr, false);
    EXPECT_EQ(mapper.AppliedAlpha.back(), 0.8F) << "re-applying uses the slider's opacity";
    // With neither a stored nor a custom configuration, the entry is still marked active.
    Entry none;
    controller.ForceUpdateProjection(none, nullptr, true);
    EXPECT_TRUE(none.ProjectionActive);
}

TEST_F(TwoDToThreeDControllerTest, OneSphereAtATime) {
    Entry& first = PictureEntry();
    Entry& second = PictureEntry();
    first.ProjectionConfiguration.emplace().MappingType = MappingType::Picture;
    second.ProjectionConfiguration.emplace().MappingType = MappingType::Picture360;
    int deactivated = 0;
    controller.OnProjectionSphereDeactivated.Subscribe([&] { ++deactivated; });
    controller.ToggleProjection(&first, false);
    // Showing the second sphere first switches off the active one. The event count of 1 also shows
    // that the first activation raised nothing.
    controller.ToggleProjection(&second, false);
    EXPECT_FALSE(first.ProjectionActive);
    EXPECT_TRUE(second.ProjectionActive);
    EXPECT_EQ(deactivated, 1);
}

// A drawing of the package: its PDF is read from the package and becomes the page, always as an
// orthogonal mapping; a drawing the repository no longer knows loads nothing.
TEST_F(TwoDToThreeDControllerTest, DrawingPagesAreReadFromThePackage) {
    qzr::testing::TempFolder package("qzr-mapping-drawing");
    std::filesystem::create_directories(package.Path() / "Data" / "drawings");
    const std::vector<std::uint8_t> pdf = pid::testsupport::PdfOf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] >>"});
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything reads it.
    std::ofstream(package.Path() / "Data" / "drawings" / "P-101.pdf", std::ios::binary)
        .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    auto paths = std::make_shared<model::ModelFilePathProvider>("file://" + package.Path().string() + "/");
    auto downloads = std::make_shared<pid::testsupport::FolderDownloaderFactory>();
    core::InstanceLocator::RegisterInstance<model::ModelFilePathProvider>(paths, false);
    core::InstanceLocator::RegisterInstance<platform::IFileDownloaderFactory>(downloads, false);
    auto repository =
        std::make_shared<pid::DrawingRepository>(downloads, paths, pid::testsupport::MakeMaster({}));
    auto drawing = std::make_shared<model::SerializationModel::DrawingElement>();
    drawing->FileName = "P-101";
    drawing->DrawingFolder = "Plans";
    drawing->DisplayName = "P-101 Cooling water";
    auto mapping = std::make_shared<model::SerializationModel::DrawingObjectMapping>();
    mapping->Drawings = {drawing};
    repository->SetDrawingMapping(mapping);
    // The controller got its mapping sources when the fixture was built, before these
    // registrations. The test can pass because the sources look the services up when asked.
    core::InstanceLocator::RegisterInstance<pid::DrawingRepository>(repository, false);

    Entry* entry =
        controller.AddProjectionConfigFileMapping(drawing.get(), Entry::SourceType::Drawing, std::nullopt);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Name, "P-101 Cooling water");
    // Preset to a wrong type, so the next check shows that opening a drawing forces the orthogonal
    // one, even before its page has arrived.
    points.Type = MappingType::Picture;
    controller.Toggle2DTo3DMapper(entry, true);
    EXPECT_EQ(points.Type, MappingType::Orthogonal);
    ASSERT_TRUE(frames.RunUntil([&] { return controller.PagePdf() != nullptr; }, 50));
    // A drawing is already a PDF, so its bytes must arrive unchanged, with no conversion as for
    // pictures.
    EXPECT_EQ(*controller.PagePdf(), pdf);
    ASSERT_TRUE(entry->GetPath(RegisteredMappingSources()));
    EXPECT_NE(entry->GetPath(RegisteredMappingSources())->find("Data/drawings/P-101.pdf"), std::string::npos);
    controller.Toggle2DTo3DMapper(nullptr, false);

    Entry gone(model::SerializationModel::DrawingElement{}, std::nullopt, Entry::SourceType::Drawing);
    gone.DrawingPath = "Plans\\Gone";
    EXPECT_FALSE(gone.RequestPath(RegisteredMappingSources()));
    EXPECT_FALSE(gone.GetPath(RegisteredMappingSources()));

    // The locator is static and outlives the test, so each service registered here is taken out
    // again before other tests resolve it.
    core::InstanceLocator::UnregisterInstance<pid::DrawingRepository>(repository.get());
    core::InstanceLocator::UnregisterInstance<platform::IFileDownloaderFactory>(downloads.get());
    core::InstanceLocator::UnregisterInstance<model::ModelFilePathProvider>(paths.get());
}

TEST_F(TwoDToThreeDControllerTest, PackagePicturesComeThroughTheTextureService) {
    // The texture controller below works against the current graphics device; the null device lets
    // it run without a real one.
    auto device = std::make_shared<engine::NullGraphicsDevice>();
    engine::GraphicsDevice::setCurrent(device);
    auto* textures =
        engine::SceneObject::Create("Textures")
            ->AddComponent<model::render::TextureController>(
                nullptr, model::render::TextureController::Services{nullptr, nullptr, &executor, {}});
    // Its start registers it as the texture service.
    engine::Application::Frame(executor);
    shared::Image image;
    image.width = 64;
    image.height = 16;
    // Four bytes for each pixel, 64 * 16 * 4 = 4096 in all; the buffer has to match the width and
    // height set above.
    image.rgba.assign(64 * 16 * 4, 180);
    const std::vector<std::uint8_t> jpeg = shared::ImageCodec::EncodeJpeg(image, 90);
    model::SerializationModel::Picture picture;
    picture.Uid = core::Guid::NewGuid();
    picture.Name = "Hall";
    picture.TextureId = textures->Add2DTexture(jpeg);
    auto pictures = std::make_shared<model::SerializationModel::PicturesCollection>();
    pictures->Pictures = {picture};
    core::InstanceLocator::RegisterInstance<model::SerializationModel::PicturesCollection>(pictures, false);

    // A negative texture id means there is no picture to load, so no entry is made and the caller
    // gets null.
    model::SerializationModel::Picture noTexture = picture;
    noTexture.TextureId = -1;
    EXPECT_EQ(controller.AddPictureProjectionConfigFileMapping(noTexture), nullptr);
    Entry* entry = controller.AddPictureProjectionConfigFileMapping(picture);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Name, "Hall");
    Open(*entry);
    EXPECT_EQ(points.Type, MappingType::Picture360) << "64 x 16 is a panorama's shape";
    const std::vector<std::uint8_t>& pdf = *controller.PagePdf();
    // Finds the JPEG's bytes as one unbroken run inside the PDF, which shows that the picture was
    // embedded as it is and not encoded again.
    EXPECT_NE(std::search(pdf.begin(), pdf.end(), jpeg.begin(), jpeg.end()), pdf.end())
        << "the package's picture is the page";

    // Taken down in reverse: the view first, then the collection and the texture object, then one
    // more frame while the device is still current. The device goes last.
    controller.Toggle2DTo3DMapper(nullptr, false);
    core::InstanceLocator::UnregisterInstance<model::SerializationModel::PicturesCollection>(pictures.get());
    engine::Destroy(&textures->sceneObject());
    engine::Application::Frame(executor);
    engine::GraphicsDevice::setCurrent(nullptr);
}

}  // namespace
}  // namespace qzr::tools
