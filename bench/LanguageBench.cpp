// A full change of language of the open main window, as a pick in the start screen's language list makes
// it: every text bound to a term (the start screen, its dialogs and project list, the shell behind it with
// the quit question open), the interface font, the layout that follows and the repaint of the whole window
// (ms per switch, English and German in turn). The 3D view needs OpenGL: without a display the program
// runs itself again on a virtual X display of its own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowBench.h"
#include "WindowBenchMain.h"
#include "app/StartScene.h"
#include "app/ui/MainWindow.h"
#include "core/services/Globals.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EngineView.h"
#include "shell/localization/LocalizationInstaller.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/CloseMessageManager.h"

namespace {

using namespace qzr;

struct OpenWindow : bench::MainWindowBench {
    OpenWindow() : MainWindowBench("bench_language") {
        app::SetApplicationIdentity();
        StartApplication();
        shell::InstallLocalization(nullptr, std::string("en"));
        core::Globals::LoadedProjectPath.clear();
        ShowWindow();
        for (int i = 0; i < 1000 && !(window->windowHandle() && window->windowHandle()->isExposed()); ++i) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        // The quit question waits behind the start screen, with its texts bound to their terms.
        shell::CloseMessageManager::SetPlatformQuit([] {});
        if (shell::CloseMessageManager* quit = window->quitRoad()) {
            quit->HandleWantsToQuit();
        }
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            window->view()->RunFrame();
        }
    }
};

OpenWindow& Window() {
    static OpenWindow* open = new OpenWindow();
    return *open;
}

void Switch(bool& german) {
    german = !german;
    shell::TranslationManager::SetLanguage(german ? "de" : "en");
}

// The texts and the font alone, and the layout they ask for.
void BM_LanguageSwitchTexts(benchmark::State& state) {
    OpenWindow& open = Window();
    bool german = false;
    for (auto _ : state) {
        Switch(german);
        QApplication::processEvents();
    }
    benchmark::DoNotOptimize(open.window.get());
}
BENCHMARK(BM_LanguageSwitchTexts)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The whole switch up to the repainted window.
void BM_LanguageSwitchOpenMainWindow(benchmark::State& state) {
    OpenWindow& open = Window();
    bool german = false;
    for (auto _ : state) {
        Switch(german);
        QApplication::processEvents();
        const QImage picture = open.window->grab().toImage();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["width"] = open.window->width();
    state.counters["height"] = open.window->height();
}
BENCHMARK(BM_LanguageSwitchOpenMainWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

QZR_WINDOW_BENCHMARK_MAIN()
