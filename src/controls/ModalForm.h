#pragma once

#include <QDialog>

// Modal results of the program's windows.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// A window that runs modally and reports how its run ended: mrOk (1) for an
// accepted choice, mrCancel (2) for Esc or any other close.
class TModalForm : public QDialog {
    Q_OBJECT
public:
    explicit TModalForm(QWidget* parent = nullptr);

    // Shows the window and runs messages until ModalResult becomes non-zero;
    // then hides it and returns that result. Closing it any other way gives
    // mrCancel. The owner is made active again afterwards.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void setModalResult(int result);

    // Esc does nothing unless the window says so.
    void setEscCancels(bool cancels) { escCancels_ = cancels; }
    // Opens centred on the screen rather than over the owner.
    void setScreenCentered(bool centered) { screenCentered_ = centered; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    void showEvent(QShowEvent* e) override;

private:
    int modalResult_ = mrNone;
    bool escCancels_ = false;
    bool screenCentered_ = false;
};
