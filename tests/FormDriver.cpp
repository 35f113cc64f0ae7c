/*
 * Sends input to a real color window and reads its views back to compare them with one color.
 * Mouse positions are mapped from a control to the window, because clicks and keys go to the
 * window's handle; the wheel event goes straight to the control. FormDriver compares the views
 * with a color the caller names. ViewsInStep takes the preview's color as its reference and
 * carries color, focus and hex text from one check to the next, so a skipped check blurs which
 * action changed what.
 */
#include "FormDriver.h"

#include <QApplication>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QtTest>

FormDriver::FormDriver() : form_(std::make_unique<TColorForm>()) {
    form_->show();
    form_->activateWindow();
    QApplication::setActiveWindow(form_.get());
    // A timeout only warns, so the test goes on with a window that may lack the focus.
    if (!QTest::qWaitForWindowActive(form_.get()))
        qWarning("main window did not become active");
}

FormDriver::~FormDriver() = default;

void FormDriver::click(QWidget* w, Qt::MouseButton button, QPoint at) {
    // The default (-1, -1) stands for the middle of the control.
    if (at == QPoint(-1, -1))
        at = w->rect().center();
    const QPoint p = w->mapTo(form_.get(), at);
    QTest::mouseClick(form_->windowHandle(), button, Qt::NoModifier, p);
}

void FormDriver::doubleClick(QWidget* w, Qt::MouseButton button) {
    const QPoint p = w->mapTo(form_.get(), w->rect().center());
    QWindow* h = form_->windowHandle();
    QTest::mousePress(h, button, Qt::NoModifier, p);
    QTest::mouseRelease(h, button, Qt::NoModifier, p);
    QTest::mouseDClick(h, button, Qt::NoModifier, p);
}

void FormDriver::wheel(QWidget* w, int notches) {
    const QPointF at = QRectF(w->rect()).center();
    // Qt counts wheel turns in eighths of a degree, 120 to a usual notch: -2 notches give -240.
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

void FormDriver::key(Qt::Key k, Qt::KeyboardModifiers mods) {
    QTest::keyClick(form_->windowHandle(), k, mods);
}

void FormDriver::type(const QString& text) {
    // A character outside Latin-1 turns into 0 here, so `text` must keep to Latin-1.
    for (QChar c : text)
        QTest::keyClick(form_->windowHandle(), c.toLatin1());
}

void FormDriver::focus(QWidget* w) {
    w->setFocus(Qt::TabFocusReason);
}

QRect FormDriver::thumbRect(const TScrollBar* bar) const {
    QStyleOptionSlider opt;
    // The style computes the thumb from these values: the page step against the range gives its
    // length, the value its place.
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    const QRect thumb =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    return QRect(bar->mapTo(form_.get(), thumb.topLeft()), thumb.size());
}

QString FormDriver::describe() const {
    const TColorForm* f = form_.get();
    // The first call fills %1 to %5; each later one fills the lowest number left, so their order
    // decides which bar is shown where.
    return QStringLiteral("preview %1 hex %2 rgb %3/%4/%5 bars %6/%7/%8 focus %9")
        .arg(ColorToHexText(f->ColorPanel->Color()), f->HEXEdit->text(), f->R_Edit->Text(),
             f->G_Edit->Text(), f->B_Edit->Text())
        .arg(f->RScrollBar->Position())
        .arg(f->GScrollBar->Position())
        .arg(f->BScrollBar->Position())
        .arg(f->focusWidget() ? f->focusWidget()->objectName() : QStringLiteral("none"));
}

QString FormDriver::disagreement(TColor color, const QString& except) const {
    const TColorForm* f = form_.get();
    QStringList bad;
    if (f->ColorPanel->Color() != color)
        bad << QStringLiteral("preview");
    // A complete entry may keep the case it was typed in.
    if (except != QLatin1String("HEXEdit") && f->HEXEdit->text().toUpper() != WebHexText(color))
        bad << QStringLiteral("hex");
    if (except != QLatin1String("RGB")) {
        // A field shows a plain number, or its three-digit form once it had
        // the focus; both name the same channel.
        const struct {
            const TCurrencyEdit* edit;
            int channel;
        } fields[] = {
            {f->R_Edit, RedOf(color)}, {f->G_Edit, GreenOf(color)}, {f->B_Edit, BlueOf(color)}};
        for (const auto& fld : fields) {
            // "7" and "007" both read as 7; an empty field leaves `ok` false and is reported.
            bool ok = false;
            const int v = fld.edit->Text().toInt(&ok);
            if (!ok || v != fld.channel)
                bad << fld.edit->objectName();
        }
    }
    if (f->RScrollBar->Position() != RedOf(color) || f->GScrollBar->Position() != GreenOf(color) ||
        f->BScrollBar->Position() != BlueOf(color))
        bad << QStringLiteral("bars");
    if (bad.isEmpty())
        return QString();
    return bad.join(QLatin1Char(',')) + QStringLiteral(" disagree with ") + ColorToHexText(color) +
           QStringLiteral(": ") + describe();
}

ViewsInStep::ViewsInStep(const FormDriver& driver)
    : driver_(driver), color_(driver.form()->ColorPanel->Color()),
      focus_(driver.form()->focusWidget()), hex_(driver.form()->HEXEdit->text()) {}

QString ViewsInStep::Check() {
    const TColorForm* f = driver_.form();
    const TColor color = f->ColorPanel->Color();
    const QWidget* focus = f->focusWidget();
    // Measured against the previous check, or the constructor's snapshot on the first.
    const bool colorChanged = color != color_;
    const QString hex = f->HEXEdit->text();
    QStringList bad;
    if ((std::uint32_t(color) >> 24) != 0)
        bad << QStringLiteral("top byte");

    if (focus != f->HEXEdit) {
        static const QRegularExpression sixHexDigits(QStringLiteral("^[0-9A-Fa-f]{6}$"));
        const bool unfinished = !sixHexDigits.match(hex).hasMatch();
        // "12F" passes after the focus leaves while text and color stay as last checked; once the
        // color changes, the field must show six digits again.
        const bool keptAsTyped = unfinished && !colorChanged && hex == hex_;
        if (!keptAsTyped && hex.toUpper() != WebHexText(color))
            bad << QStringLiteral("hex");
    }

    // Cleared before the loop, or an entry kept under the old color would excuse a field that
    // missed the change.
    if (colorChanged)
        kept_.clear();
    const struct {
        const TCurrencyEdit* field;
        int channel;
    } fields[] = {
        {f->R_Edit, RedOf(color)}, {f->G_Edit, GreenOf(color)}, {f->B_Edit, BlueOf(color)}};
    for (const auto& fld : fields) {
        if (fld.field == focus)
            continue;
        const QString text = fld.field->Text();
        // `focus_` is still the previous check's focus, so this catches the step in which the
        // field lost it. With no focus at all the cast gives null, which counts as leaving too.
        if (focus_ == fld.field && !qobject_cast<const TCurrencyEdit*>(focus) && !colorChanged)
            kept_.insert(fld.field, text);
        // A channel number: plain as the window writes it, or in the three
        // digits of a field that was left.
        static const QRegularExpression number(QStringLiteral("^(0|[1-9][0-9]{0,2}|[0-9]{3})$"));
        // The pattern takes "7" and "007" but not "07"; it also takes 256 to 999, which the bound
        // rejects.
        const bool isNumber = number.match(text).hasMatch() && text.toInt() <= 255;
        const bool agrees = isNumber && text.toInt() == fld.channel;
        // With red at 10, a field left at "020" passes until the color changes; "20" does not.
        const bool keptUnapplied =
            isNumber && text.size() == 3 && kept_.value(fld.field, QString()) == text;
        if (!agrees && !keptUnapplied)
            bad << fld.field->objectName();
    }

    if (f->RScrollBar->Position() != RedOf(color) || f->GScrollBar->Position() != GreenOf(color) ||
        f->BScrollBar->Position() != BlueOf(color))
        bad << QStringLiteral("bars");

    // Stored even after a disagreement, so the next check starts from this state.
    color_ = color;
    focus_ = focus;
    hex_ = hex;
    if (bad.isEmpty())
        return QString();
    return bad.join(QLatin1Char(',')) + QStringLiteral(" disagree: ") + driver_.describe();
}
