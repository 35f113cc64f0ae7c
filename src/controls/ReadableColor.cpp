#include "controls/ReadableColor.h"

#include <algorithm>
#include <cmath>

namespace {

// One sRGB channel (0..1) as linear light.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& background, double ratio) {
    if (ContrastRatio(wanted, background) >= ratio)
        return wanted;
    const QColor target =
        ContrastRatio(Qt::white, background) >= ContrastRatio(Qt::black, background)
            ? QColor(Qt::white)
            : QColor(Qt::black);
    const QColor from = wanted.toRgb();
    // In steps of 1/255 of the way: the first that reads is the closest to
    // the wanted color. The end itself always reads for a ratio up to 4.5,
    // which every background reaches against white or black.
    QColor mixed = target;
    for (int step = 1; step <= 255; ++step) {
        auto mix = [&](int a, int b) { return a + ((b - a) * step + 127) / 255; };
        mixed = QColor(mix(from.red(), target.red()), mix(from.green(), target.green()),
                       mix(from.blue(), target.blue()));
        if (ContrastRatio(mixed, background) >= ratio)
            break;
    }
    return mixed;
}
