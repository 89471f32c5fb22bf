// The system's dialogs: the common file-open dialog and message boxes.

#include "Dialogs.h"
#include "Win32Backend.h"

#include <commdlg.h>

#include <vector>

namespace {

// Shows modal system dialogs on behalf of TUserDialogs. ExecuteOpenDialog turns the dialog's
// options, filter and file name into an OPENFILENAMEW, and writes the choice back only on success.
// Options without a matching test here are ignored.
DWORD OpenFlags(TOpenOptions Options)
{
    DWORD Flags = 0;
    if (Options & ofHideReadOnly)
        Flags |= OFN_HIDEREADONLY;
    if (Options & ofPathMustExist)
        Flags |= OFN_PATHMUSTEXIST;
    if (Options & ofFileMustExist)
        Flags |= OFN_FILEMUSTEXIST;
    if (Options & ofEnableSizing)
        Flags |= OFN_ENABLESIZING;
    if (Options & ofDontAddToRecent)
        Flags |= OFN_DONTADDTORECENT;
    return Flags;
}

class TWin32Dialogs final : public TUserDialogs {
public:
    bool ExecuteOpenDialog(TOpenDialog& Dialog) override
    {
        // The filter's fields separated by zeros, the list ended by two.
        std::wstring Filter = Wide(Dialog.Filter);
        // "Text|*.txt" becomes two zero-ended strings, the description and its pattern.
        for (wchar_t& C : Filter)
            if (C == L'|')
                C = L'\0';
        Filter.append(2, L'\0');
        const std::wstring Current = Wide(Dialog.FileName);
        std::vector<wchar_t> File(32768, L'\0');
        // A longer name is cut at 32767 characters, leaving the last zero as terminator; the same
        // buffer receives the chosen path.
        Current.copy(File.data(), std::min(Current.size(), File.size() - 1));

        OPENFILENAMEW Box{};
        Box.lStructSize = sizeof Box;
        Box.hwndOwner = DialogOwner();
        Box.lpstrFilter = Filter.c_str();
        Box.nFilterIndex = static_cast<DWORD>(Dialog.FilterIndex);
        Box.lpstrFile = File.data();
        Box.nMaxFile = static_cast<DWORD>(File.size());
        Box.Flags = OpenFlags(Dialog.Options);
        NeedCom();
        // Cancelling and failing both give false, with Dialog unchanged.
        if (!GetOpenFileNameW(&Box))
            return false;
        Dialog.FileName = Narrow(File.data());
        // The system counts filters from 1, and the index is passed both ways unchanged.
        Dialog.FilterIndex = static_cast<std::int32_t>(Box.nFilterIndex);
        return true;
    }

    void ShowErrorBox(const std::string& Caption, const std::string& Text) override
    {
        MessageBoxW(DialogOwner(), Wide(Text).c_str(), Wide(Caption).c_str(), MB_OK | MB_ICONERROR);
    }
};

} // namespace

TUserDialogs& Win32Dialogs()
{
    // Built on the first call and shared by later callers.
    static TWin32Dialogs Dialogs;
    return Dialogs;
}
