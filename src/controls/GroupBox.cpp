/*
 * Sends the box's accelerator to a control inside it and paints the Fusion frame, leaving all
 * other events and styles to QGroupBox. The frame picture is read at the first paint and then
 * shared by all boxes.
 */
#include "controls/GroupBox.h"

#include "platform/Resources.h"

#include <QEvent>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStylePainter>
#include <qdrawutil.h>

namespace {

// What Qt's Fusion style draws a group box's frame from, and the space it
// leaves above the frame below the title.
constexpr int kFusionFrameTopMargin = 3;

const QPixmap& FusionFramePicture() {
    static const QPixmap picture = QPixmap::fromImage(ReadBuiltInPicture(
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"), "png"));
    return picture;
}

} // namespace

TGroupBox::TGroupBox(QWidget* parent) : QGroupBox(parent) {}

QWidget* TGroupBox::FirstControl() const {
    if (firstControl_)
        return firstControl_;
    // The focus chain is a ring through the whole window, so the walk skips outside controls and
    // ends back at this box.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w))
            continue;
        // Measured against the window, so a control counts as visible even before the window is
        // shown.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window()))
            return w;
    }
    return nullptr;
}

bool TGroupBox::event(QEvent* e) {
    if (e->type() == QEvent::Shortcut) {
        if (QWidget* w = FirstControl())
            w->setFocus(Qt::ShortcutFocusReason);
        // Handled even when no control was found, so QGroupBox never makes its own choice.
        return true;
    }
    return QGroupBox::event(e);
}

void TGroupBox::paintEvent(QPaintEvent* e) {
    const QPixmap& frame = FusionFramePicture();
    if (style()->name() != QLatin1String("fusion") || frame.isNull()) {
        QGroupBox::paintEvent(e);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    if (option.subControls & QStyle::SC_GroupBoxFrame) {
        QRect area =
            style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
        // With a 14-pixel indicator and a 16-pixel font the frame starts at 16 + 3 = 19; with
        // neither title nor check box, at 3.
        const int top =
            !isCheckable() && title().isEmpty()
                ? kFusionFrameTopMargin
                : qMax(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &option, this),
                       option.fontMetrics.height()) +
                      kFusionFrameTopMargin;
        qDrawBorderPixmap(&painter, area.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), frame);
        // Cleared so that the style draws only what remains, not the frame again.
        option.subControls &= ~QStyle::SC_GroupBoxFrame;
    }
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}
