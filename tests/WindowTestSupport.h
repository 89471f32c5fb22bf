#pragma once
// Scripted stand-ins for the dialogs and helpers for driving the window headless.

#include "OpenDialog.h"
#include "PackageWriter.h"
#include "UserDialogs.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <deque>
#include <filesystem>
#include <optional>

#include <ostream>

// Readable QStrings in test failures; found by argument lookup in the global namespace.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

inline void PrintTo(const QRect& R, std::ostream* Out)
{
    *Out << "(" << R.x() << ", " << R.y() << ", " << R.width() << " x " << R.height() << ")";
}

inline void PrintTo(const QPoint& P, std::ostream* Out)
{
    *Out << "(" << P.x() << ", " << P.y() << ")";
}

namespace kibu::test {

// Answers the file dialog from a script and records every dialog and box shown,
// in order: "dialog <file name it opened with>", "<caption>: <text>".
class ScriptedDialogs final : public TUserDialogs {
public:
    ScriptedDialogs() { SetUserDialogs(this); }
    ~ScriptedDialogs() override { SetUserDialogs(nullptr); }

    std::deque<std::optional<QString>> Answers; // nothing: cancel
    QStringList Shown;

    bool ExecuteOpenDialog(TOpenDialog& Dialog) override
    {
        Shown << QStringLiteral("dialog ") + Dialog.FileName;
        if (Answers.empty() || !Answers.front()) {
            if (!Answers.empty())
                Answers.pop_front();
            return false;
        }
        Dialog.FileName = *Answers.front();
        Answers.pop_front();
        return true;
    }

    void ShowErrorBox(const QString& Caption, const QString& Text) override
    {
        Shown << Caption + QStringLiteral(": ") + Text;
    }
};

// Makes a folder the current directory until destroyed.
class CurrentDir {
public:
    explicit CurrentDir(const std::filesystem::path& Path) : Old_(std::filesystem::current_path())
    {
        std::filesystem::current_path(Path);
    }
    ~CurrentDir() { std::filesystem::current_path(Old_); }
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;

private:
    std::filesystem::path Old_;
};

inline QString Q(const std::filesystem::path& Path)
{
    return QString::fromStdString(Path.string());
}

} // namespace kibu::test
