// A sheet view built by the sheet reader, drawn by its camera: the sample plant's sheet shows its lines
// and texts on the white paper.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidReader.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::pid {
namespace {

using model::elements::ElementSource;

TEST(SheetViewGpuTest, TheSamplePlantsSheetIsDrawnOnItsPaper) {
    QZR_REQUIRE_GPU();
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("qzr-sheet-view-gpu-" + std::to_string(::getpid()));
    testing::SamplePackage::Write(testing::SamplePlant::Build(), root);
    std::ifstream in(root / "Data" / "sorviPids" / "PID-100.svg", std::ios::binary);
    const std::string svg((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove_all(root);
    ASSERT_FALSE(svg.empty());

    engine::Scene scene;
    constexpr int kWidth = 600;
    constexpr int kHeight = 480;
    engine::Screen::SetSize(kWidth, kHeight);
    model::elements::MasterElementStorage::OwnStorages own;
    own.SorviPidSketch = std::make_shared<SorviPidSketchElementStorage>();
    auto threeD = testsupport::MakeMaster({});
    SorviPidStores::Master() = std::make_shared<model::elements::MasterElementStorage>(
        std::shared_ptr<model::elements::ElementStorage>(threeD, &threeD->GetThreeDElementStorage()),
        std::make_shared<SorviPidElementStorage>(), own);

    auto* camera = engine::SceneObject::Create("SorviPidCamera")->AddComponent<engine::Camera>();
    auto target = std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24, 1);
    camera->setTargetTexture(target);
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    camera->setBackgroundColor(math::types::Color::white);
    camera->setCullingMask(1 << SorviPidElementHighlighter::SorviPidLayer);
    camera->setEnabled(false);
    auto drawing = std::make_shared<DrawingElement>();
    drawing->FileName = "PID-100";
    SorviPidStores::SketchElements()->InitializeDrawings({drawing});
    SorviPidView* view = SorviPidView::Instantiate(nullptr, drawing, camera);
    view->Reader->LoadSorviPid(std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()));
    view->ZoomHandler->ZoomToFit();
    camera->Render();

    int inked = 0;
    for (const auto& pixel : engine::gputest::ReadTexture(*target)) {
        inked += pixel.r < 200 || pixel.g < 200 || pixel.b < 200 ? 1 : 0;
    }
    EXPECT_GT(inked, kWidth * kHeight / 200) << "inked pixels " << inked;
    SorviPidStores::Master().reset();
}

}  // namespace
}  // namespace qzr::pid
