/*
 * Supplies small text and widget helpers for the custom attributes panel, mostly by converting
 * standard strings to Qt's and configuring labels or boxes.
 */
#include "attributes/ui/CustomAttributeWidgetSupport.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "attributes/custom/CodeList.h"
#include "attributes/keys_and_sets/AttributeTerms.h"

namespace qzr::attributes::custom_panel {

QString Term(std::string_view key, const char* fallback) {
    return QString::fromStdString(LocalizedTerm(key, fallback));
}

QString ToQt(const std::string& text) {
    return QString::fromStdString(text);
}

// open returns at once and the caller goes on while the box is shown, so the box lives on the heap
// and deletes itself on closing.
void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, parent);
    box->setObjectName("CustomAttributesMessage");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QLabel* AddDropdownCaption(QPushButton& button, QHBoxLayout& layout) {
    auto* caption = new QLabel(&button);
    caption->setObjectName("CaptionText");
    // Plain text shows an option name containing markup characters literally.
    caption->setTextFormat(Qt::PlainText);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout.addWidget(caption, 1);
    auto* arrow = new QLabel(QStringLiteral("\u25BE"), &button);
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout.addWidget(arrow);
    return caption;
}

QString LegendText(const CodeListEntry& entry) {
    // An entry without a colour gets two spaces in place of the block.
    if (!entry.Color) {
        return "&nbsp;&nbsp;" + ToQt(entry.Value).toHtmlEscaped();
    }
    const QColor color = QColor::fromRgbF(entry.Color->r, entry.Color->g, entry.Color->b);
    // Both arguments are filled in one call, so a "%1" inside the value is not replaced.
    return QString("<span style=\"color:%1\">\u2589</span> %2")
        .arg(color.name(), ToQt(entry.Value).toHtmlEscaped());
}

}  // namespace qzr::attributes::custom_panel
