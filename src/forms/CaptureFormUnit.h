#pragma once

#include "color/TColor.h"
#include "controls/Magnifier.h"
#include "controls/ModalForm.h"
#include "screen/ClickSequence.h"
#include "screen/FrozenScreens.h"
#include "screen/PointerPosition.h"
#include "ui_CaptureFormUnit.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QTimer>
#include <optional>
#include <vector>

class QScreen;

// The screen pick: a borderless window over each screen that shows the
// screen frozen as it was when the capture started, at device resolution,
// with a large prompt near its top-left corner. The first mouse press, with
// any button, on any of them, on the picture or on the prompt, picks the
// frozen pixel under the cursor's hot spot and ends the run with mrOk; Esc in
// any of them ends it with mrCancel. The rest of the click or double click
// that picked reaches no window. One capture serves one pick and is freed
// after it.
//
// The window that runs the capture covers the screen under the mouse pointer
// and makes one more window of its own kind for every other screen, owned by
// it: each draws its own screen at that screen's scale, which one window
// spanning several screens could not.
//
// Beside the pointer, on the window under it only, a magnifier shows the
// frozen device pixels round the hot spot, the one a press would pick
// framed, with its hex text and device position; that text is also the
// window's accessible description. With keyboard picking on (the command
// line's pick) the arrow keys move the pointer by one device pixel (by ten
// with Shift), Enter or Space picks the pixel under the hot spot as a press
// there would, and Z hides and shows the magnifier; otherwise every key but
// Esc does nothing.
// As in all our windows: a T before the class; handlers named control + event, given the Sender.
class TCaptureForm : public TModalForm, public Ui::TCaptureForm {
    Q_OBJECT
public:
    explicit TCaptureForm(QWidget* owner = nullptr);
    ~TCaptureForm() override;

    // Freezes every screen and runs the capture until a pick or Esc. When the
    // screens cannot be read the user is told so in the error box and the
    // capture ends with mrCancel without showing a window.
    int ShowModal();

    // The picked color, a plain RGB color; clWhite until a pick.
    TColor PickedColor = clWhite;

    // Lets the keyboard aim and pick (see above); off unless set before the
    // run.
    void setKeyboardPicking(bool on) { keyboardPicking_ = on; }
    // The device pixel (desktop coordinates) that the magnifier shows and
    // that Enter would pick.
    QPoint AimedPixel() const { return lead_ ? lead_->aim_ : aim_; }
    const TMagnifier* Magnifier() const { return magnifier_; }

public slots:
    // Takes the pictures, lays the window over its screen and makes the other
    // screens' windows; runs before the windows appear.
    void FormShow(QObject* Sender);
    // Brings the window to the front whenever it becomes active.
    void FormActivate(QObject* Sender);
    // A press on the picture at (X, Y), the image's logical coordinates:
    // picks the frozen pixel under the hot spot and ends the capture's run
    // with mrOk.
    void ImageMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                        int Y);
    // A press on the prompt at (X, Y) in the prompt's coordinates picks the
    // picture beneath it, as if the prompt were not there.
    void GraphicLabelMouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                               int X, int Y);
    // Esc ends the capture's run with mrCancel; every other key is ignored.
    void FormKeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift);
    // Closes the other screens' windows and lets go of the pictures once the
    // run has ended.
    void FormClose(QObject* Sender);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // A window for one more screen, showing `picture`, owned by `lead`, the
    // window that runs the capture.
    TCaptureForm(TCaptureForm* lead, QScreen* screen, QImage picture);
    // Lays the window over `screen` showing `picture`, before it appears.
    void CoverScreen(QScreen* screen, QImage picture);
    // The window that runs the capture: this one, or the one that made it.
    TCaptureForm* Lead() { return lead_ ? lead_ : this; }
    // Gives the prompt a size that fits the window's width.
    void FitPromptToWidth();
    // Makes the picture cover the window where the compositor made the
    // window smaller than Qt's idea of its screen.
    void FitPictureToWindow();
    // The picture's pixel under the press now being handled, which Qt
    // reports at `local` on `control`.
    QPoint PicturePixelAt(const QWidget* control, QPoint local) const;
    // The magnifier and keyboard picking, run by the lead for every window.
    void PointerMovedTo(QPointF inWindow);
    void AimAt(QPoint device);
    void AimingKey(int key, Qt::KeyboardModifiers shift);
    TCaptureForm* WindowShowing(QPoint device);

    TCaptureForm* lead_ = nullptr;      // null in the window that runs the capture
    std::vector<TCaptureForm*> others_; // the other screens' windows, owned
    QScreen* screen_ = nullptr;         // the screen frozen
    QImage ScreenBitmap;                // the frozen screen, one pixel per device pixel
    GrabFailure grabFailure_ = GrabFailure::Refused; // why there is none, when there is none
    QRect ScreenRect; // where the picture lies on the desktop, device pixels
    PressPositionTracker presses_;
    // Of the press now being handled: QInputEvent::timestamp() and where it went.
    quint64 pressTimestamp_ = 0;
    QPointF pressGlobal_;
    // The same press as the window saw it, in its logical pixels: Qt rounds
    // the position to whole pixels on its way to a control, but the window
    // gets it as the desktop reported it (in 1/256 pixel on Wayland).
    std::optional<QPointF> pressInWindow_;
    TMagnifier* magnifier_ = nullptr;
    QPoint aim_;                   // of the lead: the aimed device pixel
    QPoint pointerAtStart_;        // of the lead: where the pointer stood at the picture
    bool keyboardPicking_ = false; // of the lead
    bool magnifierOn_ = true;      // of the lead: Z switches it

    // The lead's: the picking click, held until it is over, so that its
    // release and a double click's second press reach no window beneath.
    // Starts the hold for a pick by a press of `button` at `timestamp`,
    // `global`.
    void HoldPick(quint64 timestamp, QPointF global, Qt::MouseButton button);
    // Whether `e`, an event of this window, belongs to a held pick; it
    // goes no further then.
    bool HeldPickEvent(const QEvent* e);
    // Ends the capture with the pick.
    void EndPick();
    PickClickHold hold_;
    QTimer holdEnd_; // the end of the hold: the double-click interval, or a bound
    quint64 pickTimestamp_ = 0;
    QPointF pickGlobal_;
    Qt::MouseButton pickButton_ = Qt::NoButton;
};
