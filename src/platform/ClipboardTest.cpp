#include "platform/Clipboard.h"

#include <gtest/gtest.h>

namespace qzr::platform {
namespace {

class RecordingClipboard final : public IClipboard {
public:
    void SetText(const std::string& text) override { last = text; }
    std::string GetText() const override { return "from system"; }
    std::string last;
};

TEST(ClipboardTest, GoesThroughTheInstalledClipboard) {
    Clipboard::ToClipboard("P-101");
    EXPECT_EQ(Clipboard::FromClipboard(), "P-101");

    auto system = std::make_shared<RecordingClipboard>();
    Clipboard::SetImplementation(system);
    Clipboard::ToClipboard("V-7");
    EXPECT_EQ(system->last, "V-7");
    EXPECT_EQ(Clipboard::FromClipboard(), "from system");

    Clipboard::SetImplementation(nullptr);
    EXPECT_EQ(Clipboard::FromClipboard(), "");
}

}  // namespace
}  // namespace qzr::platform
