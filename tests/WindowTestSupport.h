#pragma once
// Scripted stand-ins for the dialogs, for driving the window without a user.
// Backend-neutral: the same tests run over either backend.

#include "Dialogs.h"
#include "PackageWriter.h"

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kibu::test {

// Answers the file dialog from a script and records every dialog and box shown,
// in order: "dialog <file name it opened with>", "<caption>: <text>".
class ScriptedDialogs final : public TUserDialogs {
public:
    ScriptedDialogs() { SetUserDialogs(this); }
    ~ScriptedDialogs() override { SetUserDialogs(nullptr); }

    std::deque<std::optional<std::string>> Answers; // nothing: cancel
    std::vector<std::string> Shown;

    bool ExecuteOpenDialog(TOpenDialog& Dialog) override
    {
        Shown.push_back("dialog " + Dialog.FileName);
        if (Answers.empty() || !Answers.front()) {
            if (!Answers.empty())
                Answers.pop_front();
            return false;
        }
        Dialog.FileName = *Answers.front();
        Answers.pop_front();
        return true;
    }

    void ShowErrorBox(const std::string& Caption, const std::string& Text) override
    {
        Shown.push_back(Caption + ": " + Text);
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

// A path as the platform's file names are given: UTF-8.
inline std::string Utf8(const std::filesystem::path& Path)
{
    const std::u8string Text = Path.u8string();
    return std::string(Text.begin(), Text.end());
}

} // namespace kibu::test
