// Repaint and paging of an area hex view for a small and the largest area,
// and the memory the largest area takes. Prints the ratio of the repaint
// times; the view only draws the rows on screen, so it should stay near 1.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/views/hexgridtable.h"
#include "app/views/areaview.h"

namespace {

constexpr std::int32_t kSmallArea = 1024;
constexpr std::int32_t kLargestArea = 0x1000000;

// Resident memory of this process in bytes.
long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// A view with the area it shows, which, as a base, is made before the view
// and goes after it.
struct AreaModel {
    AreaImage model;
};
struct ModelView : AreaModel, AreaView {
    ModelView() : AreaView(model) {}
};

std::unique_ptr<ModelView> shownView(std::int32_t words, int format) {
    auto view = std::make_unique<ModelView>();
    view->area().setArea(0, words, 0x3FFF);
    view->setDisplayFormat(format);
    view->resize(view->width(), 600);
    view->show();
    QApplication::processEvents();
    return view;
}

void BM_RepaintAtTheEnd(benchmark::State& state) {
    auto view = shownView(static_cast<std::int32_t>(state.range(0)), static_cast<int>(state.range(1)));
    view->scrollBar()->setValue(view->scrollBar()->maximum());
    for (auto _ : state) view->table()->repaint();
    state.counters["rows"] = view->geometry().visibleRows();
}
BENCHMARK(BM_RepaintAtTheEnd)
    ->ArgsProduct({{kSmallArea, kLargestArea}, {0, 1}})
    ->Repetitions(5)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMicrosecond);

void BM_PageUpDownAndRepaint(benchmark::State& state) {
    auto view = shownView(static_cast<std::int32_t>(state.range(0)), 0);
    view->scrollBar()->setValue(view->scrollBar()->maximum());
    view->table()->setFocus();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    bool goUp = true;
    for (auto _ : state) {
        QApplication::sendEvent(view->table(), goUp ? &up : &down);
        goUp = !goUp;
        view->table()->repaint();
    }
}
BENCHMARK(BM_PageUpDownAndRepaint)->Arg(kSmallArea)->Arg(kLargestArea)->Unit(benchmark::kMicrosecond);

// Keeps the median processor time of every repeated run: the machine is
// shared, so wall time says more about the neighbours than about the view.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> microseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                microseconds[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const long emptyProgram = residentBytes();
    long withLargestArea = 0;
    {
        auto view = shownView(kLargestArea, 1);
        view->scrollBar()->setValue(view->scrollBar()->maximum());
        view->table()->repaint();
        withLargestArea = residentBytes();
    }

    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    bool ok = true;
    for (const char* format : {"0", "1"}) {
        const std::string small = "BM_RepaintAtTheEnd/" + std::to_string(kSmallArea) + "/" + format;
        const std::string large = "BM_RepaintAtTheEnd/" + std::to_string(kLargestArea) + "/" + format;
        if (!reporter.microseconds.count(small) || !reporter.microseconds.count(large)) continue;
        const double ratio = reporter.microseconds[large] / reporter.microseconds[small];
        std::printf("repaint at the end, format %s (median CPU time): %d words %.1f us, %d words %.1f us, "
                    "ratio %.2f (limit 1.5)\n",
                    format, kLargestArea, reporter.microseconds[large], kSmallArea, reporter.microseconds[small], ratio);
        ok = ok && ratio <= 1.5;
    }
    const double megabytes = static_cast<double>(withLargestArea - emptyProgram) / (1024.0 * 1024.0);
    std::printf("resident memory: empty program %.1f MB, with a %d-word view %.1f MB, difference %.1f MB (limit 80)\n",
                static_cast<double>(emptyProgram) / (1024.0 * 1024.0), kLargestArea,
                static_cast<double>(withLargestArea) / (1024.0 * 1024.0), megabytes);
    ok = ok && megabytes <= 80.0;
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
