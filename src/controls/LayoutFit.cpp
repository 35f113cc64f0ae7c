#include "controls/LayoutFit.h"

#include "controls/Label.h"

#include <QAbstractScrollArea>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The size that the text of `w` needs in its current font, for the kinds of
// control that show text (label, button, group box title, edit, memo); an
// invalid size for the others. A memo's height is for its current width.
QSize TextNeed(const QWidget* w);

} // namespace

namespace {

// Room a push button's bevel and padding take around its caption, in pixels.
constexpr int kButtonPadX = 8;
constexpr int kButtonPadY = 6;
// A line edit keeps this much inside its contents on each side, and its
// caret stands after the text, with a pixel to spare.
constexpr int kLineEditMargin = 2;
constexpr int kCaretWidth = 1;
constexpr int kLineEditSpare = 1;
// Space kept between a grown control and the next one beside or below it.
constexpr int kGap = 2;
// Controls this close (or closer) on one line belong together, in the
// layout's pixels.
constexpr int kAttached = 3;
// Space kept inside a group box or panel, and inside the window.
constexpr int kInnerMargin = 2;
constexpr int kWindowMargin = 4;

// Controls may carry the widest text they will show, where that is not
// their text now (a field that shows any six hex digits).
const char* const kFitTextProperty = "fitText";

QString FitText(const QWidget* w, const QString& current) {
    const QVariant sample = w->property(kFitTextProperty);
    return sample.isValid() ? sample.toString() : current;
}

int WrappedTextHeight(const QString& text, const QFont& font, int width) {
    // Laid out as the memo lays out its paragraphs: each line of the text is
    // one paragraph, wrapped at word boundaries to the given width.
    int height = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The memo spaces its lines by the face's leading too: left out,
            // a long text such as the German terms came up a few pixels short.
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            height += qCeil(line.height());
        }
        layout.endLayout();
    }
    return height;
}

// Group boxes and panels may hold controls.
bool MayHoldControls(const QWidget* w) {
    if (qobject_cast<const QGroupBox*>(w))
        return true;
    return qobject_cast<const QFrame*>(w) && !qobject_cast<const QAbstractScrollArea*>(w) &&
           !qobject_cast<const QLabel*>(w);
}

// A control and its rectangle in window coordinates, kept as its low and
// high edges (high exclusive) on each axis: 0 across, 1 down.
struct Node {
    QWidget* widget;
    int parent;
    bool container;
    int lo[2];
    int hi[2];
    // The edges as laid out (and scaled), before the fit moved anything.
    int laidLo[2];
    int laidHi[2];
};

class Fitter {
public:
    // The layout as it stands, every edge taken `scale` times (rounded, so
    // that what lies inside a container stays inside it).
    Fitter(QWidget* window, qreal scale) : scale_(scale) {
        nodes_.push_back({window, -1, true, {0, 0}, {window->width(), window->height()}, {}, {}});
        Collect(0);
        for (Node& n : nodes_) {
            for (int axis = 0; axis < 2; ++axis) {
                n.laidLo[axis] = n.lo[axis] = qRound(n.lo[axis] * scale);
                n.laidHi[axis] = n.hi[axis] = qRound(n.hi[axis] * scale);
            }
        }
    }

    void Fit(int axis) {
        // First, nothing may start before its container's contents: a group
        // box's title takes more room at the top in a taller face.
        for (int i = 1; i < int(nodes_.size()); ++i) {
            const Node& p = nodes_[nodes_[i].parent];
            const QRect inside = p.widget->contentsRect();
            const int start = p.lo[axis] + (axis == 0 ? inside.left() : inside.top());
            if (nodes_[i].lo[axis] < start)
                Insert(axis, nodes_[i].lo[axis], start - nodes_[i].lo[axis], i);
        }
        for (int i = 1; i < int(nodes_.size()); ++i) {
            const QSize need = TextNeed(nodes_[i].widget);
            if (!need.isValid())
                continue;
            FitOne(i, axis, axis == 0 ? need.width() : need.height());
        }
        KeepButtonsAlike(axis);
        if (axis == 0) {
            KeepTogether();
            SpreadRows();
        }
    }

    // Gives every control its new place; returns the window's new size. In
    // a right-to-left language the layout reads from the right: each control
    // takes the mirror image of its place within its container (Qt mirrors
    // only what its layouts place, and these windows place by position).
    QSize Apply() {
        const bool mirror = nodes_[0].widget->isRightToLeft();
        for (int i = 1; i < int(nodes_.size()); ++i) {
            const Node& n = nodes_[i];
            const Node& p = nodes_[n.parent];
            const int width = n.hi[0] - n.lo[0];
            const int x = mirror ? p.hi[0] - n.hi[0] : n.lo[0] - p.lo[0];
            n.widget->setGeometry(x, n.lo[1] - p.lo[1], width, n.hi[1] - n.lo[1]);
        }
        return QSize(nodes_[0].hi[0], nodes_[0].hi[1]);
    }

private:
    // Buttons of one container that were laid out alike on `axis` (a column
    // of one width, a row of one height) stay alike: all take the size of
    // the one that needed the most.
    void KeepButtonsAlike(int axis) {
        for (int i = 1; i < int(nodes_.size()); ++i) {
            if (!qobject_cast<const QPushButton*>(nodes_[i].widget))
                continue;
            int most = 0;
            std::vector<int> alike;
            for (int j = 1; j < int(nodes_.size()); ++j) {
                if (nodes_[j].parent == nodes_[i].parent &&
                    qobject_cast<const QPushButton*>(nodes_[j].widget) &&
                    LaidSize(j, axis) == LaidSize(i, axis)) {
                    alike.push_back(j);
                    most = std::max(most, nodes_[j].hi[axis] - nodes_[j].lo[axis]);
                }
            }
            if (alike.front() != i)
                continue; // each group once, from its first button
            for (const int j : alike)
                FitOne(j, axis, most);
        }
    }

    // Controls laid out side by side (kAttached pixels apart or less, on one
    // line, like a row of buttons) belong together. Where a band opened for
    // another's sake went between them, the ones before it follow the one
    // after, right up to it again, once the gap has more than doubled (a
    // pixel or two more is left as it is).
    void KeepTogether() {
        for (bool moved = true; moved;) {
            moved = false;
            for (int i = 1; i < int(nodes_.size()); ++i) {
                const int next = AttachedAfter(i);
                if (next < 0)
                    continue;
                Node& n = nodes_[i];
                const int laidGap = nodes_[next].laidLo[0] - n.laidHi[0];
                const int shift = nodes_[next].lo[0] - n.hi[0] - laidGap;
                if (shift > laidGap + 2) {
                    n.lo[0] += shift;
                    n.hi[0] += shift;
                    moved = true;
                }
            }
        }
    }

    // The control laid out just after `i` across and attached to it, with
    // nothing else now between them; -1 if none.
    int AttachedAfter(int i) const {
        const Node& c = nodes_[i];
        if (c.container)
            return -1;
        for (int j = 1; j < int(nodes_.size()); ++j) {
            const Node& o = nodes_[j];
            if (j == i || o.parent != c.parent || o.container)
                continue;
            const bool sameLine = o.laidLo[1] < c.laidHi[1] && c.laidLo[1] < o.laidHi[1];
            const int gap = o.laidLo[0] - c.laidHi[0];
            if (!sameLine || gap < 0 || gap > qRound(kAttached * scale_))
                continue;
            for (int k = 1; k < int(nodes_.size()); ++k) {
                const Node& b = nodes_[k];
                if (k != i && k != j && b.parent == c.parent && b.lo[1] < c.hi[1] &&
                    c.lo[1] < b.hi[1] && b.hi[0] > c.hi[0] && b.lo[0] < o.lo[0])
                    return -1;
            }
            return j;
        }
        return -1;
    }

    // A row of like controls that fills a container as laid out (the color
    // slots in their group box) spreads evenly over it when the container
    // has grown for another's sake, keeping its margins at both ends.
    void SpreadRows() {
        for (int c = 0; c < int(nodes_.size()); ++c) {
            std::vector<int> row;
            for (int j = 1; j < int(nodes_.size()); ++j) {
                if (nodes_[j].parent == c)
                    row.push_back(j);
            }
            if (row.size() < 3 || !IsEvenRow(row))
                continue;
            const Node& box = nodes_[c];
            const Node& first = nodes_[row.front()];
            const Node& last = nodes_[row.back()];
            const int endMargin = box.laidHi[0] - last.laidHi[0];
            const int width = first.hi[0] - first.lo[0];
            const int span = box.hi[0] - endMargin - first.lo[0] - width;
            // Only where the room left at the end is more than twice the
            // laid-out margin (a few pixels more are left as they are), and
            // only ever wider.
            if (box.hi[0] - last.hi[0] <= 2 * endMargin || span <= last.lo[0] - first.lo[0])
                continue;
            const int start = first.lo[0];
            const int count = int(row.size()) - 1;
            for (int k = 0; k <= count; ++k) {
                Node& n = nodes_[row[std::size_t(k)]];
                n.lo[0] = start + (span * k + count / 2) / count;
                n.hi[0] = n.lo[0] + width;
            }
        }
    }

    // Controls of one size in one line across, at even steps, ordered by
    // their place.
    bool IsEvenRow(std::vector<int>& row) const {
        std::sort(row.begin(), row.end(),
                  [&](int a, int b) { return nodes_[a].laidLo[0] < nodes_[b].laidLo[0]; });
        const Node& first = nodes_[row[0]];
        const int step = nodes_[row[1]].laidLo[0] - first.laidLo[0];
        for (std::size_t k = 0; k < row.size(); ++k) {
            const Node& n = nodes_[row[k]];
            if (n.container || n.laidLo[1] != first.laidLo[1] ||
                LaidSize(row[k], 0) != LaidSize(row[0], 0) ||
                LaidSize(row[k], 1) != LaidSize(row[0], 1) ||
                n.laidLo[0] - first.laidLo[0] != step * int(k) ||
                n.hi[0] - n.lo[0] != LaidSize(row[k], 0))
                return false;
        }
        return step > LaidSize(row[0], 0);
    }

    int LaidSize(int i, int axis) const { return nodes_[i].laidHi[axis] - nodes_[i].laidLo[axis]; }

    void Collect(int parent) {
        QWidget* pw = nodes_[parent].widget;
        for (QWidget* child : pw->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() || child->isHidden())
                continue;
            QRect g = child->geometry();
            // A label that sized itself to its caption is fitted from its
            // place in the layout, so that it pushes what it now runs into.
            if (const auto* label = qobject_cast<const TLabel*>(child); label && label->AutoSize())
                g.setSize(label->LaidOutSize());
            const int x = nodes_[parent].lo[0] + g.x();
            const int y = nodes_[parent].lo[1] + g.y();
            nodes_.push_back(
                {child, parent, false, {x, y}, {x + g.width(), y + g.height()}, {}, {}});
            const int added = int(nodes_.size()) - 1;
            if (MayHoldControls(child))
                Collect(added);
            // Only what holds controls grows with a band across it.
            nodes_[added].container = int(nodes_.size()) - 1 > added;
        }
    }

    bool IsAncestor(int a, int of) const {
        for (int p = nodes_[of].parent; p >= 0; p = nodes_[p].parent) {
            if (p == a)
                return true;
        }
        return false;
    }

    bool Contains(int a, int b) const {
        const Node &n = nodes_[a], &m = nodes_[b];
        return n.lo[0] <= m.lo[0] && n.lo[1] <= m.lo[1] && m.hi[0] <= n.hi[0] && m.hi[1] <= n.hi[1];
    }

    // How far the high edge of control `i` may go on `axis` without touching
    // another control or leaving a container it lies in.
    int Limit(int i, int axis) const {
        const Node& c = nodes_[i];
        const int other = 1 - axis;
        int limit = INT_MAX;
        for (int j = 0; j < int(nodes_.size()); ++j) {
            if (j == i || IsAncestor(i, j))
                continue;
            const Node& o = nodes_[j];
            if (IsAncestor(j, i) || (o.container && Contains(j, i))) {
                // The far edge of its contents as laid out (and scaled).
                const QRect inside = o.widget->contentsRect();
                const int end =
                    o.lo[axis] +
                    qRound(((axis == 0 ? inside.right() : inside.bottom()) + 1) * scale_);
                limit = std::min(limit, end - (j == 0 ? kWindowMargin : kInnerMargin));
                continue;
            }
            const bool besideOnOtherAxis = o.lo[other] < c.hi[other] && c.lo[other] < o.hi[other];
            if (besideOnOtherAxis && o.lo[axis] >= c.hi[axis])
                limit = std::min(limit, o.lo[axis] - kGap);
        }
        return limit;
    }

    void FitOne(int i, int axis, int need) {
        Node& c = nodes_[i];
        const int size = c.hi[axis] - c.lo[axis];
        const auto* label = qobject_cast<const TLabel*>(c.widget);
        if (need < size && label && label->AutoSize() && axis == 0) {
            // The label follows its caption, also where that is narrower.
            c.hi[axis] = c.lo[axis] + need;
            return;
        }
        if (need <= size)
            return;
        const int wanted = c.lo[axis] + need;
        const int limit = Limit(i, axis);
        if (wanted > limit)
            Insert(axis, c.hi[axis], wanted - limit, i);
        nodes_[i].hi[axis] = std::max(nodes_[i].hi[axis], wanted);
    }

    // Opens a band `extra` pixels wide at `cut` on `axis` for control `for`:
    // whatever starts at or beyond it moves on, containers that it crosses
    // (and those that hold `for`) grow, and controls that it crosses stay as
    // they are.
    void Insert(int axis, int cut, int extra, int forNode) {
        for (int i = 0; i < int(nodes_.size()); ++i) {
            Node& n = nodes_[i];
            if (IsAncestor(i, forNode)) {
                n.hi[axis] += extra;
            } else if (n.lo[axis] >= cut) {
                n.lo[axis] += extra;
                n.hi[axis] += extra;
            } else if (n.container && n.hi[axis] >= cut) {
                n.hi[axis] += extra;
            }
        }
    }

    std::vector<Node> nodes_;
    qreal scale_;
};

} // namespace

void SetFitText(QWidget* w, const QString& text) {
    w->setProperty(kFitTextProperty, text);
}

QString WidestText(const QFont& font, QStringView characters, int count) {
    const QFontMetrics fm(font);
    QChar widest;
    int best = -1;
    for (const QChar ch : characters) {
        const int advance = fm.horizontalAdvance(ch);
        if (advance > best) {
            best = advance;
            widest = ch;
        }
    }
    return QString(count, widest);
}

namespace {

QSize TextNeed(const QWidget* w) {
    const QFontMetrics fm(w->font());
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty())
            return {};
        // One pixel below the text for the underlined accelerator letter.
        return fm.size(Qt::TextShowMnemonic, label->text()) + QSize(0, 1);
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w))
        return fm.size(Qt::TextShowMnemonic, button->text()) + QSize(kButtonPadX, kButtonPadY);
    if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
        if (box->title().isEmpty())
            return {};
        // Measured left to right: the room is the same either way, and a
        // style may report a right-to-left title beyond the box's edge
        // (adwaita-qt: 14 px right of the mirror of its left-to-right place).
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.direction = Qt::LeftToRight;
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.lineWidth = 1;
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        // As much room after the title as before it.
        return {title.width() + 2 * title.left(), 0};
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        // Around the text: what the style's frame takes (the contents
        // rectangle it gives for the edit's present size), the text margins
        // (a style may set its own), the edit's own margin each side and the
        // caret.
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        option.lineWidth =
            edit->hasFrame()
                ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                : 0;
        const QRect inside =
            edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QMargins margins = edit->textMargins();
        const int around = edit->width() - inside.width() + margins.left() + margins.right() +
                           2 * kLineEditMargin + kCaretWidth + kLineEditSpare;
        return {fm.horizontalAdvance(FitText(w, edit->text())) + around, fm.height()};
    }
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(w)) {
        const int frame = 2 * memo->frameWidth();
        const int margin = 2 * qCeil(memo->document()->documentMargin());
        const QString text = FitText(w, memo->toPlainText());
        if (memo->lineWrapMode() == QPlainTextEdit::NoWrap) {
            // A one-line field: its text and the caret.
            return {fm.horizontalAdvance(text) + 1 + frame + margin, fm.height() + frame + margin};
        }
        const int width = memo->width() - frame - margin;
        // The memo's document counts its margin once more below the last
        // paragraph (its bounding box reaches that far): without that room
        // the last line sits in reach of scrolling.
        const int below = qCeil(memo->document()->documentMargin());
        return {0, WrappedTextHeight(text, memo->font(), width) + frame + margin + below};
    }
    if (w->inherits("TGraphicLabel"))
        return w->sizeHint();
    return {};
}

} // namespace

QSize GrowToFitText(QWidget* window) {
    // A face larger than the layout's is the user's choice of a larger text:
    // the whole layout grows with it first, so that it keeps its proportions.
    const int pixels = window->font().pixelSize();
    const qreal scale = pixels > kLayoutFontPixels ? qreal(pixels) / kLayoutFontPixels : 1;
    Fitter fitter(window, scale);
    fitter.Fit(0);
    // Heights come second: a memo's wrapped text depends on its final width.
    const QSize across = fitter.Apply();
    window->resize(across);
    fitter.Fit(1);
    return fitter.Apply();
}
