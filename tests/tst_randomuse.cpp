// Long seeded random use of the main window: 10,000 user actions (drags,
// clicks, wheel turns, keys, typing sense and nonsense, Tab and Shift+Tab, slot saves and
// loads through the slot menu and double clicks, the color dialog with OK and
// Cancel), and after every one of them the views agree with the preview by
// the window's rules (see ViewsInStep: the field being typed in, an
// unfinished hex entry and a decimal field left unapplied may differ, nothing
// else); the preview is a plain RGB color; nothing reaches the error box and
// no exception escapes.
//
// A failure names its seed and step. KROMLO_SEED=<number> replays a seed.

#include "FormDriver.h"
#include "TestSupport.h"
#include "controls/PopupMenu.h"
#include "forms/ColorDialog.h"
#include "platform/ErrorBox.h"

#include <QColorDialog>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>
#include <deque>
#include <exception>

namespace {

constexpr int kSteps = 10000;
constexpr quint32 kDefaultSeed = 20261215u;

// Plays the user at the color dialog: picks a color, maybe defines a custom
// color, then OK or Cancel. The dialog runs inside the button's handler; the
// script runs as soon as its modal loop does.
class DialogUser {
public:
    explicit DialogUser(QRandomGenerator& rng)
        : rng_(rng), hook_(TColorDialog::SetOpenHookForTesting, [this](QColorDialog* dialog) {
              ++opened;
              QTimer::singleShot(0, dialog, [this, dialog] { Act(dialog); });
          }) {}

    int opened = 0;
    int accepted = 0;

private:
    void Act(QColorDialog* dialog) {
        if (rng_.bounded(4) != 0)
            dialog->setCurrentColor(QColor::fromRgb(QRgb(rng_.bounded(0x1000000))));
        if (rng_.bounded(2) == 0)
            QColorDialog::setCustomColor(rng_.bounded(16),
                                         QColor::fromRgb(QRgb(rng_.bounded(0x1000000))));
        if (rng_.bounded(3) != 0) {
            ++accepted;
            dialog->accept();
        } else {
            dialog->reject();
        }
    }

    QRandomGenerator& rng_;
    HookGuard hook_;
};

} // namespace

class TestRandomUse : public QObject {
    Q_OBJECT
private slots:
    void viewsStayInStep();

private:
    QString Disagreement() { return views_->Check(); }
    void Act();

    // Actions, each one user gesture.
    void Drag();
    void Click();
    void Key();
    void Wheel();
    void Type();
    void TypeWhole();
    void SlotMenu();
    void SlotDoubleClick();
    void Dialog();

    QRandomGenerator rng_;
    FormDriver* d_ = nullptr;
    TColorForm* f_ = nullptr;
    ViewsInStep* views_ = nullptr;
    std::deque<QString> recent_; // the last few actions, for a failure message
    QString problem_;            // what went wrong inside the last action
    int slotLoads_ = 0;
    int slotSaves_ = 0;
};

void TestRandomUse::Drag() {
    TScrollBar* bars[] = {f_->RScrollBar, f_->GScrollBar, f_->BScrollBar};
    TScrollBar* bar = bars[rng_.bounded(3)];
    QWindow* window = f_->windowHandle();
    QPoint at = d_->thumbRect(bar).center();
    recent_.push_back(QStringLiteral("drag %1 from %2").arg(bar->objectName()).arg(bar->value()));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
    const int moves = 1 + rng_.bounded(6);
    for (int i = 0; i < moves; ++i) {
        at.rx() += rng_.bounded(-25, 26);
        QTest::mouseMove(window, at);
        // The preview and every view follow the thumb as it moves.
        const QString bad = Disagreement();
        if (!bad.isEmpty()) {
            problem_ = QStringLiteral("during the drag: ") + bad;
            return;
        }
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
}

void TestRandomUse::Click() {
    // Everything a click may land on but the Help, Close and Screencolor
    // buttons and the web link; the color dialog button has its own action.
    QWidget* targets[] = {f_->HEXEdit,          f_->R_Edit,           f_->G_Edit,
                          f_->B_Edit,           f_->RScrollBar,       f_->GScrollBar,
                          f_->BScrollBar,       f_->ColorPanel,       f_->SAvedColor1Panel,
                          f_->SAvedColor4Panel, f_->SAvedColor7Panel, f_->SettingsGroupBox,
                          f_->RLabel,           f_->HEXLabel};
    QWidget* w = targets[rng_.bounded(int(std::size(targets)))];
    const QPoint at(rng_.bounded(w->width()), rng_.bounded(w->height()));
    recent_.push_back(
        QStringLiteral("click %1 at %2,%3").arg(w->objectName()).arg(at.x()).arg(at.y()));
    d_->click(w, Qt::LeftButton, at);
}

void TestRandomUse::Key() {
    struct KeyChoice {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    static const KeyChoice keys[] = {
        {Qt::Key_Tab, Qt::NoModifier},        {Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Backtab, Qt::ShiftModifier},
        {Qt::Key_Left, Qt::NoModifier},       {Qt::Key_Right, Qt::NoModifier},
        {Qt::Key_Up, Qt::NoModifier},         {Qt::Key_Down, Qt::NoModifier},
        {Qt::Key_PageUp, Qt::NoModifier},     {Qt::Key_PageDown, Qt::NoModifier},
        {Qt::Key_Home, Qt::NoModifier},       {Qt::Key_End, Qt::NoModifier},
        {Qt::Key_Backspace, Qt::NoModifier},  {Qt::Key_Delete, Qt::NoModifier},
        {Qt::Key_A, Qt::ControlModifier},     {Qt::Key_E, Qt::AltModifier}, // S&ettings: hex field
        {Qt::Key_O, Qt::AltModifier}, // C&olor slots: the first slot
        {Qt::Key_R, Qt::AltModifier}, // &R: a bare label, nothing happens
    };
    KeyChoice k = keys[rng_.bounded(int(std::size(keys)))];
    // Enter and Esc only where the numeric field takes them as typed
    // characters; elsewhere they would press a button or close the window.
    if (qobject_cast<TCurrencyEdit*>(f_->focusWidget()) && rng_.bounded(6) == 0)
        k = {rng_.bounded(2) ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier};
    recent_.push_back(QStringLiteral("key %1 mods %2 in %3")
                          .arg(QKeySequence(k.key).toString())
                          .arg(int(k.mods))
                          .arg(f_->focusWidget() ? f_->focusWidget()->objectName() : "none"));
    d_->key(k.key, k.mods);
}

void TestRandomUse::Wheel() {
    // Mostly over a bar, which the wheel moves; also over the fields, where
    // it must change nothing of the color.
    QWidget* targets[] = {f_->RScrollBar, f_->GScrollBar, f_->BScrollBar, f_->RScrollBar,
                          f_->GScrollBar, f_->BScrollBar, f_->R_Edit,     f_->HEXEdit};
    QWidget* w = targets[rng_.bounded(int(std::size(targets)))];
    int notches = rng_.bounded(-3, 3);
    if (notches >= 0)
        ++notches; // never 0
    recent_.push_back(QStringLiteral("wheel %1 over %2").arg(notches).arg(w->objectName()));
    d_->wheel(w, notches);
}

void TestRandomUse::Type() {
    // Digits, hex letters of both cases and characters no field takes. No
    // space: it would press a focused button.
    static const QString chars = QStringLiteral("0123456789abcdefABCDEF0123456789-.xg(+,");
    if (qobject_cast<QAbstractButton*>(f_->focusWidget())) {
        Key();
        return;
    }
    const QString c = chars.mid(rng_.bounded(int(chars.size())), 1);
    recent_.push_back(QStringLiteral("type '%1' in %2")
                          .arg(c, f_->focusWidget() ? f_->focusWidget()->objectName() : "none"));
    d_->type(c);
}

void TestRandomUse::TypeWhole() {
    // A whole entry, as a user replaces a value: select all, then type.
    QWidget* fields[] = {f_->HEXEdit, f_->R_Edit, f_->G_Edit, f_->B_Edit};
    QWidget* field = fields[rng_.bounded(4)];
    d_->click(field);
    QString text;
    if (field == f_->HEXEdit) {
        d_->key(Qt::Key_Home);
        d_->key(Qt::Key_End, Qt::ShiftModifier);
        text = QString::number(rng_.bounded(0x1000000), 16).rightJustified(6, QLatin1Char('0'));
        if (rng_.bounded(2))
            text = text.toUpper();
        if (rng_.bounded(5) == 0)
            text.chop(1); // not complete
    } else {
        // The numeric field takes no Ctrl+A and may hold several lines.
        d_->key(Qt::Key_Home, Qt::ControlModifier);
        d_->key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        text = QString::number(rng_.bounded(-20, 300));
    }
    recent_.push_back(QStringLiteral("type whole '%1' in %2").arg(text, field->objectName()));
    d_->type(text);
}

void TestRandomUse::SlotMenu() {
    const int n = 1 + rng_.bounded(7);
    TPanel* slot = f_->SlotPanel(n);
    const bool save = rng_.bounded(2) == 0;
    recent_.push_back(QStringLiteral("%1 slot %2 by the menu").arg(save ? "save" : "load").arg(n));
    d_->rightClick(slot);
    if (!f_->PopupMenu->isVisible() || f_->PopupMenu->Tag() != n) {
        problem_ = QStringLiteral("the slot menu did not open for the slot");
        return;
    }
    const TColor before = f_->ColorPanel->Color();
    QTest::keyClick(f_->PopupMenu, save ? Qt::Key_S : Qt::Key_L);
    if (!QTest::qWaitFor([this] { return !f_->PopupMenu->isVisible(); }, 2000)) {
        problem_ = QStringLiteral("the slot menu stayed open");
        return;
    }
    if (save) {
        ++slotSaves_;
        if (slot->Color() != before)
            problem_ = QStringLiteral("the slot did not take the color");
    } else {
        ++slotLoads_;
        if (f_->ColorPanel->Color() != slot->Color())
            problem_ = QStringLiteral("the slot's color did not load");
    }
}

void TestRandomUse::SlotDoubleClick() {
    const int n = 1 + rng_.bounded(7);
    TPanel* slot = f_->SlotPanel(n);
    // Sometimes a color no save of this run made, as a slot loaded from the
    // settings would hold.
    if (rng_.bounded(2) == 0)
        slot->setColor(TColor(rng_.bounded(0x1000000)));
    recent_.push_back(
        QStringLiteral("double-click slot %1 (%2)").arg(n).arg(ColorToHexText(slot->Color())));
    d_->doubleClick(slot);
    ++slotLoads_;
    if (f_->ColorPanel->Color() != slot->Color())
        problem_ = QStringLiteral("the slot's color did not load");
}

void TestRandomUse::Dialog() {
    const bool accelerator = rng_.bounded(2) == 0;
    recent_.push_back(accelerator ? QStringLiteral("color dialog by Alt+D")
                                  : QStringLiteral("color dialog by a click"));
    if (accelerator)
        d_->key(Qt::Key_D, Qt::AltModifier);
    else
        d_->click(f_->ColorDialogButton);
}

void TestRandomUse::Act() {
    const int roll = rng_.bounded(1000);
    if (roll < 120)
        Drag();
    else if (roll < 300)
        Click();
    else if (roll < 520)
        Key();
    else if (roll < 560)
        Wheel();
    else if (roll < 800)
        Type();
    else if (roll < 880)
        TypeWhole();
    else if (roll < 940)
        SlotMenu();
    else if (roll < 990)
        SlotDoubleClick();
    else
        Dialog();
}

void TestRandomUse::viewsStayInStep() {
    bool seedSet = false;
    const quint32 seed = quint32(qEnvironmentVariableIntValue("KROMLO_SEED", &seedSet));
    const quint32 used = seedSet ? seed : kDefaultSeed;
    qInfo("seed %u (KROMLO_SEED=%u replays it)", used, used);
    rng_.seed(used);

    FormDriver driver;
    d_ = &driver;
    f_ = driver.form();
    ViewsInStep views(driver);
    views_ = &views;
    ErrorBoxRecorder errors;
    DialogUser dialogUser(rng_);

    for (int step = 0; step < kSteps; ++step) {
        const auto where = [&] {
            QString history;
            for (const QString& a : recent_)
                history += QStringLiteral("\n    ") + a;
            return QStringLiteral("seed %1 step %2, last actions:%3\n  ")
                .arg(used)
                .arg(step)
                .arg(history);
        };
        try {
            Act();
        } catch (const std::exception& e) {
            QFAIL(
                qPrintable(where() + QStringLiteral("exception: ") + QString::fromUtf8(e.what())));
        } catch (...) {
            QFAIL(qPrintable(where() + QStringLiteral("unknown exception")));
        }
        QVERIFY2(problem_.isEmpty(), qPrintable(where() + problem_));
        while (recent_.size() > 8)
            recent_.pop_front();
        QVERIFY2(f_->isVisible(), qPrintable(where() + QStringLiteral("the window closed")));
        QVERIFY2(errors.messages.isEmpty(),
                 qPrintable(where() + QStringLiteral("error box: ") + errors.messages.join('\n')));
        const QString bad = Disagreement();
        QVERIFY2(bad.isEmpty(), qPrintable(where() + bad));
    }
    qInfo("%d steps: %d slot saves, %d slot loads, color dialog %d times, %d with OK", kSteps,
          slotSaves_, slotLoads_, dialogUser.opened, dialogUser.accepted);
    // The run must have used every way in, or it proves little.
    QVERIFY(slotSaves_ > 0);
    QVERIFY(slotLoads_ > 0);
    QVERIFY(dialogUser.accepted > 0);
    QVERIFY(dialogUser.opened > dialogUser.accepted);
}

int main(int argc, char** argv) {
    // The program's own application object: an exception escaping a handler
    // lands in the error box, which the test records.
    TApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestRandomUse test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_randomuse.moc"
