// The colour swatch and the interface scale's slider of the settings panels, on their own widgets.

#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/ui/ConfigKeyColorApplier.h"
#include "shell/ui/SettingUIScale.h"
#include "shell/ui/ShellUiTestSupport.h"

namespace qzr::shell {
namespace {

using core::ConfigKey;
using testing::ShellHost;

QColor Middle(const QLabel* swatch) {
    const QImage picture = swatch->pixmap().toImage();
    return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

TEST(SettingsWidgetsUiTest, TheSwatchShowsTheSettingsColourMagentaForNoColourAndKeepsItWithoutAValue) {
    ShellHost host;
    host.guiState.Set(ConfigKey::HighlightStyle, std::string("#00FF00"));
    auto* swatch = new QLabel(host.canvas);
    swatch->setFixedSize(16, 16);
    swatch->show();
    auto* applier = new ConfigKeyColorApplier(swatch, ConfigKey::HighlightStyle, &host.guiState);
    EXPECT_EQ(applier->GuiState(), ConfigKey::HighlightStyle);
    EXPECT_EQ(Middle(swatch), QColor(0, 255, 0)) << "the value in force when it is made";

    struct Case {
        const char* name;
        std::optional<std::string> value;  // none: the key loses its value
        QColor shown;
    };
    const Case cases[] = {
        {"a colour with alpha", "#0000FF80", QColor(0, 0, 255, 128)},
        {"a colour without the hash", "FF0000", QColor(255, 0, 0)},
        {"no hexadecimal colour", "reddish", QColor(255, 0, 255)},
        {"an empty text", "", QColor(255, 0, 255)},
        {"a colour again", "#123456", QColor(0x12, 0x34, 0x56)},
        {"no value and no picture for it: as it was", std::nullopt, QColor(0x12, 0x34, 0x56)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.guiState.Set(ConfigKey::HighlightStyle, c.value ? core::Value(*c.value) : core::Value());
        EXPECT_EQ(applier->Color(), c.shown);
        const QColor middle = Middle(swatch);
        EXPECT_EQ(middle.rgb(), c.shown.rgb());
        EXPECT_FALSE(applier->ShowsSpriteOnNull());
    }

    // With a picture for no value: the picture, tinted with NullColor; a colour later takes its place.
    QPixmap white(16, 16);
    white.fill(Qt::white);
    applier->SpriteOnNull = white;
    applier->NullColor = QColor(10, 20, 30);
    applier->SetColor(std::nullopt);
    EXPECT_TRUE(applier->ShowsSpriteOnNull());
    EXPECT_EQ(Middle(swatch).rgb(), QColor(10, 20, 30).rgb());
    applier->SetColor("no colour");
    EXPECT_FALSE(applier->ShowsSpriteOnNull());
    EXPECT_EQ(applier->Color(), QColor(10, 20, 30)) << "the NullColor set";
    applier->SetColor("#FFFFFF");
    EXPECT_EQ(Middle(swatch).rgb(), QColor(255, 255, 255).rgb());

    // Gone with its swatch: a later change reaches nothing.
    delete swatch;
    host.guiState.Set(ConfigKey::HighlightStyle, std::string("#000000"));
}

TEST(SettingsWidgetsUiTest, TheScaleSliderWritesOnlyTheUsersMovesAndAResetShowsTheDevicesFactor) {
    ShellHost host;
    const float device = 1.2F;
    const auto inForce = [&] {
        const float forced = host.guiState.GetValue<float>(ConfigKey::UIScale);
        return forced != 0.0F ? forced : device;
    };
    std::vector<float> written;
    auto* slider = new QSlider(Qt::Horizontal, host.canvas);
    slider->setRange(5, 20);
    slider->setGeometry(0, 0, 300, 30);
    auto* info = new QLabel(host.canvas);
    slider->show();
    auto* scale = new SettingUIScale(slider, info, inForce, [&](float factor) {
        written.push_back(factor);
        host.guiState.Set(ConfigKey::UIScale, factor);
    });
    EXPECT_EQ(slider->value(), 12) << "the factor in force at first";
    EXPECT_EQ(info->text(), "1.2");
    EXPECT_FALSE(scale->SliderConfigKeyEnabled());

    // Forced elsewhere: shown, not written back.
    host.guiState.Set(ConfigKey::UIScale, 0.9F);
    EXPECT_EQ(slider->value(), 9);
    EXPECT_EQ(info->text(), "0.9");
    EXPECT_TRUE(written.empty());

    // The user moves the slider: the binding writes the moved value, which, forced, switches it off again.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    ASSERT_EQ(written, std::vector<float>{1.0F});
    EXPECT_FALSE(scale->SliderConfigKeyEnabled());
    EXPECT_EQ(info->text(), "1") << "the value written comes back as the one in force";

    // Reset: 0 is written, the binding goes off, and the device class's factor shows.
    scale->ResetScale();
    EXPECT_FALSE(scale->SliderConfigKeyEnabled());
    ASSERT_EQ(written.back(), 0.0F);
    EXPECT_TRUE(scale->ChangesSilently());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scale->ChangesSilently(); }));
    EXPECT_EQ(slider->value(), 12);
    EXPECT_EQ(info->text(), "1.2");
    EXPECT_EQ(host.guiState.GetValue<float>(ConfigKey::UIScale), 0.0F);

    // Moved after the reset, the slider writes again.
    QTest::keyClick(slider, Qt::Key_Left);
    EXPECT_EQ(written.back(), 1.1F);
    EXPECT_EQ(host.guiState.GetValue<float>(ConfigKey::UIScale), 1.1F);

    // Back to the device class by another road: its factor shows.
    host.guiState.Set(ConfigKey::UIScale, 0.0F);
    EXPECT_EQ(slider->value(), 12);
    EXPECT_EQ(written.size(), 3U);
}

}  // namespace
}  // namespace qzr::shell
