#include "forms/CaptureFormUnit.h"

#include "base/Exceptions.h"
#include "color/ColorUtils.h"
#include "platform/ErrorBox.h"
#include "screen/ClickSequence.h"
#include "screen/PickCursor.h"
#include "screen/ScreenGrab.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <cmath>

namespace {

// How long the capture waits at most for the hidden windows to leave the
// screen, in milliseconds: the windows beneath repaint the place they get
// back when they get to it, which on a busy machine takes a few hundred
// milliseconds. Where one never does, the capture opens after this time and
// shows what is there.
constexpr int kMaxSettleMs = 500;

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

QScreen* ScreenUnderPointer() {
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace

TCaptureForm::TCaptureForm(QWidget* owner) : TModalForm(owner) {
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    GraphicLabel->setFont(PromptFont());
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

TCaptureForm::~TCaptureForm() = default;

int TCaptureForm::ShowModal() {
    FormShow(this);
    if (ScreenBitmap.isNull()) {
        FormClose(this);
        ShowErrorBox(QStringLiteral("The screen could not be captured: this desktop does not let "
                                    "programs read its pixels, so no color can be picked from it"));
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
    screen_ = ScreenUnderPointer();
    ScreenBitmap = GrabScreen(screen_);
    if (ScreenBitmap.isNull() || !screen_)
        return;
    ScreenRect = QRect(DeviceGeometry(screen_).topLeft(), ScreenBitmap.size());
    Image->setPicture(ScreenBitmap);

    // No window manager need be there to honour a full-screen request, so
    // the window takes the screen's place itself.
    setScreen(screen_);
    setGeometry(screen_->geometry());
    setWindowState(Qt::WindowFullScreen);
    // Drawing a screen-sized picture takes a while; the frozen screen shows
    // as the window appears, and the prompt follows when drawn.
    ShowScreenAsBackground(this, screen_);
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
    // The first press ends the capture; one that follows before the window
    // has gone changes nothing.
    if (ModalResult() != mrNone)
        return;
    const QPoint pixel = PicturePixelAt(Image, QPoint(X, Y));
    PickedColor = PickPixelColor(&ScreenBitmap, pixel.x(), pixel.y());
    setModalResult(mrOk);
    // The main window comes back at once, under a pointer whose click may
    // not be over.
    SwallowRestOfClick(pressTimestamp_, pressGlobal_, Button);
}

void TCaptureForm::GraphicLabelMouseDown(QObject* Sender, Qt::MouseButton Button,
                                         Qt::KeyboardModifiers Shift, int X, int Y) {
    const QPoint at = Image->mapFromGlobal(GraphicLabel->mapToGlobal(QPoint(X, Y)));
    ImageMouseDown(Sender, Button, Shift, at.x(), at.y());
}

void TCaptureForm::FormKeyDown(QObject*, int Key, Qt::KeyboardModifiers) {
    if (Key == Qt::Key_Escape)
        setModalResult(mrCancel);
}

void TCaptureForm::FormClose(QObject*) {
    Image->setPicture(QImage());
    ScreenBitmap = QImage();
}

QPoint TCaptureForm::PicturePixelAt(const QWidget* control, QPoint local) const {
    const QPointF global = control->mapToGlobal(QPointF(local));
    const QScreen* screen = screen_ ? screen_ : this->screen();
    return presses_.PressDevicePosition(global, screen) - ScreenRect.topLeft();
}

bool TCaptureForm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        FormActivate(this);
    return TModalForm::event(e);
}

bool TCaptureForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<const QMouseEvent*>(e);
        pressTimestamp_ = press->timestamp();
        pressGlobal_ = press->globalPosition();
    }
    return TModalForm::eventFilter(watched, e);
}

void TCaptureForm::showEvent(QShowEvent* e) {
    TModalForm::showEvent(e);
    // With no window manager nothing else would give the window the keys.
    activateWindow();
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
