/*
 * Keeps one replaceable pointer to the dialogs in use, which starts at the Qt ones. Error messages
 * and the open dialog both go through it, so a replacement takes over both at once.
 */
#include "UserDialogs.h"

#include "OpenDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

class TQtUserDialogs final : public TUserDialogs {
public:
    bool ExecuteOpenDialog(TOpenDialog& Dialog) override
    {
        QFileDialog Box;
        // Qt's own dialog: predictable on every desktop, and unlike the desktop's
        // own it adds nothing to the recent documents list.
        Box.setOption(QFileDialog::DontUseNativeDialog);
        Box.setOption(QFileDialog::HideNameFilterDetails);
        Box.setAcceptMode(QFileDialog::AcceptOpen);
        Box.setFileMode(QFileDialog::ExistingFile);
        Box.setSizeGripEnabled(true);
        // Patterns name files exactly, letter case included, as the file system does.
        Box.setFilter(Box.filter() | QDir::CaseSensitive);
        const QStringList Filters = Dialog.QtNameFilters();
        Box.setNameFilters(Filters);
        // FilterIndex counts from 1, so 2 selects Filters[1]; an index outside the list leaves the
        // box's own choice.
        if (Dialog.FilterIndex >= 1 && Dialog.FilterIndex <= Filters.size())
            Box.selectNameFilter(Filters[Dialog.FilterIndex - 1]);
        if (!Dialog.FileName.isEmpty()) {
            // A relative name is resolved against the current directory, so the box opens in that
            // file's folder with its name filled in.
            const QFileInfo Candidate(Dialog.FileName);
            Box.setDirectory(Candidate.absolutePath());
            Box.selectFile(Candidate.fileName());
        }
        if (Box.exec() != QDialog::Accepted || Box.selectedFiles().isEmpty())
            return false;
        Dialog.FileName = QFileInfo(Box.selectedFiles().constFirst()).absoluteFilePath();
        return true;
    }

    void ShowErrorBox(const QString& Caption, const QString& Text) override
    {
        QMessageBox Box(QMessageBox::Critical, Caption, Text, QMessageBox::Ok);
        Box.exec();
    }
};

TQtUserDialogs QtDialogs;
TUserDialogs* Current = &QtDialogs;

} // namespace

TUserDialogs& UserDialogs()
{
    return *Current;
}

void SetUserDialogs(TUserDialogs* Dialogs)
{
    // The pointer is borrowed, not owned: the caller keeps its object alive until another one, or
    // nullptr, is set.
    Current = Dialogs != nullptr ? Dialogs : &QtDialogs;
}

void MessageDlgError(const QString& Msg)
{
    UserDialogs().ShowErrorBox(QStringLiteral("Error"), Msg);
}
