#pragma once

#include <QMenu>

// A context menu with a Tag: a small number its handlers share.
class TPopupMenu : public QMenu {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
public:
    explicit TPopupMenu(QWidget* parent = nullptr) : QMenu(parent) {}
    int Tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

private:
    int tag_ = 0;
};
