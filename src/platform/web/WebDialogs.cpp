// The open dialog and the message box as <dialog> elements of the page. The
// browser hands over a chosen file's bytes, not its place on the disk: the
// program reads them from a file of the same name in its own memory.

#include "PackageFile.h"
#include "StringTable.h"
#include "WebBackend.h"

#include <emscripten.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// clang-format off
EM_ASYNC_JS(int, KibuOpenDialog, (const char* Reason), {
    return await Module.kibuPage.openDialog(UTF8ToString(Reason));
});
EM_JS(int, KibuPickedNameLength, (), { return Module.kibuPage.pickedNameLength(); });
EM_JS(void, KibuCopyPickedName, (char* To, int Size), { Module.kibuPage.copyPickedName(To, Size); });
EM_JS(void, KibuCopyPickedBytes, (char* To), { Module.kibuPage.copyPickedBytes(To); });
EM_ASYNC_JS(void, KibuMessageBox, (const char* Caption, const char* Text), {
    await Module.kibuPage.messageBox(UTF8ToString(Caption), UTF8ToString(Text));
});
// clang-format on

namespace {

// Where chosen files are put: away from the current folder, where the
// default file is looked for.
constexpr const char* ChosenFolder = "/chosen";

std::string PickedName()
{
    std::string Name(static_cast<std::size_t>(KibuPickedNameLength()), '\0');
    Name.push_back('\0');
    KibuCopyPickedName(Name.data(), static_cast<int>(Name.size()));
    Name.pop_back();
    return Name.empty() ? "file" : Name;
}

bool WriteWhole(const std::string& Path, const std::vector<char>& Bytes)
{
    const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (Fd < 0)
        return false;
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        const ssize_t Wrote = ::write(Fd, Bytes.data() + Done, Bytes.size() - Done);
        if (Wrote <= 0) {
            ::close(Fd);
            return false;
        }
        Done += static_cast<std::size_t>(Wrote);
    }
    return ::close(Fd) == 0;
}

bool StartsWith(const std::vector<char>& Bytes, std::int64_t Offset, std::string_view Text)
{
    return static_cast<std::int64_t>(Bytes.size()) >= Offset + static_cast<std::int64_t>(Text.size()) &&
           std::string_view(Bytes.data() + Offset, Text.size()) == Text;
}

// Why a file of these bytes fails the package test, in the user's words.
std::string RejectionReason(const std::string& Name, const std::vector<char>& Bytes)
{
    const std::string Quoted = "\"" + Name + "\" was not taken: ";
    if (Bytes.empty())
        return Quoted + "it is empty.";
    if (static_cast<std::int64_t>(Bytes.size()) < kibu::layout::HeaderLength)
        return Quoted + "it has " + std::to_string(Bytes.size()) + " bytes, and a package file has at least " +
               std::to_string(kibu::layout::HeaderLength) + ".";
    if (!StartsWith(Bytes, kibu::layout::Signature1Offset, kibu::strings::PackageSignature1) ||
        !StartsWith(Bytes, kibu::layout::Signature2Offset, kibu::strings::PackageSignature2))
        return Quoted + "it does not begin as a package file does.";
    return Quoted + "it is not a package file.";
}

class TWebDialogs final : public TUserDialogs {
public:
    bool ExecuteOpenDialog(TOpenDialog& Dialog) override
    {
        // The loop shows the dialog again on the file just chosen when that
        // file failed the test: the desktop says nothing, a page says why.
        const std::string Reason =
            !Chosen_.empty() && Dialog.FileName == Chosen_ ? RejectionReason(ChosenName_, ChosenBytes_) : "";
        // The browser's chooser takes no file name to start from and no list of
        // file types that names a whole file name: it lists every file.
        const int Length = KibuOpenDialog(Reason.c_str());
        if (Length < 0)
            return false;
        const std::string Name = PickedName();
        const std::string Path = std::string(ChosenFolder) + "/" + Name;
        std::vector<char> Bytes(static_cast<std::size_t>(Length));
        KibuCopyPickedBytes(Bytes.data());
        ::mkdir(ChosenFolder, 0755);
        // A file of the same name chosen before is replaced by this one.
        ::unlink(Path.c_str());
        if (!WriteWhole(Path, Bytes))
            return false;
        Dialog.FileName = Path;
        Chosen_ = Path;
        ChosenName_ = Name;
        Bytes.resize(std::min<std::size_t>(Bytes.size(), kibu::layout::HeaderLength));
        ChosenBytes_ = std::move(Bytes);
        return true;
    }

    void ShowErrorBox(const std::string& Caption, const std::string& Text) override
    {
        KibuMessageBox(Caption.c_str(), Text.c_str());
    }

private:
    // The last file handed out: its path, its name, its header's bytes.
    std::string Chosen_;
    std::string ChosenName_;
    std::vector<char> ChosenBytes_;
};

} // namespace

TUserDialogs& WebDialogs()
{
    static TWebDialogs Dialogs;
    return Dialogs;
}
