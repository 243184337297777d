// StartAnimation as the hover loop calls it: 34 times a tick (3 group
// animations on the main window, one on each of 31 buttons), almost always
// with the names already current. Reports the time per call, the heap
// allocations and the paints that such ticks cause, and beside it the bare
// cost of one hash lookup and one string comparison.
#include "skin/skin.h"
#include <QApplication>
#include <QElapsedTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

namespace {
std::atomic<long> allocations{0};
}

void *operator new(std::size_t n) {
    ++allocations;
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

class PaintCounter : public QObject {
public:
    long paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest)
            ++paints;
        return false;
    }
};

struct MainWindow {
    skin::Skin skin;
    forms::Form main{QSize(704, 511)};
    std::vector<forms::CommandButton *> buttons;
    const QString group[3] = {QStringLiteral("RL"), QStringLiteral("TL"), QStringLiteral("DL")};
    const QString left = QStringLiteral("Left");

    MainWindow() {
        const QRect frames[3] = {{336, 45, 121, 280}, {464, 45, 225, 280}, {336, 320, 353, 134}};
        const int counts[3] = {9, 15, 7};
        for (int g = 0; g < 3; ++g) {
            auto *f = new forms::Frame(main.client());
            f->setGeometry(frames[g]);
            for (int i = 0; i < counts[g]; ++i) {
                auto *b = new forms::CommandButton(f);
                b->setGeometry(16 + 96 * (i / 8), 32 + 24 * (i % 8), 90, 25);
                buttons.push_back(b);
            }
        }
        skin.LoadSkin(QStringLiteral(TOLMEK_SKIN_FILE));
        skin.ApplySkin(&main);
        skin.ApplySkinByName(&main, QStringLiteral("MainForm"));
        main.show();
        tick();
        // Let the first starts run out, as they do within half a second.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 700)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    void tick() {
        for (const QString &name : group)
            skin.StartAnimation(&main, name);
        for (forms::CommandButton *b : buttons)
            skin.StartAnimation(b, left);
    }
};

MainWindow &window() {
    static MainWindow w;
    return w;
}

void BM_UnchangedTick(benchmark::State &state) {
    MainWindow &w = window();
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    const long before = allocations;
    for (auto _ : state)
        w.tick();
    const long allocated = allocations - before;
    QCoreApplication::processEvents(); // whatever the ticks asked to repaint
    qApp->removeEventFilter(&counter);
    state.SetItemsProcessed(state.iterations() * 34);
    state.counters["calls/tick"] = 34;
    state.counters["allocs"] = double(allocated);
    state.counters["paints"] = double(counter.paints);
}
BENCHMARK(BM_UnchangedTick);

// A name the object does not define: the same lookup, then the object's own table.
void BM_UndefinedName(benchmark::State &state) {
    MainWindow &w = window();
    const QString right = QStringLiteral("Right");
    const long before = allocations;
    for (auto _ : state)
        w.skin.StartAnimation(&w.main, right);
    state.counters["allocs"] = double(allocations - before);
}
BENCHMARK(BM_UndefinedName);

// What the unchanged path should cost: one pointer-keyed lookup and one comparison.
void BM_BaselineLookupAndCompare(benchmark::State &state) {
    MainWindow &w = window();
    std::unordered_map<const void *, QString> current;
    for (forms::CommandButton *b : w.buttons)
        current[b] = w.left;
    for (auto _ : state)
        for (forms::CommandButton *b : w.buttons) {
            const auto it = current.find(b);
            benchmark::DoNotOptimize(it->second == w.left);
        }
    state.SetItemsProcessed(state.iterations() * qint64(w.buttons.size()));
}
BENCHMARK(BM_BaselineLookupAndCompare);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
