// The system's dialogs, as Qt shows them.

#include "Dialogs.h"
#include "QtBackend.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// The filter as Qt name filters ("Description (patterns)"), in order.
QStringList NameFilters(const std::string& Filter)
{
    QStringList Result;
    const QStringList Fields = FromUtf8(Filter).split(QLatin1Char('|'));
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

class TQtDialogs final : public TUserDialogs {
public:
    bool ExecuteOpenDialog(TOpenDialog& Dialog) override
    {
        QFileDialog Box;
        // Qt's own dialog: predictable on every desktop, and unlike the desktop's
        // own it adds nothing to the recent documents list.
        Box.setOption(QFileDialog::DontUseNativeDialog);
        Box.setOption(QFileDialog::HideNameFilterDetails);
        Box.setAcceptMode(QFileDialog::AcceptOpen);
        Box.setFileMode(Dialog.Options & ofFileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        Box.setSizeGripEnabled(Dialog.Options & ofEnableSizing);
        // Patterns name files exactly, letter case included, as the file system does.
        Box.setFilter(Box.filter() | QDir::CaseSensitive);
        const QStringList Filters = NameFilters(Dialog.Filter);
        Box.setNameFilters(Filters);
        if (Dialog.FilterIndex >= 1 && Dialog.FilterIndex <= Filters.size())
            Box.selectNameFilter(Filters[Dialog.FilterIndex - 1]);
        if (!Dialog.FileName.empty()) {
            const QFileInfo Candidate(FromUtf8(Dialog.FileName));
            Box.setDirectory(Candidate.absolutePath());
            Box.selectFile(Candidate.fileName());
        }
        if (Box.exec() != QDialog::Accepted || Box.selectedFiles().isEmpty())
            return false;
        Dialog.FileName = ToUtf8(QFileInfo(Box.selectedFiles().constFirst()).absoluteFilePath());
        return true;
    }

    void ShowErrorBox(const std::string& Caption, const std::string& Text) override
    {
        QMessageBox Box(QMessageBox::Critical, FromUtf8(Caption), FromUtf8(Text), QMessageBox::Ok);
        Box.exec();
    }
};

} // namespace

TUserDialogs& SystemDialogs()
{
    static TQtDialogs Dialogs;
    return Dialogs;
}

QStringList QtNameFilters(const std::string& Filter)
{
    return NameFilters(Filter);
}
