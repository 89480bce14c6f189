// The menu's components on real widgets: activators and interactable setters combined by AND, the
// accordion of the menu groups, the top menu bar, the view mode's menus, the tools drop-down and the tab
// pages.

#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "interaction/selection/SelectionController.h"
#include "shell/ui/FlightModeToggleCommand.h"
#include "shell/ui/InteractableSetterForSorviPidSelection.h"
#include "shell/ui/MenuGroups.h"
#include "shell/ui/MenuItems.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TabPageControl.h"
#include "shell/ui/ToolsDropdown.h"
#include "shell/ui/UiControls.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::shell {
namespace {

using core::ConfigKey;
using interaction::UIID;
using testing::ShellHost;

// A shell host with a menu item manager that can be found through the instance locator. Element()
// makes a button with its scene object, to which a test adds the components it checks; Select()
// announces a selection. Components are added first and started by Frame(), after which state
// changes are mostly expected to act without a further frame.
struct MenuHost : ShellHost {
    // `manager` has its initializer below, so it exists when this body runs. It is registered
    // before a test can add a MenuItemActivator, which is given an id but no manager.
    MenuHost() { core::InstanceLocator::RegisterInstance(manager, true); }
    // Empties the locator before the members and the base go, so that the next test does not find
    // this host's manager.
    ~MenuHost() { core::InstanceLocator::ClearAll(); }
    // A button element on the canvas.
    engine::SceneObject* Element(const char* name, QToolButton** button = nullptr) {
        auto* b = new QToolButton(canvas);
        b->setObjectName(name);
        if (button != nullptr) {
            *button = b;
        }
        engine::SceneObject* object = engine::SceneObject::Create(name);
        // Ties the button to the object: the activators and setters added later are not given the
        // button, yet act on it.
        object->AddComponent<MenuItem>(b, UIID::Undefined);
        return object;
    }
    // Raises the event without changing the selection itself. The ids run from 0 to count - 1:
    // Select(2) sends {0, 1}, and Select(0) sends an empty set.
    void Select(int count) {
        interaction::SelectedObjectSet ids;
        for (int i = 0; i < count; ++i) {
            ids.insert(model::elements::ElementIdentifier(i, model::elements::ElementSource::ThreeD));
        }
        selection->OnSelectionChanged().Invoke(interaction::SelectionChangedEventArgs{ids, std::nullopt});
    }
    std::shared_ptr<MenuItemManager> manager = std::make_shared<MenuItemManager>();
};

TEST(MenuComponentsUiTest, AnElementHiddenByTwoActivatorsStaysHiddenWhileEitherSaysSo) {
    MenuHost host;
    QToolButton* button = nullptr;
    engine::SceneObject* fit = host.Element("Fit", &button);
    fit->AddComponent<MenuItemActivator>(UIID::Fit);
    // The second field of a KeyCondition inverts it: with false the key has to be on, with true it
    // has to be off.
    fit->AddComponent<ConfigKeyActiveSetter>(KeyCondition{ConfigKey::Measure, false});
    host.Frame();
    EXPECT_FALSE(button->isVisible()) << "the key is off";
    host.guiState.Set(ConfigKey::Measure, true);
    EXPECT_TRUE(button->isVisible());
    // The key is on at this point, so the hidden list alone takes the button away.
    host.manager->SetConfig({"Fit"});
    EXPECT_FALSE(button->isVisible());
    host.guiState.Set(ConfigKey::Measure, false);
    // The key went off before the list was cleared. If the last change simply won, clearing the
    // list would show the button here; combined by AND, it stays hidden.
    host.manager->SetConfig({});
    EXPECT_FALSE(button->isVisible()) << "the key still hides it";
    host.guiState.Set(ConfigKey::Measure, true);
    EXPECT_TRUE(button->isVisible());

    // An element the hidden list names from the start never shows; hidden by other means, it is not shown
    // by the list showing everything.
    host.manager->SetConfig({"Centre"});
    engine::SceneObject* centre = host.Element("Centre", &button);
    centre->AddComponent<MenuItemActivator>(UIID::Centre);
    host.Frame();
    EXPECT_FALSE(button->isVisible());
    host.manager->SetConfig({});
    EXPECT_TRUE(button->isVisible());
    // The object is switched off directly, not by the list. The two list changes that follow must
    // not switch it on again.
    centre->SetActive(false);
    host.manager->SetConfig({"All"});
    host.manager->SetConfig({});
    EXPECT_FALSE(button->isVisible());
}

TEST(MenuComponentsUiTest, AnElementWithoutCommandIsHiddenUntilAServiceOffersIt) {
    MenuHost host;
    QToolButton* button = nullptr;
    engine::SceneObject* object = host.Element("Screenshot", &button);
    object->AddComponent<CommandActivator>(UIID::GenerateScreenshot, host.commands);
    host.Frame();
    EXPECT_FALSE(button->isVisible());
    int shots = 0;
    // The command arrives after the activator has started, and the button appears without another
    // frame.
    host.commands.Set(UIID::GenerateScreenshot, [&] { ++shots; });
    EXPECT_TRUE(button->isVisible());
    // `button` now points to the second element's button; the click below goes to that one and
    // runs the command set above.
    engine::SceneObject* press = host.Element("Press", &button);
    press->AddComponent<ButtonCommand>(button, UIID::GenerateScreenshot, host.commands);
    host.Frame();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(shots, 1);
}

TEST(MenuComponentsUiTest, KeyAndSelectionSettersAreCombined) {
    MenuHost host;
    QToolButton* button = nullptr;
    engine::SceneObject* object = host.Element("Measure", &button);
    // Measure has to be on and Highlight off. Both hold before the first frame, so the empty
    // selection is the one thing that disables the button at first.
    object->AddComponent<ConfigKeyInteractableSetter>(
        std::vector<KeyCondition>{{ConfigKey::Measure, false}, {ConfigKey::Highlight, true}});
    object->AddComponent<SelectionInteractableSetter>(SelectionInteractableSetter::Type::ExactlyOne,
                                                      &*host.selection);
    host.guiState.Set(ConfigKey::Measure, true);
    host.guiState.Set(ConfigKey::Highlight, false);
    host.Frame();
    EXPECT_FALSE(button->isEnabled()) << "nothing selected";
    host.Select(1);
    EXPECT_TRUE(button->isEnabled());
    // ExactlyOne is a match and not a minimum: 0 and 2 selected elements both disable the button.
    host.Select(2);
    EXPECT_FALSE(button->isEnabled());
    host.Select(1);
    // One element stays selected while Highlight goes on and off, so the inverted key alone
    // decides here.
    host.guiState.Set(ConfigKey::Highlight, true);
    EXPECT_FALSE(button->isEnabled());
    host.guiState.Set(ConfigKey::Highlight, false);
    EXPECT_TRUE(button->isEnabled());

    QToolButton* free = nullptr;
    // An AND over no conditions is true, so an empty list leaves the button usable.
    host.Element("Free", &free)->AddComponent<ConfigKeyInteractableSetter>(std::vector<KeyCondition>{});
    QToolButton* orbitOnly = nullptr;
    host.Element("OrbitOnly", &orbitOnly)->AddComponent<FlightModeChangeListener>();
    host.Frame();
    EXPECT_TRUE(free->isEnabled()) << "no keys: usable";
    host.guiState.Set(ConfigKey::FlightMode, std::string("FreeFlight"));
    EXPECT_FALSE(orbitOnly->isEnabled());
    // The mode is compared without regard to case: "ORBIT" counts as orbit.
    host.guiState.Set(ConfigKey::FlightMode, std::string("ORBIT"));
    EXPECT_TRUE(orbitOnly->isEnabled());
    host.Select(0);
}

TEST(MenuComponentsUiTest, ASheetSelectionSetterFollowsTheCurrentSheetOnTheNextFrameAndAtEveryStateChange) {
    MenuHost host;
    int selected = 0;
    core::Event<> changed;
    // The count is read through a static function, shared by all setters of this kind, and the
    // lambda refers to a local variable.
    SelectionInteractablePidSetter::SetSheetSelection([&selected] { return selected; }, &changed);
    QToolButton* button = nullptr;
    host.Element("JumpTo3D", &button)->AddComponent<InteractableSetterForSorviPidSelection>();
    host.Frame();
    EXPECT_FALSE(button->isEnabled()) << "nothing selected on the sheet";
    // Changing the variable raises no event, and `changed` is not invoked either. The setter finds
    // the new count because it asks again on the next frame.
    selected = 2;
    host.Frame();
    EXPECT_TRUE(button->isEnabled()) << "a selection is applied on the next frame";
    selected = 0;
    // No frame runs between this change and the check, so the state change itself must make the
    // setter ask for the count again.
    host.guiState.Set(ConfigKey::Highlight, true);
    EXPECT_FALSE(button->isEnabled()) << "a state change applies it at once";

    // The function and the event refer to locals of this test, which are destroyed before `host`,
    // so they have to be withdrawn here. After that the count is taken as zero, although
    // `selected` is 1.
    SelectionInteractablePidSetter::SetSheetSelection(nullptr, nullptr);
    selected = 1;
    host.Frame();
    EXPECT_FALSE(button->isEnabled()) << "without a sheet nothing is selected";
}

TEST(MenuComponentsUiTest, AKeysTextIsRaisedConvertedOrOnlyForTexts) {
    MenuHost host;
    std::vector<std::string> converted;
    std::vector<std::string> texts;
    auto* object = engine::SceneObject::Create("Trigger");
    // Both triggers watch the same key. This one keeps the default and gets the number 42 as the
    // text "42"; the other has conversion switched off before the first frame and gets nothing.
    object->AddComponent<GuiConfigKeyEventTrigger>(ConfigKey::SorviPidMaxOpenTabs,
                                                   [&](const std::string& t) { converted.push_back(t); });
    object
        ->AddComponent<GuiConfigKeyEventTrigger>(ConfigKey::SorviPidMaxOpenTabs,
                                                 [&](const std::string& t) { texts.push_back(t); })
        ->AutoConvertTypes = false;
    host.Frame();
    host.guiState.Set(ConfigKey::SorviPidMaxOpenTabs, 42);
    // One entry and no more: a value raised already at the start would show up as a second one.
    EXPECT_EQ(converted, std::vector<std::string>{"42"});
    EXPECT_TRUE(texts.empty());
}

// Builds a menu under one root: the top menu, the accordion's controller and three groups for the
// 3D viewer mode. Tests address the groups by index: 0 is Views, 1 is Clipping and sticky, 2 is
// Measure. The pointers do not own anything, and `host` must outlive this object because the
// widgets are children of its canvas.
struct Groups {
    explicit Groups(MenuHost& host) {
        root = engine::SceneObject::Create("Menu");
        auto* expand = new QToolButton(host.canvas);
        auto* collapse = new QToolButton(host.canvas);
        topWidget = new QWidget(host.canvas);
        // The top menu comes before the controller, which is given it so that opening a group can
        // expand it.
        top = root->AddComponent<TopMenuButtonController>(topWidget, expand, collapse, host.Store());
        controller = root->AddComponent<MenuGroupsController>(top);
        for (auto [type, sticky] :
             {std::pair{IMenuGroupType::Views, false}, std::pair{IMenuGroupType::Clipping, true},
              std::pair{IMenuGroupType::Measure, false}}) {
            auto* header = new QToolButton(host.canvas);
            auto* content = new QWidget(host.canvas);
            engine::SceneObject* object = engine::SceneObject::Create("Group", root);
            auto* group = object->AddComponent<WidgetMenuGroup>(header, content);
            // Type and stickiness are set after the component is added but before the frame below,
            // with which the groups start.
            group->Type = type;
            group->Sticky = sticky;
            // The group is passed along, so the mode acts on the group's visibility and leaves its
            // expanded state alone.
            object->AddComponent<ModeObjectActivator>(
                std::vector<core::ModeType>{core::ModeType::Default3DViewer}, host.Store(), group);
            groups.push_back(group);
        }
        // The mode is set before the first frame, so the groups start in a mode that shows them.
        host.guiState.Set(ConfigKey::Mode, core::ModeType::Default3DViewer);
        host.Frame();
    }
    engine::SceneObject* root;
    QWidget* topWidget;
    TopMenuButtonController* top;
    MenuGroupsController* controller;
    std::vector<WidgetMenuGroup*> groups;
};

TEST(MenuComponentsUiTest, GroupsBehaveAsAnAccordionThatSparesStickyOnesAndOpensTheTopMenu) {
    MenuHost host;
    Groups g(host);
    // The sticky group is opened first and group 2 after it, so that the click on group 0 has one
    // open group to spare and one to close.
    g.groups[1]->SetState(true);
    g.groups[2]->SetState(true);
    // Collapsing the top menu leaves the groups expanded; the click below has to bring it back.
    g.top->SetIsExpanded(false);
    EXPECT_FALSE(g.topWidget->isVisible());
    QTest::mouseClick(g.groups[0]->Header, Qt::LeftButton);
    EXPECT_TRUE(g.groups[0]->IsExpanded());
    EXPECT_TRUE(g.groups[1]->IsExpanded()) << "sticky";
    EXPECT_FALSE(g.groups[2]->IsExpanded());
    EXPECT_TRUE(g.groups[0]->Content->isVisible());
    EXPECT_FALSE(g.groups[2]->Content->isVisible());
    EXPECT_TRUE(g.top->IsExpanded()) << "expanding a group expands the top menu";
    EXPECT_TRUE(g.topWidget->isVisible());

    // A control button elsewhere opens a group too; a sub-panel group that opens closes the other groups.
    auto* control = new QToolButton(host.canvas);
    engine::SceneObject::Create("Control", g.root)
        ->AddComponent<WidgetMenuControlButton>(control, g.groups[2]);
    // No frame runs between adding the component and this click, so the button has to be connected
    // as the component is added.
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_TRUE(g.groups[2]->IsExpanded());
    EXPECT_FALSE(g.groups[0]->IsExpanded());
    auto* popup = new QWidget(host.canvas);
    auto* sub = engine::SceneObject::Create("Sub", g.root)->AddComponent<SubPanelMenuGroup>(popup);
    sub->Type = IMenuGroupType::Search;
    std::vector<bool> expanded;
    // Records each report, so that a repeated or a missing one shows in the comparison below.
    sub->OnExpand = [&](bool on) { expanded.push_back(on); };
    host.Frame();
    sub->ToggleOpenClosePopup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->parentWidget(), host.canvas);
    EXPECT_FALSE(g.groups[2]->IsExpanded()) << "closed by the sub-panel";
    EXPECT_FALSE(g.groups[1]->IsExpanded()) << "an opening sub-panel closes sticky groups too";
    // The close button reports false once, after the true from opening, which gives {true, false}.
    sub->OnCloseButtonClick();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(expanded, (std::vector<bool>{true, false}));

    // In another mode the groups are not visible, expanded or not.
    host.guiState.Set(ConfigKey::Mode, core::ModeType::Help);
    // The groups' activators list Default3DViewer alone, so Help hides the header as well as the
    // content.
    EXPECT_FALSE(g.groups[0]->Content->isVisible());
    EXPECT_FALSE(g.groups[0]->Header->isVisible());
}

TEST(MenuComponentsUiTest, AGroupsResizeHandleShowsOnlyWhileTheGroupIsOpenAndMayBeResized) {
    MenuHost host;
    Groups g(host);
    WidgetMenuGroup& group = *g.groups[0];
    group.PanelSlider = new QWidget(host.canvas);
    // The handle is attached after the groups have started, so its visibility has to be worked out
    // by hand once.
    group.UpdateVisibilityStates();
    // isVisibleTo() looks at the widgets up to the canvas and not beyond, so the result does not
    // depend on the canvas being on screen.
    EXPECT_FALSE(group.PanelSlider->isVisibleTo(host.canvas)) << "collapsed";
    group.SetState(true);
    EXPECT_TRUE(group.PanelSlider->isVisibleTo(host.canvas));
    group.SetAllowResize(false);
    EXPECT_FALSE(group.PanelSlider->isVisibleTo(host.canvas));
    EXPECT_TRUE(group.Content->isVisibleTo(host.canvas)) << "the content stays";
    // Resizing is allowed again while the group is still open, which leaves the mode as the one
    // reason for the handle to go.
    group.SetAllowResize(true);
    host.guiState.Set(ConfigKey::Mode, core::ModeType::SorviPidMode);
    host.Frame();
    EXPECT_FALSE(group.PanelSlider->isVisibleTo(host.canvas)) << "not shown in this mode";
}

TEST(MenuComponentsUiTest, TheTopMenuFollowsItsKeyAndHidesWhereItDoesNotFit) {
    MenuHost host;
    Groups g(host);
    // The key is tied to the expanded state both ways: collapsing the menu writes false to it, and
    // setting it to true expands the menu.
    g.top->VisibilityKey = ConfigKey::LeftMenuVisible;
    g.top->SetIsExpanded(false);
    EXPECT_FALSE(host.guiState.Is(ConfigKey::LeftMenuVisible));
    EXPECT_TRUE(g.top->ExpandButton->isVisible());
    host.guiState.Set(ConfigKey::LeftMenuVisible, true);
    EXPECT_TRUE(g.top->IsExpanded());
    EXPECT_TRUE(g.topWidget->isVisible());
    EXPECT_FALSE(g.top->ExpandButton->isVisible());

    // Wider than the screen: only the expand button, whatever the state says.
    g.topWidget->setMinimumWidth(g.topWidget->screen()->geometry().width() + 10);
    g.top->UpdateVisibility();
    EXPECT_FALSE(g.topWidget->isVisible());
    EXPECT_TRUE(g.top->ExpandButton->isVisible());
    // Not fitting changes what is shown, not the state: the menu still counts as expanded.
    EXPECT_TRUE(g.top->IsExpanded());
    // With the minimum width gone, the hiding below comes from the activator. It takes the expand
    // button away too, which a menu that is merely too wide keeps.
    g.topWidget->setMinimumWidth(0);

    g.top->SetVisibleByMenuActivator(false);
    EXPECT_FALSE(g.topWidget->isVisible());
    EXPECT_FALSE(g.top->ExpandButton->isVisible());
    EXPECT_FALSE(g.top->CollapseButton->isVisible());
}

TEST(MenuComponentsUiTest, TheMenuSwitcherShowsTheMenuOfTheMode) {
    MenuHost host;
    auto* threeD = engine::SceneObject::Create("ThreeD");
    auto* pdf = engine::SceneObject::Create("Pdf");
    auto* sheets = engine::SceneObject::Create("Sheets");
    auto* every = engine::SceneObject::Create("EveryFlag");
    // Eight modes are listed and Help is not among them, so this object goes off in Help while the
    // switcher still shows a menu there.
    every->AddComponent<ModeObjectActivator>(
        std::vector<core::ModeType>{core::ModeType::Default3DViewer, core::ModeType::SorviPidMode,
                                    core::ModeType::SketchMode, core::ModeType::DocumentMode,
                                    core::ModeType::DrawingMode, core::ModeType::Screenshot,
                                    core::ModeType::Photo, core::ModeType::DrawingSvg},
        host.Store());
    auto* switcher = engine::SceneObject::Create("Switcher")->AddComponent<MenuSwitcher>(host.Store());
    // The menus are assigned before the first frame, with which the switcher applies the current
    // mode; the later mode changes act without a frame.
    switcher->Default3DViewer = threeD;
    switcher->PdfMenu = pdf;
    switcher->SorviPidMenu = sheets;
    host.guiState.Set(ConfigKey::Mode, core::ModeType::Default3DViewer);
    host.Frame();
    EXPECT_TRUE(threeD->activeSelf());
    EXPECT_FALSE(pdf->activeSelf());
    host.guiState.Set(ConfigKey::Mode, core::ModeType::Help);
    EXPECT_TRUE(pdf->activeSelf()) << "help shows the document menu";
    EXPECT_FALSE(threeD->activeSelf());
    EXPECT_FALSE(every->activeSelf()) << "no activator flag stands for help";
    host.guiState.Set(ConfigKey::Mode, core::ModeType::SorviPidMode);
    EXPECT_TRUE(sheets->activeSelf());
    EXPECT_TRUE(every->activeSelf());
}

TEST(MenuComponentsUiTest, ASubPanelClosesTheOthersOneFrameLaterAndAChoiceShowsItsCaption) {
    MenuHost host;
    auto* root = engine::SceneObject::Create("Menu");
    // The controller is made without a top menu here, unlike in Groups: the sub-panels close each
    // other without one.
    root->AddComponent<MenuGroupsController>();
    std::vector<ShowSubPanelButton*> buttons;
    for (int i = 0; i < 2; ++i) {
        auto* button = new QToolButton(host.canvas);
        // The text has to be set before the component is added, because it is the caption that an
        // empty choice brings back.
        button->setText("Mode");
        auto* popup = new QWidget(host.canvas);
        popup->resize(50, 50);
        engine::SceneObject* object = engine::SceneObject::Create("Panel", root);
        // The second button is the derived kind, kept through a pointer to its base; the
        // static_cast further down relies on index 1 being that kind.
        buttons.push_back(i == 0 ? object->AddComponent<ShowSubPanelButton>(button, popup)
                                 : object->AddComponent<ShowToggleGroupButton>(button, popup));
    }
    host.Frame();
    QTest::mouseClick(buttons[0]->Button, Qt::LeftButton);
    EXPECT_TRUE(buttons[0]->Popup->isVisible());
    QTest::mouseClick(buttons[1]->Button, Qt::LeftButton);
    EXPECT_TRUE(buttons[1]->Popup->isVisible());
    // Both popups are visible between the click and the next frame; code that expects one open
    // panel at a time has to allow for this.
    EXPECT_TRUE(buttons[0]->Popup->isVisible()) << "closed one frame later";
    host.Frame();
    EXPECT_FALSE(buttons[0]->Popup->isVisible());
    auto* choice = static_cast<ShowToggleGroupButton*>(buttons[1]);
    choice->SelectAndClose("Walk");
    EXPECT_EQ(choice->Button->text(), "Walk");
    EXPECT_FALSE(choice->Popup->isVisible());
    choice->SelectAndClose("");
    EXPECT_EQ(choice->Button->text(), "Mode") << "no caption brings back the first";
}

TEST(MenuComponentsUiTest, TheToolsDropdownReportsTheChoiceAndStaysClosedWhileItsListGoes) {
    MenuHost host;
    auto* control = new QToolButton(host.canvas);
    control->setText("Tools");
    control->move(10, 10);
    control->show();
    // The executor is handed over as a function, so the dropdown can ask for it when it needs it.
    auto* tools = engine::SceneObject::Create("Tools")->AddComponent<ToolsDropdown>(
        control, [&] { return &host.executor; });
    for (const char* text : {"Zero", "One", "Two", "Three", "Four"}) {
        tools->Options.push_back({QString(text), std::nullopt});
    }
    // A sixth option without a text: its item is named by the index alone, "Item 5", where the
    // others carry their text, as in "Item 2: Two".
    tools->Options.push_back({std::nullopt, std::nullopt});
    std::vector<std::int32_t> chosen;
    tools->OnValueChanged.Subscribe([&](std::int32_t i) { chosen.push_back(i); });
    host.Frame();
    QTest::mouseClick(control, Qt::LeftButton);
    ASSERT_TRUE(tools->IsOpen());
    EXPECT_NE(tools->List()->findChild<QWidget*>("Item 5"), nullptr) << "an option without text";
    auto* two = tools->List()->findChild<QAbstractButton*>("Item 2: Two");
    ASSERT_NE(two, nullptr);
    // Both positions are mapped to the canvas so that they can be compared; y grows downwards, so
    // the greater value lies lower.
    EXPECT_GT(two->mapTo(host.canvas, QPoint()).y(),
              tools->List()->findChild<QWidget*>("Item 1: One")->mapTo(host.canvas, QPoint()).y())
        << "the first option on top";
    QTest::mouseClick(two, Qt::LeftButton);
    // The choice is reported as the zero-based index: "Two" is the third option and gives 2.
    EXPECT_EQ(chosen, std::vector<std::int32_t>{2});
    // The list is hidden at once but still exists, so List() can be used here while the closing
    // runs.
    EXPECT_FALSE(tools->List()->isVisible());
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_FALSE(tools->List()->isVisible()) << "within 0.15 s the list does not open again";
    // 0.2 s is more than the 0.15 s of closing, and one more short frame follows before the
    // dropdown has to count as closed.
    host.Frame(0.2);
    host.Frame(0.01);
    EXPECT_FALSE(tools->IsOpen());
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_TRUE(tools->IsOpen());
    EXPECT_TRUE(tools->Blocker()->isVisible());

    // The pointer over an option gives it the keys; Escape there closes the list without a choice.
    const std::vector<DropdownItem*> items = tools->Items();
    // Five options with text and one without, in the order in which they were added, so index 3 is
    // "Three" and index 5 has no text.
    ASSERT_EQ(items.size(), 6U);
    EXPECT_EQ(items[3]->Text, QString("Three"));
    EXPECT_FALSE(items[5]->Text.has_value());
    QTest::mouseMove(items[3]);
    // The focus comes as the event loop handles the move, so it is waited for before the key is
    // sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return items[3]->hasFocus(); }, 5000));
    QTest::keyClick(items[3], Qt::Key_Escape);
    EXPECT_FALSE(tools->List()->isVisible());
    // Escape removes the blocker at once, without a frame; one left behind would keep taking the
    // clicks meant for the canvas.
    EXPECT_EQ(tools->Blocker(), nullptr);
    EXPECT_EQ(chosen, std::vector<std::int32_t>{2});
}

// A second click on the button closes the open list, wherever the button sits: under the list's blocker
// (the click lands on the blocker) or beside the canvas the blocker covers (the click reaches the button).
TEST(MenuComponentsUiTest, ASecondClickOnTheToolsButtonClosesItsListAndAThirdOpensItAgain) {
    MenuHost host;
    // A window of its own, so the blocker on the canvas cannot cover the button in it.
    QWidget beside;
    beside.resize(80, 40);
    auto* outside = new QToolButton(&beside);
    outside->setText("Tools");
    beside.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beside));
    auto* inside = new QToolButton(host.canvas);
    inside->setText("Tools");
    inside->move(10, 10);
    inside->show();
    for (QToolButton* control : {inside, outside}) {
        auto* tools = engine::SceneObject::Create("Tools")->AddComponent<ToolsDropdown>(
            control, [&] { return &host.executor; });
        tools->Options.push_back({QString("One"), std::nullopt});
        host.Frame();
        QTest::mouseClick(control, Qt::LeftButton);
        ASSERT_TRUE(tools->IsOpen() && tools->List()->isVisible());
        // Where the user clicks: the topmost widget at the button's place.
        QWidget* window = control->window();
        // childAt() expects coordinates of the window, so the button's centre is mapped there
        // first.
        const QPoint at = control->mapTo(window, control->rect().center());
        QWidget* hit = window->childAt(at);
        ASSERT_NE(hit, nullptr);
        // For `inside` the widget hit must not be the button, for `outside` it must be: both sides
        // of the comparison are false in the first case and true in the second.
        EXPECT_EQ(hit == control, control == outside) << "the blocker covers only the canvas";
        // QTest delivers a click to the widget it is given, whatever covers it. Clicking `control`
        // itself would pass by the blocker, so the widget found at that place is clicked.
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, at));
        // The list may be gone already or merely hidden; either counts as closed.
        EXPECT_FALSE(tools->List() != nullptr && tools->List()->isVisible()) << "the second click closes it";
        EXPECT_EQ(tools->Blocker(), nullptr);
        host.Frame(0.2);
        host.Frame(0.01);
        ASSERT_FALSE(tools->IsOpen());
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_TRUE(tools->IsOpen() && tools->List()->isVisible()) << "the third opens it again";
        // Closes the list again, so that the next round does not begin with this one still open.
        tools->Hide();
    }
}

TEST(MenuComponentsUiTest, TabPagesShowOnlyTheHeadsOfPagesWithResults) {
    MenuHost host;
    std::vector<bool> results{false, true, false, true};
    struct Results final : IResultsController {
        // Points to the shared vector instead of copying it, so the new results assigned later
        // reach all the lists.
        const std::vector<bool>* all = nullptr;
        std::size_t index = 0;
        bool HasResult() const override { return (*all)[index]; }
    };
    // Sized once and not changed afterwards: the tabs keep pointers to the elements, which a
    // growing vector would leave dangling.
    std::vector<Results> lists(results.size());
    std::vector<TabPageControl::Tab> tabs;
    for (std::size_t i = 0; i < results.size(); ++i) {
        auto* head = new QToolButton(host.canvas);
        auto* page = new QWidget(host.canvas);
        page->show();
        lists[i].all = &results;
        lists[i].index = i;
        tabs.push_back({page, new UiToggle(head), &lists[i]});
    }
    auto* none = new QWidget(host.canvas);
    // The first head is on before the control is built, and the control starts with that page. All
    // four pages were shown above, so the others are hidden by its constructor.
    tabs[0].Head->SetIsOn(true);
    TabPageControl control(tabs, none);
    EXPECT_TRUE(tabs[0].Page->isVisible());
    EXPECT_FALSE(tabs[1].Page->isVisible());

    // The results are {false, true, false, true} and tab 0 is selected: its head disappears and
    // the selection moves to tab 1, not to 3.
    control.ShowOnlyTabsWithResults();
    EXPECT_FALSE(tabs[0].Head->button()->isVisible());
    EXPECT_TRUE(tabs[1].Head->IsOn()) << "the selected tab was empty: the first with results is chosen";
    EXPECT_TRUE(tabs[1].Page->isVisible());
    EXPECT_FALSE(none->isVisible());

    results = {false, false, false, false};
    // A reset brings back the heads without looking at the results, which are all false by now.
    control.ResetTabs();
    EXPECT_TRUE(tabs[0].Head->button()->isVisible());
    control.ShowOnlyTabsWithResults();
    for (const auto& tab : tabs) {
        EXPECT_FALSE(tab.Head->button()->isVisible());
        EXPECT_FALSE(tab.Page->isVisible());
    }
    // With no result in the four tabs, no page is left to show and the placeholder takes their
    // place.
    EXPECT_TRUE(none->isVisible());
}

TEST(MenuComponentsUiTest, FlightModeTogglesFollowTheModeAndAChosenOneSetsItAndClosesItsChoice) {
    using Type = FlightModeToggleCommand::ToggleGroupType;
    MenuHost host;
    // Set before the entries exist, so that their behaviour at the start can be seen.
    host.guiState.Set(ConfigKey::FlightMode, std::string("FreeFlight"));
    auto* choiceButton = new QToolButton(host.canvas);
    choiceButton->setText("Mode");
    auto* popup = new QWidget(host.canvas);
    engine::SceneObject* choiceObject = engine::SceneObject::Create("Modes");
    auto* choice = choiceObject->AddComponent<ShowToggleGroupButton>(choiceButton, popup);
    struct Entry {
        Type type;
        const char* caption;
        QToolButton* button = nullptr;
    };
    std::vector<Entry> entries{
        {Type::Orbit, "Orbit"}, {Type::FreeFlight, "Free flight"}, {Type::Walk, "Walk"}};
    for (Entry& entry : entries) {
        entry.button = new QToolButton(popup);
        engine::SceneObject::Create(entry.caption, choiceObject)
            ->AddComponent<FlightModeToggleCommand>(new UiToggle(entry.button), entry.type, choice,
                                                    entry.caption, host.Store());
    }
    host.Frame();
    // Only the orbit entry reads the mode at start; the others wait for its next change.
    for (const Entry& entry : entries) {
        // The mode is FreeFlight, so the orbit entry reads it and stays off, and the free flight
        // entry is off too although its mode is in force.
        EXPECT_FALSE(entry.button->isChecked()) << entry.caption;
    }
    // Upper and lower case are mixed on purpose, since modes are matched without regard to it.
    // `on` is the index in `entries` of the one that must be checked.
    const struct {
        const char* mode;
        std::size_t on;
    } changes[] = {{"WALK", 2}, {"orbit", 0}, {"freeflight", 1}};
    for (const auto& change : changes) {
        host.guiState.Set(ConfigKey::FlightMode, std::string(change.mode));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].button->isChecked(), i == change.on)
                << change.mode << " " << entries[i].caption;
        }
        // The caption follows a mode set from elsewhere as well, not just a click on an entry.
        EXPECT_EQ(choiceButton->text(), entries[change.on].caption) << change.mode;
    }
    QTest::mouseClick(choiceButton, Qt::LeftButton);
    ASSERT_TRUE(popup->isVisible());
    QTest::mouseClick(entries[0].button, Qt::LeftButton);
    // The mode was "freeflight" after the loop; the click writes the orbit mode in lower case,
    // unchecks the old entry and closes the popup.
    EXPECT_EQ(host.guiState.GetValue<std::string>(ConfigKey::FlightMode), "orbit");
    EXPECT_FALSE(entries[1].button->isChecked());
    EXPECT_EQ(choiceButton->text(), "Orbit");
    EXPECT_FALSE(popup->isVisible());
    // A click on the mode in force keeps it.
    QTest::mouseClick(entries[0].button, Qt::LeftButton);
    // A checkable button would uncheck itself on this click. The mode stays the same, so the entry
    // has to remain checked.
    EXPECT_TRUE(entries[0].button->isChecked());
    EXPECT_EQ(host.guiState.GetValue<std::string>(ConfigKey::FlightMode), "orbit");
}

TEST(MenuComponentsUiTest, ASelectionAndToggleSetterAllowsASelectionOrItsToggleOnAndTintsTheIcon) {
    MenuHost host;
    QToolButton* button = nullptr;
    engine::SceneObject* object = host.Element("ShowOnly", &button);
    QPixmap picture(16, 16);
    // An opaque picture, so that an alpha below 255 in the icon can come from the tint alone.
    picture.fill(Qt::white);
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(16, 16));
    // The toggle wraps the very button that the setter enables, so the button is both the switch
    // and the thing being judged.
    auto* toggle = new UiToggle(button);
    object->AddComponent<SelectionAndToggleInteractableSetter>(SelectionInteractableSetter::Type::Any,
                                                               &*host.selection, toggle);
    host.Frame();
    // The disabled colour (128, 128, 128, 64) shows in the icon's alpha; the regular one leaves it opaque.
    const auto iconAlpha = [&] { return qAlpha(button->icon().pixmap(16, 16).toImage().pixel(8, 8)); };
    const struct {
        int selected;
        bool on;
        bool usable;
    } cases[] = {{0, false, false}, {1, false, true}, {0, true, true}, {2, true, true}, {0, false, false}};
    for (const auto& c : cases) {
        host.Select(c.selected);
        // The toggle changes after the selection and no frame follows, so the setter has to notice
        // even a value set silently. In the third case Select(0) comes while the toggle is off,
        // and this line then makes the button usable.
        toggle->SetValueSilently(c.on);
        EXPECT_EQ(button->isEnabled(), c.usable) << c.selected << " selected, toggle " << c.on;
        // The pixel in the middle of the icon has the alpha 64 of the disabled colour, or stays at
        // 255 while the button is usable.
        EXPECT_EQ(iconAlpha(), c.usable ? 255 : 64) << c.selected << " selected, toggle " << c.on;
    }
}

}  // namespace
}  // namespace qzr::shell
