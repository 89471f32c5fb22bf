// The backend-neutral half of the dialogs: which ones are in use.

#include "Dialogs.h"

#include "Backend.h"

namespace {

TUserDialogs* Current = nullptr;

} // namespace

TUserDialogs& UserDialogs()
{
    return Current != nullptr ? *Current : backend::Instance().SystemDialogs();
}

void SetUserDialogs(TUserDialogs* Dialogs)
{
    Current = Dialogs;
}

bool TOpenDialog::Execute()
{
    return UserDialogs().ExecuteOpenDialog(*this);
}

void MessageDlg(const std::string& Msg, TMsgDlgType)
{
    UserDialogs().ShowErrorBox("Error", Msg);
}
