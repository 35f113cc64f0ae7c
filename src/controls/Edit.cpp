#include "controls/Edit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QValidator>

namespace {

// The index of the first line break at or after `from`, or -1.
int LineBreakAt(const QString& text, int from) {
    for (int i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return i;
    }
    return -1;
}

// Sees every change of the text before it is shown or reported, whichever
// way it came. A line break can only have come in with the text just
// inserted, which ends at the caret: from its first break to the caret is the
// rest of that text, and it is dropped. The edit then reports one change.
class FirstLineOnly : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        const int first = LineBreakAt(input, 0);
        if (first < 0)
            return Acceptable;
        input.remove(first, qMax(first, pos) - first);
        pos = first;
        // Nothing after a break ever stays in a one-line field.
        const int next = LineBreakAt(input, first);
        if (next >= 0)
            input.truncate(next);
        return Acceptable;
    }
};

// A text of Qt's own, in the language of Qt's translation. Through a
// function, so that the program's translation files do not take it in as a
// text of the program's.
QString QtOwnText(const char* context, const char* source) {
    return QCoreApplication::translate(context, source);
}

// The line edit's own menu names its Paste entry by the edit's translated
// caption, its shortcut after a tab.
QAction* MenuPasteAction(const QMenu* menu) {
    const QString caption = QtOwnText("QLineEdit", "&Paste");
    for (QAction* action : menu->actions()) {
        if (action->text().section(QLatin1Char('\t'), 0, 0) == caption)
            return action;
    }
    return nullptr;
}

} // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new FirstLineOnly(this));
    connect(this, &QLineEdit::textChanged, this, &TEdit::NoteTextChange);
}

// Qt reports a change also when a text that came in with a line break is cut
// back to what it was.
void TEdit::NoteTextChange(const QString& text) {
    if (text == lastText_)
        return;
    lastText_ = text;
    emit OnChange();
}

void TEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (e->reason() != Qt::MouseFocusReason && e->reason() != Qt::PopupFocusReason)
        selectAll();
}

bool TEdit::ReplaceByReading(const QString& pasted) {
    if (!pasteReader_ || isReadOnly())
        return false;
    const QString read = pasteReader_(pasted);
    if (read.isEmpty())
        return false;
    // Through the edit's own insert, so Undo brings the old text back.
    selectAll();
    insert(read);
    return true;
}

void TEdit::PasteFrom(int mode) {
    const auto clipboardMode = QClipboard::Mode(mode);
    if (!ReplaceByReading(QGuiApplication::clipboard()->text(clipboardMode))) {
        if (clipboardMode == QClipboard::Clipboard)
            paste();
        else
            insert(QGuiApplication::clipboard()->text(clipboardMode));
    }
}

void TEdit::keyPressEvent(QKeyEvent* e) {
    if (pasteReader_ && !isReadOnly() && e->matches(QKeySequence::Paste)) {
        PasteFrom(QClipboard::Clipboard);
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

// The X11 selection comes in with the middle button.
void TEdit::mouseReleaseEvent(QMouseEvent* e) {
    if (pasteReader_ && !isReadOnly() && e->button() == Qt::MiddleButton &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        PasteFrom(QClipboard::Selection);
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

// The line edit's own menu, with its Paste going through the reader.
void TEdit::contextMenuEvent(QContextMenuEvent* e) {
    if (!pasteReader_) {
        QLineEdit::contextMenuEvent(e);
        return;
    }
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction* pasteAction = MenuPasteAction(menu)) {
        disconnect(pasteAction, &QAction::triggered, this, nullptr); // the edit's own paste
        connect(pasteAction, &QAction::triggered, this,
                [this] { PasteFrom(QClipboard::Clipboard); });
    }
    menu->popup(e->globalPos());
}

void TEdit::dropEvent(QDropEvent* e) {
    if (pasteReader_ && !isReadOnly() && e->mimeData()->hasText()) {
        // A drop works on the field as typing would, so the field takes the
        // focus that its change handler looks for.
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        if (ReplaceByReading(e->mimeData()->text())) {
            e->acceptProposedAction();
            return;
        }
    }
    QLineEdit::dropEvent(e);
}
