/*
 * Builds two check box dialogs, one for saving or loading configuration areas and one for saving a
 * view under a name. A static Show function creates the dialog, fills its Settings, makes one row
 * for each entry and opens it without blocking, so the answer arrives later through the callback.
 * From then on Settings holds the choice: the rows write their toggles into it, and the buttons
 * read it rather than the check boxes. Settings must therefore be filled before the rows are made.
 */
#include "shell/ui/ConfigAreaSelection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/TermBinding.h"

namespace qzr::shell {

using settings::ConfigAreas;
using settings::ViewModelAreas;

ConfigAreaSelectionHandler::ConfigAreaSelectionHandler(QWidget* parent) : QDialog(parent) {
    setObjectName("ConfigAreaSelection");
    // The dialog deletes itself once closed, so a pointer returned by ShowSave or ShowLoad must
    // not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    _items = new QVBoxLayout;
    // Added while still empty, ahead of the buttons, so that rows inserted later appear above
    // them.
    layout->addLayout(_items);
    auto* buttons = new QHBoxLayout;
    ButtonContinue = new QPushButton(this);
    ButtonContinue->setObjectName("ButtonContinue");
    ButtonContinue2 = new QPushButton(this);
    ButtonContinue2->setObjectName("ButtonContinue2");
    // Hidden explicitly, so opening the dialog does not reveal it; ShowLoad, which needs a second
    // answer, shows it again.
    ButtonContinue2->hide();
    buttons->addStretch(1);
    buttons->addWidget(ButtonContinue);
    buttons->addWidget(ButtonContinue2);
    layout->addLayout(buttons);
}

namespace {

// An area's name as the user reads it, in the user's language.
template <typename Area>
QString AreaText(Area area) {
    return QString::fromStdString(
        MenuText("Shell/ConfigAreas/TXT_" + std::string(settings::ToString(area)), settings::ToString(area)));
}

// The name completes the term key: "TXT_Save" looks up "Shell/ConfigAreas/TXT_Save" and passes
// "Save" along as the English text.
QString DialogText(const char* name, const char* english) {
    return QString::fromStdString(MenuText(std::string("Shell/ConfigAreas/") + name, english));
}

}  // namespace

// Makes the rows from Settings as it stands now; a later change to Settings from code does not
// reach the check boxes. Without `available` every row can be changed.
void ConfigAreaSelectionHandler::InitAreaButtons(
    const std::optional<settings::ConfigAreaSettings>& available) {
    for (const auto& [area, selected] : Settings) {
        auto* row = new QCheckBox(AreaText(area), this);
        row->setObjectName(QString::fromUtf8(("Area" + std::string(settings::ToString(area))).c_str()));
        row->setChecked(selected);
        // An area that is not available gets a greyed, half-ticked row. Qt counts a partially
        // checked box as checked, so this step can emit toggled(true). The handler is connected
        // only further down, which keeps the area's value in Settings as it was.
        if (available && !(*available)[area]) {
            row->setEnabled(false);
            row->setCheckState(Qt::PartiallyChecked);
            row->setTristate(true);
        }
        // A copy for the handler, which outlives this loop and its reference to the entry.
        const ConfigAreas which = area;
        connect(row, &QCheckBox::toggled, this, [this, which](bool on) { Settings.Set(which, on); });
        _items->addWidget(row);
        SettingButtons[area] = row;
    }
}

// Only the button leads to `save`; dismissing the dialog in another way, such as with Escape,
// calls nothing.
ConfigAreaSelectionHandler* ConfigAreaSelectionHandler::ShowSave(QWidget* parent, SaveCallback save) {
    auto* dialog = new ConfigAreaSelectionHandler(parent);
    // The rows: current view, user settings, common settings.
    settings::ConfigAreaSettings ordered;
    ordered.Remove(ConfigAreas::Views);
    ordered.Remove(ConfigAreas::Tags);
    ordered.Remove(ConfigAreas::Common);
    // User and Common are taken out and set again so that their rows come last, in this order;
    // User starts ticked and Common unticked.
    ordered.Remove(ConfigAreas::User);
    ordered.Set(ConfigAreas::User, true);
    ordered.Set(ConfigAreas::Common, false);
    dialog->Settings = ordered;
    dialog->setWindowTitle(DialogText("TXT_SaveTitle", "Save configuration"));
    dialog->ButtonContinue->setText(DialogText("TXT_Save", "Save"));
    dialog->InitAreaButtons();
    connect(dialog->ButtonContinue, &QPushButton::clicked, dialog, [dialog, save] {
        // Copied before closing, since close() also schedules the deletion of the dialog that owns
        // Settings.
        const auto areas = dialog->Settings;
        dialog->close();
        if (save) {
            save(areas);
        }
    });
    dialog->open();
    return dialog;
}

// Offers the areas in `availableAreas` and reports the choice with a flag: false for Append, true
// for Replace. If Tags is not available, for example, it is set to false, its row is locked, and
// the callback receives false for it.
ConfigAreaSelectionHandler* ConfigAreaSelectionHandler::ShowLoad(
    QWidget* parent, const settings::ConfigAreaSettings& availableAreas, LoadCallback callback) {
    auto* dialog = new ConfigAreaSelectionHandler(parent);
    for (const ConfigAreas area :
         {ConfigAreas::CurrentViewSettings, ConfigAreas::User, ConfigAreas::Tags, ConfigAreas::Views}) {
        dialog->Settings.Set(area, availableAreas[area]);
    }
    // Common starts unticked even when it is available; the user can then tick it, as its row is
    // locked only when it is unavailable.
    dialog->Settings.Set(ConfigAreas::Common, false);
    dialog->setWindowTitle(DialogText("TXT_LoadTitle", "Load configuration"));
    dialog->ButtonContinue->setText(DialogText("TXT_Append", "Append"));
    dialog->ButtonContinue2->setText(DialogText("TXT_Replace", "Replace"));
    dialog->ButtonContinue2->show();
    dialog->InitAreaButtons(availableAreas);
    // Captures by value, because both button handlers keep a copy that runs after this function
    // has returned.
    const auto finish = [dialog, callback](bool replace) {
        const auto areas = dialog->Settings;
        dialog->close();
        if (callback) {
            callback(areas, replace);
        }
    };
    connect(dialog->ButtonContinue, &QPushButton::clicked, dialog, [finish] { finish(false); });
    connect(dialog->ButtonContinue2, &QPushButton::clicked, dialog, [finish] { finish(true); });
    dialog->open();
    return dialog;
}

ViewModelAreaSelectionHandler::ViewModelAreaSelectionHandler(QWidget* parent) : QDialog(parent) {
    setObjectName("ViewModelAreaSelection");
    setAttribute(Qt::WA_DeleteOnClose);
    using Terms = ScriptLocalization::Resources_Prefabs_UI_ViewModelAreaSelection;
    BindWindowTitle(this, &Terms::TXT_SaveView);
    auto* layout = new QVBoxLayout(this);
    auto* nameLabel = new QLabel(this);
    BindText(nameLabel, &Terms::TXT_EnterTheNameOfTheNewView);
    layout->addWidget(nameLabel);
    NameInput = new QLineEdit(this);
    NameInput->setObjectName("NameInput");
    layout->addWidget(NameInput);
    auto* areasLabel = new QLabel(this);
    BindText(areasLabel, &Terms::TXT_ChooseTheAffectedAreas);
    layout->addWidget(areasLabel);
    _items = new QVBoxLayout;
    layout->addLayout(_items);
    auto* buttons = new QHBoxLayout;
    ButtonContinue = new QPushButton(this);
    ButtonContinue->setObjectName("ButtonContinue");
    ButtonCancel = new QPushButton(this);
    ButtonCancel->setObjectName("ButtonCancel");
    BindText(ButtonCancel, &Terms::TXT_Cancel);
    buttons->addStretch(1);
    buttons->addWidget(ButtonContinue);
    buttons->addWidget(ButtonCancel);
    layout->addLayout(buttons);
}

// Marks an area as soon as the model holds one of its values: a model with only a CameraTarget
// still yields Position.
settings::ViewModelAreaSettings ViewModelAreaSelectionHandler::GetSettingsFromModel(
    const settings::IViewModel& model) {
    settings::ViewModelAreaSettings areas;
    areas.Set(ViewModelAreas::DayNightCycle,
              model.DayNightCycleStartTime || model.DayNightCycleTimeMultiplier);
    // Tests presence, not the value: a stored false counts as well, and so it does for
    // VolumeClippingActive below.
    areas.Set(ViewModelAreas::Highlight, model.HighlightEnabled.has_value());
    areas.Set(ViewModelAreas::ColorsAndVisibility, model.ObjectProperties != nullptr);
    areas.Set(ViewModelAreas::Clipping, model.VolumeClippingActive.has_value() || model.VolumeClippingBounds);
    areas.Set(ViewModelAreas::ActiveAspects, model.ActiveAspects != nullptr);
    areas.Set(ViewModelAreas::Position, model.CameraPosition || model.CameraRotation || model.CameraTarget);
    return areas;
}

// Ticks the areas that `model` has values for, or all areas when it is null. The callback gets the
// areas and the name on saving and two empty optionals on cancelling; closing the window by other
// means does not call it.
ViewModelAreaSelectionHandler* ViewModelAreaSelectionHandler::ShowSave(QWidget* parent,
                                                                       const std::string& defaultName,
                                                                       Callback callback,
                                                                       const settings::IViewModel* model) {
    auto* dialog = new ViewModelAreaSelectionHandler(parent);
    if (model != nullptr) {
        dialog->Settings = GetSettingsFromModel(*model);
    } else {
        dialog->Settings.SetAllAreas();
    }
    for (const auto& [area, selected] : dialog->Settings) {
        // The clipping row says that only volume and inverse clipping are kept.
        auto* row = new QCheckBox(AreaText(area), dialog);
        row->setObjectName(QString::fromUtf8(("Area" + std::string(settings::ToString(area))).c_str()));
        row->setChecked(selected);
        const ViewModelAreas which = area;
        connect(row, &QCheckBox::toggled, dialog,
                [dialog, which](bool on) { dialog->Settings.Set(which, on); });
        dialog->_items->addWidget(row);
        dialog->SettingButtons[area] = row;
    }
    dialog->NameInput->setText(QString::fromStdString(defaultName));
    BindText(dialog->ButtonContinue,
             &ScriptLocalization::UIScripts_Config_ViewModelAreaSelectionHandler::TXT_Save);
    connect(dialog->ButtonContinue, &QPushButton::clicked, dialog, [dialog, callback] {
        const auto areas = dialog->Settings;
        // Passed on as typed: an empty field gives an empty string, which differs from the
        // std::nullopt that Cancel sends.
        const std::string name = dialog->NameInput->text().toStdString();
        dialog->close();
        if (callback) {
            callback(areas, name);
        }
    });
    connect(dialog->ButtonCancel, &QPushButton::clicked, dialog, [dialog, callback] {
        dialog->close();
        if (callback) {
            callback(std::nullopt, std::nullopt);
        }
    });
    dialog->open();
    return dialog;
}

}  // namespace qzr::shell
