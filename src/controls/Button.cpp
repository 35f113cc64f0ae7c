#include "controls/Button.h"

#include "controls/ModalForm.h"

#include <QEvent>

TButton::TButton(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(true); // Enter clicks the focused button, also outside dialogs
    connect(this, &QPushButton::clicked, this, [this] {
        if (modalResult_ != 0) {
            if (auto* form = qobject_cast<TModalForm*>(window()))
                form->setModalResult(modalResult_);
        }
    });
}

bool TButton::event(QEvent* e) {
    if (e->type() == QEvent::Shortcut) {
        // Qt would animate a click about 100 ms later and move the focus here.
        if (isEnabled())
            click();
        return true;
    }
    return QPushButton::event(e);
}
