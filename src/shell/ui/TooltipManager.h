#pragma once

// Tooltips: the one tooltip box of the program, shown beside the pointer until the pointer moves, and
// the triggers on controls that hold their texts.

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "engine/scene/Ref.h"
#include "shell/ui/WidgetComponent.h"

class QLabel;

namespace qzr::shell {

class TooltipView : public WidgetComponent {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/Tooltip";

    TooltipView();

    QLabel* tooltipText = nullptr;
    QWidget* ImageRect = nullptr;
    // Right of and below the pointer, in screen pixels (y up).
    QPoint Offset{3, -20};

    // The pointer on the screen canvas, in Qt's coordinates (the manager's).
    std::function<QPoint()> PointerPosition;

    void ShowAt(const std::string& text, QPoint canvasPosition);
    void Hide();
    bool Shown() const;

protected:
    void Update() override;

private:
    QPoint _startPosition;
};

class TooltipManager {
public:
    // `pointer` tells where the pointer is on the screen canvas, in Qt's coordinates; by default the
    // mouse cursor's place.
    explicit TooltipManager(std::function<QPoint()> pointer = {});

    QPoint PointerPosition() const { return _pointer(); }
    // `pos` in screen pixels with the origin at the bottom left.
    void Show(const std::string& text, QPoint pos);
    void Hide();
    TooltipView* View() const { return _view.Get(); }

private:
    std::function<QPoint()> _pointer;
    engine::Ref<TooltipView> _view;
};

// The tooltip of a control: resting the pointer on it for half a second shows the text; leaving it or
// releasing the pointer hides it. TranslatedText, when it names a term (not blank, not "-"), wins.
class TooltipTrigger : public QObject {
    Q_OBJECT

public:
    explicit TooltipTrigger(QWidget* control, std::string text = {});

    std::string text;
    std::string TranslatedText;

    // The trigger of a control, or null.
    static TooltipTrigger* Of(const QWidget* control);
    std::string ShownText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartWaiting();
    void StopWaiting();

    QPointer<QWidget> _control;
    double _waitTime = 0.5;
    core::RoutineHandle _waiting;
    bool _isWaiting = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Keeps a trigger's text in the current language.
class TooltipTranslate : public QObject {
    Q_OBJECT

public:
    TooltipTranslate(TooltipTrigger* trigger, std::string localizationKey);
    ~TooltipTranslate() override;

    std::string LocalizationKey;
    void TranslateTooltip();
    void OnLanguageChanged() { TranslateTooltip(); }

private:
    QPointer<TooltipTrigger> _trigger;
    std::uint64_t _token = 0;
};

}  // namespace qzr::shell
