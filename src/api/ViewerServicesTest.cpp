#include "api/ViewerServices.h"

#include <gtest/gtest.h>

#include "core/state/GuiStateHandler.h"
#include "engine/text/FontLibrary.h"
#include "interaction/selection/Selection.h"

namespace qzr::api {
namespace {

ViewerServices Services(interaction::Selection& selection, engine::FontLibrary& fonts) {
    return ViewerServices([] { return nullptr; }, selection, nullptr, fonts, {});
}

TEST(ViewerServicesTest, TheClipDistancesAreStoredAsTheirSettings) {
    interaction::Selection selection;
    engine::FontLibrary fonts;
    ViewerServices viewer = Services(selection, fonts);
    // Without the GUI state nothing is stored and nothing fails.
    EXPECT_NO_THROW(viewer.SetClipPlanes(0.5, 2000));
    core::GuiStateHandler state;
    viewer.SetClipPlanes(0.5, 2000);
    EXPECT_EQ(state.GetValue<double>(core::ConfigKey::NearClipPlane), 0.5);
    EXPECT_EQ(state.GetValue<double>(core::ConfigKey::FarClipPlane), 2000.0);
}

}  // namespace
}  // namespace qzr::api
