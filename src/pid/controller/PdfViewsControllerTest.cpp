// The views of the PDF tabs and their tab controller: the viewer's settings by file size, the loading
// indicator, switching between PDF tabs and to another tab (the mode messages, PdfTabActive, OnPdfChanged),
// an open tab selected instead of opened again, and a closed tab's view and name gone. The tab bar is a
// recording stand-in; the documents are real, drawn by the drawing program.
#include "pid/controller/PdfViewsController.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <utility>

#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/controller/ClickableArea.h"
#include "pid/controller/PDFTabController.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/view/PdfDocument.h"
#include "pid/view/PdfViewerConfiguration.h"

namespace qzr::pid {
namespace {

// Serves as cairo's write callback. Cairo may call it several times for one file, so each piece
// goes on the end of the vector that came in as `closure`. Any status other than success would put
// the surface into an error state.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Draws a PDF of `pages` pages in memory, each 400 by 300 points with one filled square from (50,
// 50) to (150, 150).
std::shared_ptr<const std::vector<std::uint8_t>> PagesBytes(int pages) {
    std::vector<std::uint8_t> bytes;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, &bytes, 400, 300);
    cairo_t* cr = cairo_create(surface);
    for (int i = 0; i < pages; ++i) {
        cairo_rectangle(cr, 50, 50, 100, 100);
        cairo_fill(cr);
        // Ends the page and starts a blank one. Without it all the squares would land on a single
        // page.
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes what cairo still holds back through `Append`, so `bytes` is complete only
    // from here on and must not be moved away earlier.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// The tab bar as the tab controller sees it: every tab added, switched to or closed is recorded, and the
// bar's events are raised as the window's bar raises them.
class FakeTabBar final : public IPdfTabBar {
public:
    void AddTab(const PdfTab& tab, bool switchTo) override {
        // The tab is recorded before the switch, so a listener to the change event already finds
        // it in `tabs`.
        tabs.push_back(tab);
        if (switchTo) {
            SwitchTo(tab);
        }
    }
    void SwitchTo(const PdfTab& tab) override {
        // Set before the event is raised, so a listener that asks `ActivePdfTab` gets the new tab
        // and not the one being left.
        active = tab;
        OnPdfTabChanged.Invoke(active);
    }
    void SwitchTo3DTab() override {
        // The 3D tab has no `PdfTab` of its own: an empty value, both here and in the event, means
        // that no PDF tab is shown.
        active.reset();
        OnPdfTabChanged.Invoke(active);
    }
    std::optional<PdfTab> ActivePdfTab() const override { return active; }
    void Close(const PdfTab& tab) {
        // Tabs are matched by `SameTab` and not by their name. `active` stays as it is and no
        // change event follows, so whatever happens when the shown tab closes has to come from the
        // closed event alone.
        std::erase_if(tabs, [&](const PdfTab& t) { return t.SameTab(tab); });
        OnPdfTabClosed.Invoke(tab);
    }

    std::vector<PdfTab> tabs;
    std::optional<PdfTab> active;
};

// The window's indicator as the views see it: shown or not, turning or not.
class FakeIndicator final : public IPdfLoadingIndicator {
public:
    void SetParentShown(bool on) override { shown = on; }
    bool ParentShown() const override { return shown; }
    void SetIndicatorActive(bool on) override { active = on; }

    bool shown = false;
    // Kept apart from `shown` because the views set the two separately; a test can then tell an
    // indicator that is hidden from one that has also stopped turning.
    bool active = false;
};

// Makes a tab without a bar. `id` is left out where the kind and name are enough, and given where
// a test needs two tabs of the same identity.
PdfTab Named(interaction::TabViewType kind, std::string name, std::optional<core::Guid> id = std::nullopt) {
    PdfTab tab;
    tab.Kind = kind;
    tab.Name = std::move(name);
    tab.Identifier = id;
    return tab;
}

// Wires the real views and the real tab controller to the recording bar and indicator. The tests
// act through the bar or `Open`, then read `messages`, `changes` and the views.
class PdfViewsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::SetSize(800, 600);
        core::InstanceLocator::RegisterInstance<core::MessageManager>(bus, false);
        for (const core::MessageType type :
             {core::MessageType::DrawingMode, core::MessageType::DocumentMode, core::MessageType::HelpMode}) {
            // The handler is given only the flag, so each one captures its own `type`. All three
            // write to the same list, which keeps the order in which messages of different kinds
            // arrive.
            bus->Register<bool>(type, owner.Token(), [this, type](const bool& on, const core::MessageInfo&) {
                messages.emplace_back(type, on);
            });
        }
        engine::SceneObject* layer = engine::SceneObject::Create("PdfViews");
        camera = engine::SceneObject::Create("PdfCamera", layer)->AddComponent<engine::Camera>();
        views =
            engine::SceneObject::Create("PdfContainer", layer)->AddComponent<PdfViewsController>(Services());
        views->SetCamera(camera);
        views->SetLoadingIndicator(indicator);
        tabs = layer->AddComponent<PDFTabController>(Services());
        tabs->SetViews(views);
        tabs->SetCamera(camera);
        tabs->SetTabBar(&bar);
        // Both arguments are stored as they come, so a test can check what counted as shown at the
        // moment of the event as well as where the switch went.
        tabs->OnPdfChanged.Subscribe(
            [this](const std::optional<PdfTab>& shown, const std::optional<PdfTab>& to) {
                changes.emplace_back(shown, to);
            });
    }
    void TearDown() override {
        // The registration and the screen size are set through static calls and would otherwise
        // still be in force for the next test.
        core::InstanceLocator::UnregisterInstance<core::MessageManager>(bus.get());
        engine::Screen::SetSize(0, 0);
    }

    // Hands out plain pointers to the fixture's own bus and state; the services own neither of
    // them.
    ViewerServices Services() {
        ViewerServices services;
        services.Messages = bus.get();
        services.GuiState = &state;
        return services;
    }

    // Opens a tab on a freshly drawn file and returns the tab controller's answer. True does not
    // prove that a new view was made: a tab whose identity is already open is selected and also
    // gives true.
    bool Open(const PdfTab& tab, int pages) {
        const auto bytes = PagesBytes(pages);
        return tabs->CreateNewPdf(tab, std::make_shared<PdfDocument>(*bytes, tab.DisplayName()), bytes,
                                  std::nullopt);
    }
    // Runs frames until `done` holds, for at most 20 s.
    template <typename F>
    bool RunUntil(F done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            // The time is looked at only between frames and after `done` has failed, so a
            // condition that holds from the start gives true without running a frame.
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            scene.RunUpdate();
        }
        return true;
    }

    // The tab bar outlives the scene, whose tab controller lets go of it when the scene goes.
    FakeTabBar bar;
    std::shared_ptr<FakeIndicator> indicator = std::make_shared<FakeIndicator>();
    engine::Scene scene;
    core::GuiStateHandler state;
    std::shared_ptr<core::MessageManager> bus = std::make_shared<core::MessageManager>();
    core::Lifetime owner;
    std::vector<std::pair<core::MessageType, bool>> messages;
    std::vector<std::pair<std::optional<PdfTab>, std::optional<PdfTab>>> changes;
    // These three point to components owned by the scene. `SetUp` fills them, and the fixture
    // never deletes them.
    engine::Camera* camera = nullptr;
    PdfViewsController* views = nullptr;
    PDFTabController* tabs = nullptr;
};

// The four lengths lie on both sides of two borders, 10 x 1024 x 1024 and 50 x 1024 x 1024 bytes.
// A file of exactly the border length still gets the smaller class. The two upper classes differ
// only in the timeout (30 and 50) and the thumbnail value (0.3 and 0.25).
TEST(PdfViewsControllerSizeTest, LargerFilesWaitLongerAndBeginCoarserTilesLater) {
    struct Case {
        std::size_t length;
        float timeout;
        float tilesFrom;
        std::int32_t lod0Dpi;
        std::int32_t maximumDpi;
        float thumbnail;
    };
    for (const Case& c :
         {Case{10485760, 15, 1.0F, 96, 512, 0.25F}, Case{10485761, 30, 1.25F, 128, 384, 0.3F},
          Case{52428800, 30, 1.25F, 128, 384, 0.3F}, Case{52428801, 50, 1.25F, 128, 384, 0.25F}}) {
        // Made anew for each case, so that no value set for the previous length can make a check
        // pass.
        PdfViewerConfiguration configuration;
        PdfViewsController::AdjustConfigurationToSize(configuration, c.length);
        SCOPED_TRACE(c.length);
        EXPECT_EQ(configuration.AsyncRenderTaskTimeoutInSeconds(), c.timeout);
        EXPECT_EQ(configuration.StartPartialRenderingZoomTreshold(), c.tilesFrom);
        EXPECT_EQ(configuration.PartialRenderingLod0RenderQualityDotsPerInch(), c.lod0Dpi);
        EXPECT_EQ(configuration.MaximumRenderQualityDotsPerInch(), c.maximumDpi);
        // Compared with a tolerance, since 0.3 has no exact float form; the other expected values
        // are exact.
        EXPECT_FLOAT_EQ(configuration.ThumbnailRenderQualityTreshold(), c.thumbnail);
    }
}

TEST_F(PdfViewsControllerTest, AOnePageFileKeepsTheIndicatorUntilItsPageIsDrawnOneOfThreeLosesItAtOnce) {
    ASSERT_TRUE(Open(Named(interaction::TabViewType::DocumentPdf, "one.pdf"), 1));
    PdfDrawingView* one = views->CurrentView();
    ASSERT_NE(one, nullptr);
    // No frame has run yet, so the indicator must come up as part of opening the tab.
    EXPECT_TRUE(views->LoadingIndicatorShown());
    EXPECT_TRUE(indicator->active) << "it turns while shown";
    ASSERT_TRUE(RunUntil([&] { return !views->LoadingIndicatorShown(); }));
    // `RunUntil` stops at the first check that finds the indicator gone, so this sees the page as
    // it was in that frame. An indicator dropped too early would fail here.
    EXPECT_TRUE(one->PageDrawn(1)) << "the indicator went once the page was drawn, not before";
    EXPECT_FALSE(indicator->active);

    ASSERT_TRUE(Open(Named(interaction::TabViewType::DocumentPdf, "three.pdf"), 3));
    // One frame has to be enough with three pages. The check below that page 1 is still undrawn
    // shows that the indicator did not wait for it.
    scene.RunUpdate();
    EXPECT_FALSE(views->LoadingIndicatorShown());
    EXPECT_FALSE(views->CurrentView()->PageDrawn(1));
}

// Follows one drawing and one document through three steps: opening both, selecting the current
// tab again, and leaving for the 3D tab.
TEST_F(PdfViewsControllerTest, SwitchingBetweenPdfTabsAndAwaySendsTheModesAndTellsTheChange) {
    const PdfTab drawing = Named(interaction::TabViewType::DrawingPdf, "plan.pdf");
    const PdfTab document = Named(interaction::TabViewType::DocumentPdf, "data.pdf");
    ASSERT_TRUE(Open(drawing, 1));
    ASSERT_EQ(views->CurrentTabViewType(), interaction::TabViewType::DrawingPdf);
    EXPECT_EQ(views->CurrentView()->ScrollSensitivity(), 0.0F)
        << "a drawing's wheel zooms, it does not scroll";
    EXPECT_TRUE(camera->enabled());
    EXPECT_TRUE(state.GetValue<bool>(core::ConfigKey::PdfTabActive));
    ASSERT_TRUE(Open(document, 2));
    EXPECT_GT(views->CurrentView()->ScrollSensitivity(), 0.0F);
    // `Find` gives the view of a tab that is not current too: the view is switched off, not
    // removed.
    const PdfDrawingView* drawingView = views->Find(drawing);
    EXPECT_FALSE(drawingView->sceneObject().activeSelf());
    EXPECT_TRUE(views->CurrentView()->sceneObject().activeSelf());
    using M = core::MessageType;
    EXPECT_EQ(messages, (std::vector<std::pair<M, bool>>{{M::DrawingMode, true}, {M::DocumentMode, true}}))
        << "from one PDF tab to another only the new kind is announced";
    ASSERT_EQ(changes.size(), 2u);
    // Both values name the document, so the views have already switched by the time the event is
    // raised.
    EXPECT_TRUE(changes[1].first->SameTab(document));
    EXPECT_TRUE(changes[1].second->SameTab(document));

    // The tab that is current already stays shown.
    bar.SwitchTo(document);
    // Selecting the current tab must not run the hiding of the previous view against the view that
    // is to stay.
    EXPECT_TRUE(views->CurrentView()->sceneObject().activeSelf());

    // Emptied so that the checks below see only what leaving for the 3D tab causes.
    messages.clear();
    changes.clear();
    bar.SwitchTo3DTab();
    EXPECT_EQ(views->CurrentView(), nullptr);
    EXPECT_FALSE(views->Current().has_value());
    EXPECT_FALSE(views->Find(document)->sceneObject().activeSelf());
    // Only the kind that was shown last is switched off; the drawing mode, announced earlier, gets
    // no message of its own.
    EXPECT_EQ(messages, (std::vector<std::pair<M, bool>>{{M::DocumentMode, false}}));
    EXPECT_FALSE(state.GetValue<bool>(core::ConfigKey::PdfTabActive));
    EXPECT_FALSE(camera->enabled());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(changes[0].first.has_value());
    EXPECT_FALSE(changes[0].second.has_value());
}

TEST_F(PdfViewsControllerTest, AnOpenTabIsSelectedAgainAndAClosedTabTakesItsViewAndNameAlong) {
    const core::Guid id = core::Guid::NewGuid();
    const PdfTab help = Named(interaction::TabViewType::Help, "Manual", id);
    ASSERT_TRUE(Open(help, 2));
    PdfDrawingView* first = views->Find(help);
    ASSERT_TRUE(Open(Named(interaction::TabViewType::DocumentPdf, "other.pdf"), 1));
    // The name is found by the identifier although another tab is current by now.
    EXPECT_EQ(views->GetName(id), "Manual");

    // The same identity again: the tab is selected and the new document is not used.
    ASSERT_TRUE(Open(Named(interaction::TabViewType::Help, "Manual (again)", id), 5));
    // The tab counts as the same through its `Guid`, although the name differs. The bar still has
    // two tabs, and the view keeps its 2 pages where the file offered now has 5.
    EXPECT_EQ(bar.tabs.size(), 2u);
    EXPECT_EQ(views->CurrentView(), first);
    EXPECT_EQ(first->PageCount(), 2);

    // The help tab is the current one again at this point, so this closes the tab that is shown.
    bar.Close(help);
    EXPECT_FALSE(views->Contains(help));
    EXPECT_EQ(views->GetName(id), std::nullopt);
    EXPECT_EQ(views->Views().size(), 1u);
    EXPECT_FALSE(state.GetValue<bool>(core::ConfigKey::PdfTabActive)) << "the shown tab went";
}

// Two elements on a drawing: A with two boxes and a line whose further uids are u1 and u2, B with one
// small box and no further uids.
const std::string kA = "11111111-1111-1111-1111-111111111111";
const std::string kB = "22222222-2222-2222-2222-222222222222";
const std::string kU1 = "aaaaaaaa-0000-0000-0000-000000000001";
const std::string kU2 = "aaaaaaaa-0000-0000-0000-000000000002";

// Gives element 1 for A and 2 for B. All other ids, the further uids u1 and u2 included, give
// nothing, so an area can reach its element only through its object's id.
ElementResolver TwoElements() {
    return [](const core::Guid& guid) -> std::optional<model::elements::ElementIdentifier> {
        if (guid.ToString() == kA) {
            return model::elements::ElementIdentifier(1, model::elements::ElementSource::ThreeD);
        }
        if (guid.ToString() == kB) {
            return model::elements::ElementIdentifier(2, model::elements::ElementSource::ThreeD);
        }
        return std::nullopt;
    };
}

// Builds the drawing's companion text at 400 by 300, the size of the pages from `PagesBytes`. A's
// two boxes and its line are three objects with the same id, and only the boxes carry a further
// uid.
std::string Companion(bool withA) {
    std::string xml =
        "<Drawing><Width>400</Width><Height>300</Height><OffsetX>0</OffsetX><OffsetY>0</OffsetY>"
        "<SizeX>1</SizeX><SizeY>1</SizeY>";
    if (withA) {
        xml += "<Object Id='" + kA +
               "'><BoundingRectangle Left='10' Right='110' Top='10' Bottom='60'/><Uid uid='" + kU1 +
               "'/></Object><Object Id='" + kA +
               "'><BoundingRectangle Left='200' Right='300' Top='10' Bottom='60'/><Uid uid='" + kU2 +
               "'/></Object><Object Id='" + kA +
               "'><Line StartX='10' StartY='100' EndX='300' EndY='100'/></Object>";
    }
    // B is there in both forms, so a sheet without A still has exactly one area.
    return xml + "<Object Id='" + kB +
           "'><BoundingRectangle Left='10' Right='20' Top='200' Bottom='210'/></Object>" + "</Drawing>";
}

TEST_F(PdfViewsControllerTest,
       OnlyTheShownDrawingHasItsOverlaysEachStandingForAllTheFurtherUidsOfItsElement) {
    int refreshed = 0;
    // Counts only the messages that carry true.
    bus->Register<bool>(core::MessageType::PdfZoomChanged, owner.Token(),
                        [&](const bool& on, const core::MessageInfo&) { refreshed += on ? 1 : 0; });
    const PdfTab first = Named(interaction::TabViewType::DrawingPdf, "first.pdf");
    const PdfTab second = Named(interaction::TabViewType::DrawingPdf, "second.pdf");
    ASSERT_TRUE(Open(first, 1));
    views->BeginClickablesLoad();
    // Beginning a load takes the loaded mark away, and it comes back only once the areas are in.
    EXPECT_FALSE(views->ClickablesLoaded());
    views->LoadClickAreas(first, Companion(true), TwoElements());
    EXPECT_TRUE(views->ClickablesLoaded());
    const PdfViewData* data = views->GetDrawingSheetData(first);
    // Three areas for A and one for B.
    ASSERT_EQ(data->ClickableObjects.size(), 4u);
    EXPECT_EQ(views->Find(first)->Areas(), data->ClickableObjects);
    const auto a = *TwoElements()(*core::Guid::TryParse(kA));
    const auto b = *TwoElements()(*core::Guid::TryParse(kB));
    // A's boxes measure 100 x 50 = 5000 each, B's 10 x 10 = 100, so A comes first. A is listed
    // once although it has three areas.
    EXPECT_EQ(data->SelectionIds, (std::vector{a, b})) << "the larger areas first";
    const std::vector<core::Guid> further{*core::Guid::TryParse(kU1), *core::Guid::TryParse(kU2)};
    for (int i = 0; i < 3; ++i) {
        // Each of A's areas holds both uids, not just the one written in its own object; the line,
        // which has none, gets them as well.
        EXPECT_EQ(data->ClickableObjects[i]->ids, further) << i;
        EXPECT_EQ(data->ClickableObjects[i]->Id(), further[0]);
    }
    EXPECT_EQ(data->ClickableObjects[3]->ids, std::vector{*core::Guid::TryParse(kB)}) << "its own uid";

    // A second drawing takes the overlays; going back rebuilds the first one's and says so.
    ASSERT_TRUE(Open(second, 1));
    views->LoadClickAreas(second, Companion(false), TwoElements());
    // The companion text without A leaves only B's box.
    EXPECT_EQ(views->GetDrawingSheetData(second)->ClickableObjects.size(), 1u);
    EXPECT_TRUE(views->GetDrawingSheetData(first)->ClickableObjects.empty());
    EXPECT_TRUE(views->Find(first)->Areas().empty());
    // Set back so that only the switch to the first drawing is counted.
    refreshed = 0;
    bar.SwitchTo(first);
    EXPECT_EQ(refreshed, 1);
    // All four areas return without another `LoadClickAreas`, so what was loaded for a sheet has
    // to survive the time it is hidden.
    EXPECT_EQ(views->GetDrawingSheetData(first)->ClickableObjects.size(), 4u);
    EXPECT_TRUE(views->GetDrawingSheetData(second)->ClickableObjects.empty());

    bar.Close(first);
    // Closing the tab drops the sheet's data altogether, whereas hiding it only empties the list
    // of areas.
    EXPECT_EQ(views->GetDrawingSheetData(first), nullptr);
    EXPECT_TRUE(views->Find(second)->Areas().empty()) << "shown again only when its tab is";
}

TEST_F(PdfViewsControllerTest, AlignScrollViewOnTopBringsTheCurrentViewBackToItsFirstPage) {
    ASSERT_TRUE(Open(Named(interaction::TabViewType::DocumentPdf, "three.pdf"), 3));
    PdfDrawingView* view = views->CurrentView();
    scene.RunUpdate();
    view->Viewer().JumpToPage(3);
    // Makes sure the view has really left page 1, as the check after aligning would otherwise
    // prove nothing.
    ASSERT_EQ(view->CurrentPage(), 3);
    views->AlignScrollViewOnTop();
    EXPECT_EQ(view->CurrentPage(), 1);
    // The page number alone is not enough: page 1 can be current while the view is still scrolled
    // a little way down.
    EXPECT_FLOAT_EQ(view->Pages().anchoredPosition().y, 0.0F);
}

TEST_F(PdfViewsControllerTest, WithoutATabBarNothingOpens) {
    // Takes away the bar that `SetUp` had set.
    tabs->SetTabBar(nullptr);
    EXPECT_FALSE(Open(Named(interaction::TabViewType::DocumentPdf, "lost.pdf"), 1));
    // The refused opening must not leave a view behind that no tab could ever close.
    EXPECT_TRUE(views->Views().empty());
}

}  // namespace
}  // namespace qzr::pid
