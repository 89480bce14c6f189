#include "shell/ui/StatusbarController.h"

#include <QColor>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "shell/RichText.h"
#include "shell/Statusbar.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/TooltipManager.h"

namespace qzr::shell {

namespace {

// A stretch of one line in one colour (none: the label's own).
struct Run {
    QString text;
    std::optional<QColor> colour;
};
using Line = std::vector<Run>;

// The lines of a rich text as the label draws them, with their colours.
std::vector<Line> LinesOf(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    std::vector<Line> lines(1);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            lines.emplace_back();
        }
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            std::optional<QColor> colour;
            if (format.hasProperty(QTextFormat::ForegroundBrush)) {
                colour = format.foreground().color();
            }
            const QStringList parts = fragment.fragment().text().split(QChar::LineSeparator);
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (i > 0) {
                    lines.emplace_back();
                }
                if (!parts[i].isEmpty()) {
                    lines.back().push_back({parts[i], colour});
                }
            }
        }
    }
    return lines;
}

QString PlainOf(const Line& line) {
    QString plain;
    for (const Run& run : line) {
        plain += run.text;
    }
    return plain;
}

// The line cut at its end, with an ellipsis, to `width` pixels; the line as it is when it fits.
Line Elided(Line line, const QFontMetrics& metrics, int width) {
    const QString plain = PlainOf(line);
    if (metrics.horizontalAdvance(plain) <= width) {
        return line;
    }
    const QString ellipsis(QChar(0x2026));
    QString shown = metrics.elidedText(plain, Qt::ElideRight, width);
    // Even a narrower bar says that the line goes on.
    if (!shown.endsWith(ellipsis)) {
        shown = ellipsis;
    }
    qsizetype keep = shown.size() - ellipsis.size();
    Line cut;
    for (Run& run : line) {
        if (keep <= 0) {
            break;
        }
        run.text.truncate(keep);
        keep -= run.text.size();
        cut.push_back(std::move(run));
    }
    if (cut.empty()) {
        cut.push_back({ellipsis, line.empty() ? std::nullopt : line.front().colour});
    } else {
        cut.back().text += ellipsis;
    }
    return cut;
}

QString HtmlOf(const std::vector<Line>& lines) {
    QStringList html;
    for (const Line& line : lines) {
        QString out;
        for (const Run& run : line) {
            out += run.colour ? "<span style=\"color:" + run.colour->name().toUpper() + "\">" +
                                    run.text.toHtmlEscaped() + "</span>"
                              : run.text.toHtmlEscaped();
        }
        html << out;
    }
    return html.join("<br>");
}

// Keeps the status label's lines within its width: cut again whenever the label is resized.
class StatusLineFitter final : public QObject {
public:
    explicit StatusLineFitter(QLabel* label) : QObject(label), _label(label) {
        label->installEventFilter(this);
    }

    void SetText(const QString& html) {
        _html = html;
        _lines = LinesOf(html);
        QStringList whole;
        for (const Line& line : _lines) {
            whole << PlainOf(line);
        }
        _label->setProperty(StatusbarController::WholeTextProperty, whole.join('\n'));
        if (TooltipTrigger* tip = TooltipTrigger::Of(_label)) {
            tip->text = whole.join('\n').toStdString();
        }
        Fit();
    }

    void Clear() {
        _lines.clear();
        _html.clear();
        _label->setProperty(StatusbarController::WholeTextProperty, QString());
        _label->clear();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _label && event->type() == QEvent::Resize && !_lines.empty()) {
            Fit();
        }
        return false;
    }

private:
    void Fit() {
        const int width = std::max(
            0, _label->contentsRect().width() - 2 * _label->margin() - std::max(0, _label->indent()));
        std::vector<Line> shown;
        bool cut = false;
        for (const Line& line : _lines) {
            shown.push_back(Elided(line, _label->fontMetrics(), width));
            cut = cut || PlainOf(shown.back()) != PlainOf(line);
        }
        // Lines that all fit show as they came.
        const QString html = cut ? HtmlOf(shown) : _html;
        if (html != _label->text()) {
            _label->setText(html);
        }
    }

    QLabel* _label;
    QString _html;
    std::vector<Line> _lines;
};

}  // namespace

StatusbarController::StatusbarController(QWidget* baseContainer, QLabel* text)
    : BaseContainer(baseContainer), Text(text) {
    Text->setTextFormat(Qt::RichText);
    new TooltipTrigger(Text);
    _fitter = new StatusLineFitter(Text);
}

void StatusbarController::Start() {
    auto wait = [](StatusbarController* self, core::OwnerToken owner) -> core::Routine {
        while (!TabButtonController::IsInitialised()) {
            co_yield nullptr;
        }
        if (owner.expired()) {
            co_return;
        }
        if (auto* fitter = static_cast<StatusLineFitter*>(self->_fitter.data())) {
            fitter->Clear();
        }
        self->BaseContainer->hide();
        self->_token = Statusbar::StatusMessageChanged().Subscribe(
            [self](const std::vector<std::string>& texts) { self->Show(texts); });
        self->_subscribed = true;
        self->Show(Statusbar::GetMessages(true));
    };
    core::ExecutionController::StartRoutine(wait(this, lifetimeToken()));
}

void StatusbarController::OnDestroy() {
    if (BaseContainer) {
        BaseContainer->hide();
    }
    if (_subscribed) {
        Statusbar::StatusMessageChanged().Unsubscribe(_token);
        _subscribed = false;
    }
}

void StatusbarController::Show(const std::vector<std::string>& texts) {
    if (!BaseContainer || !Text) {
        return;
    }
    try {
        auto* fitter = static_cast<StatusLineFitter*>(_fitter.data());
        if (texts.empty()) {
            fitter->Clear();
            BaseContainer->hide();
            return;
        }
        std::string html;
        for (const std::string& line : texts) {
            if (!html.empty()) {
                html += "<br>";
            }
            html += RichTextToHtml(line);
        }
        BaseContainer->show();
        fitter->SetText(QString::fromStdString(html));
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("The status bar could not show its messages: ") + error.what());
    }
}

}  // namespace qzr::shell
