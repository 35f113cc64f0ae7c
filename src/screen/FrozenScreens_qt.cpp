#include "screen/FrozenScreens.h"

// Qt reads every screen of the desktop here (Windows).
std::vector<QImage> FreezeDesktopUnhooked(const QList<QScreen*>& screens, GrabFailure& failure) {
    failure = GrabFailure::Refused;
    return GrabScreensOneByOne(screens);
}
