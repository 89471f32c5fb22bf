#pragma once
// Scripted stand-ins for the dialogs, for driving the window without a user.
// Backend-neutral: the same tests run over either backend.

#include "Dialogs.h"
#include "PackageWriter.h"

#ifdef _WIN32
#include "Win32Api.h"
#endif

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

// Between a folder and a name in full paths.
inline constexpr char Separator = static_cast<char>(std::filesystem::path::preferred_separator);

// The system's own words for a file that is not there, as an open error names it.
inline std::string MissingFileReason()
{
#ifdef _WIN32
    wchar_t Text[256] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND, 0, Text,
                   256, nullptr);
    std::wstring Reason(Text);
    while (!Reason.empty() && (Reason.back() <= L' ' || Reason.back() == L'.'))
        Reason.pop_back();
    return Utf8(std::filesystem::path(Reason));
#else
    return "No such file or directory";
#endif
}

} // namespace kibu::test
