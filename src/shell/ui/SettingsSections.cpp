/*
 * Fills the settings panel with titled group boxes, which the public Add functions build and
 * append to the caller's layout. Settings that are plain GUI state keys use the shared row
 * helpers, while units, language, scale, hidden menu items, render quality, level of detail and
 * camera addresses are wired by hand. The hand-wired rows show their first value before they
 * connect the handler that records a change, so building the panel is not taken for a user's
 * choice. Most edits end in the user's configuration; the camera addresses go to the stored
 * settings instead.
 */
#include "shell/ui/SettingsRows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/state/GuiStateHandler.h"
#include "core/units/UnitSystemConverter.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/ui/RenderQualityLevelSettings.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/settings/StoredSettings.h"
#include "shared/colors/ColorHelper.h"
#include "shell/MenuItemManager.h"
#include "shell/UIMapping.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/localization/TranslationManager.h"
#include "shell/settings/SettingsController.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/settings/UserConfiguration.h"
#include "shell/ui/ConfigAreaSelection.h"
#include "shell/ui/DynamicGridController.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/GridLayoutGroup.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/MeasureUnitItem.h"
#include "shell/ui/SetLanguageDropdown.h"
#include "shell/ui/SettingUIScale.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/TwoLineButton.h"
#include "shell/ui/WheelScrollsPage.h"
#include "shell/ui/WrappingRowLayout.h"

namespace qzr::shell::settingsrows {

namespace {

// The unit of lengths in measurements and coordinates: a toggle for each unit, in a grid that takes as
// many columns as the row's width holds.
void UnitRow(QFormLayout* viewForm, QWidget* view) {
    auto* units = new GridLayoutGroup(view);
    units->setObjectName("GlobalMeasureUnit");
    auto* group = new QButtonGroup(units);
    // In an exclusive group at most one checkable button is checked, so checking one unit releases
    // the one before.
    group->setExclusive(true);
    int cellHeight = 0;
    // The toggles come from the enum's own list of names, so no second list of units has to be
    // kept in step here. Undefined is no unit to choose and is skipped.
    for (const core::EnumName& entry : core::EnumNames(core::UnitType::Undefined)) {
        const auto unit = static_cast<core::UnitType>(entry.value);
        if (unit == core::UnitType::Undefined) {
            continue;
        }
        auto* toggle = new QToolButton(units);
        toggle->setObjectName(QString::fromStdString("MeasureUnit_" + std::string(entry.name)));
        // The length is passed along with the characters, so the name need not end in a null.
        toggle->setText(QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
        toggle->setAutoRaise(false);
        group->addButton(toggle);
        new MeasureUnitItem(toggle, unit, Store());
        // Measured after the text is set, because the size hint depends on it. The tallest toggle
        // wins: hints of 22, 24 and 22 give a height of 24.
        cellHeight = std::max(cellHeight, toggle->sizeHint().height());
    }
    units->SetSpacing(QSizeF(4.0, 4.0));
    // Has to follow the loop, since the height is final only when the last toggle has been
    // measured. The width is the same 50 for each cell, whatever the length of its name.
    units->SetCellSize(QSizeF(50.0, cellHeight));
    new DynamicGridController(units);
    viewForm->addRow(Label(view, &Panel::TXT_UnitOfMeasurement), units);
}

// The language of the interface, chosen by the user.
void LanguageRow(QFormLayout* uiForm, QWidget* ui) {
    auto* language = new QComboBox(ui);
    language->setObjectName("LocalizationLanguage");
    for (const std::string& name : TranslationManager::GetAllLanguages()) {
        // The pseudo-language of the term keys is for developers, never offered.
        if (base::Ascii::EqualsIgnoreCase(name, TranslationManager::Debug)) {
            continue;
        }
        // A language without a code is left out, because the code is the item's data: the handler
        // below passes it to SetLanguage and records it.
        if (const auto code = TranslationManager::GetLanguageCode(name)) {
            language->addItem(LanguageOwnName(name), QString::fromStdString(*code));
        }
    }
    // findData answers -1 when the current language is not among the items, for instance because
    // it was skipped above; the box then shows no selection instead of a wrong one.
    if (const auto current = TranslationManager::GetLanguageCode(TranslationManager::CurrentLanguage())) {
        language->setCurrentIndex(language->findData(QString::fromStdString(*current)));
    }
    uiForm->addRow(Label(ui, &Own::TXT_Language), language);
    // Connected only after the items are in and the current one is selected. Adding the first item
    // to an empty box already moves the index from -1 to 0, and with the handler in place that
    // would switch to the first language and record it as the user's choice.
    QObject::connect(language, &QComboBox::currentIndexChanged, language, [language](int) {
        const std::string code = language->currentData().toString().toStdString();
        try {
            // SetLanguage goes first because it may throw: the mark of a user's choice and the
            // recorded code are then left as they were, and the error ends in the log instead of
            // escaping into Qt's event handling.
            TranslationManager::SetLanguage(code);
            TranslationManager::SetIsLanguageSetByUser(true);
            settings::UserConfiguration::Record(settings::SettingKeys::LocalizationLanguage, code);
        } catch (const std::exception& error) {
            core::Logger().LogWarning(error.what());
        }
    });
}

// The interface scale: 0 follows the device class; the slider forces a factor.
void ScaleRow(QFormLayout* uiForm, QWidget* ui) {
    auto* scale = new QWidget(ui);
    // The reset button goes below the slider when the page is narrow.
    auto* scaleLayout = new WrappingRowLayout(scale);
    scaleLayout->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, scale);
    slider->setObjectName("UIScale");
    // The slider counts tenths of the factor, since it holds whole numbers only: 5 to 20 stand for
    // 0.5 to 2.0, and 12 is a factor of 1.2.
    slider->setRange(5, 20);
    auto* scaleInfo = new QLabel(scale);
    scaleInfo->setObjectName("ScaleInfo");
    // A long caption takes a second line rather than widen the page.
    auto* resetScale = new TwoLineButton([] { return std::string(Panel::TXT_ResetUIScale()); }, scale);
    resetScale->setObjectName("ResetUIScale");
    scaleLayout->addWidget(slider);
    scaleLayout->addWidget(scaleInfo);
    scaleLayout->addWidget(resetScale);
    uiForm->addRow(Label(ui, &Panel::TXT_UIScale), scale);
    // The menu element UIScale's key, into force and into the user's file.
    auto* setting =
        new SettingUIScale(slider, scaleInfo, &core::DeviceSpecificSettingsController::GetUIScalingFactor,
                           [](float factor) { Change(UIMapping::Get(interaction::UIID::UIScale), factor); });
    // A reset writes the factor 0 through the same callback as a move of the slider, so it too is
    // set in the store and recorded. With the setting object as receiver, the connection ends when
    // that object goes.
    QObject::connect(resetScale, &QPushButton::clicked, setting, &SettingUIScale::ResetScale);
}

// The hidden menu items, as a list separated by commas.
void HiddenMenuItemsRow(QFormLayout* uiForm, QWidget* ui, core::OwnerToken owner, MenuItemManager* menu) {
    auto* hidden = new QLineEdit(ui);
    hidden->setObjectName("HiddenMenuItems");
    const auto showHidden = [hidden, menu] {
        std::string text;
        for (const std::string& item : menu != nullptr ? menu->Config() : std::vector<std::string>()) {
            // The separator is put before an item once there is text already, so "A" and "B"
            // become "A, B" with no comma at either end.
            text += (text.empty() ? "" : ", ") + item;
        }
        const QSignalBlocker block(hidden);
        hidden->setText(QString::fromStdString(text));
    };
    showHidden();
    // Without a menu the field starts empty and has nothing to follow.
    if (menu != nullptr) {
        // This subscription is made without handing over the owner, so the callback checks the
        // token itself. Once the owner has expired the line edit may be gone, and showHidden would
        // write through a dangling pointer. The menu is captured as a plain pointer as well and
        // has to outlive the field.
        menu->OnMenuItemVisibilityChange.Subscribe(
            [showHidden, alive = owner](const MenuItemActivationData&) {
                if (!alive.expired()) {
                    showHidden();
                }
            });
    }
    uiForm->addRow(Label(ui, &Own::TXT_HiddenMenuItems), hidden);
    QObject::connect(hidden, &QLineEdit::editingFinished, hidden, [hidden, menu] {
        const auto items = settings::HiddenMenuItemsFromText(hidden->text().toStdString());
        // The parsed lists are compared, not the texts, so leaving the field with the same items
        // neither sets nor records them again. No menu counts as an empty list, the same as in
        // showHidden.
        if (items == (menu != nullptr ? menu->Config() : std::vector<std::string>())) {
            return;
        }
        if (menu != nullptr) {
            menu->SetConfig(items);
        }
        // Reached without a menu too: the list is then kept in the configuration although there is
        // nothing to apply it to.
        settings::UserConfiguration::Record(settings::SettingKeys::HiddenMenuItems, settings::Json(items));
    });
}

// The origins that site-camera overlay pictures may come from, kept in the user's stored settings
// under the key the overlays read ("SiteCameraOverlayAddresses"): origins separated by blanks, commas
// or semicolons, none allowed while the row is empty.
void SiteCameraOverlayAddressesRow(QFormLayout* form, QWidget* parent) {
    // Static, so the handler below can use it without capturing it.
    static constexpr std::string_view key = "SiteCameraOverlayAddresses";
    auto* addresses = new QLineEdit(parent);
    addresses->setObjectName("SiteCameraOverlayAddresses");
    addresses->setPlaceholderText("https://cameras.example.com, http://127.0.0.1:8080");
    // A narrow panel cuts the example: it shows whole as the tooltip.
    addresses->setToolTip(addresses->placeholderText());
    try {
        // A key that was never stored reads as an empty field, just like one that was deleted.
        addresses->setText(QString::fromStdString(
            platform::StoredSettings::Current().GetString(key).value_or(std::string())));
    } catch (const base::IOError& error) {
        // A failed read costs only the shown text: the field stays empty and the row is still
        // built.
        core::Logger().LogWarning(error.what());
    }
    form->addRow(Label(parent, &Own::TXT_SiteCameraOverlayAddresses), addresses);
    QObject::connect(addresses, &QLineEdit::editingFinished, addresses, [addresses] {
        const std::string text = addresses->text().trimmed().toStdString();
        try {
            auto& stored = platform::StoredSettings::Current();
            // A missing key and an empty field count as equal, so passing through an empty field
            // does not write the settings. The text was trimmed before, so blanks around it make
            // no difference either.
            if (stored.GetString(key).value_or(std::string()) == text) {
                return;
            }
            // Clearing the field removes the key instead of storing an empty text; the next read
            // then falls back to the empty string.
            if (text.empty()) {
                stored.DeleteKey(key);
            } else {
                stored.SetString(key, text);
            }
            // Saving is inside the try as well, so a file that cannot be written is logged and the
            // exception does not leave the handler.
            stored.Save();
        } catch (const base::IOError& error) {
            core::Logger().LogError(error.what());
        }
    });
}

}  // namespace

// The view and the camera.
void AddViewRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner) {
    auto* view = new QGroupBox(content);
    BindTerms(view, [view] { view->setTitle(QString::fromStdString(Panel::TXT_ToggleOptions())); });
    auto* viewForm = new QFormLayout(view);
    BoolRow(viewForm, view, &Panel::TXT_UseCommonViews, ConfigKey::CommonViews, owner, "CommonViews");
    BoolRow(viewForm, view, &Panel::TXT_UseOldCameraRotationBehavior, ConfigKey::OldCameraRotationBehavior,
            owner, "OldCameraRotationBehavior");
    BoolRow(viewForm, view, &Panel::TXT_HideMovementIndicators, ConfigKey::HideMovementIndicators, owner,
            "HideMovementIndicators");
    // The near and the far plane share one row and one label, which is why they use FloatSpin, the
    // helper that makes a control without a row. The wrapping layout can put the second box below
    // the first.
    auto* range = new QWidget(view);
    auto* rangeLayout = new WrappingRowLayout(range);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    rangeLayout->addWidget(
        FloatSpin(range, ConfigKey::NearClipPlane, owner, "NearClipPlane", 0.001, 1000.0, 3));
    rangeLayout->addWidget(
        FloatSpin(range, ConfigKey::FarClipPlane, owner, "FarClipPlane", 1.0, 10000000.0, 1));
    viewForm->addRow(Label(view, &Panel::TXT_CameraRange), range);
    ColorRow(viewForm, view, &Panel::TXT_Highlight, ConfigKey::HighlightStyle, owner, "HighlightStyle");
    UnitRow(viewForm, view);
    layout->addWidget(view);
}

// Attributes.
void AddAttributeRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner) {
    auto* attributes = new QGroupBox(content);
    BindTerms(attributes,
              [attributes] { attributes->setTitle(QString::fromStdString(Panel::TXT_AttributeOptions())); });
    auto* attributeForm = new QFormLayout(attributes);
    BoolRow(attributeForm, attributes, &Panel::TXT_EmptyAttributes, ConfigKey::ShowEmptyAttributes, owner,
            "ShowEmptyAttributes");
    // The template argument is the type in which the value is read from the store and written
    // back, so it has to suit the key. The spin box keeps typed numbers within the two bounds,
    // here 0 to 100.
    IntRow<std::int32_t>(attributeForm, attributes, &Panel::TXT_PreviewAttributeLimit,
                         ConfigKey::PreviewAttributesLimit, owner, "PreviewAttributesLimit", 0, 100);
    IntRow<std::int32_t>(attributeForm, attributes, &Panel::TXT_AttributeFontSize,
                         ConfigKey::AttributePanelFontSize, owner, "AttributePanelFontSize", 1, 10);
    IntRow<std::int32_t>(attributeForm, attributes, &Panel::TXT_AutomaticLabelObjectLimit,
                         ConfigKey::AutomaticLabelingObjectsCount, owner, "AutomaticLabelingObjectsCount", 0,
                         1000);
    BoolRow(attributeForm, attributes, &Panel::TXT_ReportCsvFormulasAsText,
            ConfigKey::ReportCsvFormulasAsText, owner, "ReportCsvFormulasAsText");
    layout->addWidget(attributes);
}

// Performance: the render quality and the level-of-detail load order.
void AddPerformanceRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner,
                        std::function<settings::SettingsTargets*()> targets,
                        std::function<model::render::QualityController*()> qualityController) {
    auto* performance = new QGroupBox(content);
    BindTerms(performance, [performance] {
        performance->setTitle(QString::fromStdString(Panel::TXT_PerformanceOptions()));
    });
    auto* performanceForm = new QFormLayout(performance);
    // The key is read and written as 64 bits, but QSpinBox works with int. The upper bound of
    // 2000000000 stays below the largest 32-bit int, 2147483647, so a picked number converts
    // without loss.
    IntRow<std::int64_t>(performanceForm, performance, &Panel::TXT_TrianglesLimit,
                         ConfigKey::LodTrianglesLimit, owner, "LodTrianglesLimit", 10000, 2000000000);
    auto* quality = new QComboBox(performance);
    quality->setObjectName("RenderQualityLevel");
    performanceForm->addRow(Label(performance, &Panel::TXT_RenderQualityLevel), quality);
    // The dropdown sets the quality controller's level and follows the GUI state key, whoever changes it;
    // the user's own pick is also kept in the user's configuration.
    new model::ui::RenderQualityLevelSettings(quality, std::move(qualityController), quality);
    // The levels read in the user's language; the configuration keeps their own names.
    for (int i = 0; i < quality->count(); ++i) {
        // Copies each level's name into the item's data while the text still is that name. This
        // has to come after the dropdown has been filled and before BindTerms below replaces the
        // texts; from then on the data alone identifies the level.
        quality->setItemData(i, quality->itemText(i));
    }
    BindTerms(quality, [quality] {
        static constexpr std::pair<const char*, const char*> kLevels[] = {
            {"Low", "SettingsPanel/TXT_QualityLow"},
            {"Medium", "SettingsPanel/TXT_QualityMedium"},
            {"High", "SettingsPanel/TXT_QualityHigh"}};
        // Levels are matched by the name in their data, not by position, so their order in the
        // dropdown does not matter. A level that is not in the table keeps its text.
        for (int i = 0; i < quality->count(); ++i) {
            const std::string level = quality->itemData(i).toString().toStdString();
            for (const auto& [name, term] : kLevels) {
                if (level == name) {
                    quality->setItemText(i, QString::fromStdString(MenuText(term, level)));
                }
            }
        }
    });
    // activated is emitted for a pick by the user, not when the program sets the index, so a level
    // that arrives through the GUI state key is shown without being recorded. The data is recorded
    // because the text is translated.
    QObject::connect(quality, &QComboBox::activated, quality, [quality](int) {
        settings::UserConfiguration::Record(settings::SettingKeys::RenderQualityLevel,
                                            quality->currentData().toString().toStdString());
    });
    auto* factor = new QDoubleSpinBox(performance);
    factor->setObjectName("LodFrustumTrianglesFactor");
    factor->setRange(0.0, 1.0);
    factor->setSingleStep(0.05);
    factor->setDecimals(2);
    // The opened model's settings targets; without a model the program's own values show, and a change
    // is kept in the user's configuration for the next one.
    const settings::SettingsTargets* shown = targets ? targets() : nullptr;
    // This pointer serves only to fill the two controls now. The handlers do not capture it, as
    // another model may be open by the time they run.
    factor->setValue(shown != nullptr ? shown->LodFrustumTrianglesFactor()
                                      : settings::SettingsTargets::DefaultLodFrustumTrianglesFactor);
    performanceForm->addRow(Label(performance, &Own::TXT_LodFrustumFactor), factor);
    QObject::connect(factor, &QDoubleSpinBox::editingFinished, factor, [factor, targets] {
        // Asks again which model is open, so the change reaches the targets of the current one, or
        // none.
        settings::SettingsTargets* current = targets ? targets() : nullptr;
        const double before = current != nullptr
                                  ? current->LodFrustumTrianglesFactor()
                                  : settings::SettingsTargets::DefaultLodFrustumTrianglesFactor;
        if (factor->value() != before) {
            // The open model takes the new factor at once; the configuration gets it with or
            // without a model.
            if (current != nullptr) {
                current->SetLodFrustumTrianglesFactor(factor->value());
            }
            settings::UserConfiguration::Record(settings::SettingKeys::LodFrustumTrianglesFactor,
                                                factor->value());
        }
    });
    auto* highest = new QCheckBox(performance);
    highest->setObjectName("LodAlwaysLoadHighest");
    // Set before toggled is connected, so showing the model's state records nothing. Without a
    // model the box starts unchecked.
    highest->setChecked(shown != nullptr && shown->LodAlwaysLoadHighest());
    performanceForm->addRow(Label(performance, &Own::TXT_LodAlwaysHighest), highest);
    QObject::connect(highest, &QCheckBox::toggled, highest, [targets](bool on) {
        // Looked up at the time of the click, as for the factor. With no model open only the
        // configuration is written.
        if (settings::SettingsTargets* current = targets ? targets() : nullptr) {
            current->SetLodAlwaysLoadHighest(on);
        }
        settings::UserConfiguration::Record(settings::SettingKeys::LodAlwaysLoadHighest, on);
    });
    layout->addWidget(performance);
}

// The interface: language, scale and hidden menu items.
void AddInterfaceRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner, MenuItemManager* menu) {
    auto* ui = new QGroupBox(content);
    BindTerms(ui, [ui] { ui->setTitle(QString::fromStdString(Panel::TXT_UIOptions())); });
    auto* uiForm = new QFormLayout(ui);
    LanguageRow(uiForm, ui);
    ScaleRow(uiForm, ui);
    // The one row of this section that listens for changes made elsewhere through a callback of
    // its own, hence the only one that takes the owner token.
    HiddenMenuItemsRow(uiForm, ui, owner, menu);
    layout->addWidget(ui);
}

// The site cameras: where their overlay pictures may come from.
void AddSiteCameraRows(QWidget* content, QVBoxLayout* layout) {
    // No owner token is needed in this section: its row reads the stored text once while it is
    // built and subscribes to no later changes.
    auto* cameras = new QGroupBox(content);
    BindTerms(cameras, [cameras] { cameras->setTitle(QString::fromStdString(Own::TXT_SiteCameras())); });
    auto* camerasForm = new QFormLayout(cameras);
    SiteCameraOverlayAddressesRow(camerasForm, cameras);
    layout->addWidget(cameras);
}

}  // namespace qzr::shell::settingsrows
