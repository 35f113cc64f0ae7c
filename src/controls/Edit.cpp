#include "controls/Edit.h"

#include <QFocusEvent>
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
