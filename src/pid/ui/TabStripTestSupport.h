#pragma once

// The shell's tab strip across the top of a test window, with its tab controller, for the UI tests of the
// viewers that open tabs.

#include <QHBoxLayout>
#include <QWidget>

#include "engine/scene/SceneObject.h"
#include "shell/ui/ShellUiTestSupport.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::pid::testsupport {

struct TabStrip {
    QWidget* Strip = nullptr;
    shell::TabButtonController* Tabs = nullptr;
};

inline TabStrip MakeTabStrip(shell::testing::ShellHost& host) {
    TabStrip made;
    made.Strip = new QWidget(host.window.get());
    auto* layout = new QHBoxLayout(made.Strip);
    layout->addStretch(1);
    made.Strip->setGeometry(0, 0, host.window->width(), 36);
    made.Tabs = engine::SceneObject::Create("TabBar")->AddComponent<shell::TabButtonController>(
        made.Strip, shell::testing::MessageBoxes());
    host.Frame();
    return made;
}

}  // namespace qzr::pid::testsupport
