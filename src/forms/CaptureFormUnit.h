#pragma once

#include "color/TColor.h"
#include "controls/ModalForm.h"
#include "screen/PointerPosition.h"
#include "ui_CaptureFormUnit.h"

#include <QImage>
#include <QPointF>
#include <QRect>

class QScreen;

// The screen pick: a borderless window over the whole screen that shows the
// screen frozen as it was when the window opened, at device resolution, with
// a large prompt near its top-left corner. The first mouse press, with any
// button, on the picture or on the prompt, picks the frozen pixel under the
// cursor's hot spot and ends the run with mrOk; Esc ends it with mrCancel.
// The rest of the click or double click that picked reaches no window.
// One window serves one capture and is freed after it.
//
// The screen is the one under the mouse pointer when the capture starts: a
// window spanning several screens would be drawn at one scale on all of them.
class TCaptureForm : public TModalForm, public Ui::TCaptureForm {
    Q_OBJECT
public:
    explicit TCaptureForm(QWidget* owner = nullptr);
    ~TCaptureForm() override;

    // Freezes the screen and runs the window until a pick or Esc. When the
    // screen cannot be read the user is told so in the error box and the
    // window ends with mrCancel without showing.
    int ShowModal();

    // The picked color, a plain RGB color; clWhite until a pick.
    TColor PickedColor = clWhite;

public slots:
    // Takes the picture and lays the window over its screen; runs before the
    // window appears.
    void FormShow(QObject* Sender);
    // Brings the window to the front whenever it becomes active.
    void FormActivate(QObject* Sender);
    // A press on the picture at (X, Y), the image's logical coordinates:
    // picks the frozen pixel under the hot spot and ends the run with mrOk.
    void ImageMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                        int Y);
    // A press on the prompt at (X, Y) in the prompt's coordinates picks the
    // picture beneath it, as if the prompt were not there.
    void GraphicLabelMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                               int X, int Y);
    // Esc ends the run with mrCancel; every other key is ignored.
    void FormKeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    // Lets go of the picture once the run has ended.
    void FormClose(QObject* Sender);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Gives the prompt a size that fits the window's width.
    void FitPromptToWidth();
    // The picture's pixel under the press now being handled, which Qt
    // reports at `local` on `control`.
    QPoint PicturePixelAt(const QWidget* control, QPoint local) const;

    QScreen* screen_ = nullptr; // the screen frozen
    QImage ScreenBitmap;        // the frozen screen, one pixel per device pixel
    QRect ScreenRect;           // where the picture lies on the desktop, device pixels
    PressPositionTracker presses_;
    // Of the press now being handled: QInputEvent::timestamp() and where it went.
    quint64 pressTimestamp_ = 0;
    QPointF pressGlobal_;
};
