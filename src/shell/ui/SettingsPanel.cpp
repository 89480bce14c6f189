#include "shell/ui/SettingsPanel.h"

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
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/units/UnitSystemConverter.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/ui/RenderQualityLevelSettings.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/settings/StoredSettings.h"
#include "shared/colors/ColorHelper.h"
#include "shell/MenuCommands.h"
#include "shell/MenuItemManager.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/localization/TranslationManager.h"
#include "shell/settings/SettingsController.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/settings/UserConfiguration.h"
#include "shell/ui/ConfigAreaSelection.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/SetLanguageDropdown.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/TwoLineButton.h"
#include "shell/ui/WheelScrollsPage.h"
#include "shell/ui/WrappingRowLayout.h"

namespace qzr::shell {

namespace {

using core::ConfigKey;
using Panel = ScriptLocalization::SettingsPanel;
using PidPanel = ScriptLocalization::SettingsPanel_SorviPID;
using Own = ScriptLocalization::App_Settings;
using About = ScriptLocalization::UIScripts_SettingsPanel_SettingsPanelController;
using Files = ScriptLocalization::UIScripts_Menu_Views_SettingsViewController;

// Keeps a child as large as its parent.
class FillParent final : public QObject {
public:
    FillParent(QWidget* parent, QWidget* child) : QObject(child), _child(child) {
        parent->installEventFilter(this);
        child->setGeometry(parent->rect());
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            _child->setGeometry(static_cast<QWidget*>(watched)->rect());
        }
        return false;
    }

private:
    QWidget* _child;
};

// Calls `act` once after the watched widget was resized while shown, when the events of the resize
// have run (the call may resize the watched widget again).
class AfterResize final : public QObject {
public:
    AfterResize(QWidget* watched, std::function<void()> act) : QObject(watched), _act(std::move(act)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && static_cast<QWidget*>(watched)->isVisible() && !_pending) {
            _pending = true;
            QTimer::singleShot(0, this, [this] {
                _pending = false;
                _act();
            });
        }
        return false;
    }

private:
    std::function<void()> _act;
    bool _pending = false;
};

core::GuiStateHandler* Store() {
    return core::GuiStateHandler::Instance();
}

// The user's change: into force, and into the user's configuration file.
void Change(ConfigKey key, core::Value value) {
    if (auto* store = Store()) {
        store->Set(key, std::move(value));
        settings::UserConfiguration::RecordGuiState(key, store->Get(key));
    }
}

// Shows the key's value now and after every change.
void Follow(ConfigKey key, core::OwnerToken owner, const std::function<void()>& show) {
    show();
    core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [key, show](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == key) {
                show();
            }
        },
        std::move(owner));
}

QLabel* Label(QWidget* parent, TermAccessor term) {
    auto* label = new QLabel(parent);
    BindText(label, term);
    return label;
}

QCheckBox* BoolRow(QFormLayout* form, QWidget* parent, TermAccessor term, ConfigKey key,
                   core::OwnerToken owner, const char* name) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    form->addRow(Label(parent, term), box);
    Follow(key, owner, [box, key] {
        const QSignalBlocker block(box);
        box->setChecked(core::GuiStateHandler::Is(key));
    });
    QObject::connect(box, &QCheckBox::toggled, box, [key](bool on) { Change(key, on); });
    return box;
}

// A colour setting as its text; only a colour is committed, anything else goes back to the value in force.
QLineEdit* ColorRow(QFormLayout* form, QWidget* parent, TermAccessor term, ConfigKey key,
                    core::OwnerToken owner, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    form->addRow(Label(parent, term), edit);
    const auto show = [edit, key] {
        if (const auto* store = Store()) {
            const QSignalBlocker block(edit);
            edit->setText(QString::fromStdString(store->GetValue<std::string>(key)));
        }
    };
    Follow(key, owner, show);
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, key, show] {
        math::types::Color32 color;
        const std::string text = edit->text().trimmed().toStdString();
        if (Store() != nullptr && shared::ColorHelper::TryGetColorFromHex(text, color)) {
            Change(key, text);
        } else {
            show();
        }
    });
    return edit;
}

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
                          double minimum, double maximum, int decimals) {
    auto* spin = new QDoubleSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    spin->setDecimals(decimals);
    Follow(key, owner, [spin, key] {
        if (const auto* store = Store()) {
            const QSignalBlocker block(spin);
            spin->setValue(static_cast<double>(store->GetValue<float>(key)));
        }
    });
    QObject::connect(spin, &QDoubleSpinBox::editingFinished, spin, [spin, key] {
        if (const auto* store = Store();
            store != nullptr && static_cast<float>(spin->value()) != store->GetValue<float>(key)) {
            Change(key, static_cast<float>(spin->value()));
        }
    });
    return spin;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("The file " + path + " cannot be read");
    }
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::streamoff>(in.tellg());
    if (size > (64 << 20)) {
        throw std::runtime_error("The file " + path + " is too large for a configuration");
    }
    in.seekg(0);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The unit of lengths in measurements and coordinates.
void UnitRow(QFormLayout* viewForm, QWidget* view, core::OwnerToken owner) {
    auto* units = new QComboBox(view);
    units->setObjectName("GlobalMeasureUnit");
    const std::pair<const char*, core::UnitType> unitRows[] = {
        {"m", core::UnitType::m},   {"mm", core::UnitType::mm}, {"in", core::UnitType::in},
        {"ft", core::UnitType::ft}, {"yd", core::UnitType::yd}, {"dft", core::UnitType::dft}};
    for (const auto& [name, unit] : unitRows) {
        units->addItem(name, static_cast<int>(unit));
    }
    viewForm->addRow(Label(view, &Panel::TXT_UnitOfMeasurement), units);
    Follow(ConfigKey::GlobalMeasureUnit, owner, [units] {
        if (const auto* store = Store()) {
            const QSignalBlocker block(units);
            units->setCurrentText(
                QString::fromStdString(store->GetValue<std::string>(ConfigKey::GlobalMeasureUnit)));
        }
    });
    QObject::connect(units, &QComboBox::currentIndexChanged, units, [units](int) {
        core::UnitSystemConverter::SetUnit(static_cast<core::UnitType>(units->currentData().toInt()));
        if (const auto* store = Store()) {
            settings::UserConfiguration::RecordGuiState(ConfigKey::GlobalMeasureUnit,
                                                        store->Get(ConfigKey::GlobalMeasureUnit));
        }
    });
}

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
    auto* range = new QWidget(view);
    auto* rangeLayout = new WrappingRowLayout(range);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    rangeLayout->addWidget(
        FloatSpin(range, ConfigKey::NearClipPlane, owner, "NearClipPlane", 0.001, 1000.0, 3));
    rangeLayout->addWidget(
        FloatSpin(range, ConfigKey::FarClipPlane, owner, "FarClipPlane", 1.0, 10000000.0, 1));
    viewForm->addRow(Label(view, &Panel::TXT_CameraRange), range);
    ColorRow(viewForm, view, &Panel::TXT_Highlight, ConfigKey::HighlightStyle, owner, "HighlightStyle");
    UnitRow(viewForm, view, owner);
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
void AddPerformanceRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner) {
    auto* performance = new QGroupBox(content);
    BindTerms(performance, [performance] {
        performance->setTitle(QString::fromStdString(Panel::TXT_PerformanceOptions()));
    });
    auto* performanceForm = new QFormLayout(performance);
    IntRow<std::int64_t>(performanceForm, performance, &Panel::TXT_TrianglesLimit,
                         ConfigKey::LodTrianglesLimit, owner, "LodTrianglesLimit", 10000, 2000000000);
    auto* quality = new QComboBox(performance);
    quality->setObjectName("RenderQualityLevel");
    performanceForm->addRow(Label(performance, &Panel::TXT_RenderQualityLevel), quality);
    // The dropdown sets the quality controller's level and follows the GUI state key, whoever changes it;
    // the user's own pick is also kept in the user's configuration.
    new model::ui::RenderQualityLevelSettings(quality, quality);
    // The levels read in the user's language; the configuration keeps their own names.
    for (int i = 0; i < quality->count(); ++i) {
        quality->setItemData(i, quality->itemText(i));
    }
    BindTerms(quality, [quality] {
        static constexpr std::pair<const char*, const char*> kLevels[] = {
            {"Low", "SettingsPanel/TXT_QualityLow"},
            {"Medium", "SettingsPanel/TXT_QualityMedium"},
            {"High", "SettingsPanel/TXT_QualityHigh"}};
        for (int i = 0; i < quality->count(); ++i) {
            const std::string level = quality->itemData(i).toString().toStdString();
            for (const auto& [name, term] : kLevels) {
                if (level == name) {
                    quality->setItemText(i, QString::fromStdString(MenuText(term, level)));
                }
            }
        }
    });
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
    const auto targets = [] { return core::InstanceLocator::Resolve<settings::SettingsTargets>(); };
    const settings::SettingsTargets* shown = targets();
    factor->setValue(shown != nullptr ? shown->LodFrustumTrianglesFactor()
                                      : settings::SettingsTargets::DefaultLodFrustumTrianglesFactor);
    performanceForm->addRow(Label(performance, &Own::TXT_LodFrustumFactor), factor);
    QObject::connect(factor, &QDoubleSpinBox::editingFinished, factor, [factor, targets] {
        settings::SettingsTargets* current = targets();
        const double before = current != nullptr
                                  ? current->LodFrustumTrianglesFactor()
                                  : settings::SettingsTargets::DefaultLodFrustumTrianglesFactor;
        if (factor->value() != before) {
            if (current != nullptr) {
                current->SetLodFrustumTrianglesFactor(factor->value());
            }
            settings::UserConfiguration::Record(settings::SettingKeys::LodFrustumTrianglesFactor,
                                                factor->value());
        }
    });
    auto* highest = new QCheckBox(performance);
    highest->setObjectName("LodAlwaysLoadHighest");
    highest->setChecked(shown != nullptr && shown->LodAlwaysLoadHighest());
    performanceForm->addRow(Label(performance, &Own::TXT_LodAlwaysHighest), highest);
    QObject::connect(highest, &QCheckBox::toggled, highest, [targets](bool on) {
        if (settings::SettingsTargets* current = targets()) {
            current->SetLodAlwaysLoadHighest(on);
        }
        settings::UserConfiguration::Record(settings::SettingKeys::LodAlwaysLoadHighest, on);
    });
    layout->addWidget(performance);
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
        if (const auto code = TranslationManager::GetLanguageCode(name)) {
            language->addItem(LanguageOwnName(name), QString::fromStdString(*code));
        }
    }
    if (const auto current = TranslationManager::GetLanguageCode(TranslationManager::CurrentLanguage())) {
        language->setCurrentIndex(language->findData(QString::fromStdString(*current)));
    }
    uiForm->addRow(Label(ui, &Own::TXT_Language), language);
    QObject::connect(language, &QComboBox::currentIndexChanged, language, [language](int) {
        const std::string code = language->currentData().toString().toStdString();
        try {
            TranslationManager::SetLanguage(code);
            TranslationManager::SetIsLanguageSetByUser(true);
            settings::UserConfiguration::Record(settings::SettingKeys::LocalizationLanguage, code);
        } catch (const std::exception& error) {
            core::Logger().LogWarning(error.what());
        }
    });
}

// The interface scale: 0 follows the device class; the slider forces a factor.
void ScaleRow(QFormLayout* uiForm, QWidget* ui, core::OwnerToken owner) {
    auto* scale = new QWidget(ui);
    // The reset button goes below the slider when the page is narrow.
    auto* scaleLayout = new WrappingRowLayout(scale);
    scaleLayout->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, scale);
    slider->setObjectName("UIScale");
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
    // UpdateSlider: shows a factor on the slider without raising its change, and as text beside it.
    const auto UpdateSlider = [slider, scaleInfo](float factor) {
        const QSignalBlocker block(slider);
        slider->setValue(static_cast<int>(std::lround(factor * 10.0F)));
        scaleInfo->setText(QString::number(static_cast<double>(factor), 'g', 3));
    };
    Follow(ConfigKey::UIScale, owner, [UpdateSlider] {
        const float forced = Store() != nullptr ? Store()->GetValue<float>(ConfigKey::UIScale) : 0.0F;
        UpdateSlider(forced != 0.0F ? forced : core::DeviceSpecificSettingsController::GetUIScalingFactor());
    });
    QObject::connect(slider, &QSlider::valueChanged, slider,
                     [](int value) { Change(ConfigKey::UIScale, static_cast<float>(value) / 10.0F); });
    QObject::connect(resetScale, &QPushButton::clicked, resetScale, [] { Change(ConfigKey::UIScale, 0.0F); });
}

// The hidden menu items, as a list separated by commas.
void HiddenMenuItemsRow(QFormLayout* uiForm, QWidget* ui, core::OwnerToken owner) {
    auto* hidden = new QLineEdit(ui);
    hidden->setObjectName("HiddenMenuItems");
    const auto showHidden = [hidden] {
        std::string text;
        const auto* menu = core::InstanceLocator::Resolve<MenuItemManager>();
        for (const std::string& item : menu != nullptr ? menu->Config() : std::vector<std::string>()) {
            text += (text.empty() ? "" : ", ") + item;
        }
        const QSignalBlocker block(hidden);
        hidden->setText(QString::fromStdString(text));
    };
    showHidden();
    if (auto* menu = core::InstanceLocator::Resolve<MenuItemManager>()) {
        menu->OnMenuItemVisibilityChange.Subscribe(
            [showHidden, alive = owner](const MenuItemActivationData&) {
                if (!alive.expired()) {
                    showHidden();
                }
            });
    }
    uiForm->addRow(Label(ui, &Own::TXT_HiddenMenuItems), hidden);
    QObject::connect(hidden, &QLineEdit::editingFinished, hidden, [hidden] {
        const auto items = settings::HiddenMenuItemsFromText(hidden->text().toStdString());
        auto* menu = core::InstanceLocator::Resolve<MenuItemManager>();
        if (items == (menu != nullptr ? menu->Config() : std::vector<std::string>())) {
            return;
        }
        if (menu != nullptr) {
            menu->SetConfig(items);
        }
        settings::UserConfiguration::Record(settings::SettingKeys::HiddenMenuItems, settings::Json(items));
    });
}

// The interface: language, scale and hidden menu items.
void AddInterfaceRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner) {
    auto* ui = new QGroupBox(content);
    BindTerms(ui, [ui] { ui->setTitle(QString::fromStdString(Panel::TXT_UIOptions())); });
    auto* uiForm = new QFormLayout(ui);
    LanguageRow(uiForm, ui);
    ScaleRow(uiForm, ui, owner);
    HiddenMenuItemsRow(uiForm, ui, owner);
    layout->addWidget(ui);
}

// The origins that site-camera overlay pictures may come from, kept in the user's stored settings
// under the key the overlays read ("SiteCameraOverlayAddresses"): origins separated by blanks, commas
// or semicolons, none allowed while the row is empty.
void SiteCameraOverlayAddressesRow(QFormLayout* form, QWidget* parent) {
    static constexpr std::string_view key = "SiteCameraOverlayAddresses";
    auto* addresses = new QLineEdit(parent);
    addresses->setObjectName("SiteCameraOverlayAddresses");
    addresses->setPlaceholderText("https://cameras.example.com, http://127.0.0.1:8080");
    // A narrow panel cuts the example: it shows whole as the tooltip.
    addresses->setToolTip(addresses->placeholderText());
    try {
        addresses->setText(
            QString::fromStdString(platform::StoredSettings::Current().GetString(key).value_or(std::string())));
    } catch (const base::IOError& error) {
        core::Logger().LogWarning(error.what());
    }
    form->addRow(Label(parent, &Own::TXT_SiteCameraOverlayAddresses), addresses);
    QObject::connect(addresses, &QLineEdit::editingFinished, addresses, [addresses] {
        const std::string text = addresses->text().trimmed().toStdString();
        try {
            auto& stored = platform::StoredSettings::Current();
            if (stored.GetString(key).value_or(std::string()) == text) {
                return;
            }
            if (text.empty()) {
                stored.DeleteKey(key);
            } else {
                stored.SetString(key, text);
            }
            stored.Save();
        } catch (const base::IOError& error) {
            core::Logger().LogError(error.what());
        }
    });
}

// The site cameras: where their overlay pictures may come from.
void AddSiteCameraRows(QWidget* content, QVBoxLayout* layout) {
    auto* cameras = new QGroupBox(content);
    BindTerms(cameras, [cameras] { cameras->setTitle(QString::fromStdString(Own::TXT_SiteCameras())); });
    auto* camerasForm = new QFormLayout(cameras);
    SiteCameraOverlayAddressesRow(camerasForm, cameras);
    layout->addWidget(cameras);
}

}  // namespace

void ChooseConfigurationFile(QWidget* parent, bool save, std::function<void(std::string path)> chosen,
                             std::function<void(platform::RequestPath file)> forClient) {
    auto* files = core::InstanceLocator::Resolve<FileChooserManager>();
    if (files == nullptr) {
        return;
    }
    try {
        files->ShowWithClientRoute(save ? OpenSaveEnum::Save : OpenSaveEnum::Open, "qzr",
                                   FileChooserManager::StringCallback([save, chosen](const std::string& path) {
                                       chosen(save && !path.ends_with(".qzr") ? path + ".qzr" : path);
                                   }),
                                   FileChooserManager::PathCallback(std::move(forClient)));
    } catch (const base::InvalidOperationError& error) {
        // Another file dialog is open: it keeps the user's attention.
        core::Logger().LogWarning(error.what());
    }
}

SettingsPanelController::SettingsPanelController(QWidget* canvas) : _canvas(canvas) {}

SettingsPanelController::~SettingsPanelController() {
    delete _panel;
}

void SettingsPanelController::Start() {
    Register();
    Build();
}

void SettingsPanelController::Register() {
    core::InstanceLocator::RegisterInstance(this, true);
    MenuCommands::Set(interaction::UIID::SettingsButton, [this] { Show(); });
    // Kiosk mode puts this window full screen.
    core::InstanceLocator::RegisterInstance<settings::IKioskWindow>(this, false);
}

void SettingsPanelController::ShowFullScreen(bool fullScreen) {
    // The main window full screen, or back to a window.
    if (_canvas) {
        QWidget* window = _canvas->window();
        fullScreen ? window->showFullScreen() : window->showNormal();
    }
}

void SettingsPanelController::Update() {
    if (!_subscribed) {
        if (auto* tabs = TabButtonController::Instance()) {
            _tabToken =
                tabs->OnTabChanged.Subscribe([this](const TabChangedEventArgs& args) { OnTabChanged(args); });
            _subscribed = true;
        }
    }
}

void SettingsPanelController::OnDestroy() {
    if (_subscribed) {
        if (auto* tabs = TabButtonController::Instance()) {
            tabs->OnTabChanged.Unsubscribe(_tabToken);
        }
    }
    Unregister();
}

void SettingsPanelController::Unregister() {
    MenuCommands::Remove(interaction::UIID::SettingsButton);
    core::InstanceLocator::UnregisterInstance<settings::IKioskWindow>(this);
    core::InstanceLocator::UnregisterInstance(this);
}

void SettingsPanelController::OnTabChanged(const TabChangedEventArgs& args) {
    _isActive = args.NewValue != nullptr && args.NewValue->TabIdentifier == Tab();
    if (_panel) {
        _panel->setVisible(_isActive);
        if (_isActive) {
            _panel->raise();
            MakeRoomForThePage();
        }
    }
}

void SettingsPanelController::MakeRoomForThePage() {
    auto* window = _canvas ? qobject_cast<QMainWindow*>(_canvas->window()) : nullptr;
    if (window == nullptr || !_scroll || _scroll->widget() == nullptr) {
        return;
    }
    // The page's least width with the scroll area's frame, the margins around it and a vertical scroll bar.
    const int frame = _panel->width() - _scroll->viewport()->width();
    const int need =
        _scroll->widget()->minimumSizeHint().width() + std::max(frame, 0) +
        (_scroll->verticalScrollBar()->isVisible() ? 0 : _scroll->verticalScrollBar()->sizeHint().width());
    int shortfall = need - _canvas->width();
    if (shortfall <= 0) {
        return;
    }
    QList<QDockWidget*> docks;
    QList<int> widths;
    for (QDockWidget* dock : window->findChildren<QDockWidget*>()) {
        if (shortfall <= 0) {
            break;
        }
        const Qt::DockWidgetArea area = window->dockWidgetArea(dock);
        if (!dock->isVisible() || dock->isFloating() ||
            (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea)) {
            continue;
        }
        const int least = std::max(dock->minimumSizeHint().width(), dock->minimumWidth());
        const int give = std::min(shortfall, dock->width() - least);
        if (give <= 0) {
            continue;
        }
        docks.append(dock);
        widths.append(dock->width() - give);
        shortfall -= give;
    }
    if (!docks.isEmpty()) {
        window->resizeDocks(docks, widths, Qt::Horizontal);
    }
}

void SettingsPanelController::Show() {
    auto* tabs = TabButtonController::Instance();
    if (tabs == nullptr) {
        return;
    }
    if (tabs->IsTabOpen(Tab())) {
        tabs->SwitchTo(Tab());
        return;
    }
    FillAbout();
    tabs->AddTab(Tab(), true, false);
    ShowTabName();
}

// The tab reads "Settings" in the user's language; its key stays the same.
void SettingsPanelController::ShowTabName() const {
    auto* tabs = TabButtonController::Instance();
    if (TabButtonBehaviour* tab = tabs != nullptr ? tabs->Find(Tab()) : nullptr) {
        tab->SetText(TabText());
    }
}

std::string SettingsPanelController::TabText() const {
    return Panel::TXT_Settings();
}

void SettingsPanelController::FillAbout() {
    if (_viewerVersion) {
        _viewerVersion->setText(QString::fromStdString(
            About::TXT_ViewerVersion() + ": " + model::ProjectInfoRepository::GetApplicationVersion()));
    }
    const auto* repository = core::InstanceLocator::Resolve<model::ProjectInfoRepository>();
    if (repository == nullptr || !repository->ProjectInfo()) {
        return;
    }
    const auto& info = *repository->ProjectInfo();
    if (_modelVersion) {
        _modelVersion->setText(QString::fromStdString(About::TXT_ModelVersion() + ": " +
                                                      std::to_string(info.DataModelMajorVersion) + "." +
                                                      std::to_string(info.DataModelMinorVersion)));
    }
    if (_converterVersion) {
        _converterVersion->setText(
            QString::fromStdString(About::TXT_BuilderVersion() + ": " + info.ConverterVersion.value_or("")));
    }
    if (_companyInfo) {
        _companyInfo->setVisible(info.CompanyInfo && !info.CompanyInfo->empty());
        _companyInfo->setText(
            QString::fromStdString(About::TXT_CompanyInfo() + ": \n" + info.CompanyInfo.value_or("")));
    }
}

void SettingsPanelController::Build() {
    if (!_canvas) {
        return;
    }
    const core::OwnerToken owner = lifetimeToken();
    _panel = new QWidget(_canvas);
    _panel->setObjectName(QString::fromStdString(SettingsKey + "Panel"));
    _panel->setAutoFillBackground(true);
    BindTerms(_panel, [this] { ShowTabName(); });
    new FillParent(_canvas, _panel);
    // The window narrowed while the page is shown: the docks give up width again.
    new AfterResize(_panel, [this] {
        if (_isActive) {
            MakeRoomForThePage();
        }
    });
    auto* outer = new QVBoxLayout(_panel);
    auto* scroll = new QScrollArea(_panel);
    _scroll = scroll;
    // Each settings page names its own scroll area (the 3D one "SettingsScrollRect").
    scroll->setObjectName(QString::fromStdString(SettingsKey + "ScrollRect"));
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    scroll->setWidget(content);
    AddRows(content, layout, owner);

    // About.
    auto* about = new QGroupBox(content);
    BindTerms(about, [about] { about->setTitle(QString::fromStdString(Panel::TXT_About())); });
    auto* aboutLayout = new QVBoxLayout(about);
    _viewerVersion = new QLabel(about);
    _viewerVersion->setObjectName("ViewerVersionLabel");
    _modelVersion = new QLabel(about);
    _modelVersion->setObjectName("ModelVersionLabel");
    _converterVersion = new QLabel(about);
    _converterVersion->setObjectName("ConverterVersionLabel");
    _companyInfo = new QLabel(about);
    _companyInfo->setObjectName("CompanyInfoLabel");
    _companyInfo->hide();
    for (QLabel* label :
         {_viewerVersion.data(), _modelVersion.data(), _converterVersion.data(), _companyInfo.data()}) {
        aboutLayout->addWidget(label);
    }
    layout->addWidget(about);
    layout->addStretch(1);
    // A narrow page puts each label above its field and breaks long labels, instead of scrolling sideways.
    for (QFormLayout* form : content->findChildren<QFormLayout*>()) {
        form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    }
    for (QLabel* label : content->findChildren<QLabel*>()) {
        label->setWordWrap(true);
    }
    WheelScrollsPage::Guard(content);
    _panel->hide();
}

void SettingsPanelController::AddRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner) {
    AddViewRows(content, layout, owner);
    AddAttributeRows(content, layout, owner);
    AddPerformanceRows(content, layout, owner);
    AddInterfaceRows(content, layout, owner);
    AddSiteCameraRows(content, layout);
    AddFileRows(content, layout, owner);
}

void SettingsPanelController::AddFileRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner) {
    auto* files = new QGroupBox(content);
    BindTerms(files, [files] { files->setTitle(QString::fromStdString(Own::TXT_ConfigurationFiles())); });
    // The buttons go to a second line when the page is narrow.
    auto* filesLayout = new WrappingRowLayout(files);
    auto* exportButton = new QPushButton(files);
    exportButton->setObjectName("ExportConfiguration");
    BindText(exportButton, &Own::TXT_ExportConfiguration);
    auto* importButton = new QPushButton(files);
    importButton->setObjectName("ImportConfiguration");
    BindText(importButton, &Own::TXT_ImportConfiguration);
    auto* saveView = new QPushButton(files);
    saveView->setObjectName("SaveView");
    BindText(saveView, &ScriptLocalization::Resources_Prefabs_UI_ViewModelAreaSelection::TXT_SaveView);
    auto* views = new QComboBox(files);
    views->setObjectName("Views");
    filesLayout->addWidget(exportButton);
    filesLayout->addWidget(importButton);
    filesLayout->addWidget(saveView);
    filesLayout->addWidget(views);
    QObject::connect(exportButton, &QPushButton::clicked, exportButton, [this] { ExportConfiguration(); });
    QObject::connect(importButton, &QPushButton::clicked, importButton, [this] { ImportConfiguration(); });
    const auto refreshViews = [views] {
        const QSignalBlocker block(views);
        views->clear();
        if (const auto* controller = core::InstanceLocator::Resolve<settings::SettingsController>()) {
            for (const auto& view : controller->GetViewList()) {
                views->addItem(QString::fromStdString(view->Name));
            }
        }
        views->setCurrentIndex(-1);
    };
    QObject::connect(saveView, &QPushButton::clicked, saveView, [this, refreshViews] {
        auto* controller = core::InstanceLocator::Resolve<settings::SettingsController>();
        if (controller == nullptr) {
            return;
        }
        ViewModelAreaSelectionHandler::ShowSave(
            _panel, controller->GetDefaultViewName(),
            [refreshViews](std::optional<settings::ViewModelAreaSettings> areas,
                           std::optional<std::string> name) {
                if (auto* settings = core::InstanceLocator::Resolve<settings::SettingsController>();
                    settings && areas && name) {
                    settings->CreateView(areas, *name, {});
                    refreshViews();
                }
            });
    });
    QObject::connect(views, &QComboBox::activated, views, [views](int) {
        if (auto* controller = core::InstanceLocator::Resolve<settings::SettingsController>()) {
            controller->ChangeView(views->currentText().toStdString());
        }
    });
    settings::SettingsController::OnSettingsChanged().Subscribe([refreshViews, alive = owner] {
        if (!alive.expired()) {
            refreshViews();
        }
    });
    layout->addWidget(files);
}

void SettingsPanelController::ShowError(const std::string& text) {
    core::Logger().LogError(text);
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowError(text);
    }
}

void SettingsPanelController::ExportConfiguration() {
    ConfigAreaSelectionHandler::ShowSave(
        _panel, [this, alive = lifetimeToken()](const settings::ConfigAreaSettings& areas) {
            auto* controller = core::InstanceLocator::Resolve<settings::SettingsController>();
            if (alive.expired() || controller == nullptr) {
                return;
            }
            if (areas[settings::ConfigAreas::CurrentViewSettings]) {
                controller->SetDefaultViewToCurrent();
            }
            // The chosen areas as the file's text, handed to `write`.
            const auto withText = [alive, areas](std::function<void(const std::string& text)> write) {
                auto* controller = core::InstanceLocator::Resolve<settings::SettingsController>();
                if (alive.expired() || controller == nullptr) {
                    return;
                }
                controller->GetCurrentConfig(
                    [areas, write](std::shared_ptr<settings::GlobalConfigModel> config) {
                        write(config->ToJson(areas));
                    });
            };
            ChooseConfigurationFile(
                _panel, true,
                [this, alive, withText](const std::string& path) {
                    withText([this, alive, path](const std::string& text) {
                        const std::string temporary = path + ".tmp";
                        try {
                            {
                                std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
                                out << text;
                                out.flush();
                                if (!out) {
                                    throw std::runtime_error("the file cannot be written");
                                }
                            }
                            std::filesystem::rename(temporary, path);
                        } catch (const std::exception& error) {
                            std::error_code ignored;
                            std::filesystem::remove(temporary, ignored);
                            if (!alive.expired()) {
                                ShowError(Files::TXT_CantSaveFile() + " " + path + ": " + error.what());
                            }
                        }
                    });
                },
                [this, alive, withText](const platform::RequestPath& target) {
                    // The browser client in control gets the file as a download; nothing is written here.
                    withText([this, alive, target](const std::string& text) {
                        SendToClient(target, std::vector<std::uint8_t>(text.begin(), text.end()),
                                     [this, alive](const std::optional<std::string>& failure) {
                                         if (failure && !alive.expired()) {
                                             ShowError(*failure);
                                         }
                                     });
                    });
                });
        });
}

void SettingsPanelController::ImportConfiguration() {
    ChooseConfigurationFile(
        _panel, false,
        [this, alive = lifetimeToken()](const std::string& path) {
            if (!alive.expired()) {
                ImportConfigurationFile(path);
            }
        },
        [this, alive = lifetimeToken()](const platform::RequestPath& upload) {
            // The browser client's upload carries the file: nothing is read from this computer.
            if (!alive.expired()) {
                const auto bytes = ClientUploadBytes(upload);
                ImportConfigurationText(ChosenFileName(upload), std::string(bytes.begin(), bytes.end()));
            }
        });
}

void SettingsPanelController::ImportConfigurationFile(const std::string& path) {
    std::string text;
    try {
        text = ReadFile(path);
    } catch (const std::exception& error) {
        ShowError(Files::TXT_CantOpenFile() + " " + path + ": " + error.what());
        return;
    }
    ImportConfigurationText(path, text);
}

void SettingsPanelController::ImportConfigurationText(const std::string& path, const std::string& text) {
    std::shared_ptr<settings::GlobalConfigModel> config;
    std::string cause;
    try {
        config = settings::GlobalConfigModel::FromJson(text, &cause);
    } catch (const std::exception& error) {
        cause = error.what();
    }
    if (!config) {
        ShowError(Files::TXT_CantOpenFile() + " " + path + ": " + cause);
        return;
    }
    ConfigAreaSelectionHandler::ShowLoad(
        _panel, config->ExtractedAreas,
        [this, alive = lifetimeToken(), config, path](const settings::ConfigAreaSettings& areas,
                                                      bool replace) {
            auto* controller = core::InstanceLocator::Resolve<settings::SettingsController>();
            if (alive.expired() || controller == nullptr) {
                return;
            }
            controller->LoadSettings(
                config, replace, areas, settings::SettingsController::ConfigSource::ManualLoad,
                [this, alive, path](std::exception_ptr error) {
                    if (!error || alive.expired()) {
                        return;
                    }
                    try {
                        std::rethrow_exception(error);
                    } catch (const std::exception& e) {
                        ShowError(Files::TXT_CantOpenFile() + " " + path + ": " + e.what());
                    }
                });
        });
}

SorviPidSettingsPanelController::SorviPidSettingsPanelController(QWidget* canvas)
    : SettingsPanelController(canvas) {}

SorviPidSettingsPanelController::~SorviPidSettingsPanelController() = default;

void SorviPidSettingsPanelController::Register() {
    SettingsKey = "SorviPidSettings";
    core::InstanceLocator::RegisterInstance(this, true);
    MenuCommands::Set(interaction::UIID::OpenSorviPidConfigTab, [this] { Show(); });
}

std::string SorviPidSettingsPanelController::TabText() const {
    return PidPanel::TXT_SorviPIDSettings();
}

void SorviPidSettingsPanelController::Unregister() {
    MenuCommands::Remove(interaction::UIID::OpenSorviPidConfigTab);
    core::InstanceLocator::UnregisterInstance(this);
}

void SorviPidSettingsPanelController::AddRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner) {
    auto* title = new QLabel(content);
    title->setObjectName("SorviPidSettingsTitle");
    BindText(title, &PidPanel::TXT_SorviPIDSettings);
    layout->addWidget(title);

    auto* general = new QGroupBox(content);
    BindTerms(general,
              [general] { general->setTitle(QString::fromStdString(PidPanel::TXT_GeneralSettings())); });
    auto* generalForm = new QFormLayout(general);
    IntRow<std::int32_t>(generalForm, general, &PidPanel::TXT_AllowedTabs, ConfigKey::SorviPidMaxOpenTabs,
                         owner, "SorviPidMaxOpenTabs", 1, 50);
    IntRow<std::int32_t>(generalForm, general, &PidPanel::TXT_MaximumGapSize, ConfigKey::SorviPidMaxGapSize,
                         owner, "SorviPidMaxGapSize", 0, 1000);
    IntRow<std::int32_t>(generalForm, general, &PidPanel::TXT_TextOffset,
                         ConfigKey::SorviPidVerticalTextOffset, owner, "SorviPidVerticalTextOffset", -1000,
                         1000);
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
    IntRow<std::int32_t>(markerForm, markers, &PidPanel::TXT_MarkerThickness, ConfigKey::SorviPidMarkerWidth,
                         owner, "SorviPidMarkerWidth", 1, 50);
    layout->addWidget(markers);
}

}  // namespace qzr::shell
