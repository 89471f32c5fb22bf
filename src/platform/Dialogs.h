#pragma once
// The modal dialogs the program shows: the file-open dialog and message boxes.
// Tests replace the system's with scripted stand-ins through SetUserDialogs.

#include <cstdint>
#include <string>

enum TOpenOption : unsigned {
    ofHideReadOnly = 1,
    ofPathMustExist = 2,
    ofFileMustExist = 4,
    ofEnableSizing = 8,
    ofDontAddToRecent = 16,
};
using TOpenOptions = unsigned;

class TOpenDialog {
public:
    // The candidate file: shown when the dialog opens, the full path of the
    // confirmed file afterwards, unchanged after a cancel. UTF-8.
    std::string FileName;
    // "Description|Pattern|Description|Pattern...", patterns separated by ';'.
    std::string Filter;
    std::int32_t FilterIndex = 1; // counted from 1
    TOpenOptions Options = ofHideReadOnly | ofEnableSizing;

    // Shows the dialog modally; true when the user confirmed a file.
    bool Execute();
};

enum TMsgDlgType { mtError };

// A modal message box titled "Error", with the error icon and one OK button.
void MessageDlg(const std::string& Msg, TMsgDlgType DlgType);

// The dialogs as the system shows them; tests put stand-ins in their place.
class TUserDialogs {
public:
    virtual ~TUserDialogs() = default;
    // On confirmation sets Dialog.FileName to the chosen file's full path and
    // returns true; on cancel leaves it and returns false.
    virtual bool ExecuteOpenDialog(TOpenDialog& Dialog) = 0;
    // A modal box with the error icon, Caption, Text and one OK button.
    virtual void ShowErrorBox(const std::string& Caption, const std::string& Text) = 0;
};

// The dialogs in use: the system's unless a stand-in was set.
TUserDialogs& UserDialogs();
// nullptr restores the system's dialogs.
void SetUserDialogs(TUserDialogs* Dialogs);
