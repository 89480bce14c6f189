#include "packages/ui/PackagesPanel.h"

#include <QComboBox>
#include <QDockWidget>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "interaction/selection/Selection.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/ColorControllers.h"
#include "packages/ConditionEditing.h"
#include "packages/DefaultPackages.h"
#include "packages/PackageJson.h"
#include "packages/PackageObject.h"
#include "packages/PackageVolume.h"
#include "packages/PackageWorkbook.h"
#include "packages/PackagesIOManager.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/download/PackageFileFetch.h"
#include "shell/MenuCommands.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::packages {

namespace {

using Buttons = shell::ScriptLocalization::RightMenu_Package_Buttons;
using ConditionButtons = shell::ScriptLocalization::RightMenu_Conditions_Buttons;
using TreeTexts = shell::ScriptLocalization::UIScripts_Packages_PackagesTreeView;
using Popup = shell::ScriptLocalization::Resources_Prefabs_UI_AttributeConditionPopup;
using Own = shell::ScriptLocalization::Packages_PackagesPanel;

constexpr int ConditionRole = Qt::UserRole + 2;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Replace(std::string text, std::string_view key, const std::string& value) {
    const auto at = text.find(key);
    if (at != std::string::npos) {
        text.replace(at, key.size(), value);
    }
    return text;
}

std::string Number(double value) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

std::string Describe(const IPackageCondition& condition) {
    std::string text = ToText(condition.GetConsolidationMode());
    if (!text.empty()) {
        text += " ";
    }
    if (const auto* a = dynamic_cast<const AttributeCondition*>(&condition)) {
        return text + a->AttributeName + " " + ToText(a->CompareOperation) + " " + a->AttributeValue;
    }
    if (const auto* v = dynamic_cast<const VolumeCondition*>(&condition)) {
        const auto min = v->Volume.Min();
        const auto max = v->Volume.Max();
        return text + Own::TXT_Volume() + " " + ToText(v->Mode) + " (" + Number(min.X) + ", " +
               Number(min.Y) + ", " + Number(min.Z) + ") - (" + Number(max.X) + ", " + Number(max.Y) + ", " +
               Number(max.Z) + ")";
    }
    if (const auto* s = dynamic_cast<const SorviVolumeCondition*>(&condition)) {
        return text + Replace(Own::TXT_Near(), "{0}", Number(s->Radius));
    }
    return text + Own::TXT_Group();
}

QPushButton* AddButton(QLayout* layout, const char* name, const std::string& text, QWidget* parent) {
    auto* button = new QPushButton(Q(text), parent);
    button->setObjectName(name);
    button->setToolTip(Q(text));
    layout->addWidget(button);
    return button;
}

// A row of the packages tree: it shows its item's text, and every row but the Unassigned one may be
// renamed and dragged.
class PackageTreeViewComponent final : public QTreeWidgetItem {
public:
    static constexpr int RowType = QTreeWidgetItem::UserType + 1;

    PackageTreeViewComponent(BasePackageItem* item, QTreeWidget* tree)
        : QTreeWidgetItem(tree, RowType), _item(item) {
        Display();
    }
    PackageTreeViewComponent(BasePackageItem* item, QTreeWidgetItem* parent)
        : QTreeWidgetItem(parent, RowType), _item(item) {
        Display();
    }

    BasePackageItem* Item() const { return _item; }
    void Display() {
        setText(0, _item == nullptr   ? QString()
                   : _item->IsProxy() ? Q(_item->DisplayText(TreeTexts::TXT_Unassigned()))
                                      : Q(_item->DisplayText()));
        if (_item != nullptr && !_item->IsProxy()) {
            setFlags(flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
        } else {
            setFlags(flags() & ~(Qt::ItemIsEditable | Qt::ItemIsDragEnabled));
        }
    }
    // The item of a row of the packages tree; none for no row or another kind of row.
    static BasePackageItem* ItemOf(const QTreeWidgetItem* row) {
        const auto* component = row != nullptr && row->type() == RowType
                                    ? static_cast<const PackageTreeViewComponent*>(row)
                                    : nullptr;
        return component != nullptr ? component->Item() : nullptr;
    }

private:
    BasePackageItem* _item;
};

// What both trees of the panel share: rows the user drags onto other rows or onto the empty area (the
// panel decides what a drop does and rebuilds the rows from its model, so the view itself moves nothing),
// a click on the empty area that leaves no row chosen, and scrolling to a row that shows.
class BasePackageTreeView : public QTreeWidget {
public:
    explicit BasePackageTreeView(QWidget* parent) : QTreeWidget(parent) {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
    }

    // The row dropped on (none: the empty area); the dragged row is the selected one.
    std::function<void(QTreeWidgetItem* target)> Dropped;

    // Scrolls to the row, unless it lies in a closed folder.
    void ScrollToNode(QTreeWidgetItem* node) {
        for (QTreeWidgetItem* parent = node != nullptr ? node->parent() : nullptr; parent != nullptr;
             parent = parent->parent()) {
            if (!parent->isExpanded()) {
                return;
            }
        }
        if (node != nullptr) {
            scrollToItem(node);
        }
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (itemAt(event->position().toPoint()) == nullptr) {
            clearSelection();
            setCurrentItem(nullptr);
        }
        QTreeWidget::mousePressEvent(event);
    }

    // Only rows of this tree are taken; a drag from another widget moves nothing.
    bool IsOwnRow(const QDropEvent* event) const {
        return (event->source() == nullptr || event->source() == this) && event->mimeData() != nullptr &&
               event->mimeData()->hasFormat(mimeTypes().front());
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!IsOwnRow(event)) {
            event->ignore();
            return;
        }
        QTreeWidget::dragEnterEvent(event);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (!IsOwnRow(event)) {
            event->ignore();
            return;
        }
        // The view draws the drop indicator and scrolls; whether the drop moves anything the panel says.
        QTreeWidget::dragMoveEvent(event);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    void dropEvent(QDropEvent* event) override {
        stopAutoScroll();
        setState(QAbstractItemView::NoState);
        viewport()->update();
        if (!IsOwnRow(event)) {
            event->ignore();
            return;
        }
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        // The rows are rebuilt from the model; the view must not remove the dragged rows afterwards.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        if (Dropped) {
            Dropped(target);
        }
    }
};

// The tree of package folders and packages, the Unassigned row first.
class PackagesTreeView final : public BasePackageTreeView {
public:
    explicit PackagesTreeView(QWidget* parent) : BasePackageTreeView(parent) {
        setObjectName("PackagesTree");
        setHeaderHidden(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    }
};

// The tree of the conditions of the current package.
class ConditionsTreeView final : public BasePackageTreeView {
public:
    explicit ConditionsTreeView(QWidget* parent) : BasePackageTreeView(parent) {
        setObjectName("ConditionsTree");
        setHeaderHidden(true);
    }
};

}  // namespace

PackagesPanel::PackagesPanel(interaction::Selection& selection, QWidget* parent)
    : QWidget(parent), _tree(std::make_shared<PackagesTree>(&selection)) {
    setObjectName("PackagesPanel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* fileRow = new QHBoxLayout();
    connect(AddButton(fileRow, "LoadPackages", Buttons::TT_LoadPackage(), this), &QPushButton::clicked, this,
            [this] { LoadPackages(); });
    connect(AddButton(fileRow, "SavePackages", Buttons::TT_SavePackage(), this), &QPushButton::clicked, this,
            [this] { SavePackages(); });
    layout->addLayout(fileRow);
    auto* editRow = new QHBoxLayout();
    connect(AddButton(editRow, "CreatePackage", Own::TXT_NewPackage(), this), &QPushButton::clicked, this,
            [this] { CreatePackage(); });
    connect(AddButton(editRow, "CreateFolder", Buttons::TT_CreateFolder(), this), &QPushButton::clicked, this,
            [this] { CreateFolder(); });
    connect(AddButton(editRow, "DuplicatePackage", Buttons::TT_DuplicatePackage(), this),
            &QPushButton::clicked, this, [this] { DuplicatePackage(); });
    connect(AddButton(editRow, "DeletePackage", Buttons::TT_DeletePackage(), this), &QPushButton::clicked,
            this, [this] { DeleteItem(); });
    layout->addLayout(editRow);

    auto* packages = new PackagesTreeView(this);
    packages->Dropped = [this](QTreeWidgetItem* target) { DropPackageRow(target); };
    _packages = packages;
    layout->addWidget(_packages, 2);
    connect(_packages, &QTreeWidget::currentItemChanged, this, [this] {
        ShowConditions();
        EnablePackageSelectionButtons(CurrentPackageItem());
    });
    connect(_packages, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int) {
        if (_rebuilding || row == nullptr) {
            return;
        }
        auto* item = PackageTreeViewComponent::ItemOf(row);
        if (item != nullptr && item->Package() != nullptr && !item->IsProxy()) {
            const std::string name = row->text(0).toStdString();
            if (name != item->DisplayText()) {
                item->Package()->SetName(name);
            }
            _rebuilding = true;
            row->setText(0, Q(item->DisplayText()));
            _rebuilding = false;
        }
    });

    auto* runRow = new QHBoxLayout();
    connect(AddButton(runRow, "SelectPackageElements", Buttons::TT_SelectAll(), this), &QPushButton::clicked,
            this, [this] { StartPackageExecutor(PackageExecutor::Mode::Select); });
    connect(AddButton(runRow, "ShowPackageElements", Buttons::TT_Show(), this), &QPushButton::clicked, this,
            [this] { StartPackageExecutor(PackageExecutor::Mode::Show); });
    connect(AddButton(runRow, "HidePackageElements", Buttons::TT_Hide(), this), &QPushButton::clicked, this,
            [this] { StartPackageExecutor(PackageExecutor::Mode::Hide); });
    connect(AddButton(runRow, "ShowOnlyPackageElements", ConditionButtons::TT_ShowOnly(), this),
            &QPushButton::clicked, this, [this] { StartPackageExecutor(PackageExecutor::Mode::ShowOnly); });
    layout->addLayout(runRow);
    auto* testRow = new QHBoxLayout();
    auto* highlight = AddButton(testRow, "HighlightPackage", ConditionButtons::TT_Highlight(), this);
    highlight->setCheckable(true);
    connect(highlight, &QPushButton::toggled, this, [this](bool on) { HighlightPackage(on); });
    connect(AddButton(testRow, "ShowOnlyPackage", Own::TXT_TryShowOnly(), this), &QPushButton::clicked, this,
            [this] { ShowOnlyPackage(true); });
    connect(AddButton(testRow, "RestoreVisibility", Own::TXT_RestoreVisibility(), this),
            &QPushButton::clicked, this, [this] { RestoreVisibility(); });
    connect(AddButton(testRow, "RecalculatePackages", Own::TXT_Recount(), this), &QPushButton::clicked, this,
            [this] { StartPackageExecutor(PackageExecutor::Mode::RefreshOnly); });
    layout->addLayout(testRow);

    auto* conditionsLabel = new QLabel(Q(Own::TXT_Conditions()), this);
    layout->addWidget(conditionsLabel);
    auto* conditionRow = new QHBoxLayout();
    connect(AddButton(conditionRow, "AddAttributeCondition", ConditionButtons::TT_AttributeCondition(), this),
            &QPushButton::clicked, this, [this] { OnCreateAttributeCondition(); });
    connect(AddButton(conditionRow, "AddVolumeCondition", ConditionButtons::TT_VolumeCondition(), this),
            &QPushButton::clicked, this, [this] { AddVolumeCondition(); });
    connect(AddButton(conditionRow, "AddGroupCondition", ConditionButtons::TT_GroupCondition(), this),
            &QPushButton::clicked, this, [this] { AddGroupCondition(); });
    connect(AddButton(conditionRow, "AddSorviCondition", ConditionButtons::TT_SorviCondition(), this),
            &QPushButton::clicked, this, [this] { AddNearnessCondition(); });
    connect(AddButton(conditionRow, "DeleteCondition", ConditionButtons::TT_DeleteCondition(), this),
            &QPushButton::clicked, this, [this] { DeleteCondition(); });
    layout->addLayout(conditionRow);
    auto* conditions = new ConditionsTreeView(this);
    conditions->Dropped = [this](QTreeWidgetItem* target) { DropConditionRow(target); };
    _conditions = conditions;
    layout->addWidget(_conditions, 1);
    connect(_conditions, &QTreeWidget::currentItemChanged, this, [this] {
        ShowVolume();
        EnableConditionSelectionButtons(CurrentCondition());
    });
    connect(_conditions, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (dynamic_cast<AttributeCondition*>(CurrentCondition()) != nullptr) {
            OpenAttributeConditionPopup();
        }
    });

    // The attribute condition pop-up: one at a time, inside the panel.
    _popup = new QFrame(this);
    _popup->setObjectName("AttributeConditionPopup");
    _popup->setFrameShape(QFrame::StyledPanel);
    auto* popupLayout = new QVBoxLayout(_popup);
    popupLayout->addWidget(new QLabel(Q(Popup::TXT_AttributeCondition()), _popup));
    popupLayout->addWidget(new QLabel(Q(Popup::TXT_AvailableAttributes()), _popup));
    _attributeName = new QComboBox(_popup);
    _attributeName->setObjectName("AttributeName");
    _attributeName->setEditable(true);
    popupLayout->addWidget(_attributeName);
    _attributeValue = new QLineEdit(_popup);
    _attributeValue->setObjectName("AttributeValue");
    _attributeValue->setPlaceholderText(Q(Popup::TXT_EnterText()));
    popupLayout->addWidget(_attributeValue);
    auto* comparisonRow = new QHBoxLayout();
    const std::pair<AttributeConditionComparison, std::string> comparisons[] = {
        {AttributeConditionComparison::Equals, Popup::TT_EqualsMatchPhraseAndIgnoreWildcards()},
        {AttributeConditionComparison::NotEquals,
         Popup::TT_NotEqualEverythingThatDoesNotContainPhraseIgnor()},
        {AttributeConditionComparison::Like, Popup::TT_LikeSearchWithWildcards()},
        {AttributeConditionComparison::NotLike, Popup::TT_NotLikeEverythingThatDoesNotContainPhraseUsingW()}};
    for (const auto& [comparison, tip] : comparisons) {
        auto* radio = new QRadioButton(ToText(comparison), _popup);
        radio->setObjectName(QString("Comparison%1").arg(static_cast<int>(comparison)));
        radio->setToolTip(Q(tip));
        comparisonRow->addWidget(radio);
        _comparisons[static_cast<int>(comparison)] = radio;
    }
    popupLayout->addLayout(comparisonRow);
    auto* popupButtons = new QHBoxLayout();
    connect(AddButton(popupButtons, "AttributeConditionOk", Popup::TXT_OK(), _popup), &QPushButton::clicked,
            this, [this] { AcceptAttributeCondition(); });
    connect(AddButton(popupButtons, "AttributeConditionCancel", Popup::TXT_Cancel(), _popup),
            &QPushButton::clicked, this, [this] {
                _editedCondition = nullptr;
                _popup->hide();
            });
    popupLayout->addLayout(popupButtons);
    layout->addWidget(_popup);
    _popup->hide();

    _tree->OnStructureChanged = [this] { Rebuild(); };
    _tree->OnItemChanged = [this](const BasePackageItem&) { RefreshTexts(); };
    Rebuild();

    const auto buttons = [this](std::initializer_list<const char*> names) {
        std::vector<QPushButton*> found;
        for (const char* name : names) {
            if (auto* button = findChild<QPushButton*>(name)) {
                found.push_back(button);
            }
        }
        return found;
    };
    _proxyButtons = buttons({"SelectPackageElements", "ShowPackageElements", "HidePackageElements",
                             "ShowOnlyPackageElements", "HighlightPackage", "ShowOnlyPackage"});
    _packageButtons = _proxyButtons;
    for (QPushButton* button : buttons({"DuplicatePackage", "DeletePackage", "AddAttributeCondition",
                                        "AddVolumeCondition", "AddGroupCondition", "AddSorviCondition"})) {
        _packageButtons.push_back(button);
    }
    // A folder's runs go over the packages below it.
    _folderButtons = buttons({"SelectPackageElements", "ShowPackageElements", "HidePackageElements",
                              "ShowOnlyPackageElements", "DeletePackage"});
    _anyPackagesButtons = buttons({"RecalculatePackages", "SavePackages"});
    _conditionButtons = buttons({"DeleteCondition"});
    EnablePackageSelectionButtons(nullptr);
    SetDefaultPackagesLoader(this, [alive = QPointer<PackagesPanel>(this)](
                                       std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                       std::vector<platform::RequestPath> files) {
        if (alive != nullptr) {
            alive->TryLoadDefaultPackageFiles(std::move(downloaders), std::move(files));
        }
    });
}

PackagesPanel::~PackagesPanel() {
    if (auto* manager = core::InstanceLocator::Resolve<PackageVolumeManager>();
        manager != nullptr && manager->Condition() != nullptr) {
        manager->Initialize(nullptr);
    }
    ClearDefaultPackagesLoader(this);
    for (const core::RoutineHandle& routine : _fetches) {
        core::ExecutionController::StopRoutine(routine);
    }
    // The jobs keep the tree; they stop reporting to the panel and wind down.
    _tree->OnStructureChanged = nullptr;
    _tree->OnItemChanged = nullptr;
    for (const auto& job : _jobs) {
        if (auto running = job.lock()) {
            running->SetAbort(true);
        }
    }
}

void PackagesPanel::ShowMessage(const std::string& text, const std::string& title) {
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowMessage(text, title, {});
    } else {
        core::Logger().LogWarning(text);
    }
}

void PackagesPanel::ShowError(const std::string& text) {
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowError(text);
    } else {
        core::Logger().LogWarning(text);
    }
}

void PackagesPanel::Rebuild() {
    const BasePackageItem* current = CurrentPackageItem();
    _rebuilding = true;
    _packages->clear();
    QTreeWidgetItem* toSelect = nullptr;
    std::function<void(const std::shared_ptr<BasePackageItem>&, QTreeWidgetItem*)> add =
        [&](const std::shared_ptr<BasePackageItem>& item, QTreeWidgetItem* parent) {
            auto* row = parent != nullptr ? new PackageTreeViewComponent(item.get(), parent)
                                          : new PackageTreeViewComponent(item.get(), _packages);
            if (item.get() == current) {
                toSelect = row;
            }
            for (const auto& child : item->Children()) {
                add(child, row);
            }
            row->setExpanded(true);
        };
    for (const auto& item : _tree->RootItems()) {
        add(item, nullptr);
    }
    _rebuilding = false;
    if (toSelect != nullptr) {
        _packages->setCurrentItem(toSelect);
    }
    ShowConditions();
    EnablePackageSelectionButtons(CurrentPackageItem());
}

void PackagesPanel::RefreshTexts() {
    _rebuilding = true;
    for (QTreeWidgetItemIterator it(_packages); *it != nullptr; ++it) {
        if ((*it)->type() == PackageTreeViewComponent::RowType) {
            static_cast<PackageTreeViewComponent*>(*it)->Display();
        }
    }
    _rebuilding = false;
}

void PackagesPanel::EnableButtons(bool enabled) {
    for (auto* list : {&_conditionButtons, &_packageButtons}) {
        for (QPushButton* button : *list) {
            button->setEnabled(enabled);
        }
    }
}

void PackagesPanel::EnableConditionSelectionButtons(const IPackageCondition* condition) {
    for (QPushButton* button : _conditionButtons) {
        button->setEnabled(condition != nullptr);
    }
}

void PackagesPanel::EnablePackageSelectionButtons(const BasePackageItem* item) {
    EnableConditionSelectionButtons(nullptr);
    for (auto* list : {&_packageButtons, &_folderButtons, &_proxyButtons}) {
        for (QPushButton* button : *list) {
            button->setEnabled(false);
        }
    }
    const auto packages = _tree->GetChildPackages(nullptr);
    const bool anyPackage =
        std::any_of(packages.begin(), packages.end(), [](const auto& p) { return !p->IsProxy(); });
    for (QPushButton* button : _anyPackagesButtons) {
        button->setEnabled(anyPackage);
    }
    if (item == nullptr) {
        return;
    }
    const auto& shown = item->IsFolder() ? _folderButtons : item->IsProxy() ? _proxyButtons : _packageButtons;
    for (QPushButton* button : shown) {
        button->setEnabled(true);
    }
}

void PackagesPanel::SelectPackage(const BasePackageItem* item) {
    SelectTreeNode(item);
    EnableButtons(true);
}

void PackagesPanel::OnCreateAttributeCondition() {
    _conditions->clearSelection();
    _conditions->setCurrentItem(nullptr);
    OpenAttributeConditionPopup();
}

BasePackageItem* PackagesPanel::CurrentPackageItem() const {
    QTreeWidgetItem* row = _packages != nullptr ? _packages->currentItem() : nullptr;
    return row != nullptr ? PackageTreeViewComponent::ItemOf(row) : nullptr;
}

void PackagesPanel::SelectTreeNode(const BasePackageItem* item) {
    for (QTreeWidgetItemIterator it(_packages); *it != nullptr; ++it) {
        if (PackageTreeViewComponent::ItemOf(*it) == item) {
            _packages->setCurrentItem(*it);
            static_cast<BasePackageTreeView*>(_packages)->ScrollToNode(*it);
            return;
        }
    }
}

void PackagesPanel::LoadPackages() {
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    if (files == nullptr) {
        return;
    }
    try {
        // A browser client in control gives its upload instead, read from a temporary file.
        files->ShowWithClientRoute(
            shell::OpenSaveEnum::Open, "xlsx|json",
            shell::FileChooserManager::StringCallback(
                [alive = QPointer<PackagesPanel>(this)](const std::string& path) {
                    if (alive != nullptr) {
                        alive->LoadFile(path);
                    }
                }),
            shell::FileChooserManager::PathCallback(
                [alive = QPointer<PackagesPanel>(this)](const platform::RequestPath& upload) {
                    shell::ReadForClient(upload, [alive](const std::string& path) {
                        if (alive != nullptr) {
                            alive->LoadFile(path);
                        }
                    });
                }));
    } catch (const base::InvalidOperationError& error) {
        core::Logger().LogWarning(error.what());
    }
}

bool PackagesPanel::LoadFile(const std::string& path, std::string* error) {
    if (PackagesIOManager::FormatOf(path) == PackagesIOManager::Format::None) {
        const std::string message = Replace(Own::TXT_UnsupportedFile(), "{0}", path);
        if (error != nullptr) {
            *error = message;
        }
        ShowError(message);
        return false;
    }
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        const std::string message = Replace(Own::TXT_CannotRead(), "{0}", path);
        if (error != nullptr) {
            *error = message;
        }
        ShowError(message);
        return false;
    }
    return LoadContent(path, text.str(), error);
}

bool PackagesPanel::LoadContent(const std::string& url, const std::string& bytes, std::string* error) {
    std::string message;
    const LoadingResult result = PackagesIOManager::LoadContent(
        url, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        message);
    if (!message.empty()) {
        if (error != nullptr) {
            *error = message;
        }
        ShowError(message);
        return false;
    }
    if (!result.HasContent()) {
        return false;
    }
    _tree->AddFromFolder(*result.RootFolder);
    StartPackageExecutor(PackageExecutor::Mode::RefreshOnly);
    return true;
}

void PackagesPanel::TryLoadDefaultPackageFiles(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                               std::vector<platform::RequestPath> files) {
    for (auto& file : files) {
        _fetches.push_back(core::ExecutionController::StartRoutine(platform::FetchPackageFile(
            downloaders, std::move(file),
            [alive = QPointer<PackagesPanel>(this)](const std::string& url, const std::string& bytes) {
                if (alive != nullptr) {
                    alive->LoadContent(url, bytes);
                }
            })));
    }
}

void PackagesPanel::SavePackages() {
    if (!_tree->HasNonProxyElements()) {
        ShowMessage(TreeTexts::TXT_CreatePackageToSave(), TreeTexts::TXT_NoPackagesFound());
        return;
    }
    auto* files = core::InstanceLocator::Resolve<shell::FileChooserManager>();
    if (files == nullptr) {
        return;
    }
    try {
        // For a browser client in control the file is written for it and sent as a download.
        files->ShowWithClientRoute(
            shell::OpenSaveEnum::Save, "xlsx|json",
            shell::FileChooserManager::StringCallback(
                [alive = QPointer<PackagesPanel>(this)](const std::string& path) {
                    if (alive != nullptr) {
                        alive->SaveFile(path);
                    }
                }),
            shell::FileChooserManager::PathCallback(
                [alive = QPointer<PackagesPanel>(this)](const platform::RequestPath& target) {
                    shell::WriteForClient(target, [alive](const std::string& path) {
                        if (alive != nullptr) {
                            alive->SaveFile(path);
                        }
                    });
                }),
            {}, std::string("Packages.json"));
    } catch (const base::InvalidOperationError& error) {
        core::Logger().LogWarning(error.what());
    }
}

bool PackagesPanel::SaveFile(const std::string& path, std::string* error) {
    std::string message;
    if (PackagesIOManager::SaveFile(path, _tree->Root(), message)) {
        return true;
    }
    if (error != nullptr) {
        *error = message;
    }
    ShowError(message);
    return false;
}

void PackagesPanel::CreatePackage() {
    BasePackageItem* current = CurrentPackageItem();
    BasePackageItem* parent = current != nullptr ? current->ParentItem() : nullptr;
    BasePackageItem& created = _tree->CreatePackage(parent, Own::TXT_NewPackageName());
    SelectTreeNode(&created);
    if (QTreeWidgetItem* row = _packages->currentItem()) {
        _packages->editItem(row);
    }
}

void PackagesPanel::CreateFolder() {
    BasePackageItem* current = CurrentPackageItem();
    BasePackageItem* parent = current != nullptr ? current->ParentItem() : nullptr;
    BasePackageItem& created = _tree->CreateFolder(parent, Own::TXT_NewFolderName());
    SelectTreeNode(&created);
    if (QTreeWidgetItem* row = _packages->currentItem()) {
        _packages->editItem(row);
    }
}

void PackagesPanel::DeleteItem() {
    BasePackageItem* item = CurrentPackageItem();
    if (item == nullptr || item->IsProxy() || item->Package() == nullptr) {
        return;
    }
    std::string question = Replace(TreeTexts::TXT_DeletePackage(), "{PACKAGE}", item->Package()->Name());
    if (auto* folder = dynamic_cast<PackageFolder*>(item->Package());
        folder != nullptr && folder->TotalCount() > 0) {
        question =
            Replace(Replace(TreeTexts::TXT_DeletePackageIncludingChildObjects(), "{PACKAGE}", folder->Name()),
                    "{NUM_OBJECTS}", std::to_string(folder->TotalCount()));
    }
    auto remove = [alive = QPointer<PackagesPanel>(this), item](platform::MessageBoxResult answer) {
        if (alive == nullptr || answer != platform::MessageBoxResult::Yes ||
            alive->_tree->FindItem(item->Package()) == nullptr) {
            return;
        }
        alive->_tree->DeletePackageItem(*item);
        alive->StartPackageExecutor(PackageExecutor::Mode::RefreshOnly);
    };
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowYesNo(question, TreeTexts::TXT_Delete(), platform::MessageBoxResult::Yes,
                         platform::MessageBoxResult::No, remove);
    } else {
        remove(platform::MessageBoxResult::Yes);
    }
}

void PackagesPanel::DuplicatePackage() {
    BasePackageItem* item = CurrentPackageItem();
    auto* source =
        item != nullptr && !item->IsProxy() ? dynamic_cast<PackageDefinition*>(item->Package()) : nullptr;
    if (source == nullptr) {
        ShowMessage(TreeTexts::TXT_SelectPackageToDuplicate(), TreeTexts::TXT_DuplicatePackage());
        return;
    }
    PackageFolder temp("Temp");
    LoadingResult copy = PackagesIOManager::Duplicate(*source, temp);
    if (!copy.HasContent()) {
        ShowMessage(copy.Errors.empty() ? TreeTexts::TXT_CopyError() : copy.Errors.front().ToString(),
                    TreeTexts::TXT_CopyError());
        return;
    }
    PackageDefinition* read = temp.PackageDefinitions().front();
    read->SetName(Replace(Own::TXT_CopyOf(), "{0}", source->Name()));
    PackageFolder holder("Temp");
    holder.AddPackageDefinition(temp.RemovePackageDefinition(*read));
    _tree->AddFromFolder(holder);
    SelectTreeNode(_tree->RootItems().back().get());
}

void PackagesPanel::StartPackageExecutor(PackageExecutor::Mode mode) {
    if (_packageExecutor != nullptr && _packageExecutor->IsRunning()) {
        _packageExecutor->SetAbort(true);
    }
    auto* executor = core::ExecutionController::Instance();
    if (executor == nullptr) {
        return;
    }
    std::shared_ptr<BasePackageItem> item =
        _tree->FindItem(CurrentPackageItem() != nullptr ? CurrentPackageItem()->Package() : nullptr);
    if (mode == PackageExecutor::Mode::RefreshOnly && item == nullptr) {
        // A recount with no row chosen goes over the whole tree.
        item = _tree->UnassignedItem();
    }
    _packageExecutor = std::make_shared<PackageExecutor>(_tree, item, mode);
    std::erase_if(_jobs, [](const auto& job) { return job.expired(); });
    _jobs.push_back(_packageExecutor);
    executor->EnqueueJob(_packageExecutor);
}

void PackagesPanel::HighlightPackage(bool on) {
    if (!on) {
        if (auto* background = core::InstanceLocator::Resolve<model::render::BackgroundColorController>()) {
            background->ClearHighlight();
        }
        return;
    }
    auto* executor = core::ExecutionController::Instance();
    std::shared_ptr<BasePackageItem> item =
        _tree->FindItem(CurrentPackageItem() != nullptr ? CurrentPackageItem()->Package() : nullptr);
    if (executor != nullptr) {
        auto job = std::make_shared<PackageTestingFilter>(_tree, item, PackageTestingFilter::Mode::HighLight);
        _jobs.push_back(job);
        executor->EnqueueJob(job);
    }
}

void PackagesPanel::ShowOnlyPackage(bool backupCurrentStatus) {
    auto* executor = core::ExecutionController::Instance();
    std::shared_ptr<BasePackageItem> item =
        _tree->FindItem(CurrentPackageItem() != nullptr ? CurrentPackageItem()->Package() : nullptr);
    if (executor != nullptr) {
        auto job = std::make_shared<PackageTestingFilter>(_tree, item,
                                                          backupCurrentStatus
                                                              ? PackageTestingFilter::Mode::ShowOnlyWithBackup
                                                              : PackageTestingFilter::Mode::ShowOnly);
        _jobs.push_back(job);
        executor->EnqueueJob(job);
    }
}

void PackagesPanel::RestoreVisibility() {
    auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    if (!_tree->PreviousElementStates || master == nullptr) {
        return;
    }
    for (auto&& properties : master->GetThreeDElementStorage().AllElementProperties()) {
        const bool enabled = _tree->PreviousElementStates->contains(properties.Uid());
        if (properties.GetEnabled() != enabled) {
            properties.SetEnabled(enabled);
        }
    }
}

// --- Condition editor ------------------------------------------------------------------------------

PackageDefinition* PackagesPanel::CurrentPackage() const {
    BasePackageItem* item = CurrentPackageItem();
    if (item == nullptr || item->IsProxy() || item->IsFolder()) {
        return nullptr;
    }
    return dynamic_cast<PackageDefinition*>(item->Package());
}

IPackageCondition* PackagesPanel::CurrentCondition() const {
    QTreeWidgetItem* row = _conditions->currentItem();
    return row != nullptr
               ? reinterpret_cast<IPackageCondition*>(row->data(0, ConditionRole).value<quintptr>())
               : nullptr;
}

void PackagesPanel::ShowVolume() {
    auto* manager = core::InstanceLocator::Resolve<PackageVolumeManager>();
    if (manager == nullptr) {
        return;
    }
    auto* volume = dynamic_cast<VolumeCondition*>(CurrentCondition());
    if (volume == nullptr) {
        if (manager->Condition() != nullptr) {
            manager->Initialize(nullptr);
        }
        return;
    }
    // Each drag step shows the new box in the row; the drag's end counts as a change of the condition.
    manager->Initialize(volume, [alive = QPointer<PackagesPanel>(this), volume](bool finished) {
        if (alive == nullptr) {
            return;
        }
        for (QTreeWidgetItemIterator it(alive->_conditions); *it != nullptr; ++it) {
            if (reinterpret_cast<const IPackageCondition*>((*it)->data(0, ConditionRole).value<quintptr>()) ==
                volume) {
                (*it)->setText(0, Q(Describe(*volume)));
            }
        }
        if (finished) {
            alive->ConditionChanged();
        }
    });
}

void PackagesPanel::ShowConditions() {
    // The rows go, and with them the box of a volume condition being edited.
    if (auto* manager = core::InstanceLocator::Resolve<PackageVolumeManager>();
        manager != nullptr && manager->Condition() != nullptr) {
        manager->Initialize(nullptr);
    }
    _conditions->clear();
    PackageDefinition* package = CurrentPackage();
    if (package == nullptr) {
        return;
    }
    std::function<void(const ConditionList&, QTreeWidgetItem*)> add = [&](const ConditionList& list,
                                                                          QTreeWidgetItem* parent) {
        for (const auto& condition : list) {
            auto* row = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(_conditions);
            row->setText(0, Q(Describe(*condition)));
            row->setData(0, ConditionRole, QVariant::fromValue(reinterpret_cast<quintptr>(condition.get())));
            if (const ConditionList* sub = condition->SubConditions()) {
                add(*sub, row);
            }
            row->setExpanded(true);
        }
    };
    add(package->Conditions, nullptr);
}

ConditionList* PackagesPanel::TargetList() const {
    PackageDefinition* package = CurrentPackage();
    if (package == nullptr) {
        return nullptr;
    }
    IPackageCondition* selected = CurrentCondition();
    if (selected != nullptr && selected->SupportsSubConditions()) {
        return selected->SubConditions();
    }
    return &package->Conditions;
}

void PackagesPanel::AddCondition(std::unique_ptr<IPackageCondition> condition) {
    PackageDefinition* package = CurrentPackage();
    if (package == nullptr) {
        return;
    }
    // First child of a selected group or nearness condition, right after any other selected condition,
    // else at the end of the package's list.
    const editing::ListPosition to = editing::CalculateListPosition(*package, CurrentCondition());
    condition->SetConsolidationMode(to.Index == 0 ? ConsolidationMode::Base
                                                  : editing::DefaultConsolidationMode);
    IPackageCondition& added = editing::SetParent(*package, std::move(condition), to.Parent, to.Index);
    ShowConditions();
    SelectCondition(&added);
    ConditionChanged();
}

void PackagesPanel::SelectCondition(const IPackageCondition* condition) {
    for (QTreeWidgetItemIterator it(_conditions); *it != nullptr; ++it) {
        if (reinterpret_cast<const IPackageCondition*>((*it)->data(0, ConditionRole).value<quintptr>()) ==
            condition) {
            _conditions->setCurrentItem(*it);
            _conditions->scrollToItem(*it);
            return;
        }
    }
}

void PackagesPanel::ConditionChanged() {
    // A package under test shows the effect of every change at once.
    if (auto* highlight = findChild<QPushButton*>("HighlightPackage");
        highlight != nullptr && highlight->isChecked()) {
        HighlightPackage(true);
    }
}

void PackagesPanel::DropPackageRow(QTreeWidgetItem* target) {
    BasePackageItem* dragged = CurrentPackageItem();
    if (dragged == nullptr || dragged->IsProxy()) {
        return;
    }
    BasePackageItem* onto = target != nullptr ? PackageTreeViewComponent::ItemOf(target) : nullptr;
    // Only a folder row takes a dragged row; the empty area takes it to the top level.
    if (target != nullptr && (onto == nullptr || onto == dragged || !onto->IsFolder())) {
        return;
    }
    if (_tree->Reparent(*dragged, onto)) {
        SelectTreeNode(dragged);
    }
}

void PackagesPanel::DropConditionRow(QTreeWidgetItem* target) {
    PackageDefinition* package = CurrentPackage();
    IPackageCondition* dragged = CurrentCondition();
    if (package == nullptr || dragged == nullptr) {
        return;
    }
    auto* onto = target != nullptr
                     ? reinterpret_cast<IPackageCondition*>(target->data(0, ConditionRole).value<quintptr>())
                     : nullptr;
    if (target != nullptr && onto == nullptr) {
        return;
    }
    if (editing::MoveOnto(*package, *dragged, onto)) {
        ShowConditions();
        SelectCondition(dragged);
        ConditionChanged();
    }
}

void PackagesPanel::ResetTestingState() {
    _popup->hide();
    _editedCondition = nullptr;
    _conditions->setCurrentItem(nullptr);
    _conditions->clearSelection();
    if (auto* highlight = findChild<QPushButton*>("HighlightPackage"); highlight != nullptr) {
        highlight->setChecked(false);
    }
    if (auto* manager = core::InstanceLocator::Resolve<PackageVolumeManager>();
        manager != nullptr && manager->Condition() != nullptr) {
        manager->Initialize(nullptr);
    }
    PackageObject::FinishPanelEditing();
}

void PackagesPanel::OpenAttributeConditionPopup() {
    if (CurrentPackage() == nullptr) {
        return;
    }
    _editedCondition = dynamic_cast<AttributeCondition*>(CurrentCondition());
    _attributeName->clear();
    if (auto* keys = core::InstanceLocator::Resolve<attributes::AttributeKeyManager>()) {
        if (attributes::KeyList list = (*keys)[attributes::AttributeSource::Default].ActiveAttributeKeys()) {
            for (const auto& key : *list) {
                _attributeName->addItem(Q(key));
            }
        }
    }
    if (_editedCondition != nullptr) {
        _attributeName->setEditText(Q(_editedCondition->AttributeName));
        _attributeValue->setText(Q(_editedCondition->AttributeValue));
        _comparisons[static_cast<int>(_editedCondition->CompareOperation)]->setChecked(true);
    } else {
        // A new condition starts on the object's identifier: the selected object's, when exactly one is.
        _attributeName->setEditText("Uid");
        const auto selected = _tree->Selection()->SelectedObjects();
        auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
        if (selected.size() == 1 && master != nullptr) {
            _attributeValue->setText(Q(master->GetUid(selected.front()).ToString()));
            _comparisons[static_cast<int>(AttributeConditionComparison::Equals)]->setChecked(true);
        } else {
            _attributeValue->clear();
            _comparisons[static_cast<int>(AttributeConditionComparison::Like)]->setChecked(true);
        }
    }
    _popup->show();
    _attributeValue->setFocus();
}

QWidget* PackagesPanel::AttributeConditionPopup() const {
    return _popup;
}

void PackagesPanel::AcceptAttributeCondition() {
    AttributeConditionComparison comparison = AttributeConditionComparison::Equals;
    for (int i = 0; i < 4; ++i) {
        if (_comparisons[i]->isChecked()) {
            comparison = static_cast<AttributeConditionComparison>(i);
        }
    }
    const std::string name = _attributeName->currentText().trimmed().toStdString();
    const std::string value = _attributeValue->text().toStdString();
    _popup->hide();
    if (name.empty()) {
        _editedCondition = nullptr;
        return;
    }
    if (_editedCondition != nullptr) {
        _editedCondition->AttributeName = name;
        _editedCondition->AttributeValue = value;
        _editedCondition->CompareOperation = comparison;
        _editedCondition = nullptr;
        ShowConditions();
        return;
    }
    AddCondition(std::make_unique<AttributeCondition>(ConsolidationMode::Base, comparison, name, value));
}

void PackagesPanel::AddGroupCondition() {
    AddCondition(std::make_unique<GroupCondition>(ConsolidationMode::Base, ConditionList{}));
}

void PackagesPanel::AddNearnessCondition() {
    AddCondition(std::make_unique<SorviVolumeCondition>(ConsolidationMode::Base, 1.0, ConditionList{}));
}

void PackagesPanel::AddVolumeCondition() {
    // The volume starts as the box of the selected objects, or as a box of size 2 around the scene's
    // origin when nothing is selected.
    const auto bounds = _tree->Selection()->GetSelectionWorldBounds();
    const math::types::Bounds box = bounds ? *bounds : math::types::Bounds({0, 0, 0}, {2, 2, 2});
    AddCondition(std::make_unique<VolumeCondition>(ConsolidationMode::Base, VolumeConditionMode::Overlaps,
                                                   math::Extensions::ToLargeEngineeringCoordinates(box)));
}

void PackagesPanel::DeleteCondition() {
    PackageDefinition* package = CurrentPackage();
    IPackageCondition* selected = CurrentCondition();
    if (package == nullptr || selected == nullptr) {
        return;
    }
    // Sub conditions go with their parent; the list keeps its first condition Base.
    auto remove = [alive = QPointer<PackagesPanel>(this), package,
                   selected](platform::MessageBoxResult answer) {
        if (alive == nullptr || answer != platform::MessageBoxResult::Yes ||
            alive->CurrentPackage() != package || alive->CurrentCondition() != selected) {
            return;
        }
        if (editing::DeleteCondition(*package, *selected, editing::ParentOf(*package, *selected))) {
            alive->ShowConditions();
            alive->ConditionChanged();
        }
    };
    const ConditionList* sub = selected->SubConditions();
    auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>();
    if (sub == nullptr || sub->empty() || boxes == nullptr) {
        remove(platform::MessageBoxResult::Yes);
        return;
    }
    using Texts = shell::ScriptLocalization::UIScripts_Packages_Conditions_ConditionsTreeView;
    boxes->ShowYesNo(
        Replace(Texts::TXT_DeleteGroupingCondition(), "{NUM_SUBCONDITIONS}", std::to_string(sub->size())),
        Texts::TXT_Delete(), platform::MessageBoxResult::Yes, platform::MessageBoxResult::No, remove);
}

PackagesPanel* AddPackagesDock(QMainWindow& window, interaction::Selection& selection) {
    auto* dock = new QDockWidget(Q(shell::ScriptLocalization::RightMenu_Package::TXT_Packages()), &window);
    dock->setObjectName("PackagesDock");
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    auto* panel = new PackagesPanel(selection, dock);
    dock->setWidget(panel);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();
    // Package objects of the user object tree keep their packages in this panel's tree.
    PackageObject::SetPackagesSource(
        panel->Tree(),
        [dock = QPointer<QDockWidget>(dock),
         panel = QPointer<PackagesPanel>(panel)](const BasePackageItem* item) {
            if (dock && panel) {
                dock->show();
                dock->raise();
                panel->SelectPackage(item);
            }
        },
        [panel = QPointer<PackagesPanel>(panel)] {
            if (panel) {
                panel->SavePackages();
            }
        });
    PackageObject::RegisterObjectType();
    QObject::connect(dock, &QObject::destroyed, [] {
        PackageObject::UnregisterObjectType();
        PackageObject::SetPackagesSource({}, {}, {});
    });
    // Closing the panel ends what it tested and the editing of the package object it was opened for.
    QObject::connect(dock, &QDockWidget::visibilityChanged, panel,
                     [dock = QPointer<QDockWidget>(dock), panel = QPointer<PackagesPanel>(panel)](bool) {
                         if (dock && panel && dock->isHidden()) {
                             panel->ResetTestingState();
                         } else if (dock && panel) {
                             panel->EnablePackageSelectionButtons(panel->CurrentPackageItem());
                         }
                     });
    shell::MenuCommands::Set(interaction::UIID::ShowPackagesPanel, [dock = QPointer<QDockWidget>(dock)] {
        if (dock) {
            dock->setVisible(!dock->isVisible());
            if (dock->isVisible()) {
                dock->raise();
            }
        }
    });
    return panel;
}

}  // namespace qzr::packages
