#pragma once

#include <QSize>
#include <QString>
#include <QStringView>

class QFont;

class QWidget;

// The windows are laid out in fixed pixel positions, drawn for a narrow
// 11-pixel face. Where the face in use is wider, a caption could be cut off
// or run into its neighbour. GrowToFitText gives every caption the room it
// needs in the window's current font, and returns the window's new client
// size. It only ever moves controls right or down and makes controls,
// group boxes, panels and the window larger, never smaller than laid out:
// - a control that needs more room takes free space beside or below it
//   where there is some;
// - otherwise a column is inserted at its right edge (a row at its bottom
//   edge): everything beyond moves on, and the containers that the new
//   column crosses widen with it, so that no two controls ever come to
//   overlap and none leaves its container.
// A label that sizes itself to its caption keeps that size, even when it is
// smaller than laid out.
// A grown window keeps its design: buttons of one container laid out at one
// width (or height) keep one, the widest they need; across, controls laid out
// side by side (3 px apart or less) close up again where a band went between
// them and more than doubled their gap, and a row of like controls at even
// steps spreads over a container that grew for another's sake and left more
// than twice its end margin empty.
// Where the window's font is larger than the layout's 11 pixels, the whole
// layout first grows in the same proportion (every position and size), and
// the fit then works on that.
QSize GrowToFitText(QWidget* window);

// The font size, in pixels, that the layouts are drawn for.
constexpr int kLayoutFontPixels = 11;

// Names the widest text that a control will show, where that is not its
// text now: the fit gives it room for this instead.
void SetFitText(QWidget* w, const QString& text);

// `count` times the widest of `characters` in `font`: the widest text that a
// field of `count` such characters can show.
QString WidestText(const QFont& font, QStringView characters, int count);
