#include "FormDriver.h"
#include "TestSupport.h"
#include "forms/AboutFormUnit.h"
#include "forms/LicenceFormUnit.h"
#include "platform/Resources.h"

#include <QDesktopServices>
#include <QPointer>
#include <QScrollBar>
#include <QtTest>
#include <functional>

namespace {

const QString kHomePage = QStringLiteral(KROMLO_HOMEPAGE_URL_FOR_TESTS);
const QString kMailLink = QStringLiteral("mailto:") + QStringLiteral(KROMLO_MAIL_ADDRESS_FOR_TESTS);

// Stands in for the desktop's URL handler while it lives and records every
// request, in order.
class UrlSink : public QObject {
    Q_OBJECT
public:
    UrlSink() {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open");
    }
    ~UrlSink() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    }
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};

// Acts on a modal window from inside its run: `act` gets the next window to
// become modal (not the one modal now, if any), from that run's message
// loop, and is meant to end the run. A watchdog closes every modal window
// after ten seconds, so a window that does not close fails the test instead
// of hanging it.
class ModalRun {
public:
    explicit ModalRun(std::function<void(TModalForm*)> act)
        : before_(QApplication::activeModalWidget()) {
        step_.setSingleShot(true);
        QObject::connect(&step_, &QTimer::timeout, [this, act] {
            auto* form = qobject_cast<TModalForm*>(QApplication::activeModalWidget());
            if (!form || form == before_) {
                step_.start(5);
                return;
            }
            ran_ = true;
            act(form);
        });
        step_.start(0);
        watchdog_.setSingleShot(true);
        QObject::connect(&watchdog_, &QTimer::timeout, [this] {
            timedOut_ = true;
            step_.stop();
            // Closes this run's window and whatever it opened over itself.
            for (int i = 0; i < 10; ++i) {
                QWidget* w = QApplication::activeModalWidget();
                if (!w || w == before_)
                    break;
                w->close();
                w->hide();
            }
        });
        watchdog_.start(10000);
    }
    // True when the act ran inside a modal run and every run ended by itself.
    bool ok() const { return ran_ && !timedOut_; }

private:
    QPointer<QWidget> before_;
    QTimer step_;
    QTimer watchdog_;
    bool ran_ = false;
    bool timedOut_ = false;
};

// Input through the window's handle, as the desktop delivers it.
void clickOn(QWidget* w) {
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      w->mapTo(top, w->rect().center()));
}

// Press, release, then the second press that the desktop reports as a double
// click, and its release.
void doubleClickOn(QWidget* w) {
    QWidget* top = w->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       w->mapTo(top, w->rect().center()));
}

void keyTo(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(window->windowHandle(), key, mods);
}

bool HasAppIcon(const QWidget* w) {
    const QImage want = AppIcon().pixmap(32, 32).toImage();
    return !want.isNull() && w->windowIcon().pixmap(32, 32).toImage() == want;
}

// How a test opens the About box from the main window or closes a window by
// its OK button.
enum class Way { Accelerator, Click, Enter, Space };

} // namespace

Q_DECLARE_METATYPE(Way)

class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    void helpOpensAndOkFrees_data();
    void helpOpensAndOkFrees();
    void closeBoxKeepsBoxHidden();
    void windowAndButtons();
    void labels_data();
    void labels();
    void links_data();
    void links();
    void linkThatCannotOpenShowsNothing();
    void licenceFromOneAboutBox();
};

void TestAboutBox::helpOpensAndOkFrees_data() {
    QTest::addColumn<Way>("open");
    QTest::addColumn<Way>("close");
    QTest::newRow("Alt+H, Enter") << Way::Accelerator << Way::Enter;
    QTest::newRow("click, Space") << Way::Click << Way::Space;
    QTest::newRow("Alt+H, click OK") << Way::Accelerator << Way::Click;
}

void TestAboutBox::helpOpensAndOkFrees() {
    QFETCH(Way, open);
    QFETCH(Way, close);
    FormDriver d;
    TColorForm* f = d.form();
    QPointer<TAboutBox> box;
    int resultAtClose = mrNone;
    ModalRun run([&](TModalForm* form) {
        box = qobject_cast<TAboutBox*>(form);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("About Kromlo"));
        QCOMPARE(box->parentWidget(), f);
        QCOMPARE(box->focusWidget(), box->OKButton);
        if (close == Way::Enter)
            keyTo(box, Qt::Key_Return);
        else if (close == Way::Space)
            keyTo(box, Qt::Key_Space);
        else
            clickOn(box->OKButton);
        if (box)
            resultAtClose = box->ModalResult();
    });
    if (open == Way::Accelerator)
        d.key(Qt::Key_H, Qt::AltModifier);
    else
        d.click(f->HelpButton);
    QVERIFY(run.ok());
    QCOMPARE(resultAtClose, mrOk);
    QVERIFY2(!box, "the About box was not freed after OK");
    QVERIFY(f->findChildren<TAboutBox*>().isEmpty());
    // The main window takes the keyboard again.
    QCOMPARE(QApplication::activeWindow(), f);
}

void TestAboutBox::closeBoxKeepsBoxHidden() {
    QPointer<TAboutBox> first;
    {
        FormDriver d;
        TColorForm* f = d.form();
        ModalRun run([&](TModalForm* form) {
            first = qobject_cast<TAboutBox*>(form);
            QVERIFY(first);
            // There is no cancel button: Esc leaves the box open.
            keyTo(first, Qt::Key_Escape);
            QVERIFY(first->isVisible());
            QCOMPARE(first->ModalResult(), mrNone);
            first->close();
        });
        d.key(Qt::Key_H, Qt::AltModifier);
        QVERIFY(run.ok());
        QVERIFY2(first, "a box closed by its close box was freed");
        QCOMPARE(first->ModalResult(), mrCancel);
        QVERIFY(first->isHidden());
        QCOMPARE(first->parentWidget(), f);

        // The next "&Help" opens a new box; the hidden one stays as it is.
        QPointer<TAboutBox> second;
        ModalRun again([&](TModalForm* form) {
            second = qobject_cast<TAboutBox*>(form);
            QVERIFY(second);
            QVERIFY(second != first);
            QVERIFY(second->isVisible());
            QVERIFY(first->isHidden());
            keyTo(second, Qt::Key_Return);
        });
        d.key(Qt::Key_H, Qt::AltModifier);
        QVERIFY(again.ok());
        QVERIFY(!second);
        QVERIFY(first);
        QCOMPARE(f->findChildren<TAboutBox*>(), QList<TAboutBox*>{first.data()});
    }
    // The main window takes the hidden box with it.
    QVERIFY(!first);
}

void TestAboutBox::windowAndButtons() {
    FormDriver d;
    d.form()->move(0, 0);
    TAboutBox box(d.form());
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QCOMPARE(box.windowTitle(), QStringLiteral("About Kromlo"));
    // The layout's size, or wider where the face needs it (tst_layout).
    QVERIFY2(box.width() >= 297 && box.height() >= 116,
             qPrintable(QStringLiteral("%1x%2").arg(box.width()).arg(box.height())));
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QVERIFY(box.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(HasAppIcon(&box));
    // Centred on the screen (give or take the frame), not over the main window.
    const QPoint offCentre = box.geometry().center() - box.screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 6,
             qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));

    QCOMPARE(box.Panel1->pos(), QPoint(7, 7));
    QVERIFY(box.Panel1->width() >= 282 && box.Panel1->height() >= 77);
    QCOMPARE(box.Panel1->frameWidth(), 2);
    QCOMPARE(box.OKButton->text(), QStringLiteral("OK"));
    // The buttons keep their size and row; a wider face may move them right.
    QCOMPARE(box.OKButton->size(), QSize(75, 21));
    QCOMPARE(box.OKButton->y(), 90);
    QVERIFY(box.OKButton->x() >= 213);
    QVERIFY(box.OKButton->isDefault());
    QCOMPARE(box.OKButton->ModalResult(), mrOk);
    QCOMPARE(box.LicenceButton->text(), QStringLiteral("&Licence"));
    QCOMPARE(box.LicenceButton->geometry(), QRect(135, 90, 75, 21));
    // The OK button keeps its margin to the box's right edge.
    QCOMPARE(box.width() - (box.OKButton->x() + box.OKButton->width()), 297 - (213 + 75));
    QVERIFY(!box.LicenceButton->isDefault());
    QCOMPARE(box.LicenceButton->ModalResult(), 0);

    // Tab order: OK, then Licence; the labels take no focus.
    QCOMPARE(box.focusWidget(), box.OKButton);
    keyTo(&box, Qt::Key_Tab);
    QCOMPARE(box.focusWidget(), box.LicenceButton);
    keyTo(&box, Qt::Key_Tab);
    QCOMPARE(box.focusWidget(), box.OKButton);
    keyTo(&box, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(box.focusWidget(), box.LicenceButton);
}

void TestAboutBox::labels_data() {
    // Position at 96 dpi; an empty caption is the copyright line, a value of
    // the build. A link may sit further right when a wider face stands in for
    // the layout's narrow font, so that it clears its lead-in text.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("link");
    QTest::newRow("ProductName") << "ProductName"
                                 << "Kromlo - Color converter and capture v1.03" << QPoint(8, 8)
                                 << false;
    QTest::newRow("Copyright") << "Copyright" << QString() << QPoint(8, 24) << false;
    QTest::newRow("Label1") << "Label1"
                            << "Bug reports and comments to:" << QPoint(8, 40) << false;
    QTest::newRow("EmailLabel") << "EmailLabel" << QStringLiteral(KROMLO_MAIL_ADDRESS_FOR_TESTS)
                                << QPoint(152, 40) << true;
    QTest::newRow("Label2") << "Label2"
                            << "Web " << QPoint(8, 56) << false;
    QTest::newRow("Label3") << "Label3" << kHomePage << QPoint(40, 56) << true;
}

void TestAboutBox::labels() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QPoint, at);
    QFETCH(bool, link);
    FormDriver d;
    TAboutBox box(d.form());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto* label = box.Panel1->findChild<TLabel*>(name);
    QVERIFY(label);
    if (caption.isEmpty())
        QVERIFY(!label->text().isEmpty());
    else
        QCOMPARE(label->text(), caption);

    const QRect g = label->geometry();
    QCOMPARE(g.y(), at.y());
    if (link)
        QVERIFY2(g.x() >= at.x(), qPrintable(QString::number(g.x())));
    else
        QCOMPARE(g.x(), at.x());
    // The whole caption shows, inside the panel's bevel, clear of the others.
    const QFontMetrics fm(label->font());
    QVERIFY2(
        g.width() >= fm.horizontalAdvance(label->text()) && g.height() >= fm.height(),
        qPrintable(
            QStringLiteral("%1x%2 for \"%3\"").arg(g.width()).arg(g.height()).arg(label->text())));
    QVERIFY(box.Panel1->contentsRect().contains(g));
    for (const TLabel* other : box.Panel1->findChildren<TLabel*>()) {
        if (other != label)
            QVERIFY2(!other->geometry().intersects(g), qPrintable(other->objectName()));
    }

    // A link is told apart by its blue underlined font alone.
    QCOMPARE(label->font().underline(), link);
    QCOMPARE(label->palette().color(QPalette::WindowText) == QColor(Qt::blue), link);
    QCOMPARE(label->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
}

void TestAboutBox::links_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<QStringList>("perUse");
    QTest::newRow("home page, click") << "Label3" << false << QStringList{kHomePage};
    // The second press of a double click is no second click.
    QTest::newRow("home page, double click") << "Label3" << true << QStringList{kHomePage};
    QTest::newRow("mail, click") << "EmailLabel" << false << QStringList{};
    QTest::newRow("mail, double click") << "EmailLabel" << true << QStringList{kMailLink};
}

void TestAboutBox::links() {
    QFETCH(QString, name);
    QFETCH(bool, doubleClick);
    QFETCH(QStringList, perUse);
    UrlSink sink;
    ErrorBoxRecorder errors;
    FormDriver d;
    QStringList seen;
    ModalRun run([&](TModalForm* box) {
        auto* label = box->findChild<TLabel*>(name);
        QVERIFY(label);
        // Each use is its own request, as often as the user likes.
        for (int use = 0; use < 2; ++use) {
            if (doubleClick)
                doubleClickOn(label);
            else
                clickOn(label);
        }
        seen = sink.opened;
        QVERIFY(box->isVisible());
        QCOMPARE(box->focusWidget(), box->findChild<TButton*>(QStringLiteral("OKButton")));
        keyTo(box, Qt::Key_Return);
    });
    d.key(Qt::Key_H, Qt::AltModifier);
    QVERIFY(run.ok());
    QCOMPARE(seen, perUse + perUse);
    QVERIFY2(errors.messages.isEmpty(), qPrintable(errors.messages.join('\n')));
}

void TestAboutBox::linkThatCannotOpenShowsNothing() {
    // No URL handler and nothing that can open a link on this platform: each
    // request is made and fails, and the program has nothing to say about it.
    for (const QString& link : {kHomePage, kMailLink})
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("This plugin does not support "
                                                       "QPlatformServices::openUrl() for '%1'.")
                                            .arg(link)));
    ErrorBoxRecorder errors;
    FormDriver d;
    bool stillOpen = false;
    QWidgetList shown;
    ModalRun run([&](TModalForm* box) {
        clickOn(box->findChild<TLabel*>(QStringLiteral("Label3")));
        doubleClickOn(box->findChild<TLabel*>(QStringLiteral("EmailLabel")));
        QTest::qWait(50);
        stillOpen = box->isVisible() && QApplication::activeModalWidget() == box;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w != box && w != d.form())
                shown << w;
        }
        keyTo(box, Qt::Key_Return);
    });
    d.key(Qt::Key_H, Qt::AltModifier);
    QVERIFY(run.ok());
    QVERIFY(stillOpen);
    QVERIFY(shown.isEmpty());
    QVERIFY2(errors.messages.isEmpty(), qPrintable(errors.messages.join('\n')));
}

void TestAboutBox::licenceFromOneAboutBox() {
    // One About box opens the licence dialog again and again; "&OK" (click,
    // Enter, Space, Alt+O) frees it at once, its close command leaves it
    // hidden and owned by the About box until that goes.
    struct Step {
        Way open;          // Accelerator (Alt+L) or Click
        const char* close; // "OK", "Enter", "Space", "Alt+O" or "close"
    };
    const Step steps[] = {{Way::Accelerator, "OK"},
                          {Way::Click, "Enter"},
                          {Way::Accelerator, "close"},
                          {Way::Accelerator, "Space"},
                          {Way::Click, "Alt+O"}};
    UrlSink sink;
    FormDriver d;
    QPointer<TAboutBox> about;
    QPointer<TLicenceForm> kept;
    QStringList failures;
    ModalRun aboutRun([&](TModalForm* form) {
        about = qobject_cast<TAboutBox*>(form);
        QVERIFY(about);
        for (const Step& step : steps) {
            const QString tag = QStringLiteral("%1/%2: ").arg(
                step.open == Way::Click ? "click" : "Alt+L", step.close);
            QPointer<TLicenceForm> licence;
            int resultAtClose = mrNone;
            ModalRun licenceRun([&](TModalForm* lform) {
                licence = qobject_cast<TLicenceForm*>(lform);
                QVERIFY(licence);
                QCOMPARE(licence->parentWidget(), about.data());
                QCOMPARE(licence->windowTitle(), QStringLiteral("Terms of licence"));
                QCOMPARE(licence->size(), QSize(320, 306));
                QCOMPARE(licence->minimumSize(), licence->maximumSize());
                QVERIFY(!(licence->windowFlags() &
                          (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
                QVERIFY(licence->windowFlags() & Qt::CustomizeWindowHint);
                QVERIFY(HasAppIcon(licence));

                QPlainTextEdit* memo = licence->LicenceMemo;
                QCOMPARE(memo->geometry(), QRect(8, 8, 305, 265));
                QVERIFY(!memo->isEnabled());
                QVERIFY(memo->isReadOnly());
                // Greyed text on the memo's own window color.
                QCOMPARE(memo->palette().color(QPalette::Disabled, QPalette::Base),
                         memo->palette().color(QPalette::Active, QPalette::Base));
                const QString terms = memo->toPlainText();
                QVERIFY(terms.contains(QStringLiteral("warrant"), Qt::CaseInsensitive));
                QVERIFY(terms.contains(QStringLiteral("liab"), Qt::CaseInsensitive));
                // No scroll bars, so the whole text has to fit.
                QCOMPARE(memo->verticalScrollBar()->maximum(), 0);

                TButton* ok = licence->OKButton;
                QCOMPARE(ok->text(), QStringLiteral("&OK"));
                QCOMPARE(ok->geometry(), QRect(240, 280, 75, 21));
                QCOMPARE(ok->ModalResult(), mrOk);
                QCOMPARE(licence->focusWidget(), ok);

                // The About box under it takes no input meanwhile, and Esc
                // does nothing here either.
                clickOn(about->Label3);
                QVERIFY(sink.opened.isEmpty());
                keyTo(licence, Qt::Key_Escape);
                QVERIFY(licence->isVisible());

                const QString close = QLatin1String(step.close);
                if (close == QLatin1String("OK"))
                    clickOn(ok);
                else if (close == QLatin1String("Enter"))
                    keyTo(licence, Qt::Key_Return);
                else if (close == QLatin1String("Space"))
                    keyTo(licence, Qt::Key_Space);
                else if (close == QLatin1String("Alt+O"))
                    keyTo(licence, Qt::Key_O, Qt::AltModifier);
                else
                    licence->close();
                if (licence)
                    resultAtClose = licence->ModalResult();
            });
            if (step.open == Way::Accelerator)
                keyTo(about, Qt::Key_L, Qt::AltModifier);
            else
                clickOn(about->LicenceButton);
            if (!licenceRun.ok()) {
                failures << tag + QStringLiteral("the licence dialog did not run and end");
                continue;
            }
            if (qstrcmp(step.close, "close") == 0) {
                if (!licence || !licence->isHidden() || licence->parentWidget() != about ||
                    licence->ModalResult() != mrCancel)
                    failures << tag + QStringLiteral("not kept hidden with mrCancel");
                else if (kept)
                    failures << tag + QStringLiteral("kept twice");
                kept = licence;
            } else {
                if (resultAtClose != mrOk)
                    failures << tag + QStringLiteral("result %1").arg(resultAtClose);
                if (licence)
                    failures << tag + QStringLiteral("not freed");
            }
            // The About box is still up and has the keyboard back.
            if (QApplication::activeModalWidget() != about || about->focusWidget() == nullptr)
                failures << tag + QStringLiteral("About box lost");
        }
        if (!kept)
            failures << QStringLiteral("the hidden licence dialog went before the About box");
        clickOn(about->OKButton);
    });
    d.key(Qt::Key_H, Qt::AltModifier);
    QVERIFY(aboutRun.ok());
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    // Freeing the About box takes the hidden licence dialog with it.
    QVERIFY(!about);
    QVERIFY(!kept);
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
