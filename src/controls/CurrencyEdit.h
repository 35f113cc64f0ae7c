#pragma once

#include "color/TColor.h"

#include <QPlainTextEdit>

class QMimeData;

// The key rules of the numeric field for one typed character `key` ('\b' for
// Backspace, '\r' for Enter) against the field's text, its selection (0-based
// start, length in characters) and the most characters allowed after the
// decimal point '.'. True when the character may go on to the text box:
//  1. only Backspace, Enter, '-', '.' and '0'-'9' are taken;
//  2. '-' only when the text holds none and the selection starts at 0; '.' only
//     when the text holds none; nothing else in front of a minus sign unless
//     something is selected;
//  3. Backspace is then taken as it is;
//  4. otherwise the text as it would become (selection replaced by the key)
//     may hold at most `decimalPlaces` characters of any kind after its first
//     '.', and its first '-' must stand first.
bool CurrencyKeyAccepted(QChar key, const QString& text, int selStart, int selLength,
                         int decimalPlaces);

// A one-number text box. It holds a floating-point Value, shows it through
// DisplayFormat (see FormatNumber) in PosColor or NegColor by the value's sign,
// refuses typed characters that would not make a number, and reads its text
// back into Value when it loses the focus (with a beep and no change when the
// text is no number), leaving no selection behind. Setters store and redraw
// only when the value differs.
class TCurrencyEdit : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(int DecimalPlaces READ DecimalPlaces WRITE setDecimalPlaces)
    Q_PROPERTY(QString DisplayFormat READ DisplayFormat WRITE setDisplayFormat)
    Q_PROPERTY(int NegColor READ NegColor WRITE setNegColor)
    Q_PROPERTY(int PosColor READ PosColor WRITE setPosColor)
    Q_PROPERTY(double Value READ ValueAsDouble WRITE setValue)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE setAlignment)

public:
    explicit TCurrencyEdit(QWidget* parent = nullptr);

    // The text as shown, line breaks as "\n". Writing a different text replaces
    // it and raises OnChange once; writing the same text does nothing.
    QString Text() const;
    void setText(const QString& text);

    long double Value() const { return value_; }
    double ValueAsDouble() const { return static_cast<double>(value_); }
    void setValue(long double value);

    QString DisplayFormat() const { return displayFormat_; }
    void setDisplayFormat(const QString& format);

    // Most characters typed after the decimal point, 0 to 65535.
    int DecimalPlaces() const { return decimalPlaces_; }
    void setDecimalPlaces(int places);

    TColor PosColor() const { return posColor_; }
    void setPosColor(TColor color);
    TColor NegColor() const { return negColor_; }
    void setNegColor(TColor color);

    // The color the text is drawn in: PosColor or NegColor, by the sign of
    // Value when the text was last written from it.
    TColor FontColor() const { return fontColor_; }

    // Most characters the user can type or paste; 0 is no limit.
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = length; }

    Qt::Alignment Alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);

    int SelStart() const;
    int SelLength() const;
    void setSel(int start, int length);
    void SelectAll() { selectAll(); }

signals:
    void OnChange();
    void OnEnter();
    void OnExit();
    void OnKeyPress(QChar key);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void ParseValue();
    void FormatValue();
    void TypeCharacter(QChar key);
    void NoteTextChange();
    void KeepTopLineOnText();
    void ApplyFontColor();
    void DropSelection();

    QString displayFormat_ = QStringLiteral("0.00;(0.00)");
    long double value_ = 0;
    quint16 decimalPlaces_ = 2;
    TColor posColor_ = clWindowText;
    TColor negColor_ = clRed;
    TColor fontColor_ = clWindowText;
    int maxLength_ = 0;
    Qt::Alignment alignment_;
    QString lastText_;     // the text OnChange last reported
    bool entered_ = false; // the focus is ours as far as the window knows
};
