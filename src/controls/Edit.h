#pragma once

#include <QLineEdit>
#include <functional>

// A one-line edit. Its whole text is selected when it gets the focus other
// than by a mouse click. OnChange is raised once for every change of the text,
// by typing or by setText, and never when the text stays the same. A text
// that comes in with line breaks (paste, drop, input method) brings only its
// first line.
//
// A field may read a text that comes in whole (pasted by keyboard, context
// menu or middle button, or dropped) before it is inserted: where the reader
// returns a text, that text replaces the field's whole content, as one change;
// where it returns an empty text, the text comes in as above. Typing is never
// read.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void CopyToClipboard() { copy(); }
    void SelectAll() { selectAll(); }

    using PasteReader = std::function<QString(const QString& pasted)>;
    void SetPasteReader(PasteReader reader) { pasteReader_ = std::move(reader); }

signals:
    void OnChange();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void NoteTextChange(const QString& text);
    // Puts what the reader makes of `pasted` in place of the whole text and
    // returns true; false when there is no reader, it reads nothing or the
    // field is read-only.
    bool ReplaceByReading(const QString& pasted);
    // A paste from the clipboard (or the selection) through the reader,
    // else as the line edit pastes.
    void PasteFrom(int mode);
    PasteReader pasteReader_;
    QString lastText_; // the text OnChange last reported
};
