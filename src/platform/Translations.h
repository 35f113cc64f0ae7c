#pragma once

#include <QLocale>
#include <QString>

// Puts the program's own texts and Qt's (the color dialog, the standard
// buttons, the edit menus) into the first of the locale's languages that the
// program speaks, and the windows' layout direction with them; English (the
// source texts) where it speaks none of them before English. Call it before
// the first window is made; a later call replaces the translations of the
// earlier one, so QLocale::c() puts every text back into English. Returns the
// language used: "de", "he", or empty for English.
QString LoadTranslations(const QLocale& locale);

// The program's translations as built in, one BCP 47 tag a language ("de",
// "he"); empty in a build without translations.
QStringList BuiltInLanguages();
