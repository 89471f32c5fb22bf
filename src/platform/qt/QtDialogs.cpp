// The system's dialogs, as Qt shows them.

#include "QtBackend.h"

#include <QMessageBox>

namespace {

class TQtDialogs final : public TUserDialogs {
public:
    bool ExecuteOpenDialog(TOpenDialog& Dialog) override { return QtExecuteOpenDialog(Dialog); }

    void ShowErrorBox(const std::string& Caption, const std::string& Text) override
    {
        QMessageBox Box(QMessageBox::Critical, FromUtf8(Caption), FromUtf8(Text), QMessageBox::Ok);
        Box.exec();
    }
};

} // namespace

TUserDialogs& QtDialogs()
{
    static TQtDialogs Dialogs;
    return Dialogs;
}
