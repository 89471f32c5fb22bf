/*
 * Passes the settings to whichever dialogs are in use, and turns the filter string into Qt's form.
 */
#include "OpenDialog.h"

#include "UserDialogs.h"

bool TOpenDialog::Execute()
{
    return UserDialogs().ExecuteOpenDialog(*this);
}

QStringList TOpenDialog::QtNameFilters() const
{
    QStringList Result;
    const QStringList Fields = Filter.split(QLatin1Char('|'));
    // Fields go in pairs and an unpaired last one is dropped: "Text|*.txt;*.csv|Rest" gives just
    // "Text (*.txt *.csv)".
    for (qsizetype I = 0; I + 1 < Fields.size(); I += 2) {
        QStringList Patterns = Fields[I + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& Pattern : Patterns) {
            Pattern = Pattern.trimmed();
            // "*.*" means every file where these filters come from, dotted or not.
            if (Pattern == QLatin1String("*.*"))
                Pattern = QStringLiteral("*");
        }
        Result << Fields[I] + QStringLiteral(" (") + Patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return Result;
}
