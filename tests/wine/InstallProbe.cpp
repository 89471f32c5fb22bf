// Reads what an installer left, as Windows sees it, and runs what it
// registered, as deployment tools do, for the installer test:
//   install_probe shortcut FILE.lnk   "target PATH", "idlist PATH" (the
//                                     target as its item list names it),
//                                     "icon PATH,INDEX", "folder PATH" of the
//                                     shortcut
//   install_probe uninstall KEY       "ROOT NAME TYPE VALUE" for each value of
//                                     the Apps & Features entry KEY, in HKLM
//                                     and HKCU; nothing when there is none
//   install_probe run COMMAND_LINE    runs the command line as given (an
//                                     installer's /D= must not be quoted),
//                                     waits for it and exits with its code
//   install_probe quiet-uninstall KEY runs the entry's QuietUninstallString
//                                     that way; exit 1 when it has none
// Exit 1 when the shortcut cannot be read or the program cannot be started.

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* Text)
{
    const int Length = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
    std::string Out(static_cast<std::size_t>(Length > 0 ? Length : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text, -1, Out.data(), Length, nullptr, nullptr);
    Out.resize(Out.size() - 1);
    return Out;
}

int Shortcut(const wchar_t* File)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* Link = nullptr;
    IPersistFile* Persist = nullptr;
    int Result = 1;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&Link))) &&
        SUCCEEDED(Link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&Persist))) &&
        SUCCEEDED(Persist->Load(File, STGM_READ))) {
        wchar_t Target[MAX_PATH] = {}, Listed[MAX_PATH] = {}, Icon[MAX_PATH] = {}, Folder[MAX_PATH] = {};
        int Index = -1;
        Link->GetPath(Target, MAX_PATH, nullptr, SLGP_RAWPATH);
        PIDLIST_ABSOLUTE Items = nullptr;
        if (SUCCEEDED(Link->GetIDList(&Items)) && Items != nullptr) {
            SHGetPathFromIDListW(Items, Listed);
            CoTaskMemFree(Items);
        }
        Link->GetIconLocation(Icon, MAX_PATH, &Index);
        Link->GetWorkingDirectory(Folder, MAX_PATH);
        std::printf("target %s\nidlist %s\nicon %s,%d\nfolder %s\n", Utf8(Target).c_str(), Utf8(Listed).c_str(),
                    Utf8(Icon).c_str(), Index, Utf8(Folder).c_str());
        Result = 0;
    }
    if (Persist != nullptr)
        Persist->Release();
    if (Link != nullptr)
        Link->Release();
    CoUninitialize();
    return Result;
}

void UninstallEntry(HKEY Root, const char* RootName, const std::wstring& Key)
{
    HKEY Entry = nullptr;
    const std::wstring Path = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + Key;
    if (RegOpenKeyExW(Root, Path.c_str(), 0, KEY_READ, &Entry) != ERROR_SUCCESS)
        return;
    for (DWORD I = 0;; ++I) {
        wchar_t Name[256] = {};
        alignas(8) BYTE Data[2048] = {};
        DWORD NameLength = 256, DataLength = sizeof Data - sizeof(wchar_t), Type = 0;
        if (RegEnumValueW(Entry, I, Name, &NameLength, nullptr, &Type, Data, &DataLength) != ERROR_SUCCESS)
            break;
        if (Type == REG_SZ || Type == REG_EXPAND_SZ)
            std::printf("%s %s %s %s\n", RootName, Utf8(Name).c_str(), Type == REG_SZ ? "REG_SZ" : "REG_EXPAND_SZ",
                        Utf8(reinterpret_cast<wchar_t*>(Data)).c_str());
        else if (Type == REG_DWORD)
            std::printf("%s %s REG_DWORD %lu\n", RootName, Utf8(Name).c_str(), *reinterpret_cast<DWORD*>(Data));
        else
            std::printf("%s %s type %lu\n", RootName, Utf8(Name).c_str(), Type);
    }
    RegCloseKey(Entry);
}

int Run(std::wstring CommandLine)
{
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    PROCESS_INFORMATION Process{};
    if (!CreateProcessW(nullptr, CommandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup,
                        &Process)) {
        std::fprintf(stderr, "install_probe: cannot start %s (error %lu)\n", Utf8(CommandLine.c_str()).c_str(),
                     GetLastError());
        return 1;
    }
    WaitForSingleObject(Process.hProcess, INFINITE);
    DWORD Code = 1;
    GetExitCodeProcess(Process.hProcess, &Code);
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
    return static_cast<int>(Code);
}

// The entry's quiet uninstall command, from HKLM or else HKCU.
std::wstring QuietUninstallString(const std::wstring& Key)
{
    const std::wstring Path = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + Key;
    for (const HKEY Root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        wchar_t Value[1024] = {};
        DWORD Size = sizeof Value - sizeof(wchar_t);
        if (RegGetValueW(Root, Path.c_str(), L"QuietUninstallString", RRF_RT_REG_SZ, nullptr, Value, &Size) ==
            ERROR_SUCCESS)
            return Value;
    }
    return {};
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    const std::wstring What = argc == 3 ? argv[1] : L"";
    if (What == L"shortcut")
        return Shortcut(argv[2]);
    if (What == L"uninstall") {
        UninstallEntry(HKEY_LOCAL_MACHINE, "HKLM", argv[2]);
        UninstallEntry(HKEY_CURRENT_USER, "HKCU", argv[2]);
        return 0;
    }
    if (What == L"run")
        return Run(argv[2]);
    if (What == L"quiet-uninstall") {
        const std::wstring Command = QuietUninstallString(argv[2]);
        return Command.empty() ? 1 : Run(Command);
    }
    std::fprintf(stderr, "usage: install_probe shortcut FILE.lnk | uninstall KEY | run COMMAND_LINE | "
                         "quiet-uninstall KEY\n");
    return 2;
}
