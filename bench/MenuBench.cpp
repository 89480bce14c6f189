// The menus: the time from a click on a menu button to its command running (ms), and from a change of the
// 3D selection to every bound menu element updated (ms; goal <= 16 ms with 200 bound elements, one frame).
// Each bound element is a real button with a hidden-items activator, a command activator and a selection
// setter, as the menus lay them out. Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "OffscreenApplication.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/selection/SelectionController.h"
#include "shell/CommandTable.h"
#include "shell/MenuItemManager.h"
#include "shell/ui/MenuItems.h"
#include "testing/core/TestClock.h"

namespace {

using namespace qzr;
using interaction::UIID;

// Times a menu of real Qt buttons, all bound to one command, in two ways: from a simulated click
// to the command, and from a selection event to the buttons' changed state. Menu builds the
// window, the scene objects with their components and the services they use. The command does
// nothing but stamp the time, which the click benchmark compares with its start. The application
// must exist before any widget, so Menu obtains it through its first member. Each benchmark
// declares its selection before the menu, so the selection outlives it.
QApplication& App() {
    return bench::OffscreenApplication("bench_menu");
}

struct Menu {
    Menu(int elements, interaction::Selection& selection) {
        core::InstanceLocator::RegisterInstance(manager, true);
        auto* layout = new QVBoxLayout(&window);
        // Captures `this`, so the menu must stay where it was built. All buttons share this
        // command and thus the one time stamp.
        commands.Set(UIID::Fit, [this] { ran = std::chrono::steady_clock::now(); });
        for (int i = 0; i < elements; ++i) {
            // The window is the button's parent and deletes it; `buttons` only refers to it.
            auto* button = new QToolButton(&window);
            button->setText("Fit");
            layout->addWidget(button);
            buttons.push_back(button);
            engine::SceneObject* object = engine::SceneObject::Create("Fit", nullptr);
            object->AddComponent<shell::ButtonCommand>(button, UIID::Fit, commands);
            object->AddComponent<shell::MenuItemActivator>(UIID::Fit);
            object->AddComponent<shell::CommandActivator>(UIID::Fit, commands);
            object->AddComponent<shell::SelectionInteractableSetter>(
                shell::SelectionInteractableSetter::Type::Any, &selection);
        }
        window.show();
        // Engine and Qt both get one turn after the window is shown, so that pending start-up work
        // does not fall into the first timed run.
        Frame();
    }
    // Runs before the members are destroyed, so the locator is emptied while the manager is still
    // alive. It drops every registered instance, not just the manager.
    ~Menu() { core::InstanceLocator::ClearAll(); }
    // Only the constructor calls this. The timed loops run no frame, so what they measure has to
    // happen within the click or the event itself.
    void Frame() {
        clock.Advance(0.016);
        engine::Application::Frame(executor);
        QApplication::processEvents();
    }

    QApplication& app = App();
    // The table the menu's buttons run through; it outlives them.
    shell::CommandTable commands{nullptr};
    testing::TestClock clock;
    core::ExecutionController executor;
    core::GuiStateHandler store;
    engine::Scene scene;
    std::shared_ptr<shell::MenuItemManager> manager = std::make_shared<shell::MenuItemManager>();
    QWidget window;
    std::vector<QToolButton*> buttons;
    std::chrono::steady_clock::time_point ran;
};

// Sorts a copy, so the caller's order stays. `values` must not be empty; for an even count it
// gives the upper of the middle two, the 101st smallest of 200.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_ClickToCommand(benchmark::State& state) {
    interaction::ScopedSelection selection;
    Menu menu(static_cast<int>(state.range(0)), *selection);
    // The buttons act on a selection.
    const interaction::SelectedObjectSet one{
        model::elements::ElementIdentifier(1, model::elements::ElementSource::ThreeD)};
    // Without a selected element the buttons would be disabled, and Qt does not pass clicks to a
    // disabled button.
    selection->OnSelectionChanged().Invoke(interaction::SelectionChangedEventArgs{one, std::nullopt});
    std::vector<double> ms;
    std::size_t next = 0;
    for (auto _ : state) {
        // Goes round the buttons, so 200 clicks on 200 buttons hit each one once.
        QToolButton* button = menu.buttons[next++ % menu.buttons.size()];
        const auto start = std::chrono::steady_clock::now();
        // Puts the stamp well before the start, so only the command can bring it past `start`.
        menu.ran = start - std::chrono::hours(1);
        // Delivers press and release before it returns, so the stamp can be checked at once.
        QTest::mouseClick(button, Qt::LeftButton);
        if (menu.ran < start) {
            state.SkipWithError("the click did not run the command");
            return;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(menu.ran - start).count());
    }
    state.counters["median_ms"] = Median(ms);
    std::printf("click on a menu button to its command running: median %.4f ms over %zu clicks\n", Median(ms),
                ms.size());
}

void BM_SelectionToBoundElements(benchmark::State& state) {
    interaction::ScopedSelection selection;
    Menu menu(static_cast<int>(state.range(0)), *selection);
    interaction::SelectedObjectSet none;
    interaction::SelectedObjectSet one{
        model::elements::ElementIdentifier(1, model::elements::ElementSource::ThreeD)};
    std::vector<double> ms;
    bool selected = false;
    for (auto _ : state) {
        // Alternates between selecting and clearing, starting with a selection, so 200 runs time
        // 100 changes of each kind.
        selected = !selected;
        const auto start = std::chrono::steady_clock::now();
        selection->OnSelectionChanged().Invoke(
            interaction::SelectionChangedEventArgs{selected ? one : none, std::nullopt});
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // Checked after the clock is read, and in both directions: enabled with an element,
        // disabled without. The last button stands for the rest.
        if (menu.buttons.back()->isEnabled() != selected) {
            state.SkipWithError("a bound element did not follow the selection");
            return;
        }
    }
    state.counters["elements"] = static_cast<double>(menu.buttons.size());
    state.counters["median_ms"] = Median(ms);
    std::printf(
        "selection change to %zu bound menu elements updated: median %.3f ms, max %.3f ms (goal <= 16 ms)\n",
        menu.buttons.size(), Median(ms), *std::max_element(ms.begin(), ms.end()));
}

// The argument is the number of buttons, the iterations are the number of samples behind the
// median.
BENCHMARK(BM_ClickToCommand)->Arg(200)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionToBoundElements)->Arg(200)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
