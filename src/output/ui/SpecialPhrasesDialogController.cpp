/*
 * Shows the two phrase sets of a column's filter as lists and edits them in place. A typed phrase
 * or a click on a remove button changes the set in the shared filter object, then builds both
 * lists anew from it, then has the column header filter the grid again. The constructor builds
 * empty lists, so whoever opens the dialog sets `Filter` and `Header` and then calls `Refresh`.
 * The sets are the one source of truth, and the list items are thrown away at every change.
 */
#include "output/ui/SpecialPhrasesDialogController.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "output/ui/AddInput.h"
#include "output/ui/ReportGridHeader.h"
#include "shell/Texts.h"

namespace qzr::output {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

SpecialPhrasesListItem::SpecialPhrasesListItem(QWidget* parent) : QWidget(parent) {
    setObjectName("SpecialPhrasesListItem");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Label = new QLabel(this);
    Label->setObjectName("Label");
    // Phrases are typed text or cell values, so something like "<b>" has to appear as written and
    // not be read as markup.
    Label->setTextFormat(Qt::PlainText);
    RemoveButton = new QPushButton(QStringLiteral("\u00D7"), this);
    RemoveButton->setObjectName("RemoveButton");
    layout->addWidget(Label, 1);
    layout->addWidget(RemoveButton);
}

SpecialPhrasesDialogController::SpecialPhrasesDialogController(QWidget* parent) : QDialog(parent) {
    setObjectName("SpecialPhrasesDialog");
    // The dialog deletes itself when closed, so code that keeps a pointer to it needs one that
    // notices, such as a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Q(shell::Localize("UIScripts/ReportPanel/Grid/TXT_AdditionalFilterClauses")));
    auto* layout = new QVBoxLayout(this);
    // Builds one list with its input and hands both back through the reference parameters. Object
    // names derive from `name`: "Hidden" gives "HiddenList" and "HiddenInput".
    const auto addGroup = [&](const char* term, const char* name, QWidget*& container, AddInput*& input) {
        auto* group = new QGroupBox(Q(shell::Localize(term)), this);
        group->setObjectName(name);
        auto* groupLayout = new QVBoxLayout(group);
        container = new QWidget(group);
        container->setObjectName(QString(name) + "List");
        auto* list = new QVBoxLayout(container);
        list->setContentsMargins(0, 0, 0, 0);
        groupLayout->addWidget(container);
        input = new AddInput(group);
        input->setObjectName(QString(name) + "Input");
        groupLayout->addWidget(input);
        layout->addWidget(group);
    };
    addGroup("UIScripts/ReportPanel/Grid/TXT_AlwaysHidden", "Hidden", ContainerHidden, InputHidden);
    addGroup("UIScripts/ReportPanel/Grid/TXT_ShowExclusively", "Shown", ContainerShown, InputShown);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName("CloseButton");
    layout->addWidget(close, 0, Qt::AlignRight);
    QObject::connect(close, &QPushButton::clicked, this, [this] { Close(); });
    _hiddenToken = InputHidden->OnAdd.Subscribe(
        [this](AddInput*, const AddInputEventArgs& args) { AddPhrase(true, args.Key); });
    _shownToken = InputShown->OnAdd.Subscribe(
        [this](AddInput*, const AddInputEventArgs& args) { AddPhrase(false, args.Key); });
}

SpecialPhrasesDialogController::~SpecialPhrasesDialogController() {
    // The inputs are child widgets, which the base class deletes after this body, so they still
    // exist here.
    InputHidden->OnAdd.Unsubscribe(_hiddenToken);
    InputShown->OnAdd.Unsubscribe(_shownToken);
}

void SpecialPhrasesDialogController::AddPhrase(bool hidden, const std::string& phrase) {
    if (!Filter) {
        return;
    }
    (hidden ? Filter->HiddenPhrases() : Filter->ShowOnlyPhrases()).insert(phrase);
    Refresh();
    Changed();
}

void SpecialPhrasesDialogController::RemovePhrase(bool hidden, const std::string& phrase) {
    if (!Filter) {
        return;
    }
    (hidden ? Filter->HiddenPhrases() : Filter->ShowOnlyPhrases()).erase(phrase);
    Refresh();
    Changed();
}

void SpecialPhrasesDialogController::Changed() {
    // A grid rebuilt meanwhile no longer has the column; the filter object still took the change.
    if (Header != nullptr) {
        // The quick-filter text is passed back unchanged. Reporting it as a finished edit is what
        // makes the header apply the changed phrases.
        Header->OnFilterEndEdit(Header->QuickFilterText());
    }
}

void SpecialPhrasesDialogController::AddRows(QWidget* container, const PhraseSet& phrases, bool hidden) {
    // Sorted, so the list does not jump about as phrases come and go.
    std::vector<std::string> sorted(phrases.begin(), phrases.end());
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& phrase : sorted) {
        auto* item = new SpecialPhrasesListItem(container);
        item->Label->setText(Q(phrase));
        // The phrase is captured by value, since `sorted` is gone by the time the button is
        // clicked.
        QObject::connect(item->RemoveButton, &QPushButton::clicked, this,
                         [this, hidden, phrase] { RemovePhrase(hidden, phrase); });
        container->layout()->addWidget(item);
        item->show();
        _listItems.emplace_back(item);
    }
}

void SpecialPhrasesDialogController::Refresh() {
    for (const auto& item : _listItems) {
        if (item != nullptr) {
            // This can run inside the click of this item's own remove button, so the item is
            // deleted later, once the click has been handled. Hiding it first keeps old and new
            // rows from showing together.
            item->hide();
            item->deleteLater();
        }
    }
    // Cleared before the filter is checked, so a dialog without a filter ends up with empty lists.
    _listItems.clear();
    if (!Filter) {
        return;
    }
    AddRows(ContainerHidden, Filter->HiddenPhrases(), true);
    AddRows(ContainerShown, Filter->ShowOnlyPhrases(), false);
}

void SpecialPhrasesDialogController::Close() {
    close();
}

}  // namespace qzr::output
