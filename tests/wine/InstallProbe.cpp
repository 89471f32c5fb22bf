// Reads what an installer left, as Windows sees it, for the installer test:
//   install_probe shortcut FILE.lnk   "target PATH", "icon PATH,INDEX",
//                                     "folder PATH" of the shortcut
//   install_probe uninstall KEY       "ROOT NAME VALUE" for each value of the
//                                     Apps & Features entry KEY, in HKLM and
//                                     HKCU; nothing when there is none
// Exit 1 when the shortcut cannot be read.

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
        wchar_t Target[MAX_PATH] = {}, Icon[MAX_PATH] = {}, Folder[MAX_PATH] = {};
        int Index = -1;
        Link->GetPath(Target, MAX_PATH, nullptr, SLGP_RAWPATH);
        Link->GetIconLocation(Icon, MAX_PATH, &Index);
        Link->GetWorkingDirectory(Folder, MAX_PATH);
        std::printf("target %s\nicon %s,%d\nfolder %s\n", Utf8(Target).c_str(), Utf8(Icon).c_str(), Index,
                    Utf8(Folder).c_str());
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
            std::printf("%s %s %s\n", RootName, Utf8(Name).c_str(), Utf8(reinterpret_cast<wchar_t*>(Data)).c_str());
        else if (Type == REG_DWORD)
            std::printf("%s %s %lu\n", RootName, Utf8(Name).c_str(), *reinterpret_cast<DWORD*>(Data));
    }
    RegCloseKey(Entry);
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
    std::fprintf(stderr, "usage: install_probe shortcut FILE.lnk | install_probe uninstall KEY\n");
    return 2;
}
