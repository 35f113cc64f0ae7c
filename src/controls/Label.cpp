#include "controls/Label.h"

#include "controls/ReadableColor.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The caption as drawn with Qt::TextShowMnemonic: each "&" marks the next
// character and is not shown itself, so "&&" shows as "&".
QString ShownCaption(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && ++i == caption.size())
            break;
        shown += caption.at(i);
    }
    return shown;
}

// Qt takes a label's name from its caption as written, markers and all, unless
// a buddy control is set; these labels have none.
class LabelAccessible : public QAccessibleWidget {
public:
    explicit LabelAccessible(TLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return ShownCaption(static_cast<const TLabel*>(object())->text());
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* LabelAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TLabel::staticMetaObject.className()))
        return new LabelAccessible(static_cast<TLabel*>(object));
    return nullptr;
}

} // namespace

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    // First, so that Qt never builds and keeps its own interface for this
    // control from something it does while it is being set up.
    QAccessible::installFactory(LabelAccessibleFactory);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::setAutoSize(bool on) {
    if (on && !laidOut_.isValid())
        laidOut_ = size();
    autoSize_ = on;
    fitToCaption();
}

QSize TLabel::sizeHint() const {
    // The caption and a pixel below it for the underlined letter.
    const QFontMetrics fm(font());
    return fm.size(Qt::TextShowMnemonic, text()) + QSize(0, 1);
}

void TLabel::fitToCaption() {
    if (autoSize_)
        resize(sizeHint());
}

bool TLabel::event(QEvent* e) {
    // Take no accelerator: QLabel would grab one for "&" only with a buddy,
    // but keep it that way whatever is set.
    if (e->type() == QEvent::Shortcut)
        return true;
    const bool handled = QLabel::event(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::Polish)
        fitToCaption();
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::ApplicationPaletteChange)
        applyLinkColor();
    return handled;
}

void TLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    p.drawText(contentsRect(), int(alignment()) | Qt::TextShowMnemonic, text());
}

void TLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        pressed_ = true;
    QLabel::mousePressEvent(e);
}

void TLabel::mouseReleaseEvent(QMouseEvent* e) {
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->pos());
    if (e->button() == Qt::LeftButton)
        pressed_ = false;
    QLabel::mouseReleaseEvent(e);
    if (click)
        emit OnClick();
}

void TLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    // The base class hands the second press on to mousePressEvent, which
    // would arm a click for its release; that press must end in no click.
    QLabel::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton) {
        pressed_ = false;
        emit OnDblClick();
    }
}

void TLabel::ShowAsLink() {
    link_ = true;
    applyLinkColor();
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
}

// The palette's link color (blue on the default palette) where it reads on
// the window; else a lighter or darker blue that does. Set again whenever the
// palette changes: the comparison first keeps the change that setting the
// palette raises from going round.
void TLabel::applyLinkColor() {
    if (!link_)
        return;
    QPalette p = palette();
    bool changed = false;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor color =
            ReadableOn(p.color(group, QPalette::Link), p.color(group, QPalette::Window));
        if (p.color(group, QPalette::WindowText) != color) {
            p.setColor(group, QPalette::WindowText, color);
            changed = true;
        }
    }
    if (changed)
        setPalette(p);
}
