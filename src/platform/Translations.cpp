#include "platform/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// Where the build puts the program's compiled translations (kromlo_<lang>.qm):
// in the program itself, so it needs no file beside it on any system.
const QString kOwnFolder = QStringLiteral(":/i18n");

struct Installed {
    std::unique_ptr<QTranslator> own;
    std::unique_ptr<QTranslator> qt;
};

Installed& Current() {
    static Installed installed;
    return installed;
}

void Remove(std::unique_ptr<QTranslator>& translator) {
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

// The program's translation file for a language, or empty: "de-DE" finds
// kromlo_de_DE.qm or else kromlo_de.qm.
QString OwnFile(const QString& language) {
    QString name = language;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    for (;;) {
        const QString file = kOwnFolder + QStringLiteral("/kromlo_") + name + QStringLiteral(".qm");
        if (QFile::exists(file))
            return file;
        const qsizetype cut = name.lastIndexOf(QLatin1Char('_'));
        if (cut <= 0)
            return {};
        name.truncate(cut);
    }
}

bool IsEnglish(const QString& language) {
    return language == QLatin1String("C") || language == QLatin1String("en") ||
           language.startsWith(QLatin1String("en-")) || language.startsWith(QLatin1String("en_"));
}

} // namespace

QStringList BuiltInLanguages() {
    QStringList languages;
    const QStringList files =
        QDir(kOwnFolder).entryList({QStringLiteral("kromlo_*.qm")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        languages << file.mid(7, file.size() - 7 - 3).replace(QLatin1Char('_'), QLatin1Char('-'));
    return languages;
}

QString LoadTranslations(const QLocale& locale) {
    Installed& installed = Current();
    Remove(installed.own);
    Remove(installed.qt);

    // The user's languages in order of preference (LANGUAGE, then LC_ALL,
    // LC_MESSAGES, LANG on Linux). The first one the program speaks wins; the
    // source texts are English, so an English entry before any other ends the
    // search: a user who lists English first gets English, not the next
    // language that happens to be translated. Qt's own texts follow the same
    // language, so that no window mixes two.
    QString file;
    for (const QString& language : locale.uiLanguages()) {
        if (IsEnglish(language))
            break;
        file = OwnFile(language);
        if (!file.isEmpty())
            break;
    }

    QString used;
    if (!file.isEmpty()) {
        auto own = std::make_unique<QTranslator>();
        if (own->load(file)) {
            used = own->language();
            QCoreApplication::installTranslator(own.get());
            installed.own = std::move(own);
        }
    }
    if (!used.isEmpty()) {
        // Qt's translations of its own dialogs, as the system installs them
        // (on Debian: package qt6-translations-l10n); none is no error.
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QStringLiteral("qtbase_") +
                         QString(used).replace(QLatin1Char('-'), QLatin1Char('_')),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.get());
            installed.qt = std::move(qt);
        }
    }

    // Qt decides the layout direction from this text of its own: each
    // translation says "RTL" or "LTR". The program's translations carry it
    // too, so that a right-to-left language reads right to left even where
    // Qt's translations are not installed. Set here rather than left to Qt's
    // reaction to the change, so that going back to English also goes back
    // to left to right.
    const bool rightToLeft =
        QCoreApplication::translate(
            "QGuiApplication", "QT_LAYOUT_DIRECTION",
            "Translate this string to the string 'LTR' in left-to-right languages or to 'RTL' "
            "in right-to-left languages (such as Hebrew and Arabic) to get proper widget "
            "layout.") == QLatin1String("RTL");
    // Qt's -reverse, taken off the command line as the application starts,
    // mirrors the windows in any language; the direction it set then is the
    // one this first call sees.
    static const bool reversed = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    QGuiApplication::setLayoutDirection(rightToLeft || reversed ? Qt::RightToLeft
                                                                : Qt::LeftToRight);
    return used;
}
