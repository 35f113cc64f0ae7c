/*
 * Passes every text change, setText included, to OnChange; focus gained by keyboard or code
 * selects everything.
 */
#include "platform/Edit.h"

#include <QFocusEvent>

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &TEdit::OnChange);
}

void TEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // A click keeps the caret it sets.
    if (e->reason() != Qt::MouseFocusReason && e->reason() != Qt::PopupFocusReason)
        selectAll();
}
