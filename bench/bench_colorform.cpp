// The main window's work per user input, on the offscreen platform:
//
//   BM_ScrollBarStep         one arrow key on a focused scroll bar: the new
//                            color, the preview and the nested refresh of the
//                            hex field, the decimal fields and the bars.
//   BM_ScrollBarStepPainted  the same, then the window painted as the event
//                            loop would paint it.
//   BM_HexKeystroke          the keystroke that completes six hex digits: the
//                            color and the refresh of every other view.
//   BM_SlotLoad              "Load slot as current" from the slot menu.
//   BM_Close/N               the close handler's save of the settings with N
//                            of the nine values changed since the last save
//                            (wall time: the save waits for the disk).

#include "BenchSupport.h"
#include "color/ColorUtils.h"
#include "controls/PopupMenu.h"
#include "forms/ColorFormUnit.h"
#include "platform/ErrorBox.h"

#include <QDir>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// One window for all benchmarks, shown and active as after the start. It is
// never freed: it must not outlive the application object at exit.
TColorForm* Form() {
    static TColorForm* form = nullptr;
    if (!form) {
        form = new TColorForm;
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form);
        QCoreApplication::processEvents();
    }
    return form;
}

void Key(QWidget* target, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

void BM_ScrollBarStep(benchmark::State& state) {
    TColorForm* f = Form();
    f->GScrollBar->setFocus(Qt::TabFocusReason);
    f->GScrollBar->setPosition(128);
    bool right = true;
    for (auto _ : state) {
        Key(f->GScrollBar, right ? Qt::Key_Right : Qt::Key_Left);
        right = !right;
    }
    if (f->ColorPanel->Color() !=
        RgbColor(f->RScrollBar->Position(), f->GScrollBar->Position(), f->BScrollBar->Position()))
        state.SkipWithError("the preview does not follow the bar");
    QCoreApplication::processEvents();
}
BENCHMARK(BM_ScrollBarStep);

void BM_ScrollBarStepPainted(benchmark::State& state) {
    TColorForm* f = Form();
    f->GScrollBar->setFocus(Qt::TabFocusReason);
    f->GScrollBar->setPosition(128);
    QCoreApplication::processEvents();
    bool right = true;
    for (auto _ : state) {
        Key(f->GScrollBar, right ? Qt::Key_Right : Qt::Key_Left);
        right = !right;
        QCoreApplication::sendPostedEvents(); // the pending paint
        f->repaint();
    }
}
BENCHMARK(BM_ScrollBarStepPainted);

void BM_HexKeystroke(benchmark::State& state) {
    TColorForm* f = Form();
    f->HEXEdit->setFocus(Qt::TabFocusReason);
    f->HEXEdit->setText(QStringLiteral("12345"));
    f->HEXEdit->end(false);
    bool six = true;
    for (auto _ : state) {
        // The five digits that go before are typed untimed.
        Key(f->HEXEdit, six ? Qt::Key_6 : Qt::Key_7,
            six ? QStringLiteral("6") : QStringLiteral("7"));
        state.PauseTiming();
        Key(f->HEXEdit, Qt::Key_Backspace);
        six = !six;
        state.ResumeTiming();
    }
    if (f->ColorPanel->Color() != RgbColor(0x12, 0x34, six ? 0x57 : 0x56))
        state.SkipWithError("the keystroke did not set the color");
    QCoreApplication::processEvents();
}
BENCHMARK(BM_HexKeystroke);

void BM_SlotLoad(benchmark::State& state) {
    TColorForm* f = Form();
    f->CloseButton->setFocus(Qt::TabFocusReason);
    f->SlotPanel(2)->setColor(RgbColor(0x12, 0x9A, 0x07));
    f->SlotPanel(3)->setColor(RgbColor(0xF0, 0x10, 0x80));
    int slot = 2;
    for (auto _ : state) {
        f->PopupMenu->setTag(slot);
        f->Loadslotascurrent->trigger();
        slot = 5 - slot;
    }
    if (f->ColorPanel->Color() != f->SlotPanel(5 - slot)->Color())
        state.SkipWithError("the slot did not load");
    QCoreApplication::processEvents();
}
BENCHMARK(BM_SlotLoad);

void BM_Close(benchmark::State& state) {
    // The settings go to a folder below the working directory rather than the
    // system's temporary folder, which may live in memory where flushing to
    // disk costs nothing.
    QTemporaryDir config(QDir::currentPath() + QStringLiteral("/bench-config-XXXXXX"));
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QString error;
    const ErrorBoxHook savedHook =
        SetErrorBoxHook([&error](const QString&, const QString& text) { error = text; });
    const auto restoreHook = qScopeGuard([&savedHook] { SetErrorBoxHook(savedHook); });
    TColorForm* f = Form();
    f->FormClose(f); // the first save creates the file
    const int changed = int(state.range(0));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int n = 1; n <= qMin(changed, 7); ++n)
            f->SlotPanel(n)->setColor(RgbColor(round & 0xFF, n, 0));
        if (changed > 7)
            f->move(100 + (round & 1), 100 + (round & 1));
        state.ResumeTiming();
        if (!f->FormClose(f))
            break;
    }
    if (!error.isEmpty())
        state.SkipWithError(qPrintable(error));
    qputenv("XDG_CONFIG_HOME", savedConfig);
}
BENCHMARK(BM_Close)->Arg(0)->Arg(1)->Arg(9)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

KROMLO_BENCHMARK_MAIN()
