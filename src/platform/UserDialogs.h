#pragma once
// The modal dialogs the program shows: the file-open dialog and error boxes.
// Tests replace them with scripted stand-ins through SetUserDialogs.

#include <QString>

class TOpenDialog;

class TUserDialogs {
public:
    virtual ~TUserDialogs() = default;
    // Shows the dialog modally. On confirmation sets Dialog.FileName to the
    // chosen file's full path and returns true; on cancel leaves it and returns false.
    virtual bool ExecuteOpenDialog(TOpenDialog& Dialog) = 0;
    // A modal box with the error icon, Text and one OK button.
    virtual void ShowErrorBox(const QString& Caption, const QString& Text) = 0;
};

// The dialogs in use: Qt's own unless a stand-in was set.
TUserDialogs& UserDialogs();
// nullptr restores Qt's dialogs.
void SetUserDialogs(TUserDialogs* Dialogs);

// The error message dialog: title "Error", error icon, one "OK".
void MessageDlgError(const QString& Msg);
