#pragma once

#include <string>

#include "shell/ui/SettingsPanel.h"

class QVBoxLayout;
class QWidget;

namespace qzr::shell {

// The P&ID viewer's settings: the sheets' colours, markers, tabs, gaps, texts, legends and comment
// lines, in a tab of its own (menu command OpenSorviPidConfigTab).
class SorviPidSettingsPanelController final : public SettingsPanelController {
public:
    SorviPidSettingsPanelController(QWidget* canvas, const ShellServices& services);
    ~SorviPidSettingsPanelController() override;

protected:
    void AddRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner) override;
    void Register() override;
    void Unregister() override;
    std::string TabText() const override;
};

}  // namespace qzr::shell
