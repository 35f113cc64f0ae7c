/*
 * Defines the packed color value and its named constants. The sign separates the two kinds: a
 * plain color is zero or positive, while a system color is negative because its top bit is the
 * sign bit. A system constant holds an index, not channels, and has to go through ResolveColor to
 * become an RGB value.
 */
#pragma once

#include <cstdint>

// A color value: 0x00BBGGRR for a plain RGB color (red in the low byte). With
// the top bit set the low byte is an index into the system display colors.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x00000000;
constexpr TColor clMaroon = 0x00000080;
constexpr TColor clGreen = 0x00008000;
constexpr TColor clOlive = 0x00008080;
// The channel order is the reverse of web notation: this is blue 0x80, "000080" as web hex text.
constexpr TColor clNavy = 0x00800000;
constexpr TColor clPurple = 0x00800080;
constexpr TColor clTeal = 0x00808000;
constexpr TColor clGray = 0x00808080;
constexpr TColor clSilver = 0x00C0C0C0;
constexpr TColor clRed = 0x000000FF;
constexpr TColor clLime = 0x0000FF00;
constexpr TColor clYellow = 0x0000FFFF;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clFuchsia = 0x00FF00FF;
constexpr TColor clAqua = 0x00FFFF00;
constexpr TColor clWhite = 0x00FFFFFF;
// Positive, so a test of the sign alone takes it for a plain color; ResolveColor compares for it
// before looking at the sign.
constexpr TColor clNone = 0x1FFFFFFF;

// System display colors: 0x80000000 plus the system's index (0 to 24).
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
// The indexes are the row numbers of kSystemRoles in SystemColors.cpp, so both must keep the same
// order.
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
// Index 24 is the last row of that table; ResolveColor gives black for a higher one.
constexpr TColor clInfoBk = clSystemColor | 24;
