#include "forms/CaptureFormUnit.h"

#include "base/Exceptions.h"
#include "color/ColorUtils.h"
#include "platform/ErrorBox.h"
#include "screen/CaptureFailure.h"
#include "screen/ClickSequence.h"
#include "screen/FrozenScreens.h"
#include "screen/HiddenWindows.h"
#include "screen/PickCursor.h"
#include "screen/ScreenBackground.h"
#include "screen/ScreenGrab.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleHints>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// How long the capture waits at most for the hidden windows to leave the
// screen, in milliseconds: the windows beneath repaint the place they get
// back when they get to it, which on a busy machine takes a few hundred
// milliseconds. Where one never does, the capture opens after this time and
// shows what is there.
constexpr int kMaxSettleMs = 500;

// How long the capture holds a pick whose button stays down, in
// milliseconds; after that it ends, and the release that follows reaches no
// window of the program (SwallowRestOfClick).
constexpr int kMaxPickHoldMs = 2000;

// The prompt's face: a rounded, friendly one where the first is missing
// (fontconfig would otherwise stand in a script face for it), 35 pixels high.
QFont PromptFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"),
                      QStringLiteral("Trebuchet MS"), QStringLiteral("Verdana"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(35);
    font.setBold(true);
    return font;
}

QScreen* ScreenUnder(QPoint pointer) {
    if (QScreen* screen = QGuiApplication::screenAt(pointer))
        return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

TCaptureForm::TCaptureForm(QWidget* owner) : TModalForm(owner) {
    setupUi(this);
    holdEnd_.setSingleShot(true);
    connect(&holdEnd_, &QTimer::timeout, this, &TCaptureForm::EndPick);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    GraphicLabel->setFont(PromptFont());
    magnifier_ = new TMagnifier(this);
    // Their presses carry the time stamp that the end of a pick needs.
    Image->installEventFilter(this);
    GraphicLabel->installEventFilter(this);
    connect(Image, &TImage::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                ImageMouseDown(Image, button, shift, x, y);
            });
    connect(GraphicLabel, &TGraphicLabel::MouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                GraphicLabelMouseDown(GraphicLabel, button, shift, x, y);
            });
}

TCaptureForm::TCaptureForm(TCaptureForm* lead, QScreen* screen, QImage picture)
    : TCaptureForm(lead) {
    lead_ = lead;
    CoverScreen(screen, std::move(picture));
}

TCaptureForm::~TCaptureForm() = default;

int TCaptureForm::ShowModal() {
    FormShow(this);
    if (ScreenBitmap.isNull()) {
        FormClose(this);
        const QString message = CaptureFailureMessage(grabFailure_);
        if (!message.isEmpty())
            ShowErrorBox(message);
        return mrCancel;
    }
    const int result = TModalForm::ShowModal();
    FormClose(this);
    return result;
}

void TCaptureForm::FormShow(QObject*) {
    // The window that started the capture has just been hidden; it must not
    // be in the picture.
    WaitUntilHiddenWindowsGone(kMaxSettleMs);
    PickedColor = clWhite;
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<QImage> pictures = FreezeDesktop(screens, &grabFailure_);
    if (pictures.empty())
        return;
    // Asked once: on X11 each ask waits for the display server's answer.
    pointerAtStart_ = QCursor::pos();
    QScreen* const mine = ScreenUnder(pointerAtStart_);
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i] == mine)
            CoverScreen(mine, std::move(pictures[std::size_t(i)]));
    }
    // Made once this window has its cursor, which they share.
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i] != mine)
            others_.push_back(
                new TCaptureForm(this, screens[i], std::move(pictures[std::size_t(i)])));
    }
}

void TCaptureForm::CoverScreen(QScreen* screen, QImage picture) {
    screen_ = screen;
    ScreenBitmap = std::move(picture);
    ScreenRect = QRect(DeviceGeometry(screen_).topLeft(), ScreenBitmap.size());
    Image->setPicture(ScreenBitmap);

    // No window manager need be there to honour a full-screen request, so
    // the window takes the screen's place itself.
    setScreen(screen_);
    setGeometry(screen_->geometry());
    setWindowState(Qt::WindowFullScreen);
    // Drawing a screen-sized picture takes a while; the frozen screen shows
    // as the window appears, and the prompt follows when drawn.
    ShowScreenAsBackground(this, screen_, ScreenBitmap);
    if (lead_) {
        setCursor(lead_->cursor());
        return;
    }
    try {
        setCursor(LoadPickCursor());
    } catch (const Exception&) {
        // The pick works as well with the arrow.
        ShowCurrentException();
    }
}

void TCaptureForm::FormActivate(QObject*) {
    raise();
}

void TCaptureForm::ImageMouseDown(QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int X,
                                  int Y) {
    // The first press picks; one that follows before the windows have gone
    // changes nothing.
    if (Lead()->ModalResult() != mrNone || Lead()->hold_.Active())
        return;
    const QPoint pixel = PicturePixelAt(Image, QPoint(X, Y));
    Lead()->PickedColor = PickPixelColor(&ScreenBitmap, pixel.x(), pixel.y());
    // The capture ends once the rest of the click is over.
    Lead()->HoldPick(pressTimestamp_, pressGlobal_, Button);
}

void TCaptureForm::HoldPick(quint64 timestamp, QPointF global, Qt::MouseButton button) {
    hold_.Pick(timestamp, button);
    pickTimestamp_ = timestamp;
    pickGlobal_ = global;
    pickButton_ = button;
    holdEnd_.start(kMaxPickHoldMs);
}

bool TCaptureForm::HeldPickEvent(const QEvent* e) {
    TCaptureForm* lead = Lead();
    if (!lead->hold_.Active())
        return false;
    // Only the mouse events below are QMouseEvents.
    const auto mouse = [e] { return static_cast<const QMouseEvent*>(e); };
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        lead->hold_.Press(mouse()->button());
        lead->holdEnd_.start(kMaxPickHoldMs);
        return true;
    case QEvent::MouseButtonRelease: {
        const int left =
            lead->hold_.Release(mouse()->timestamp(), mouse()->button(),
                                QGuiApplication::styleHints()->mouseDoubleClickInterval());
        if (left == 0)
            lead->EndPick();
        else if (left > 0)
            lead->holdEnd_.start(left);
        return true;
    }
    default:
        return false;
    }
}

void TCaptureForm::EndPick() {
    holdEnd_.stop();
    if (!hold_.Active())
        return;
    // A button still down: the main window comes back under a pointer whose
    // click is not over.
    if (hold_.Held() != Qt::NoButton)
        SwallowRestOfClick(pickTimestamp_, pickGlobal_, pickButton_);
    hold_.End();
    setModalResult(mrOk);
}

void TCaptureForm::GraphicLabelMouseDown(QObject* Sender, Qt::MouseButton Button,
                                         Qt::KeyboardModifiers Shift, int X, int Y) {
    const QPoint at = Image->mapFromGlobal(GraphicLabel->mapToGlobal(QPoint(X, Y)));
    ImageMouseDown(Sender, Button, Shift, at.x(), at.y());
}

void TCaptureForm::FormKeyDown(QObject*, int Key, Qt::KeyboardModifiers Shift) {
    if (Key == Qt::Key_Escape)
        Lead()->setModalResult(mrCancel);
    else if (Lead()->keyboardPicking_)
        AimingKey(Key, Shift);
}

void TCaptureForm::FormClose(QObject*) {
    for (TCaptureForm* other : others_)
        delete other;
    others_.clear();
    Image->setPicture(QImage());
    ScreenBitmap = QImage();
}

QPoint TCaptureForm::PicturePixelAt(const QWidget* control, QPoint local) const {
    QPointF inWindow(control->mapTo(this, local));
    if (pressInWindow_ && std::abs(pressInWindow_->x() - inWindow.x()) <= 1 &&
        std::abs(pressInWindow_->y() - inWindow.y()) <= 1)
        inWindow = *pressInWindow_;
    const QScreen* screen = screen_ ? screen_ : this->screen();
    // A picture whose pixels are not the screen's device pixels as Qt counts
    // them: a fractional scale, which Qt rounds up to the next whole one,
    // while the picture holds the screen's true device pixels.
    const qreal ratio = ScreenBitmap.devicePixelRatio();
    if (std::abs(ratio - screen->devicePixelRatio()) > 0.01)
        return QPoint(int(std::floor(inWindow.x() * ratio)), int(std::floor(inWindow.y() * ratio)));
    return presses_.PressDevicePosition(mapToGlobal(inWindow), screen) - ScreenRect.topLeft();
}

bool TCaptureForm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        FormActivate(this);
    return TModalForm::event(e);
}

bool TCaptureForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == windowHandle() && HeldPickEvent(e))
        return true;
    if (e->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<const QMouseEvent*>(e);
        pressTimestamp_ = press->timestamp();
        pressGlobal_ = press->globalPosition();
        if (watched == windowHandle())
            pressInWindow_ = press->position();
    } else if (e->type() == QEvent::MouseMove && watched == windowHandle()) {
        PointerMovedTo(static_cast<const QMouseEvent*>(e)->position());
    } else if (e->type() == QEvent::Enter && watched == windowHandle()) {
        // Where the desktop tells a window of the pointer only as it comes
        // in (Wayland), the magnifier goes there from the start.
        PointerMovedTo(static_cast<const QEnterEvent*>(e)->position());
    }
    return TModalForm::eventFilter(watched, e);
}

void TCaptureForm::showEvent(QShowEvent* e) {
    TModalForm::showEvent(e);
    // Sees the presses before Qt rounds their positions for the controls.
    windowHandle()->installEventFilter(this);
    // With no window manager nothing else would give the window the keys.
    activateWindow();
    // Shown now that this window is on the screen: they belong to it, so the
    // capture's modal run does not shut them out.
    for (TCaptureForm* other : others_)
        other->show();
    if (!lead_) {
        // Until the pointer is heard of, the keys aim from the middle of
        // this window's screen; where the desktop tells where the pointer
        // stands, the magnifier shows there from the start.
        aim_ = ScreenRect.center();
        if (PointerPositionKnown())
            AimAt(presses_.MoveDevicePosition(pointerAtStart_,
                                              QGuiApplication::screenAt(pointerAtStart_)));
    }
}

void TCaptureForm::keyPressEvent(QKeyEvent* e) {
    FormKeyDown(this, e->key(), e->modifiers());
    e->accept();
}

// On a scaled display Qt rounds a press on the last device pixel of the
// screen to the logical pixel just past the picture, where it reaches the
// window rather than the image; it picks all the same.
void TCaptureForm::mousePressEvent(QMouseEvent* e) {
    const QPointF at = e->position();
    pressTimestamp_ = e->timestamp();
    pressGlobal_ = e->globalPosition();
    e->accept();
    ImageMouseDown(Image, e->button(), e->modifiers(), int(std::floor(at.x())),
                   int(std::floor(at.y())));
}

void TCaptureForm::resizeEvent(QResizeEvent* e) {
    TModalForm::resizeEvent(e);
    // The picture fills the window (client-aligned).
    Image->setGeometry(rect());
    FitPromptToWidth();
    FitPictureToWindow();
}

void TCaptureForm::FitPictureToWindow() {
    // A Wayland compositor sizes a full-screen window itself. Where Qt takes
    // the screen for larger than the compositor does (Qt 6.4 under GNOME at
    // scale 2 counts the monitor's device pixels as logical ones), the
    // picture, cut to Qt's idea of the screen, spans more of the window than
    // the window has: it then covers the window as the compositor sized it,
    // its pixels the monitor's device pixels, so every one can be picked.
    if (ScreenBitmap.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal ratioX = qreal(ScreenBitmap.width()) / width();
    const qreal ratioY = qreal(ScreenBitmap.height()) / height();
    const qreal ratio = ScreenBitmap.devicePixelRatio();
    if (std::abs(ratioX - ratioY) > 0.01 || ratioX <= ratio + 0.01)
        return;
    ScreenBitmap.setDevicePixelRatio(ratioX);
    Image->setPicture(ScreenBitmap);
}

void TCaptureForm::FitPromptToWidth() {
    // The prompt keeps its 35-pixel face where it fits; on a screen too
    // narrow for it in the face at hand, it takes the largest size that
    // shows the whole caption, shadow included, with the margin it has on
    // the left to spare on the right.
    QFont font = PromptFont();
    const int room = width() - 2 * GraphicLabel->x();
    while (font.pixelSize() > 8) {
        GraphicLabel->setFont(font);
        if (GraphicLabel->sizeHint().width() <= room)
            break;
        font.setPixelSize(font.pixelSize() - 1);
    }
}

// The magnifier and keyboard picking.

void TCaptureForm::PointerMovedTo(QPointF inWindow) {
    const QScreen* screen = screen_ ? screen_ : this->screen();
    const qreal ratio = ScreenBitmap.devicePixelRatio();
    // As for a press (PicturePixelAt): a picture at a scale of its own maps
    // from the window's logical pixels.
    const QPoint device = std::abs(ratio - screen->devicePixelRatio()) > 0.01
                              ? ScreenRect.topLeft() + QPoint(int(std::floor(inWindow.x() * ratio)),
                                                              int(std::floor(inWindow.y() * ratio)))
                              : presses_.MoveDevicePosition(mapToGlobal(inWindow), screen);
    Lead()->AimAt(device);
}

TCaptureForm* TCaptureForm::WindowShowing(QPoint device) {
    if (ScreenRect.contains(device))
        return this;
    for (TCaptureForm* other : others_)
        if (other->ScreenRect.contains(device))
            return other;
    return nullptr;
}

// Run by the lead: the window whose screen holds `device` shows the
// magnifier there, every other window none.
void TCaptureForm::AimAt(QPoint device) {
    if (!WindowShowing(device))
        return;
    aim_ = device;
    std::vector<TCaptureForm*> windows = others_;
    windows.push_back(this);
    for (TCaptureForm* w : windows) {
        if (!w->ScreenRect.contains(device)) {
            w->magnifier_->setView(MagnifierView());
            continue;
        }
        const MagnifierView view = LayOutMagnifier(w->ScreenBitmap, device, w->ScreenRect);
        w->magnifier_->setView(magnifierOn_ ? view : MagnifierView());
        w->setAccessibleDescription(view.text);
    }
}

void TCaptureForm::AimingKey(int key, Qt::KeyboardModifiers shift) {
    TCaptureForm* lead = Lead();
    // As for presses: the first pick ends the capture.
    if (lead->ModalResult() != mrNone)
        return;
    const int step = shift & Qt::ShiftModifier ? 10 : 1;
    QPoint move;
    switch (key) {
    case Qt::Key_Left:
        move = QPoint(-step, 0);
        break;
    case Qt::Key_Right:
        move = QPoint(step, 0);
        break;
    case Qt::Key_Up:
        move = QPoint(0, -step);
        break;
    case Qt::Key_Down:
        move = QPoint(0, step);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (TCaptureForm* w = lead->WindowShowing(lead->aim_)) {
            const QPoint pixel = lead->aim_ - w->ScreenRect.topLeft();
            lead->PickedColor = PickPixelColor(&w->ScreenBitmap, pixel.x(), pixel.y());
            lead->setModalResult(mrOk);
        }
        return;
    case Qt::Key_Z:
        lead->magnifierOn_ = !lead->magnifierOn_;
        lead->AimAt(lead->aim_);
        return;
    default:
        return;
    }
    // Off every screen the pointer stops at the edge of its own.
    QPoint to = lead->aim_ + move;
    if (!lead->WindowShowing(to)) {
        const TCaptureForm* from = lead->WindowShowing(lead->aim_);
        const QRect own = from ? from->ScreenRect : lead->ScreenRect;
        to = QPoint(std::clamp(to.x(), own.left(), own.right()),
                    std::clamp(to.y(), own.top(), own.bottom()));
    }
    lead->AimAt(to);
    MovePointerTo(to);
}
