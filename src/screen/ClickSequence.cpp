#include "screen/ClickSequence.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Sees every event of the program before its receiver does, while armed.
class RestOfClickFilter : public QObject {
public:
    using QObject::QObject;

    void Arm(quint64 pressTimestamp, QPointF globalPosition, Qt::MouseButton button) {
        press_ = pressTimestamp;
        at_ = globalPosition;
        first_ = button;
        held_ = button;
        if (!armed_)
            QCoreApplication::instance()->installEventFilter(this);
        armed_ = true;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return Swallow(static_cast<const QMouseEvent*>(event));
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    // Whether the event belongs to the rest of the click; the first one past
    // it ends the filter.
    bool Swallow(const QMouseEvent* e) {
        // A button let go outside the program's windows is up all the same.
        held_ &= e->buttons() | e->button();
        // X11 time stamps are 32 bits and wrap; an event stamped before the
        // press (a synthetic one) counts as early.
        const auto since = std::int32_t(std::uint32_t(e->timestamp() - press_));
        const QStyleHints* hints = QGuiApplication::styleHints();
        const bool early = since <= hints->mouseDoubleClickInterval();
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Only a press of the same button makes a double click; one of
            // another button soon after is a click of its own.
            if ((early && e->button() == first_ &&
                 Near(e->globalPosition(), hints->mouseDoubleClickDistance())) ||
                (held_ & ~e->button())) {
                held_ |= e->button();
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (held_ & e->button()) {
                held_ &= ~e->button();
                return true;
            }
            if (early)
                return true;
            break;
        default: // a move
            return held_ != Qt::NoButton;
        }
        Disarm();
        return false;
    }

    // Within the double-click distance of the first press, as the desktop
    // measures it (each way).
    bool Near(QPointF p, int distance) const {
        const QPointF d = p - at_;
        return std::abs(d.x()) <= distance && std::abs(d.y()) <= distance;
    }

    void Disarm() {
        QCoreApplication::instance()->removeEventFilter(this);
        armed_ = false;
    }

    quint64 press_ = 0;
    QPointF at_;
    Qt::MouseButton first_ = Qt::NoButton;
    Qt::MouseButtons held_;
    bool armed_ = false;
};

} // namespace

void SwallowRestOfClick(quint64 pressTimestamp, QPointF globalPosition, Qt::MouseButton button) {
    // One filter for the program's life, owned by the application object.
    static QPointer<RestOfClickFilter> filter;
    if (!filter)
        filter = new RestOfClickFilter(QCoreApplication::instance());
    filter->Arm(pressTimestamp, globalPosition, button);
}

void PickClickHold::Pick(quint64 timestamp, Qt::MouseButton button) {
    active_ = true;
    pressedAgain_ = false;
    picked_ = timestamp;
    held_ = button;
}

void PickClickHold::Press(Qt::MouseButton button) {
    pressedAgain_ = true;
    held_ |= button;
}

int PickClickHold::Release(quint64 timestamp, Qt::MouseButton button, int doubleClickIntervalMs) {
    held_ &= ~button;
    if (held_ != Qt::NoButton)
        return kStillDown;
    if (pressedAgain_)
        return 0;
    // As in the filter above: 32-bit X11 time stamps wrap.
    const auto since = std::int32_t(std::uint32_t(timestamp - picked_));
    return std::max(0, doubleClickIntervalMs - std::max(0, since));
}
