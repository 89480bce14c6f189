/*
 * Supplies what is particular to one settings tab, while the base SettingsPanelController supplies
 * the panel itself. Register makes the tab reachable through a menu command and Unregister takes
 * that back. AddRows fills the tab with a title and three groups, for general, colour and marker
 * settings, where each row is given its text, a ConfigKey, the owner token and a name equal to the
 * key's.
 */
#include "shell/ui/SorviPidSettingsPanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "core/services/InstanceLocator.h"
#include "shell/CommandTable.h"
#include "shell/ui/SettingsRows.h"

namespace qzr::shell {

using namespace settingsrows;

SorviPidSettingsPanelController::SorviPidSettingsPanelController(QWidget* canvas,
                                                                 const ShellServices& services)
    : SettingsPanelController(canvas, services) {}

SorviPidSettingsPanelController::~SorviPidSettingsPanelController() = default;

void SorviPidSettingsPanelController::Register() {
    SettingsKey = "SorviPidSettings";
    core::InstanceLocator::RegisterInstance(this, true);
    // The handler holds this controller's bare pointer, so the command must not outlast it;
    // Unregister removes it.
    Commands().Set(interaction::UIID::OpenSorviPidConfigTab, [this] { Show(); });
}

std::string SorviPidSettingsPanelController::TabText() const {
    return PidPanel::TXT_SorviPIDSettings();
}

// Undoes Register in reverse order: the command goes first, so the menu can no longer reach Show
// while the controller is being taken out.
void SorviPidSettingsPanelController::Unregister() {
    Commands().Remove(interaction::UIID::OpenSorviPidConfigTab);
    core::InstanceLocator::UnregisterInstance(this);
}

// The widgets get `content` or a group inside it as parent, so Qt deletes them with it. The order
// of the addWidget and row calls is the order on the screen.
void SorviPidSettingsPanelController::AddRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner) {
    auto* title = new QLabel(content);
    title->setObjectName("SorviPidSettingsTitle");
    BindText(title, &PidPanel::TXT_SorviPIDSettings);
    layout->addWidget(title);

    auto* general = new QGroupBox(content);
    // A group box has a title and no text, so it sets it through a function. That captures the
    // pointer by value, because the local variable is gone when the function runs later.
    BindTerms(general,
              [general] { general->setTitle(QString::fromStdString(PidPanel::TXT_GeneralSettings())); });
    // Given the group as parent, the form layout installs itself there, and the rows need no
    // further step to appear in it.
    auto* generalForm = new QFormLayout(general);
    IntRow<std::int32_t>(generalForm, general, &PidPanel::TXT_AllowedTabs, ConfigKey::SorviPidMaxOpenTabs,
                         owner, "SorviPidMaxOpenTabs", 1, 50);
    IntRow<std::int32_t>(generalForm, general, &PidPanel::TXT_MaximumGapSize, ConfigKey::SorviPidMaxGapSize,
                         owner, "SorviPidMaxGapSize", 0, 1000);
    // This range reaches to both sides of zero, so the offset can go either way, while the gap
    // size starts at 0 and the tabs at 1.
    IntRow<std::int32_t>(generalForm, general, &PidPanel::TXT_TextOffset,
                         ConfigKey::SorviPidVerticalTextOffset, owner, "SorviPidVerticalTextOffset", -1000,
                         1000);
    // BoolRow returns the control it made, on which the longer explanation is set as tooltip.
    BoolRow(generalForm, general, &PidPanel::TXT_UseDefaultLegendPosition,
            ConfigKey::SorviPidDefaultLegendPositionActive, owner, "SorviPidDefaultLegendPositionActive")
        ->setToolTip(QString::fromStdString(PidPanel::TT_UseDefaultLegendPosition()));
    BoolRow(generalForm, general, &PidPanel::TXT_CommentLineOnReferenceObjectCenter,
            ConfigKey::SorviPidUseReferenceObjectCenterForLeaderLinePosition, owner,
            "SorviPidUseReferenceObjectCenterForLeaderLinePosition")
        ->setToolTip(QString::fromStdString(PidPanel::TT_CommentLineOnReferenceObjectCenter()));
    layout->addWidget(general);

    auto* colours = new QGroupBox(content);
    BindTerms(colours,
              [colours] { colours->setTitle(QString::fromStdString(PidPanel::TXT_ColourSettings())); });
    auto* colourForm = new QFormLayout(colours);
    ColorRow(colourForm, colours, &PidPanel::TXT_SheetBackground, ConfigKey::SorviPidBackgroundColor, owner,
             "SorviPidBackgroundColor");
    ColorRow(colourForm, colours, &PidPanel::TXT_SelectedElements, ConfigKey::SorviPidSelectionColor, owner,
             "SorviPidSelectionColor");
    // The one row whose text comes from Panel instead of PidPanel.
    ColorRow(colourForm, colours, &Panel::TXT_Highlight, ConfigKey::SorviPidHighlightColor, owner,
             "SorviPidHighlightColor");
    ColorRow(colourForm, colours, &PidPanel::TXT_BackgroundElements,
             ConfigKey::SorviPidBackgroundElementColor, owner, "SorviPidBackgroundElementColor");
    layout->addWidget(colours);

    auto* markers = new QGroupBox(content);
    BindTerms(markers,
              [markers] { markers->setTitle(QString::fromStdString(PidPanel::TXT_MarkerSettings())); });
    auto* markerForm = new QFormLayout(markers);
    ColorRow(markerForm, markers, &PidPanel::TXT_MarkerColour, ConfigKey::SorviPidMarkerColor, owner,
             "SorviPidMarkerColor");
    // Starts at 1, so a marker cannot be given a thickness of zero.
    IntRow<std::int32_t>(markerForm, markers, &PidPanel::TXT_MarkerThickness, ConfigKey::SorviPidMarkerWidth,
                         owner, "SorviPidMarkerWidth", 1, 50);
    layout->addWidget(markers);
}

}  // namespace qzr::shell
