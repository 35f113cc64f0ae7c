#include "controls/Panel.h"

#include "color/SystemColors.h"

#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A color swatch: a picture named by its place in the window and described by
// its color, read when asked so that a system color reads as it is drawn now.
class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(TPanel* panel) : QAccessibleWidget(panel, QAccessible::Graphic) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Description)
            return static_cast<const TPanel*>(object())->ColorText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* PanelAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TPanel::staticMetaObject.className()))
        return new PanelAccessible(static_cast<TPanel*>(object));
    return nullptr;
}

} // namespace

TPanel::TPanel(QWidget* parent) : QFrame(parent) {
    // First, so that Qt never builds and keeps its own interface for this
    // control from something it does while it is being set up.
    QAccessible::installFactory(PanelAccessibleFactory);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

void TPanel::setColor(TColor color) {
    const bool changed = color != color_;
    color_ = color;
    update();
    if (changed && QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QString TPanel::ColorText() const {
    return ResolveColor(color_).name(QColor::HexRgb).mid(1).toUpper();
}

void TPanel::paintEvent(QPaintEvent* e) {
    {
        QPainter p(this);
        p.fillRect(rect(), ResolveColor(color_));
    }
    QFrame::paintEvent(e);
}

void TPanel::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    emit OnMouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
    e->accept();
}

void TPanel::mouseDoubleClickEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    emit OnMouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
    if (e->button() == Qt::LeftButton)
        emit OnDblClick();
    e->accept();
}

void TPanel::contextMenuEvent(QContextMenuEvent* e) {
    if (!popupMenu_) {
        e->ignore();
        return;
    }
    const QPoint at =
        e->reason() == QContextMenuEvent::Mouse ? e->globalPos() : mapToGlobal(QPoint(0, 0));
    popupMenu_->popup(at);
    e->accept();
}
