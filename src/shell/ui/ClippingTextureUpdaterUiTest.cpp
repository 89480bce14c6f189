/*
 * Drives the updater through whole engine frames with a mask that holds each alpha value once, so
 * the edge between hidden and shown pixels can be read off by position. One updater serves all
 * thresholds of a test, and a helper runs frames until the worker's result has reached the label.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>

#include <chrono>
#include <thread>

#include "core/jobs/ExecutionController.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "shell/ui/ClippingTextureUpdater.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::shell {
namespace {

// A 256 x 1 mask whose pixel x has alpha x.
QImage Ramp() {
    QImage mask(256, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 256; ++x) {
        mask.setPixel(x, 0, qRgba(0, 0, 0, x));
    }
    return mask;
}

class ClippingTextureUpdaterUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::App();
        label = new QLabel;
        updater = engine::SceneObject::Create("Updater")->AddComponent<ClippingTextureUpdater>(label, Ramp());
    }
    // The scene goes only after this, so an updater still in it sees its QPointer to the label
    // turn null.
    void TearDown() override { delete label; }
    // Frames until the picture for the threshold is shown.
    QImage Shown(float threshold) {
        updater->AlphaThresthold = threshold;
        for (int i = 0; i < 2000; ++i) {
            engine::Application::Frame(executor);
            if (!updater->Computing()) {
                // A finished job is not yet a shown picture: a further Update uploads it, and
                // starts another job if the threshold has moved, hence the second check.
                engine::Application::Frame(executor);
                if (!updater->Computing()) {
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    core::ExecutionController executor;
    engine::Scene scene;
    QLabel* label = nullptr;
    ClippingTextureUpdater* updater = nullptr;
};

TEST_F(ClippingTextureUpdaterUiTest, TheThresholdHidesThePixelsAtOrBelowItsByte) {
    struct Case {
        float Threshold;
        int FirstWhite;  // pixels below are transparent
    };
    // 0 shows everything, also where the mask's alpha is 0; 0.5 is byte 128; 1 hides everything.
    for (const Case& c : {Case{0.0F, 0}, Case{0.5F, 129}, Case{1.0F, 256}, Case{0.002F, 2}}) {
        // The last case: 0.002 * 255 is 0.51, which rounds to byte 1, so pixels 0 and 1 vanish and
        // 2 is the first white one.
        const QImage picture = Shown(c.Threshold);
        ASSERT_EQ(picture.width(), 256);
        for (int x = 0; x < 256; ++x) {
            const QRgb p = picture.pixel(x, 0);
            if (x < c.FirstWhite) {
                ASSERT_EQ(qAlpha(p), 0) << "threshold " << c.Threshold << " pixel " << x;
            } else {
                ASSERT_EQ(p, 0xFFFFFFFFU) << "threshold " << c.Threshold << " pixel " << x;
            }
        }
    }
}

TEST_F(ClippingTextureUpdaterUiTest, AnUpdaterGoingWhileItsWorkRunsWaitsForIt) {
    updater->AlphaThresthold = 0.3F;
    engine::Application::Frame(executor);
    engine::Application::Frame(executor);
    // Passes by returning without a crash: the teardown waits for a job that may still be writing
    // into the updater.
    engine::DestroyImmediate(&updater->sceneObject());
    SUCCEED();
}

}  // namespace
}  // namespace qzr::shell
