/*
 * Builds a modal list of toggles and turns the first pick or background click into a single
 * callback. The factory instantiates a template on the screen canvas, finds the handler on it and
 * hands it the items. Each entry then forwards changes of its toggle to the handler, and picks and
 * dismissals meet in one reporting step that also destroys the window. The handler has no entries
 * until the factory has initialised it.
 */
#include "shell/ui/DropDownList.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "base/Errors.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "shell/ui/DialogFrame.h"
#include "shell/ui/ShellTemplates.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {

DropDownListViewItem::DropDownListViewItem(QWidget* parent) {
    Root = new QWidget(parent);
    Root->setObjectName("DropDownListViewItem");
    auto* layout = new QHBoxLayout(Root);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* box = new QCheckBox(Root);
    DisplayName = new QLabel(Root);
    // Plain text, so that a name holding markup characters is shown literally.
    DisplayName->setTextFormat(Qt::PlainText);
    layout->addWidget(box);
    layout->addWidget(DisplayName, 1);
    Toggle = new UiToggle(box);
}

void DropDownListViewItem::Initialise(DropDownListItemPtr item, DropDownListUIHandler* handler,
                                      bool selected) {
    _item = std::move(item);
    _handler = handler;
    DisplayName->setText(QString::fromStdString(_item->DisplayName));
    // Set before the entry listens to its toggle, so this reports nothing.
    Toggle->SetIsOn(selected);
    Toggle->OnValueChanged().Subscribe([this](const bool& on) { OnClick(on); });
}

// The new toggle state is ignored: switching the pre-selected entry off picks it just as switching
// another entry on does.
void DropDownListViewItem::OnClick(bool) {
    if (_handler != nullptr) {
        _handler->OnSelect(_item);
    }
}

DropDownListUIHandler::DropDownListUIHandler() {
    const DialogFrame frame = MakeDialogFrame("DropDownList");
    Background = frame.Background;
    Background->Clicked = [this] { OnBackgroundClick(); };
    frame.Panel->setMinimumWidth(200);
    ContentList = frame.Layout;
    SetWidget(frame.Background, true);
}

void DropDownListUIHandler::Initialise(std::vector<DropDownListItemPtr> items, DropDownListCallback onSelect,
                                       const DropDownListItemPtr& preSelected) {
    _items = std::move(items);
    _onSelect = std::move(onSelect);
    for (const DropDownListItemPtr& item : _items) {
        auto entry = std::make_unique<DropDownListViewItem>(ContentList->parentWidget());
        ContentList->addWidget(entry->Root);
        // A child added to a parent that is already visible stays hidden until it is shown itself.
        entry->Root->show();
        entry->Initialise(item, this, item == preSelected);
        _entries.push_back(std::move(entry));
    }
}

void DropDownListUIHandler::Report(const DropDownListItemPtr& item, bool cancelled) {
    if (_reported) {
        return;
    }
    // Set before the callback runs, so a pick or dismissal set off from inside it is not reported
    // again.
    _reported = true;
    if (_onSelect) {
        _onSelect(item, cancelled);
    }
    DestroyWindow();
}

void DropDownListUIHandler::OnSelect(const DropDownListItemPtr& item) {
    Report(item, false);
}

void DropDownListUIHandler::OnBackgroundClick() {
    // A dismissal carries no item, so callbacks must look at `cancelled` before they use the item.
    Report(nullptr, true);
}

DropDownListUIHandler* DropDownListFactory::Create(const std::string& templateName,
                                                   std::vector<DropDownListItemPtr> items,
                                                   DropDownListCallback onSelect,
                                                   const DropDownListItemPtr& preSelected) {
    RegisterDialogTemplates();
    if (!engine::Templates::Contains(templateName)) {
        throw base::ArgumentError("No template under " + templateName);
    }
    engine::SceneObject* object = engine::Templates::Instantiate(templateName, ScreenCanvasObject());
    auto* handler = object->GetComponent<DropDownListUIHandler>();
    if (handler == nullptr) {
        // The object is already on the canvas at this point; without this a refused template would
        // stay there after the throw.
        engine::DestroyImmediate(object);
        throw base::ArgumentError("The template " + templateName + " is no drop-down list");
    }
    handler->Initialise(std::move(items), std::move(onSelect), preSelected);
    return handler;
}

}  // namespace qzr::shell
