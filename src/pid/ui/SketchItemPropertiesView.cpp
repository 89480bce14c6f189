/*
 * Builds a column of editors for the one sketch item selected on the sheet in front and keeps it
 * up to date. Refresh drives it after every frame: it looks up the selected item, rebuilds the
 * editors when that is another item, and otherwise reads the properties again only when the list
 * is marked dirty. DisplayProperties matches properties to editors by ID, so a widget can outlive
 * the property object behind it. An edit goes the other way, through the property's Apply, after
 * which UpdateCurrentContent brings the item's properties back into the widgets.
 */
#include "pid/ui/SketchItemPropertiesView.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/logging/IDebugLogger.h"
#include "engine/scene/SceneObject.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"
#include "shell/Texts.h"
#include "shell/ui/TermBinding.h"

namespace qzr::pid {

namespace {

using sketch::SketchItemProperty;
using sketch::SketchItemPropertyType;

QString Text(const std::string& key) {
    return QString::fromStdString(shell::Localize(key));
}

bool IsInput(SketchItemPropertyType type) {
    return type == SketchItemPropertyType::Input || type == SketchItemPropertyType::InputFloat ||
           type == SketchItemPropertyType::InputUnsignedFloat || type == SketchItemPropertyType::InputInt;
}

bool IsButton(SketchItemPropertyType type) {
    return type == SketchItemPropertyType::IconButton || type == SketchItemPropertyType::TextButton ||
           type == SketchItemPropertyType::FinishButton || type == SketchItemPropertyType::CancelButton;
}

bool IsDropdown(SketchItemPropertyType type) {
    return type == SketchItemPropertyType::DropdownIntList ||
           type == SketchItemPropertyType::DropdownSteelTemplateList ||
           type == SketchItemPropertyType::DropdownObjectsList;
}

}  // namespace

sketch::BaseSketchItem* SketchItemPropertiesView::SelectedSketchItem() const {
    const ISorviPidTabBar* tabs = _services.TabBarOrNull();
    SorviPidController* sheets = _services.ViewerOrNull();
    if (tabs == nullptr || !tabs->ActiveTab().IsSorviPid || sheets == nullptr) {
        return nullptr;
    }
    SorviPidView* view = sheets->CurrentView();
    // Zero or several selected elements show nothing; the size test also has to come before
    // begin() is dereferenced below.
    if (view == nullptr || view->ElementContainer == nullptr || view->SelectedElements().size() != 1) {
        return nullptr;
    }
    SorviPidLinePath* path = view->ElementContainer->GetPath(*view->SelectedElements().begin());
    if (path == nullptr) {
        return nullptr;
    }
    // The selection leads to a drawn path, and the item is looked up from there through the
    // parents. An item already destroyed counts as no selection.
    auto* item = path->GetComponentInParent<sketch::BaseSketchItem>();
    return item != nullptr && !item->isDestroyed() ? item : nullptr;
}

// The class declares PropertiesPanel before _layout, and members are built in that order, so the
// panel exists when the form layout is put on it. The view starts hidden until Refresh finds an
// item.
SketchItemPropertiesView::SketchItemPropertiesView(QWidget* view, PidWindowServices services)
    : QWidget(view),
      PropertiesPanel(new QWidget(this)),
      _services(std::move(services)),
      _layout(new QFormLayout(PropertiesPanel)) {
    setObjectName("SketchItemPropertiesView");
    setAutoFillBackground(true);
    PropertiesPanel->setObjectName("PropertiesPanel");
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(PropertiesPanel);
    _layout->setContentsMargins(6, 6, 6, 6);
    hide();
    // The captions and shown values follow a change of language at once.
    shell::BindTerms(this, [this] {
        setAccessibleName(Text("App/SketchProperties/TXT_Title"));
        for (const Editor& editor : _editors) {
            editor.Caption->setText(IsButton(editor.Property->Type) ? QString()
                                                                    : Text(editor.Property->Caption));
            UpdateData(editor.Widget, *editor.Property);
            if (auto* list = qobject_cast<QComboBox*>(editor.Widget)) {
                const auto& choices = editor.Property->Choices;
                for (int row = 0; row < list->count() && row < static_cast<int>(choices.size()); ++row) {
                    list->setItemText(row, Text(choices[static_cast<std::size_t>(row)].second));
                }
            }
        }
        adjustSize();
    });
}

QWidget* SketchItemPropertiesView::GetNewInstance(SketchItemPropertyType type, QWidget* parent) {
    if (IsButton(type)) {
        auto* button = new QPushButton(parent);
        button->setObjectName(QString::fromStdString("Property" + sketch::ToString(type)));
        return button;
    }
    // A type without a free-standing widget is logged and still comes back as a label, so the
    // caller never gets null.
    if (type != SketchItemPropertyType::Label) {
        core::Logger().LogError("Deprecated property type: " + sketch::ToString(type));
    }
    return new QLabel(parent);
}

QWidget* SketchItemPropertiesView::Create(const std::shared_ptr<SketchItemProperty>& property) {
    const SketchItemPropertyType type = property->Type;
    QWidget* widget = nullptr;
    // The editor's property is looked up when it is used: an update in place gives it a new one.
    const std::string id = property->ID;
    // Gives null when no editor has this ID any more, for instance after Reset; apply then reports
    // a refusal.
    const auto current = [this, id]() -> std::shared_ptr<SketchItemProperty> {
        for (const Editor& editor : _editors) {
            if (editor.Property->ID == id) {
                return editor.Property;
            }
        }
        return nullptr;
    };
    const auto apply = [this, current](const std::string& value) {
        // The local shared pointer keeps the property alive while Apply runs, even if the editors
        // change meanwhile.
        const auto p = current();
        if (p == nullptr || !p->Apply) {
            return false;
        }
        const bool done = p->Apply(value);
        // Marked whether or not the value was taken; DisplayProperties clears the mark of the list
        // it shows.
        if (_list != nullptr) {
            _list->IsDirty = true;
        }
        return done;
    };
    if (IsInput(type)) {
        auto* input = new QLineEdit(PropertiesPanel);
        if (type == SketchItemPropertyType::InputInt) {
            input->setValidator(new QIntValidator(input));
        } else if (type != SketchItemPropertyType::Input) {
            // The text goes to Apply as typed, so the C locale fixes the decimal separator to a
            // point whatever the system's language. Standard notation refuses an exponent such as
            // 1e3.
            auto* numbers = new QDoubleValidator(input);
            numbers->setNotation(QDoubleValidator::StandardNotation);
            numbers->setLocale(QLocale::c());
            if (type == SketchItemPropertyType::InputUnsignedFloat) {
                numbers->setBottom(0);
            }
            input->setValidator(numbers);
        }
        // Qt can send editingFinished on Enter and again when the focus leaves, so a text equal to
        // the property's value is dropped instead of being applied twice. The signal is held back
        // while the validator does not accept the text.
        connect(input, &QLineEdit::editingFinished, this, [this, input, current, apply] {
            const auto p = current();
            if (p == nullptr || input->text().toStdString() == p->Value) {
                return;
            }
            if (!apply(input->text().toStdString())) {
                // A refused value gives way to the item's own.
                input->setText(QString::fromStdString(p->Value));
            }
            UpdateCurrentContent();
        });
        widget = input;
    } else if (IsButton(type)) {
        auto* button = static_cast<QPushButton*>(GetNewInstance(type, PropertiesPanel));
        connect(button, &QPushButton::clicked, this, [this, apply] {
            apply("");
            UpdateCurrentContent();
        });
        widget = button;
    } else if (IsDropdown(type)) {
        auto* list = new QComboBox(PropertiesPanel);
        for (const auto& [value, caption] : property->Choices) {
            list->addItem(Text(caption), value);
        }
        // activated fires for the user's choice alone, unlike currentIndexChanged, so the
        // setCurrentIndex in UpdateData does not come back here as an edit.
        connect(list, &QComboBox::activated, this, [this, list, apply](int row) {
            apply(std::to_string(list->itemData(row).toInt()));
            UpdateCurrentContent();
        });
        widget = list;
    } else if (type == SketchItemPropertyType::Label) {
        widget = GetNewInstance(type, PropertiesPanel);
    }
    if (widget == nullptr) {
        return nullptr;
    }
    widget->setObjectName(QString::fromStdString("SketchProperty" + property->ID));
    return widget;
}

// Picks the branch by the widget's class, not by the property's type, and so serves both new
// editors and updates in place.
void SketchItemPropertiesView::UpdateData(QWidget* widget, const SketchItemProperty& property) {
    const QString value = QString::fromStdString(property.Value);
    if (auto* input = qobject_cast<QLineEdit*>(widget)) {
        // A field that has the focus and was changed by the user keeps its text, so a refresh does
        // not overwrite what is being typed.
        if (!input->hasFocus() || !input->isModified()) {
            input->setText(value);
            input->setModified(false);
        }
        input->setReadOnly(!property.IsEditable);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        button->setText(property.Caption.empty() ? value : Text(property.Caption));
        button->setEnabled(property.IsEditable || property.Apply != nullptr);
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
        // Matches the row's stored integer, not its caption: "7" selects the row with the value 7.
        // Without such a row findData gives -1 and the list shows no choice. Text that is no
        // number reads as 0.
        const int row = list->findData(QString::fromStdString(property.Value).toInt());
        list->setCurrentIndex(row);
        list->setEnabled(property.IsEditable);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(property.ValueTerm.empty() ? value : Text(property.ValueTerm));
    }
}

// Reuses the editor of a property ID that is already shown and adds rows for new IDs at the
// bottom. IDs have to be unique within a list: a second property with the same ID would take over
// the first one's editor. Null clears the view.
void SketchItemPropertiesView::DisplayProperties(const std::shared_ptr<sketch::SketchPropertiesList>& list) {
    if (list == nullptr) {
        Reset();
        return;
    }
    _list = list;
    for (const auto& property : list->GetVisibleItems()) {
        auto same = std::find_if(_editors.begin(), _editors.end(),
                                 [&](const Editor& e) { return e.Property->ID == property->ID; });
        if (same != _editors.end()) {
            same->Property = property;
            UpdateData(same->Widget, *property);
            continue;
        }
        QWidget* widget = Create(property);
        if (widget == nullptr) {
            core::Logger().LogWarning("no item for " + property->ID);
            continue;
        }
        auto* caption =
            new QLabel(IsButton(property->Type) ? QString() : Text(property->Caption), PropertiesPanel);
        _layout->addRow(caption, widget);
        _editors.push_back(Editor{property, caption, widget});
        UpdateData(widget, *property);
    }
    list->IsDirty = false;
    adjustSize();
    Place();
}

void SketchItemPropertiesView::Reset() {
    for (Editor& editor : _editors) {
        // removeRow deletes both widgets of the row, caption and editor, so the pointers in
        // _editors must not be used between here and the clear below.
        _layout->removeRow(editor.Widget);
    }
    _editors.clear();
    _list.reset();
}

void SketchItemPropertiesView::UpdateContent(sketch::ISketchPropertiesProvider* selected) {
    if (selected == nullptr) {
        Reset();
        _current.reset();
        return;
    }
    // A provider without a list leaves the view as it is here, whereas UpdateCurrentContent clears
    // it in that case.
    auto list = selected->GetProperties();
    if (list != nullptr) {
        DisplayProperties(list);
    }
}

void SketchItemPropertiesView::UpdateCurrentContent() {
    if (_current != nullptr) {
        DisplayProperties(_current->GetProperties());
    }
}

QWidget* SketchItemPropertiesView::EditorOf(const std::string& id) const {
    for (const Editor& editor : _editors) {
        if (editor.Property->ID == id) {
            return editor.Widget;
        }
    }
    return nullptr;
}

void SketchItemPropertiesView::Refresh() {
    sketch::BaseSketchItem* item = SelectedSketchItem();
    if (item == nullptr) {
        if (_current != nullptr || !_editors.empty()) {
            UpdateContent(nullptr);
        }
        _currentItem = nullptr;
        setVisible(false);
        return;
    }
    // _currentItem serves for this comparison of addresses and is never dereferenced.
    if (item != _currentItem) {
        // Another item: its editors are built anew.
        Reset();
        _currentItem = item;
        _current = std::make_unique<sketch::SketchItemPropertiesProvider>(*item);
        UpdateContent(_current.get());
    } else if (_list != nullptr && _list->IsDirty) {
        UpdateCurrentContent();
    }
    setVisible(true);
    Place();
}

void SketchItemPropertiesView::Place() {
    if (QWidget* view = parentWidget()) {
        // Keeps a distance of 8 from the left and bottom edges. The height must be settled first,
        // which is why DisplayProperties calls adjustSize before Place. In a view 600 high, a
        // panel of 120 lands at 600 - 120 - 8 = 472; in one 100 high, the -28 becomes 0 and the
        // panel's top stays in sight.
        move(8, std::max(0, view->height() - height() - 8));
        raise();
    }
}

}  // namespace qzr::pid
