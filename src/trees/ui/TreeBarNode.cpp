/*
 * Runs one level of the tree bar: a button whose drop-down lists the entries of an INodesSource,
 * headed by "..." until a first choice is made. Fill gives the drop-down a list that reads the
 * source on demand. A choice by the user comes back through onValueChanged into SelectIndex, and
 * SetSelectedNode gets there from code. SelectIndex drops the level below, sets the value,
 * refreshes the caption and asks the bar for the next level. _filling marks changes made by this
 * code itself, and _hasSelectedValue tells whether indexes still count the "..." entry.
 */
#include "trees/ui/TreeBarNode.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/ElidedLabel.h"
#include "shell/ui/PagingDropdown.h"
#include "shell/ui/TriStateToggle.h"
#include "trees/ui/TreeBar.h"

namespace qzr::trees {

// Compares just the fields that the kind uses: two SideList items with List 2 are equal whatever
// their Entry holds.
bool operator==(const TreeBarItem& a, const TreeBarItem& b) {
    if (a.Type != b.Type) {
        return false;
    }
    switch (a.Type) {
        case TreeBarItem::Kind::Model:
            return a.Node == b.Node;
        case TreeBarItem::Kind::SideList:
            return a.List == b.List;
        case TreeBarItem::Kind::SideEntry:
            return a.List == b.List && a.Entry == b.Entry;
    }
    return false;
}

namespace {

// A level's button is as wide as its check box, name and arrow need. Short of room it gives up width down
// to `LeastNameRoom` (or its whole width when less), its name cut with an ellipsis; below that the bar
// scrolls. A plain push button would size itself by its own (empty) text and ignore its layout.
class LevelButton final : public QPushButton {
public:
    static constexpr int LeastNameRoom = 120;

    explicit LevelButton(QWidget* parent) : QPushButton(parent) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The width comes from the layout, the height from the push button, so the level keeps the
    // height the style gives buttons.
    QSize sizeHint() const override {
        const QSize button = QPushButton::sizeHint();
        return layout() != nullptr ? QSize(layout()->sizeHint().width(), button.height()) : button;
    }

    QSize minimumSizeHint() const override {
        if (layout() == nullptr) {
            return QPushButton::minimumSizeHint();
        }
        const int whole = layout()->sizeHint().width();
        // With a layout minimum of 60, a level that wants 90 keeps its 90, and one that wants 300
        // can shrink to 120. A layout minimum above 120 takes the place of the 120.
        const int least = std::max(layout()->minimumSize().width(), LeastNameRoom);
        return {std::min(whole, least), QPushButton::sizeHint().height()};
    }
};

// The enclosing tag makes Qt read the text as rich text, so the escapes turn back into the
// characters of the name instead of showing literally.
QString Escaped(const std::string& text) {
    // Labels and tool tips show names as they are: a name is never read as markup.
    return "<qt>" + QString::fromStdString(text).toHtmlEscaped() + "</qt>";
}

}  // namespace

// --- The entries of a level ------------------------------------------------------------------------------

NodeItemWrapper::NodeItemWrapper(TreeBar& bar, TreeBarItem node) : _bar(bar), _node(node) {}

// The reference points at _name, which the next call overwrites; copy it to keep an older name.
const std::string& NodeItemWrapper::DisplayText() const {
    // The name as it is now: a model reset renames folders under the same identifiers.
    _name = _bar.DisplayName(_node);
    return _name;
}

shell::CheckState NodeItemWrapper::Checked() const {
    return _node.Type == TreeBarItem::Kind::Model ? _bar.Tree().GetCheckState(_node.Node)
                                                  : shell::CheckState::Checked;
}

// Mixed is ignored, as is any value for a list or its entries, so the tree's check states change
// only for model nodes.
void NodeItemWrapper::SetChecked(shell::CheckState value) {
    if (_node.Type == TreeBarItem::Kind::Model && value != shell::CheckState::Mixed) {
        _bar.Tree().SetCheckState(_node.Node, value);
    }
}

void NodeItemWrapper::Select() {
    _bar.OnElementClicked(_node);
}

const std::string& DummyItem::DisplayText() const {
    static const std::string dots = "...";
    return dots;
}

// Both references are kept, so the bar and the source must outlive the list; ~TreeBarNode takes
// the list off the drop-down for this reason.
ItemList::ItemList(TreeBar& bar, const INodesSource& itemSource) : _bar(bar), _itemSource(itemSource) {}

std::size_t ItemList::Count() const {
    // A negative count becomes 0; cast directly, -1 would turn into a huge size.
    return static_cast<std::size_t>(std::max(0, _itemSource.Count()));
}

shell::PagingListViewTypes::IListViewItem& ItemList::Item(std::size_t index) const {
    if (index >= Count()) {
        throw base::ArgumentOutOfRangeError("index");
    }
    // Asking for index 4 first grows the vector to five slots, four of them empty. Growing moves
    // the pointers and not the wrappers, so references given out earlier stay valid.
    if (_wrappers.size() <= index) {
        _wrappers.resize(index + 1);
    }
    auto& wrapper = _wrappers[index];
    const TreeBarItem node = _itemSource.Item(static_cast<int>(index));
    // When the source now has another node at this index, the wrapper is replaced, and a reference
    // to the old one is no longer valid.
    if (!wrapper || !(wrapper->Node() == node)) {
        wrapper = std::make_unique<NodeItemWrapper>(_bar, node);
    }
    return *wrapper;
}

// Row 0 is "..." and the source's entries follow one later: row 3 is the source's entry 2.
shell::PagingListViewTypes::IListViewItem& ItemListWithDummyItem::Item(std::size_t index) const {
    if (index == 0) {
        return _dummy;
    }
    return ItemList::Item(index - 1);
}

// --- One level -------------------------------------------------------------------------------------------

TreeBarNode::TreeBarNode(TreeBar& bar, std::unique_ptr<INodesSource> source, QWidget* parent)
    : Bar(bar), NodeSource(std::move(source)) {
    _control = new LevelButton(parent);
    _control->setObjectName("TreeBarLevel");
    auto* layout = new QHBoxLayout(_control);
    layout->setContentsMargins(6, 0, 6, 0);
    layout->setSpacing(4);
    _toggle = new shell::TriStateToggle(_control);
    _toggle->setObjectName("TreeBarLevelCheck");
    layout->addWidget(_toggle);
    // A name wider than the level ends in an ellipsis; the level's tooltip shows it whole.
    _caption = new shell::ElidedLabel(_control);
    _caption->setObjectName("TreeBarLevelCaption");
    // Clicks on the name and the arrow pass through to the button and open the drop-down; the
    // check box takes its own clicks.
    _caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(_caption, 1);
    auto* arrow = new QLabel(QStringLiteral("\u25BE"), _control);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(arrow);
    _object = engine::SceneObject::Create("TreeBarLevel");
    shell::PagingDropdown* dropDown = _object->AddComponent<shell::PagingDropdown>(_control);
    dropDown->SetTemplate(shell::PagingListTemplate{});
    dropDown->SetCaptionText(_caption);
    dropDown->SetCaptionToggle(_toggle);
    dropDown->onValueChanged.Subscribe([this](std::optional<std::int32_t> index) {
        // Set while this class changes the drop-down itself; without the check, SetValue within
        // SelectIndex could start SelectIndex again.
        if (!_filling) {
            SelectIndex(index, true);
        }
    });
    _dropDown = dropDown;
}

TreeBarNode::~TreeBarNode() {
    // The drop-down goes at the end of the frame; its entries read this level's source, which goes now.
    if (shell::PagingDropdown* dropDown = DropDown()) {
        if (dropDown->IsDropdownShown()) {
            dropDown->Hide();
        }
        dropDown->SetItems(nullptr);
    }
    if (engine::SceneObject* object = _object.Get(); object != nullptr && !object->isDestroyed()) {
        engine::Destroy(object);
    }
    // The button may have gone already with its parent widget, which leaves this pointer null. It
    // is hidden at once because the deletion waits for the event loop.
    if (_control) {
        _control->hide();
        _control->deleteLater();
    }
}

shell::PagingDropdown* TreeBarNode::DropDown() const {
    return _dropDown.Get();
}

shell::TriStateToggle* TreeBarNode::CaptionToggle() const {
    return _toggle.data();
}

QString TreeBarNode::CaptionText() const {
    return _caption ? _caption->text() : QString();
}

// Must run again once _hasSelectedValue changes, since the lists with and without "..." number
// their rows differently.
void TreeBarNode::Fill() {
    shell::PagingDropdown* dropDown = DropDown();
    if (dropDown == nullptr) {
        return;
    }
    _filling = true;
    if (_hasSelectedValue) {
        dropDown->SetItems(std::make_shared<ItemList>(Bar, *NodeSource));
    } else {
        dropDown->SetItems(std::make_shared<ItemListWithDummyItem>(Bar, *NodeSource));
    }
    _filling = false;
    RefreshCaption();
}

void TreeBarNode::RefreshCaption() {
    shell::PagingDropdown* dropDown = DropDown();
    if (dropDown == nullptr || !_control) {
        return;
    }
    // The flag ends as false and not as it was found, so callers finish their own guarded part
    // before calling this.
    _filling = true;
    dropDown->RefreshShownValue();
    // Only a node of the model has a check box; "..." and the lists have none.
    if (_toggle && dropDown->SelectedItem() == nullptr) {
        _toggle->setVisible(false);
    }
    _control->setToolTip(Escaped(CaptionText().toStdString()));
    _filling = false;
}

std::optional<TreeBarItem> TreeBarNode::SelectedNode() const {
    const shell::PagingDropdown* dropDown = DropDown();
    if (!_hasSelectedValue || dropDown == nullptr || !dropDown->value()) {
        return std::nullopt;
    }
    const int index = *dropDown->value();
    // The source may have shrunk since the value was set; an index beyond its end then counts as
    // no selection.
    if (index < 0 || index >= NodeSource->Count()) {
        return std::nullopt;
    }
    return NodeSource->Item(index);
}

void TreeBarNode::SetSelectedNode(const TreeBarItem& node) {
    int index = NodeSource->IndexOf(node);
    if (index < 0 || DropDown() == nullptr) {
        return;
    }
    // SelectIndex takes one off at the first choice, so one is added here: source entry 2 goes in
    // as row 3 and comes out as 2.
    if (!_hasSelectedValue) {
        ++index;
    }
    // The node is chosen already; going on would remove the levels below it.
    if (DropDown()->value() == index && _hasSelectedValue) {
        return;
    }
    SelectIndex(index, false);
}

void TreeBarNode::SelectIndex(std::optional<int> index, bool fromDropDownSelection) {
    shell::PagingDropdown* dropDown = DropDown();
    if (dropDown == nullptr) {
        return;
    }
    if (!_hasSelectedValue) {
        _hasSelectedValue = true;
        // Until now the index counted "...": in the list "...", A, B the row 2 is B, which is
        // entry 1 in the plain list.
        if (index) {
            *index -= 1;
        }
        // The old value is cleared before the list is exchanged, as the same number would mean
        // another entry in the new list.
        _filling = true;
        dropDown->SetValue(std::nullopt);
        _filling = false;
        Fill();
        // A single entry leaves nothing to choose, so the button hides; the level itself stays in
        // the chain.
        if (NodeSource->Count() == 1 && _control) {
            _control->hide();
        }
    }
    // The level below lists the entries of the earlier choice.
    if (Child != nullptr) {
        Bar.RemoveNode(Child);
    }
    _filling = true;
    dropDown->SetValue(index);
    _filling = false;
    RefreshCaption();
    const std::optional<TreeBarItem> node = SelectedNode();
    if (!node) {
        return;
    }
    Bar.CreateNextNodeIfNeeded(this, *node, fromDropDownSelection);
    // Only a choice made in the drop-down counts as a click; SetSelectedNode passes false, so
    // following a selection from code does not report one.
    if (fromDropDownSelection) {
        Bar.OnElementClicked(*node);
    }
}

}  // namespace qzr::trees
