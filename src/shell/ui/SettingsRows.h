#pragma once

// The rows of the settings panels: a setting's label, its control bound to its GUI state key (shown now
// and after every change; the user's change goes into force and into the user's configuration file),
// and the panel's sections of such rows.

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include "core/messages/Lifetime.h"
#include "core/state/ConfigKey.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Value.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TermBinding.h"

namespace qzr::model::render {
class QualityController;
}
namespace qzr::shell {
class MenuItemManager;
namespace settings {
class SettingsTargets;
}
}  // namespace qzr::shell

namespace qzr::shell::settingsrows {

using core::ConfigKey;
using Panel = ScriptLocalization::SettingsPanel;
using PidPanel = ScriptLocalization::SettingsPanel_SorviPID;
using Own = ScriptLocalization::App_Settings;
using About = ScriptLocalization::UIScripts_SettingsPanel_SettingsPanelController;
using Files = ScriptLocalization::UIScripts_Menu_Views_SettingsViewController;

core::GuiStateHandler* Store();

// The user's change: into force, and into the user's configuration file.
void Change(ConfigKey key, core::Value value);

// Shows the key's value now and after every change.
void Follow(ConfigKey key, core::OwnerToken owner, const std::function<void()>& show);

QLabel* Label(QWidget* parent, TermAccessor term);

QCheckBox* BoolRow(QFormLayout* form, QWidget* parent, TermAccessor term, ConfigKey key,
                   core::OwnerToken owner, const char* name);

// A colour setting as its text; only a colour is committed, anything else goes back to the value in force.
QLineEdit* ColorRow(QFormLayout* form, QWidget* parent, TermAccessor term, ConfigKey key,
                    core::OwnerToken owner, const char* name);

template <typename Int>
QSpinBox* IntRow(QFormLayout* form, QWidget* parent, TermAccessor term, ConfigKey key, core::OwnerToken owner,
                 const char* name, int minimum, int maximum) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    form->addRow(Label(parent, term), spin);
    Follow(key, owner, [spin, key] {
        if (const auto* store = Store()) {
            const QSignalBlocker block(spin);
            spin->setValue(static_cast<int>(store->GetValue<Int>(key)));
        }
    });
    QObject::connect(spin, &QSpinBox::editingFinished, spin, [spin, key] {
        if (const auto* store = Store(); store != nullptr && store->GetValue<Int>(key) != spin->value()) {
            Change(key, static_cast<Int>(spin->value()));
        }
    });
    return spin;
}

QDoubleSpinBox* FloatSpin(QWidget* parent, ConfigKey key, core::OwnerToken owner, const char* name,
                          double minimum, double maximum, int decimals);

// The sections of the settings panel.
// The view and the camera.
void AddViewRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner);

// Attributes.
void AddAttributeRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner);

// Performance: the render quality and the level-of-detail load order, in the settings targets of the
// open model that `targets` answers (none: the program's own values, kept for the next model); the level
// picked goes to the quality controller that `quality` answers.
void AddPerformanceRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner,
                        std::function<settings::SettingsTargets*()> targets,
                        std::function<model::render::QualityController*()> quality);

// The interface: language, scale and the hidden menu items of `menu` (none: an empty list).
void AddInterfaceRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner, MenuItemManager* menu);

// The site cameras: where their overlay pictures may come from.
void AddSiteCameraRows(QWidget* content, QVBoxLayout* layout);

}  // namespace qzr::shell::settingsrows
