/*
 * Keeps the outcome of a modal run in one field, which ShowModal clears before blocking in exec.
 * setModalResult stores its result before ending the run; done and closeEvent fill one in only
 * where none is set.
 */
#include "controls/ModalForm.h"

#include "controls/ContextMenuKey.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

TModalForm::TModalForm(QWidget* parent) : QDialog(parent) {}

int TModalForm::ShowModal() {
    modalResult_ = mrNone;
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    exec();
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    // Without a window manager nothing else gives the owner the focus back.
    if (owner && owner->isVisible())
        owner->activateWindow();
    return modalResult_;
}

void TModalForm::setModalResult(int result) {
    modalResult_ = result;
    if (result != mrNone && isVisible())
        QDialog::done(result);
}

void TModalForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        if (escCancels_)
            setModalResult(mrCancel);
        // Taken even when Esc cancels nothing, since QDialog would reject the dialog on it.
        e->accept();
        return;
    }
    if (OpenContextMenuOnShiftF10(this, e))
        return;
    QDialog::keyPressEvent(e);
}

void TModalForm::closeEvent(QCloseEvent* e) {
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    QDialog::closeEvent(e);
}

void TModalForm::done(int r) {
    // reject() passes 0, which becomes mrCancel (2); a result already set stays.
    if (modalResult_ == mrNone)
        modalResult_ = r == QDialog::Accepted ? mrOk : mrCancel;
    QDialog::done(r);
}

void TModalForm::showEvent(QShowEvent* e) {
    // Moved before the base call, because QDialog places a window itself only if nothing has moved
    // it yet.
    if (screenCentered_) {
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(e);
}
