#include "controls/CurrencyEdit.h"

#include "base/Exceptions.h"
#include "base/NumberFormat.h"
#include "color/SystemColors.h"
#include "controls/CurrencyEditAccessible.h"
#include "platform/Beep.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>

namespace {

constexpr QChar kBackspace(0x08);
constexpr QChar kEnter(0x0D);
constexpr QChar kEscape(0x1B);
constexpr QChar kMinus('-');
constexpr QChar kPoint('.');

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool CurrencyKeyAccepted(QChar key, const QString& text, int selStart, int selLength,
                         int decimalPlaces) {
    if (key != kBackspace && key != kEnter && key != kMinus && key != kPoint && !IsAsciiDigit(key))
        return false;
    if (key == kMinus) {
        if (text.contains(kMinus) || selStart > 0)
            return false;
    } else if (key == kPoint) {
        if (text.contains(kPoint))
            return false;
    } else if (text.contains(kMinus) && selStart == 0 && selLength == 0) {
        return false;
    }
    if (key == kBackspace)
        return true;

    const QString candidate = text.left(selStart) + key + text.mid(selStart + selLength);
    const qsizetype point = candidate.indexOf(kPoint);
    if (point >= 0 && candidate.size() - point - 1 > decimalPlaces)
        return false;
    return candidate.indexOf(kMinus) <= 0;
}

TCurrencyEdit::TCurrencyEdit(QWidget* parent) : QPlainTextEdit(parent) {
    // First, so that Qt never builds and keeps its own interface for this
    // control from something it does while it is being set up.
    QAccessible::installFactory(CurrencyEditAccessibleFactory);
    // Characters come one by one as key presses, so every one meets the key
    // rules; a number needs no input method.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // Numbers read left to right in every language; a right-to-left window
    // would start the three digits at the far edge and cut the first off.
    setLayoutDirection(Qt::LeftToRight);
    // The text starts at the edge of the field, as in a Windows edit: channel
    // fields are barely wider than their three digits.
    document()->setDocumentMargin(0);
    connect(this, &QPlainTextEdit::textChanged, this, &TCurrencyEdit::NoteTextChange);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &TCurrencyEdit::KeepTopLineOnText);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &TCurrencyEdit::KeepTopLineOnText);

    setAlignment(Qt::AlignRight);
    resize(121, 25);
    FormatValue();
}

QString TCurrencyEdit::Text() const {
    return toPlainText();
}

void TCurrencyEdit::setText(const QString& text) {
    if (text == Text())
        return;
    // Replacing the content in place is much cheaper than setPlainText, which
    // rebuilds the whole document and its layout; the main window writes six
    // texts per refresh. Like a new text, it leaves no undo step and puts the
    // caret at the start. NoteTextChange raises OnChange.
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    all.insertText(text);
    doc->setUndoRedoEnabled(true);
    setTextCursor(QTextCursor(doc));
}

void TCurrencyEdit::setValue(long double value) {
    if (value == value_)
        return;
    value_ = value;
    FormatValue();
}

void TCurrencyEdit::setDisplayFormat(const QString& format) {
    if (format == displayFormat_)
        return;
    displayFormat_ = format;
    FormatValue();
}

void TCurrencyEdit::setDecimalPlaces(int places) {
    const auto clamped = static_cast<quint16>(qBound(0, places, 0xFFFF));
    if (clamped == decimalPlaces_)
        return;
    decimalPlaces_ = clamped;
    FormatValue();
}

void TCurrencyEdit::setPosColor(TColor color) {
    if (color == posColor_)
        return;
    posColor_ = color;
    FormatValue();
}

void TCurrencyEdit::setNegColor(TColor color) {
    if (color == negColor_)
        return;
    negColor_ = color;
    FormatValue();
}

void TCurrencyEdit::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
}

int TCurrencyEdit::SelStart() const {
    return textCursor().selectionStart();
}

int TCurrencyEdit::SelLength() const {
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TCurrencyEdit::setSel(int start, int length) {
    const int size = static_cast<int>(Text().size());
    start = qBound(0, start, size);
    QTextCursor cursor = textCursor();
    cursor.setPosition(start);
    cursor.setPosition(qBound(start, start + qMax(0, length), size), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

// The text is negative when it holds '-' or '(' anywhere; its number is made
// of its digits and decimal points alone. A text that is no number leaves
// Value as it was, with a beep.
void TCurrencyEdit::ParseValue() {
    const QString text = Text();
    const bool negative = text.contains(kMinus) || text.contains(QLatin1Char('('));
    QString number;
    for (const QChar c : text)
        if (IsAsciiDigit(c) || c == kPoint)
            number += c;
    if (number.isEmpty())
        number = QStringLiteral("0.00");
    try {
        const long double magnitude = TextToNumber(number);
        value_ = negative ? -magnitude : magnitude;
    } catch (const EConvertError&) {
        MessageBeep();
    }
}

void TCurrencyEdit::FormatValue() {
    setText(FormatNumber(displayFormat_, value_));
    fontColor_ = value_ < 0 ? negColor_ : posColor_;
    ApplyFontColor();
}

void TCurrencyEdit::NoteTextChange() {
    const QString text = Text();
    if (text == lastText_)
        return;
    lastText_ = text;
    emit OnChange();
}

// The text box scrolls by whole lines and lets its top line go as far as the
// last line that still shows in full. In a field lower than one line of its
// font (the main window's channel fields are 13 pixels high) no line shows in
// full, so the top line could stand one past the last line, where nothing is
// drawn: after Enter then Backspace, or a two-line text replaced by one line,
// the field stayed blank whatever it held. Lines do not wrap, so each block of
// the document is one line, and the top line stays on one of them.
void TCurrencyEdit::KeepTopLineOnText() {
    const int lastLine = qMax(0, document()->blockCount() - 1);
    if (verticalScrollBar()->maximum() > lastLine)
        verticalScrollBar()->setMaximum(lastLine);
}

// A system color resolves through the current palette, so it is applied again
// when a palette changes. A disabled field keeps the palette's gray text.
void TCurrencyEdit::ApplyFontColor() {
    const QColor color = ResolveColor(fontColor_);
    QPalette p = palette();
    if (p.color(QPalette::Active, QPalette::Text) == color &&
        p.color(QPalette::Inactive, QPalette::Text) == color)
        return;
    p.setColor(QPalette::Active, QPalette::Text, color);
    p.setColor(QPalette::Inactive, QPalette::Text, color);
    setPalette(p);
}

bool TCurrencyEdit::event(QEvent* event) {
    const bool handled = QPlainTextEdit::event(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        ApplyFontColor();
    return handled;
}

// Entering and leaving mean the window's focus moving to and from the field.
// A context menu or another window taking the focus for a while is neither:
// the text is not converted then, and the selection stays when it comes back.
void TCurrencyEdit::focusInEvent(QFocusEvent* event) {
    const bool returning = entered_ && (event->reason() == Qt::PopupFocusReason ||
                                        event->reason() == Qt::ActiveWindowFocusReason);
    if (!returning) {
        entered_ = true;
        SelectAll();
    }
    QPlainTextEdit::focusInEvent(event);
    if (!returning)
        emit OnEnter();
}

void TCurrencyEdit::focusOutEvent(QFocusEvent* event) {
    const bool leaving =
        event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    if (leaving) {
        entered_ = false;
        ParseValue();
        FormatValue();
        DropSelection();
    }
    QPlainTextEdit::focusOutEvent(event);
    if (leaving)
        emit OnExit();
}

void TCurrencyEdit::keyPressEvent(QKeyEvent* event) {
    QChar key;
    switch (event->key()) {
    case Qt::Key_Backspace:
        key = kBackspace;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = kEnter;
        break;
    case Qt::Key_Escape:
        key = kEscape;
        break;
    case Qt::Key_Delete:
    case Qt::Key_Insert:
        // Editing keys, whatever text the platform attaches to them.
        QPlainTextEdit::keyPressEvent(event);
        return;
    default:
        if (event->text().isEmpty()) {
            QPlainTextEdit::keyPressEvent(event);
            return;
        }
        key = event->text().at(0);
        break;
    }
    // Every typed character ends here, taken or not, so none reaches the
    // window (whose Esc would close it). A Ctrl or Alt chord types a control
    // character or none, which no rule takes: no clipboard or undo shortcuts.
    // Ctrl+Alt is AltGr on Windows and types ordinary characters.
    event->accept();
    const auto chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (chord == Qt::ControlModifier || chord == Qt::AltModifier)
        return;
    TypeCharacter(key);
}

void TCurrencyEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Input methods are off; should one be switched on, its text still goes
    // through the key rules.
    for (const QChar c : event->commitString())
        TypeCharacter(c);
    event->accept();
}

void TCurrencyEdit::TypeCharacter(QChar key) {
    if (!CurrencyKeyAccepted(key, Text(), SelStart(), SelLength(), decimalPlaces_))
        return;
    emit OnKeyPress(key);
    if (isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    if (key == kBackspace) {
        if (cursor.hasSelection())
            cursor.removeSelectedText();
        else
            cursor.deletePreviousChar();
    } else {
        if (maxLength_ > 0 && Text().size() - SelLength() >= maxLength_)
            return;
        cursor.insertText(key == kEnter ? QStringLiteral("\n") : QString(key));
    }
    setTextCursor(cursor);
    ensureCursorVisible();
}

// Paste and drop insert only as much as MaxLength leaves room for.
void TCurrencyEdit::insertFromMimeData(const QMimeData* source) {
    if (maxLength_ <= 0 || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const qsizetype room = maxLength_ - (Text().size() - SelLength());
    if (room <= 0)
        return;
    QMimeData fitted;
    fitted.setText(text.left(room));
    QPlainTextEdit::insertFromMimeData(&fitted);
}

// A field that was left shows no selection, like a one-line edit; entering it
// again selects the whole text anyway.
void TCurrencyEdit::DropSelection() {
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    cursor.clearSelection();
    setTextCursor(cursor);
}
