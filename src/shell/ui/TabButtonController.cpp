#include "shell/ui/TabButtonController.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/Statusbar.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/ScrollingTabStrip.h"
#include "shell/ui/TooltipManager.h"

namespace qzr::shell {

namespace detail {
void LogTabEventFailed(const char* what) {
    core::Logger().LogError(std::string("A tab event handler failed: ") + what);
}
}  // namespace detail

namespace {

TabButtonController*& TheInstance() {
    static TabButtonController* instance = nullptr;
    return instance;
}

void RegisterTabButtonTemplate() {
    if (engine::Templates::Contains(TabButtonBehaviour::TemplatePath)) {
        return;
    }
    engine::Templates::Register(TabButtonBehaviour::TemplatePath, [](engine::SceneObject* parent) {
        engine::SceneObject* root = engine::SceneObject::Create("TabButton", parent);
        root->AddComponent<TabButtonBehaviour>();
        return root;
    });
}

// A tab's label: in a strip too narrow for all the tabs' names it draws its name cut with an ellipsis
// at the end (the tooltip has it whole) and asks only for the room of a few letters. `text()` stays the
// whole name.
class TabLabel final : public QPushButton {
public:
    explicit TabLabel(QWidget* parent) : QPushButton(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize minimumSizeHint() const override {
        const QSize full = sizeHint();
        const int few = fontMetrics().horizontalAdvance(QStringLiteral("Wi\u2026"));
        return {std::min(full.width(), few + Padding()), full.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // Cut only when the label has less room than its whole name asks for.
        if (width() < sizeHint().width()) {
            option.text = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(width() - Padding(), 0),
                                                   Qt::TextShowMnemonic);
        }
        painter.drawControl(QStyle::CE_PushButton, option);
    }

private:
    // The room around the caption: the button's margins and frame on both sides.
    int Padding() const {
        return 2 * (style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, this) +
                    style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this));
    }
};

}  // namespace

TabButtonBehaviour::TabButtonBehaviour() {
    auto* face = new QWidget();
    face->setObjectName("TabButton");
    auto* layout = new QHBoxLayout(face);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(2);
    TabButton = new TabLabel(face);
    TabButton->setObjectName("Label");
    TabButton->setFlat(true);
    TabButton->setFocusPolicy(Qt::NoFocus);
    QObject::connect(TabButton, &QPushButton::clicked, TabButton, [this] { OnSelect(); });
    new TooltipTrigger(TabButton);
    CloseButtonContainer = new QWidget(face);
    auto* closeLayout = new QHBoxLayout(CloseButtonContainer);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    auto* close = new QToolButton(CloseButtonContainer);
    close->setObjectName("CloseButton");
    close->setText(QString::fromUtf8("\u00d7"));
    close->setAutoRaise(true);
    close->setFocusPolicy(Qt::NoFocus);
    QObject::connect(close, &QToolButton::clicked, close, [this] { OnClose(); });
    closeLayout->addWidget(close);
    layout->addWidget(TabButton);
    layout->addWidget(CloseButtonContainer);
    face->setAutoFillBackground(true);
    Tint(NormalColor);
    SetWidget(face, false);
}

std::string TabButtonBehaviour::Text() const {
    return TabButton->text().toStdString();
}

void TabButtonBehaviour::SetText(const std::string& text) {
    // A button takes "&" for a mnemonic: a name's own "&" (as in "P&ID") is shown.
    TabButton->setText(QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // The full name, also where the strip has to cut it.
    TooltipTrigger::Of(TabButton)->text = text;
    // The strip gives the tab the room of its new name, also when the tab has not been laid out yet.
    if (QWidget* face = widget()) {
        face->updateGeometry();
    }
}

bool TabButtonBehaviour::Interactable() const {
    return TabButton->isEnabled();
}

void TabButtonBehaviour::SetInteractable(bool value) {
    TabButton->setEnabled(value);
}

bool TabButtonBehaviour::Closeable() const {
    return !CloseButtonContainer->isHidden();
}

void TabButtonBehaviour::SetCloseable(bool value) {
    CloseButtonContainer->setVisible(value);
}

void TabButtonBehaviour::Tint(const QColor& color) {
    _tint = color;
    if (QWidget* face = widget()) {
        QPalette palette = face->palette();
        palette.setColor(QPalette::Window, color);
        face->setPalette(palette);
    }
}

void TabButtonBehaviour::OnSelect() {
    if (!sceneObject().isDestroyed() && Interactable() && Controller) {
        Controller->SwitchTo(TabIdentifier, false, {}, true);
    }
}

void TabButtonBehaviour::OnClose() {
    if (!sceneObject().isDestroyed() && Closeable() && Controller) {
        Controller->CloseTab(TabIdentifier);
    }
}

TabButtonController::TabButtonController(QWidget* target, platform::IMessageBoxService& boxes, QWidget* row)
    : Target(target), _boxes(boxes), _row(row != nullptr ? row : target) {}

TabButtonController::~TabButtonController() {
    *_alive = false;
    if (TheInstance() == this) {
        TheInstance() = nullptr;
    }
}

TabButtonController* TabButtonController::Instance() {
    return TheInstance();
}

void TabButtonController::Start() {
    TheInstance() = this;
    _3DNode = CreateTabObject(RootNodeTab(), false, true, false);
    _selected = _3DNode;
    _selected->Tint(_selected->DisabledColor);
    RefreshTabPanelState();
    {
        _guiStateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
            [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
                if (e.Key == core::ConfigKey::TabMenuShown && Target) {
                    Target->setVisible(core::GuiStateHandler::Is(core::ConfigKey::TabMenuShown));
                }
            },
            lifetimeToken());
    }
    if (Target) {
        Target->setVisible(IsTabPanelVisible());
    }
    Statusbar::SetActiveTab(_selected->ViewType());
    core::InstanceLocator::RegisterInstance<TabButtonController>(this, true);
}

void TabButtonController::OnDestroy() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_guiStateToken);
    core::InstanceLocator::UnregisterInstance<TabButtonController>(this);
    if (TheInstance() == this) {
        TheInstance() = nullptr;
        Statusbar::SetActiveTab(std::nullopt);
    }
}

bool TabButtonController::IsActiveTab(TabViewType kind) const {
    return _selected != nullptr && _selected->ViewType() == kind;
}

bool TabButtonController::Is3DActive() const {
    return _selected != nullptr && _selected == _3DNode;
}

bool TabButtonController::IsTabPanelVisible() const {
    return !OpenTabs().empty();
}

std::vector<TabInfo> TabButtonController::OpenTabs() const {
    std::vector<TabInfo> tabs;
    for (const auto& slot : _openTabs) {
        if (slot) {
            tabs.push_back(slot->first);
        }
    }
    return tabs;
}

bool TabButtonController::IsTabOpen(const TabInfo& info) const {
    return SlotOf(info).has_value();
}

std::optional<std::size_t> TabButtonController::SlotOf(const TabInfo& info) const {
    for (std::size_t i = 0; i < _openTabs.size(); ++i) {
        if (_openTabs[i] && _openTabs[i]->first == info) {
            return i;
        }
    }
    return std::nullopt;
}

TabButtonBehaviour* TabButtonController::Find(const TabInfo& info) const {
    if (info == RootNodeTab()) {
        return _3DNode;
    }
    const auto slot = SlotOf(info);
    return slot ? _openTabs[*slot]->second : nullptr;
}

void TabButtonController::Remove(std::size_t slot) {
    _openTabs[slot].reset();
    _freeSlots.push_back(slot);
}

TabButtonBehaviour* TabButtonController::CreateTabObject(const TabInfo& info, bool closable, bool isRoot,
                                                         bool renamable) {
    RegisterTabButtonTemplate();
    auto* tab =
        engine::Templates::Instantiate<TabButtonBehaviour>(TabButtonBehaviour::TemplatePath, &sceneObject());
    tab->TabIdentifier = info;
    tab->SetText(info.TabName);
    tab->Controller = this;
    tab->SetInteractable(true);
    tab->SetCloseable(closable);
    tab->Renamable = renamable;
    if (QWidget* face = tab->widget(); face && _row) {
        face->setParent(_row);
        if (QLayout* layout = _row->layout()) {
            // Before the stretch that ends the strip, when it has one.
            auto* box = qobject_cast<QBoxLayout*>(layout);
            const int stretch = box ? box->count() - 1 : -1;
            if (box && stretch >= 0 && box->itemAt(stretch)->spacerItem()) {
                box->insertWidget(stretch, face);
            } else {
                layout->addWidget(face);
            }
        }
        face->setVisible(true);
        if (isRoot) {
            face->layout()->setContentsMargins(2, 2, 2, 2);
        }
    }
    return tab;
}

void TabButtonController::RefreshTabPanelState() {
    if (auto* state = core::GuiStateHandler::Instance()) {
        state->Set(core::ConfigKey::TabMenuShown, core::Value(IsTabPanelVisible()));
    }
}

void TabButtonController::AddTab(const TabInfo& info, bool switchTo, bool renamable) {
    if (IsTabOpen(info) || info == RootNodeTab()) {
        throw base::InvalidOperationError(std::string("An Tab with the Identifier '") + kTabInfoText +
                                          "' is already open!");
    }
    TabButtonBehaviour* tab = CreateTabObject(info, true, false, renamable);
    std::pair<TabInfo, TabButtonBehaviour*> entry{info, tab};
    if (!_freeSlots.empty()) {
        _openTabs[_freeSlots.back()] = std::move(entry);
        _freeSlots.pop_back();
    } else {
        _openTabs.emplace_back(std::move(entry));
    }
    if (switchTo) {
        SwitchTo(info);
    }
    RefreshTabPanelState();
}

void TabButtonController::SwitchTo(const TabInfo& info, bool force, FinishedAction finishedAction,
                                   bool triggeredByClick) {
    FinishedAction finished = finishedAction ? std::move(finishedAction) : [](bool) {};
    TabButtonBehaviour* next = Find(info);
    if (next == nullptr) {
        finished(false);
        return;
    }
    if (next == _selected) {
        if (triggeredByClick && next->Renamable) {
            OnTabSecondSelect.Invoke(next);
        }
        finished(true);
        return;
    }
    auto args = std::make_shared<TabChangingEventArgs>(TabChangingEventArgs{_selected, next, false});
    std::weak_ptr<bool> alive = _alive;
    auto apply = [this, alive, args, force, finished] {
        if (alive.expired()) {
            return;
        }
        TabButtonBehaviour* next = args->NewValue;
        if ((!force && args->Abort) || next->sceneObject().isDestroyed()) {
            finished(false);
        } else {
            TabButtonBehaviour* old = _selected;
            if (old != nullptr) {
                const QColor normal = old->NormalColor;
                const QColor active = old->DisabledColor;
                old->Tint(normal);
                next->Tint(active);
            }
            _selected = next;
            // A strip that scrolls brings the tab into sight.
            if (auto* strip = dynamic_cast<ScrollingTabStrip*>(Target)) {
                strip->Reveal(next->widget());
            }
            Statusbar::SetActiveTab(next->ViewType());
            OnTabChanged.Invoke(TabChangedEventArgs{next, old});
            finished(true);
        }
        RefreshTabPanelState();
    };
    core::ExecutionController::StartRoutine(RunAsyncEvent<TabChangingEventArgs>(
        OnTabChanging.Handlers(), args, std::move(apply), [finished] { finished(false); }));
}

void TabButtonController::CloseTab(const TabInfo& info) {
    const auto slot = SlotOf(info);
    if (!slot) {
        return;
    }
    TabButtonBehaviour* tab = _openTabs[*slot]->second;
    // Two closes of one tab while its handlers run would close it twice.
    if (!_closing.insert(tab).second) {
        return;
    }
    auto args = std::make_shared<TabClosingEventArgs>(TabClosingEventArgs{tab, false});
    std::weak_ptr<bool> alive = _alive;
    auto apply = [this, alive, args] {
        if (alive.expired()) {
            return;
        }
        TabButtonBehaviour* tab = args->Tab;
        _closing.erase(tab);
        if (args->Abort) {
            return;
        }
        std::optional<std::size_t> slot;
        for (std::size_t i = 0; i < _openTabs.size(); ++i) {
            if (_openTabs[i] && _openTabs[i]->second == tab) {
                slot = i;
            }
        }
        if (!slot) {
            return;
        }
        if (tab == _selected) {
            std::optional<TabInfo> target;
            for (const auto& entry : _openTabs) {
                if (entry && entry->second != tab) {
                    target = entry->first;
                }
            }
            SwitchTo(target.value_or(RootNodeTab()), true, {}, false);
        }
        tab->DestroyWindow();
        Remove(*slot);
        if (OnTabClosed.Count() > 0) {
            OnTabClosed.Invoke(TabClosedEventArgs{tab});
        }
        RefreshTabPanelState();
    };
    core::ExecutionController::StartRoutine(RunAsyncEvent<TabClosingEventArgs>(
        OnTabClosing.Handlers(), args, std::move(apply), [this, alive, tab] {
            if (!alive.expired()) {
                _closing.erase(tab);
            }
        }));
}

bool TabButtonController::ChangeTabName(const TabInfo& info, const std::string& newName) {
    const auto slot = SlotOf(info);
    if (slot) {
        TabButtonBehaviour* tab = _openTabs[*slot]->second;
        if (!tab->Renamable) {
            return false;
        }
        tab->SetText(newName);
        TabInfo renamed = info;
        renamed.TabName = newName;
        tab->TabIdentifier = renamed;
        return true;
    }
    if (newName != info.TabName) {
        platform::MessageBoxRequest refusal;
        refusal.text = ScriptLocalization::TabButtonBar::TXT_TabNameChangeNameExists();
        refusal.localizedTitle = &ScriptLocalization::UIScripts_MessageBox_MessageBoxManager::TXT_Info;
        _boxes.Show(std::move(refusal));
    }
    return false;
}

}  // namespace qzr::shell
