/*
 * Puts the text field and its button in one row and leads both a click and the Return key to
 * HandleButtonClicked, which raises OnAdd.
 */
#include "output/ui/AddInput.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "shell/Texts.h"

namespace qzr::output {

AddInput::AddInput(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Input = new QLineEdit(this);
    Input->setObjectName("Input");
    Input->setPlaceholderText(
        QString::fromStdString(shell::Localize("UIScripts/ReportPanel/Grid/TXT_AddExactClause")));
    Add = new QPushButton(QStringLiteral("+"), this);
    Add->setObjectName("Add");
    Add->setToolTip(Input->placeholderText());
    // The stretch of 1 gives spare width to the field; the button keeps its own size.
    layout->addWidget(Input, 1);
    layout->addWidget(Add);
    QObject::connect(Add, &QPushButton::clicked, this, [this] { HandleButtonClicked(); });
    QObject::connect(Input, &QLineEdit::returnPressed, this, [this] { HandleButtonClicked(); });
}

void AddInput::HandleButtonClicked() {
    // The arguments hold their own copy of the text, so clearing the field leaves them unchanged.
    const AddInputEventArgs args{Input->text().toStdString()};
    OnAdd(this, args);
    Input->clear();
}

}  // namespace qzr::output
