// Redrawing the animation editor's timeline: 1 000 attribute rows of 100 keys each (ms). The editor's
// rows are drawn with their bars and diamond keys as the timeline view draws them; the baseline paints
// the same rectangles and diamonds from plain arrays straight with QPainter. Reframing the window
// (every row's keys and bars made again from its elements' texts) is measured beside them. Runs on Qt's
// offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenApplication.h"
#include "tools/animation/AnimatableItem.h"
#include "tools/animation/AnimationEditorController.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/ui/AnimationEditorPanel.h"

namespace {

using namespace qzr;
using namespace qzr::tools::animation;

// With kKeys this gives 100 000 diamonds a redraw, and with kRowHeight and kWidth a canvas of 1000
// x 10 000 pixels that the stacked rows fill from top to bottom.
constexpr int kRows = 1000;
constexpr int kKeys = 100;
constexpr int kRowHeight = 10;
constexpr int kWidth = 1000;

// Each benchmark calls this before it touches Shared() or Canvas(), so the application exists
// before any editor object or painter is made.
QApplication& App() {
    return bench::OffscreenApplication("bench_animationtimeline");
}

// Answers every lookup with nothing and drops colours, so the manager has an object target to work
// with but no drawing object behind it.
class NoObjects final : public IObjectColorTarget {
public:
    std::optional<std::int64_t> Find(const core::Guid&) const override { return std::nullopt; }
    void SetFillColor(std::int64_t, const std::optional<math::types::Color32>&) override {}
};

// Holds no items: lookups give null and the selection is empty. The one item is passed to the
// editor directly by Timeline instead of being found through the scene.
class OneItemScene final : public IAnimationScene {
public:
    core::Guid SketchIdentifier() const override { return sketch; }
    std::string SketchDisplayName() const override { return "Bench"; }
    std::vector<IAnimatableItem*> Selection() const override { return {}; }
    void Select(const std::vector<IAnimatableItem*>&) override {}
    IAnimatableItem* FindItem(const core::Guid&) const override { return nullptr; }
    IAnimatableItem* CreateCameraItem() override { return nullptr; }
    void DeleteItem(IAnimatableItem*) override {}
    std::array<double, 6> MainCameraPlace() const override { return {}; }
    // Made once per scene, so SketchIdentifier gives the same value on every call.
    core::Guid sketch = core::Guid::NewGuid();
};

// 1 000 rows of one item, each with one element of 100 timed values over 0..100 s.
struct Timeline {
    Timeline() : manager(std::make_shared<AnimationPersistenceManager>(std::make_shared<NoObjects>())) {
        std::string values;
        std::string keyTimes;
        // Builds texts shared by all elements: values run "0;1;...;6;0;..." and key times from
        // "0.000000" through "0.010101" (1/99) to "1.000000". Dividing by kKeys - 1 puts the last
        // key exactly at 1.
        for (int k = 0; k < kKeys; ++k) {
            values += (k > 0 ? ";" : "") + std::to_string(k % 7);
            keyTimes += (k > 0 ? ";" : "") + std::to_string(static_cast<double>(k) / (kKeys - 1));
        }
        // The names differ by their number, so the item ends up with 1000 separate attributes.
        // They must all be set before the next loop, which walks them to make one row each.
        for (int i = 0; i < kRows; ++i) {
            item.Attributes().Set("Value " + std::to_string(i), std::string("1"));
        }
        for (const auto& [key, provider] : item.Attributes().Attributes()) {
            AnimationParameter* row = editor.AddParameter(item, provider, false, false, false);
            // The element is filled in completely before it is moved into the row's list; after
            // the move this pointer is empty.
            auto element = std::make_unique<Animate>();
            element->AttributeName = key;
            element->SetBegin(core::TimeSpan());
            element->SetDuration(core::TimeSpan::FromSeconds(100));
            element->Values = values;
            element->KeyTimes = keyTimes;
            element->RepeatCount = "0";
            row->Animations()->Append(std::move(element));
        }
        // Runs after every element has been appended, because keys and bars are made from the
        // elements' texts. The window of 0 to 100 s matches the elements' duration.
        editor.Timeline().ReframeTimeline(core::TimeSpan(), core::TimeSpan::FromSeconds(100));
        int top = 0;
        for (const ItemTree* node : editor.Data()) {
            // Nodes without an entry and summary rows are left out. The top advances only for a
            // kept row, so there are no gaps: the third kept row gets QRect(0, 20, 1000, 10).
            if (node->Entry != nullptr && !node->Entry->isSummary) {
                rows.push_back({node->Entry, QRect(0, top, kWidth, kRowHeight)});
                top += kRowHeight;
            }
        }
    }
    std::shared_ptr<AnimationPersistenceManager> manager;
    OneItemScene scene;
    // Built from the manager and the scene, so both must stay declared above it: members are
    // constructed in that order and destroyed in reverse.
    AnimationEditorController editor{*manager, scene};
    AnimatableItem item{core::Guid::NewGuid(), "Pump"};
    std::vector<tools::TimelineRowGeometry> rows;
};

Timeline& Shared() {
    // Built on first use and never deleted, so none of its destructors run during program exit.
    // The benchmarks share it, and a window set by one is seen by the next.
    static auto* timeline = new Timeline();
    return *timeline;
}

QImage& Canvas() {
    // The pixels start out uninitialised; each redraw fills the whole image with white before
    // drawing.
    static QImage image(kWidth, kRows * kRowHeight, QImage::Format_RGB32);
    return image;
}

void BM_EditorTimelineRedraw(benchmark::State& state) {
    App();
    Timeline& timeline = Shared();
    // Counted from the rows actually collected rather than from kRows * kKeys, so the counters
    // report what is really drawn.
    std::size_t keys = 0;
    for (const auto& row : timeline.rows) {
        keys += row.Entry->Keyframes.size();
    }
    for (auto _ : state) {
        // The painter lives for one iteration and ends its painting there, since an image can have
        // only one active painter at a time.
        QPainter painter(&Canvas());
        painter.fillRect(Canvas().rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing, true);
        tools::PaintTimelineRows(painter, timeline.rows);
    }
    state.counters["rows"] = static_cast<double>(timeline.rows.size());
    state.counters["keys"] = static_cast<double>(keys);
}

// The same bars and diamonds from plain arrays.
void BM_BaselineRedraw(benchmark::State& state) {
    App();
    struct Row {
        QRect bar;
        std::vector<QPoint> keys;
    };
    std::vector<Row> rows;
    for (const auto& drawn : Shared().rows) {
        Row row;
        // For a row at top 0 and 10 pixels high the integer centre is 4, so the bar covers y 1 to
        // 7 (both corners belong to the rectangle) and a diamond spans -1 to 9.
        const int middle = drawn.Rect.center().y();
        row.bar = QRect(QPoint(0, middle - 3), QPoint(kWidth, middle + 3));
        for (const auto& keyframe : drawn.Entry->Keyframes) {
            // Position is taken as a fraction of the width and cut to a whole pixel: 0.50505 gives
            // x 505.
            row.keys.emplace_back(static_cast<int>(keyframe->Position * kWidth), middle);
        }
        rows.push_back(std::move(row));
    }
    for (auto _ : state) {
        QPainter painter(&Canvas());
        painter.fillRect(Canvas().rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const auto& row : rows) {
            painter.fillRect(row.bar, QColor(120, 150, 200));
            // Without a pen drawPath only fills the diamond; otherwise it would also stroke its
            // outline.
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(40, 40, 40));
            for (const QPoint& c : row.keys) {
                QPainterPath diamond;
                diamond.moveTo(c.x(), c.y() - 5);
                diamond.lineTo(c.x() + 5, c.y());
                diamond.lineTo(c.x(), c.y() + 5);
                diamond.lineTo(c.x() - 5, c.y());
                diamond.closeSubpath();
                painter.drawPath(diamond);
            }
        }
    }
}

// The window reframed: every row's keys and bars are made again from the element texts.
void BM_EditorTimelineReframe(benchmark::State& state) {
    App();
    Timeline& timeline = Shared();
    bool wide = false;
    for (auto _ : state) {
        // Alternates 120 s and 100 s, so successive iterations never ask for the same window.
        // After five iterations the shared timeline is left at 120 s.
        wide = !wide;
        timeline.editor.Timeline().ReframeTimeline(core::TimeSpan(),
                                                   core::TimeSpan::FromSeconds(wide ? 120 : 100));
    }
}

}  // namespace

// Benchmarks run in the order they are registered, so both redraws come before the reframing
// changes the shared window.
BENCHMARK(BM_EditorTimelineRedraw)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineRedraw)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorTimelineReframe)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
