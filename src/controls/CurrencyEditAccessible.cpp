/*
 * Presents the numeric field to assistive tools as one editable text, answering through Qt's
 * accessible text and editable-text interfaces. The factory at the end creates the object for a
 * field, and the object keeps no state of its own: each answer is read from the widget at the time
 * of the call. Offsets for selecting, reading and editing pass through range(), which clamps them
 * and yields a separate cursor on the field's document. Edits made with that cursor change the
 * document directly, while a selection or caret move shows only once the cursor is handed back to
 * the field.
 */
#include "controls/CurrencyEditAccessible.h"

#include "controls/CurrencyEdit.h"

#include <QAccessibleWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Offsets count characters of the text as Text() gives it: a line break is
// one character, as it is one position in the document.
class CurrencyEditAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
public:
    explicit CurrencyEditAccessible(TCurrencyEdit* field)
        : QAccessibleWidget(field, QAccessible::EditableText) {}

    // Each base class sits at its own address inside the object, so the cast to the exact
    // interface must come before the pointer turns into void*.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return field()->Text();
        return QAccessibleWidget::text(t);
    }

    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        if (!field()->isReadOnly())
            field()->setText(text);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectableText = true;
        s.multiLine = true; // Enter types a line break
        if (field()->isReadOnly())
            s.readOnly = true;
        else
            s.editable = true;
        return s;
    }

    // --- text ---

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        // textCursor() returns a copy. Without a selection, or for an index other than 0, both
        // offsets stay 0.
        const QTextCursor cursor = field()->textCursor();
        if (selectionIndex != 0 || !cursor.hasSelection())
            return;
        *startOffset = cursor.selectionStart();
        *endOffset = cursor.selectionEnd();
    }
    int selectionCount() const override { return field()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex != 0)
            return;
        // Clearing the copy leaves the caret where it is, but the field changes only when the
        // cursor is set back.
        QTextCursor cursor = field()->textCursor();
        cursor.clearSelection();
        field()->setTextCursor(cursor);
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        // The caret ends up at endOffset, so a start beyond the end gives a selection made
        // backwards.
        if (selectionIndex == 0)
            field()->setTextCursor(range(startOffset, endOffset));
    }

    int cursorPosition() const override { return field()->textCursor().position(); }
    void setCursorPosition(int position) override {
        QTextCursor cursor = field()->textCursor();
        cursor.setPosition(clamped(position));
        field()->setTextCursor(cursor);
    }

    QString text(int startOffset, int endOffset) const override {
        return range(startOffset, endOffset)
            .selectedText()
            .replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    }
    // The document also counts its closing paragraph separator: "0.00" counts 5 there and 4 here,
    // an empty field 1 and 0.
    int characterCount() const override { return field()->document()->characterCount() - 1; }

    // Screen coordinates of the character at `offset`, from the caret places
    // before and after it; empty past the end.
    QRect characterRect(int offset) const override {
        // This also keeps offset + 1 below a valid caret position.
        if (offset < 0 || offset >= characterCount())
            return QRect();
        QTextCursor cursor(field()->document());
        cursor.setPosition(offset);
        const QRect before = field()->cursorRect(cursor);
        cursor.setPosition(offset + 1);
        const QRect after = field()->cursorRect(cursor);
        // A line break ends its line: it has no width.
        const int right = after.top() == before.top() ? after.left() : before.left();
        // In right-to-left text the caret after a character lies left of the one before it: from
        // 20 to 12 gives left edge 12 and width 8.
        QRect r(QPoint(qMin(before.left(), right), before.top()),
                QSize(qAbs(right - before.left()), before.height()));
        // cursorRect() answers in viewport coordinates, not in those of the field.
        r.moveTopLeft(field()->viewport()->mapToGlobal(r.topLeft()));
        return r;
    }

    // The character under a screen point, or -1 where there is none.
    int offsetAtPoint(const QPoint& point) const override {
        // A rectangle of zero width contains no point, so a line break is never the answer.
        for (int offset = 0; offset < characterCount(); ++offset) {
            if (characterRect(offset).contains(point))
                return offset;
        }
        return -1;
    }

    // The field shows its few characters in full.
    void scrollToSubstring(int, int) override {}

    // One plain format throughout.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        Q_UNUSED(offset);
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

    // --- editing: as a paste, within MaxLength and not when read-only ---

    void deleteText(int startOffset, int endOffset) override {
        if (field()->isReadOnly())
            return;
        range(startOffset, endOffset).removeSelectedText();
    }
    // An empty range selects nothing, so the text goes in without removing any.
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (field()->isReadOnly())
            return;
        QTextCursor cursor = range(startOffset, endOffset);
        QString fitted = text;
        if (field()->MaxLength() > 0) {
            // Characters that stay once the range is gone. With MaxLength 8 and "123.45",
            // replacing 2 characters keeps 4 and leaves room for 4. If more stay than the limit
            // allows, the room is 0: nothing is inserted, yet the range is still removed.
            const int kept = characterCount() - (cursor.selectionEnd() - cursor.selectionStart());
            fitted.truncate(qMax(0, field()->MaxLength() - kept));
        }
        // Removes the selected range and inserts in one edit block, so a single undo reverts both.
        cursor.insertText(fitted);
    }

private:
    TCurrencyEdit* field() const { return static_cast<TCurrencyEdit*>(widget()); }

    // The upper bound is the caret place after the last character: for "0.00", -1 becomes 0 and 9
    // becomes 4.
    int clamped(int offset) const { return qBound(0, offset, characterCount()); }

    QTextCursor range(int startOffset, int endOffset) const {
        QTextCursor cursor(field()->document());
        cursor.setPosition(clamped(startOffset));
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        return cursor;
    }
};

} // namespace

// Qt asks with the object's class name and then those of its base classes, so a subclass matches
// too. Null passes the request on; a returned interface belongs to Qt's accessibility cache.
QAccessibleInterface* CurrencyEditAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TCurrencyEdit::staticMetaObject.className()))
        return new CurrencyEditAccessible(static_cast<TCurrencyEdit*>(object));
    return nullptr;
}
