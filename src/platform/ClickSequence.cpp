#include "platform/ClickSequence.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>

#include <cstdint>

namespace {

// Sees every event of the program before its receiver does, while armed.
class RestOfClickFilter : public QObject {
public:
    using QObject::QObject;

    void Arm(quint64 pressTimestamp, Qt::MouseButton button) {
        press_ = pressTimestamp;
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
        const bool early = since <= QGuiApplication::styleHints()->mouseDoubleClickInterval();
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (early || (held_ & ~e->button())) {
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

    void Disarm() {
        QCoreApplication::instance()->removeEventFilter(this);
        armed_ = false;
    }

    quint64 press_ = 0;
    Qt::MouseButtons held_;
    bool armed_ = false;
};

} // namespace

void SwallowRestOfClick(quint64 pressTimestamp, Qt::MouseButton button) {
    // One filter for the program's life, owned by the application object.
    static QPointer<RestOfClickFilter> filter;
    if (!filter)
        filter = new RestOfClickFilter(QCoreApplication::instance());
    filter->Arm(pressTimestamp, button);
}
