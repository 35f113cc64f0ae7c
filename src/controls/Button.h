#pragma once

#include <QPushButton>

// A push button as the program's windows expect it: its accelerator clicks it
// at once (synchronously) and leaves the focus where it was; Enter and Space
// click it while it has the focus. A non-zero ModalResult is handed to the
// window's modal run when the button is clicked.
class TButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int ModalResult READ ModalResult WRITE setModalResult)
    Q_PROPERTY(bool Cancel READ Cancel WRITE setCancel)
public:
    explicit TButton(QWidget* parent = nullptr);

    int ModalResult() const { return modalResult_; }
    void setModalResult(int result) { modalResult_ = result; }
    // The window's cancel button: Esc clicks it unless the focused control
    // takes Esc itself.
    bool Cancel() const { return cancel_; }
    void setCancel(bool cancel) { cancel_ = cancel; }

protected:
    bool event(QEvent* e) override;

private:
    int modalResult_ = 0;
    bool cancel_ = false;
};
