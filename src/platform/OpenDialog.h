#pragma once
// The file-open dialog's settings. Shown by Execute through UserDialogs().

#include <QString>
#include <QStringList>

class TOpenDialog {
public:
    QString FileName;
    // "Description|Pattern|Description|Pattern...", patterns separated by ';'.
    QString Filter;
    int FilterIndex = 1; // counted from 1

    bool Execute();

    // Filter as Qt name filters ("Description (patterns)"), in order.
    QStringList QtNameFilters() const;
};
