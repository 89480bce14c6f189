/*
 * Fills a panel with check boxes sorted by name and ties each to one aspect of the open model. The
 * controller's Update looks for the model's aspects and hands a newly found set to Fill, which
 * replaces the old entries. From then on each entry works alone: a click goes to the aspect
 * controller, and a bus message or the opening of the panel reads the state back. An entry drops
 * its listeners while it passes a state either way, so a change is not echoed.
 */
#include "shell/ui/AspectList.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCollator>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "model/meshes/AspectController.h"
#include "shell/ui/CheckboxButton.h"
#include "shell/ui/TextOrder.h"

namespace qzr::shell {

namespace {

// A source that was not set and a source that returns nothing both come out as null, so callers
// need one check.
model::meshes::AspectController* Aspects(const AspectListServices& services) {
    return services.Aspects ? services.Aspects() : nullptr;
}

core::MessageManager* Messages(const AspectListServices& services) {
    return services.Messages ? services.Messages() : nullptr;
}

}  // namespace

AspectItem::AspectItem(QWidget* parent, QBoxLayout* layout, AspectListServices services)
    : QObject(parent), _services(std::move(services)) {
    Checkbox = CheckboxButton::Create(parent, QString());
    Checkbox->button()->setObjectName("AspectItem");
    layout->addWidget(Checkbox->button());
    // The entry goes with its box.
    setParent(Checkbox->button());
}

// Also runs when the box's widget is being destroyed. Checkbox may be null by then, which
// RemoveListeners allows for.
AspectItem::~AspectItem() {
    RemoveListeners();
}

void AspectItem::Initialize(const std::string& aspectName, std::int32_t aspectId, bool visible) {
    const QString name = QString::fromStdString(aspectName);
    Checkbox->button()->setText(name);
    Checkbox->button()->setToolTip(name);
    // Set before the listeners are added, so that the starting state is not sent to the controller
    // as if it were a click.
    Checkbox->SetChecked(visible);
    _aspectId = aspectId;
    AddListeners();
}

bool AspectItem::IsVisible() const {
    return Checkbox->Checked();
}

void AspectItem::AddListeners() {
    // A second subscription would overwrite the tokens of the first, and RemoveListeners could
    // then no longer end it.
    if (_listening) {
        return;
    }
    _listening = true;
    _checkToken = Checkbox->OnCheckedChanged.Subscribe([this](bool state) { OnCheckedChanged(state); });
    _stateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            // Opening the panel reads the state afresh; closing it, or an event without a new
            // value, changes nothing.
            if (args.Key == core::ConfigKey::ShowAspectsPanel && args.HasNewValue() &&
                args.GetNewValue<bool>()) {
                UpdateCheckstate();
            }
        },
        _lifetime.Token());
    // Remembered because the source may give another model's bus by the time the entry leaves.
    _messages = Messages(_services);
    if (core::MessageManager* messages = _messages) {
        _messageHandle = messages->Register<model::meshes::AspectController*>(
            core::MessageType::ActiveAspectsChanged, _lifetime.Token(),
            [this](model::meshes::AspectController* const&, const core::MessageInfo&) {
                UpdateCheckstate();
            });
    }
}

void AspectItem::RemoveListeners() {
    if (!_listening) {
        return;
    }
    _listening = false;
    if (Checkbox) {
        Checkbox->OnCheckedChanged.Unsubscribe(_checkToken);
    }
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_stateToken);
    // A bus that has gone with its model took the entry's listener along.
    if (_messages != nullptr && Messages(_services) == _messages) {
        _messages->Unregister(_messageHandle);
    }
    _messages = nullptr;
    _messageHandle = {};
}

void AspectItem::OnCheckedChanged(bool state) {
    // The message this raises is not for this entry: it already shows the new state.
    RemoveListeners();
    if (auto* aspects = Aspects(_services)) {
        aspects->SetAspectState(_aspectId, state);
    }
    AddListeners();
}

void AspectItem::UpdateCheckstate() {
    auto* aspects = Aspects(_services);
    if (aspects == nullptr) {
        return;
    }
    // SetChecked with the listeners in place would run OnCheckedChanged and write the state just
    // read back to the controller.
    RemoveListeners();
    Checkbox->SetChecked(aspects->IsAspectEnabled(_aspectId));
    AddListeners();
}

AspectListController::AspectListController(QWidget* listPanel, AspectListServices services)
    : _listPanel(listPanel), _services(std::move(services)) {}

void AspectListController::Start() {
    Update();
}

void AspectListController::Update() {
    // The list waits for the first configuration, then for the model's aspects; a new model brings its own.
    if (!core::GuiStateHandler::IsInitialized()) {
        return;
    }
    auto* aspects = Aspects(_services);
    // The same controller means the list is already built. With no model open the old entries stay
    // until another model brings its aspects.
    if (aspects == nullptr || aspects == _filledFor) {
        return;
    }
    Fill(*aspects);
}

void AspectListController::Fill(model::meshes::AspectController& aspects) {
    for (const QPointer<AspectItem>& item : _items) {
        if (item) {
            // deleteLater waits for the event loop, so the old entry lives on for a while. Its
            // listeners are removed at once to keep it from acting in that time.
            item->Checkbox->button()->deleteLater();
            item->RemoveListeners();
        }
    }
    _items.clear();
    // Leaving here, or below for want of a box layout, does not set _filledFor, so the next Update
    // tries again.
    if (!_listPanel) {
        return;
    }
    auto* layout = qobject_cast<QBoxLayout*>(_listPanel->layout());
    if (layout == nullptr) {
        return;
    }
    struct Entry {
        QString name;
        std::int32_t id;
    };
    std::vector<Entry> entries;
    for (const std::int32_t id : aspects.GetAllAspects()) {
        entries.push_back({QString::fromStdString(aspects.GetAspectName(id)), id});
    }
    QCollator collator = InvariantCollator();
    // Stable, so aspects whose names compare equal keep the order GetAllAspects gave them.
    std::stable_sort(entries.begin(), entries.end(), [&collator](const Entry& a, const Entry& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    for (const Entry& entry : entries) {
        auto* item = new AspectItem(_listPanel, layout, _services);
        item->Initialize(entry.name.toStdString(), entry.id, aspects.IsAspectEnabled(entry.id));
        _items.emplace_back(item);
    }
    _filledFor = &aspects;
    _initialized = true;
}

// Only the listeners end here. The boxes belong to the panel and go with it.
void AspectListController::OnDestroy() {
    for (const QPointer<AspectItem>& item : _items) {
        if (item) {
            item->RemoveListeners();
        }
    }
}

}  // namespace qzr::shell
