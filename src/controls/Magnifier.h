#pragma once

#include "controls/MagnifierLayout.h"

#include <QWidget>

// The capture's magnifier drawn: a child of the capture window that takes
// the place a MagnifierView gives it and shows that view. It is never the
// target of a press (presses go through it to what lies beneath) and it
// covers its whole rectangle, so a move repaints only the place it left and
// the place it took.
class TMagnifier : public QWidget {
    Q_OBJECT
public:
    explicit TMagnifier(QWidget* parent = nullptr);

    // Takes the view's place and shows it; a null view hides the magnifier.
    void setView(const MagnifierView& view);
    const MagnifierView& View() const { return view_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MagnifierView view_;
};
