#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

// The capture's magnifier as a plain value: what it shows and where, worked
// out from the frozen picture alone, with no widget involved.
//
// The magnifier shows kMagnifierSpan x kMagnifierSpan device pixels of the
// picture centred on the hot spot, each as a square of kMagnifierZoom x
// kMagnifierZoom logical pixels (a whole-number zoom, so every device pixel
// stays one flat square), frames the square of the hot spot's pixel in black
// or white, whichever stands out from that pixel, and below the squares
// writes the pixel's web hex text (RRGGBB, as the hex field writes it) and
// its device position on the desktop.
constexpr int kMagnifierSpan = 15;       // device pixels across and down; odd, so one is the middle
constexpr int kMagnifierZoom = 8;        // logical pixels per device pixel shown
constexpr int kMagnifierFrame = 2;       // logical width of the frame round the middle square
constexpr int kMagnifierBorder = 1;      // logical width of the border round the whole
constexpr int kMagnifierLineHeight = 16; // logical height of each of the two text lines
constexpr int kMagnifierGap = 16;        // logical distance kept from the hot spot

struct MagnifierView {
    QPoint device;       // the hot spot's device pixel, desktop coordinates
    QImage pixels;       // kMagnifierSpan squared, ARGB32: the picture's pixels around the
                         // hot spot, opaque; where the picture ends, fully transparent
    QRgb centre = 0;     // the hot spot's pixel, opaque
    QRgb frameColor = 0; // opaque black or white, whichever contrasts with `centre`
    QString hexLine;     // "12AB34"
    QString placeLine;   // "at 1001, 777" (translated), the device position
    QString text;        // both lines as one, for the screen reader
    // In the capture window's logical pixels (its top-left corner is the
    // screen's):
    QRect rect;   // the whole magnifier: inside the screen, clear of the hot spot
    QRect zoom;   // the squares, inside `rect`
    QRect framed; // the middle square, inside `zoom`; its frame lies round it
    QRect lines;  // the two text lines below the squares, inside `rect`

    bool isNull() const { return pixels.isNull(); }
};

// The magnifier for a hot spot at `device` (desktop device pixels) over a
// screen whose frozen `picture` lies at `screenRect` (desktop device pixels;
// the picture's size). The picture's devicePixelRatio says how many of its
// pixels span a logical pixel of the window that shows it. The magnifier
// sits below and right of the hot spot, and on the other side of it where
// that would leave the screen. Null when `device` is not on the picture.
MagnifierView LayOutMagnifier(const QImage& picture, QPoint device, const QRect& screenRect);

// The size of the magnifier in logical pixels.
QSize MagnifierSize();
