#include "screen/FrozenScreens.h"

// Qt reads every screen of the desktop here (Windows).
std::vector<QImage> GrabEveryScreen(const QList<QScreen*>& screens) {
    return GrabEachScreen(screens);
}
