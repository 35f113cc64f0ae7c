/*
 * Finds name=value lines by a linear scan from the top, so the first of several lines with one
 * name is the one read and replaced.
 */
#include "base/StringList.h"

int TStringList::indexOfName(const QString& name) const {
    for (int i = 0; i < Lines.size(); ++i) {
        const QString& line = Lines.at(i);
        const int eq = int(line.indexOf(QLatin1Char('=')));
        // A line without '=' is skipped; blanks count, so "a =1" does not match "a".
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TStringList::value(const QString& name) const {
    const int i = indexOfName(name);
    if (i < 0)
        return QString();
    const QString& line = Lines.at(i);
    // Cuts at the first '=', so "a=b=c" gives "b=c".
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

void TStringList::setValue(const QString& name, const QString& value) {
    const int i = indexOfName(name);
    const QString line = name + QLatin1Char('=') + value;
    if (i < 0)
        Lines.append(line);
    else
        Lines[i] = line;
}
