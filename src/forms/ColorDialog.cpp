#include "forms/ColorDialog.h"

#include "color/ColorUtils.h"

#include <QColorDialog>
#include <QDir>
#include <QSettings>
#include <utility>

namespace {

constexpr int kCustomCount = 16;
// Qt has no unset custom color; it shows one as white.
const QRgb kUnsetShownAs = qRgb(255, 255, 255);

TColorDialog::OpenHook& Hook() {
    static TColorDialog::OpenHook hook;
    return hook;
}

} // namespace

QString CustomColorName(int index) {
    return QStringLiteral("Color") + QChar(char16_t(u'A' + index));
}

TColorDialog::TColorDialog(QWidget* owner) : QObject(owner), owner_(owner) {}

TColorDialog::OpenHook TColorDialog::SetOpenHookForTesting(OpenHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

void TColorDialog::KeepCustomColorsPrivate() {
    // Qt reads the custom colors from its own settings file when the first
    // dialog is made and writes them back at exit. A settings path that can
    // never be created stops both; the program itself uses no QSettings.
    const QString nowhere = QDir::rootPath() + QStringLiteral("dev/null/kromlo-no-settings");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, nowhere);
}

bool TColorDialog::Execute() {
    std::int32_t custom[kCustomCount];
    for (int i = 0; i < kCustomCount; ++i) {
        const QString v = CustomColors.value(CustomColorName(i));
        custom[i] = v.isEmpty() ? -1 : TextToInteger(QLatin1Char('$') + v);
        QColorDialog::setCustomColor(i, custom[i] == -1 ? QColor(kUnsetShownAs)
                                                        : ColorToQColor(custom[i]));
    }

    QColorDialog dialog(ColorToQColor(color_), owner_);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (Hook())
        Hook()(&dialog);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (owner_ && owner_->isVisible())
        owner_->activateWindow();
    if (!ok)
        return false;

    color_ = ColorFromQColor(dialog.selectedColor());
    for (int i = 0; i < kCustomCount; ++i) {
        const QRgb shown = QColorDialog::customColor(i).rgb();
        // An unset color that the user left alone stays unset.
        if (!(custom[i] == -1 && shown == kUnsetShownAs))
            custom[i] = ColorFromQColor(QColor(shown));
        CustomColors.setValue(CustomColorName(i), QString::asprintf("%.6X", unsigned(custom[i])));
    }
    return true;
}
