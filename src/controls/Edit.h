#pragma once

#include <QLineEdit>

// A one-line edit. Its whole text is selected when it gets the focus other
// than by a mouse click. OnChange is raised once for every change of the text,
// by typing or by setText, and never when the text stays the same. A text
// that comes in with line breaks (paste, drop, input method) brings only its
// first line.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void CopyToClipboard() { copy(); }
    void SelectAll() { selectAll(); }

signals:
    void OnChange();

protected:
    void focusInEvent(QFocusEvent* e) override;

private:
    void NoteTextChange(const QString& text);
    QString lastText_; // the text OnChange last reported
};
