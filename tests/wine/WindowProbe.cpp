// Reads a top-level window of another program as the system sees it, for the
// tests that drive the real viewer under Wine:
//   window_probe TITLE       class, caption, client size, style bits, the text
//                            of each child window (edit boxes, a message box's
//                            text), and the focused control with its selection,
//                            one per line; exit 1 when not found.
//   window_probe --accessible TITLE
//                            the window's client area as a screen reader reads
//                            it (MSAA, across processes): its role, name,
//                            description and
//                            children; each element child's role, name,
//                            description and place in the client area, each
//                            child object's window class, role, name and
//                            value, one per line.
//   window_probe --resources EXE
//                            the icon group MAINICON's image sizes; what the
//                            manifest asks for (the common controls 6, DPI
//                            awareness, long paths, the Windows versions it
//                            names); the version block's texts.
//   window_probe --layout TITLE
//                            the client size and each child window's class
//                            and place in the client area, one per line.
//   window_probe --gauge-samples [PERCENT]
//                            the tests' sample points of the gauge of a
//                            package holding the sample batches on its first
//                            day, in a window of the design size shown at
//                            PERCENT (100 unless given): X Y in device pixels,
//                            then RRGGBB, "face" or "scale" (the system's text
//                            colour), then what it is, one per line.

#include "GaugeSamples.h"
#include "WindowDesign.h"

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Utf8(const std::wstring& Text)
{
    if (Text.empty())
        return {};
    const int Length = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string Out(static_cast<std::size_t>(Length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Out.data(), Length, nullptr, nullptr);
    return Out;
}

std::wstring TextOf(HWND Window)
{
    wchar_t Buffer[1024] = {};
    // A viewer busy on a loaded machine answers late, not never: no "hung" shortcut.
    SendMessageTimeoutW(Window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(Buffer), SMTO_NORMAL, 10000, nullptr);
    return Buffer;
}

// A top-level window's caption as the system keeps it: asking does not wait
// for the window's thread.
std::wstring CaptionOf(HWND Window)
{
    wchar_t Buffer[1024] = {};
    GetWindowTextW(Window, Buffer, 1024);
    return Buffer;
}

BOOL CALLBACK PrintChild(HWND Child, LPARAM)
{
    wchar_t Class[64] = {};
    GetClassNameW(Child, Class, 64);
    std::printf("child %s %s\n", Utf8(Class).c_str(), Utf8(TextOf(Child)).c_str());
    return TRUE;
}

#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE Width, Height, Colors, Reserved;
    WORD Planes, BitCount;
    DWORD BytesInRes;
    WORD Id;
};
struct GroupIconHeader {
    WORD Reserved, Type, Count;
};
#pragma pack(pop)

// The text of the first element Name in Xml, whatever its attributes; empty when there is none.
std::string ElementText(const std::string& Xml, const std::string& Name)
{
    const std::size_t Open = Xml.find("<" + Name);
    const std::size_t Start = Open == std::string::npos ? Open : Xml.find('>', Open);
    const std::size_t End = Start == std::string::npos ? Start : Xml.find("</" + Name + ">", Start);
    return End == std::string::npos ? std::string() : Xml.substr(Start + 1, End - Start - 1);
}

int PrintResources(const wchar_t* Exe)
{
    const HMODULE Module = LoadLibraryExW(Exe, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (Module == nullptr)
        return 1;
    if (const HRSRC Group = FindResourceW(Module, L"MAINICON", MAKEINTRESOURCEW(14))) { // RT_GROUP_ICON
        const auto* Header = static_cast<const GroupIconHeader*>(LockResource(LoadResource(Module, Group)));
        const auto* Entries = reinterpret_cast<const GroupIconEntry*>(Header + 1);
        for (WORD I = 0; I < Header->Count; ++I)
            std::printf("icon %dx%d %d bits\n", Entries[I].Width, Entries[I].Height, Entries[I].BitCount);
    }
    if (const HRSRC Manifest = FindResourceW(Module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) { // RT_MANIFEST
        const char* Text = static_cast<const char*>(LockResource(LoadResource(Module, Manifest)));
        const std::string Xml(Text, SizeofResource(Module, Manifest));
        std::printf("manifest common controls 6: %d\n",
                    Xml.find("Microsoft.Windows.Common-Controls") != std::string::npos &&
                        Xml.find("version=\"6.0.0.0\"") != std::string::npos);
        for (const char* Setting : {"dpiAwareness", "longPathAware", "activeCodePage"})
            if (const std::string Value = ElementText(Xml, Setting); !Value.empty())
                std::printf("manifest %s %s\n", Setting, Value.c_str());
        std::string Systems;
        for (const auto& [Id, Name] : {std::pair{"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", " 7"},
                                       {"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", " 8"},
                                       {"{1f676c76-80e1-4239-95bb-83d0f6d0da78}", " 8.1"},
                                       {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", " 10"}})
            if (Xml.find(std::string("<supportedOS Id=\"") + Id + "\"/>") != std::string::npos)
                Systems += Name;
        std::printf("manifest supportedOS%s\n", Systems.c_str());
    }
    FreeLibrary(Module);
    DWORD Ignored = 0;
    const DWORD Size = GetFileVersionInfoSizeW(Exe, &Ignored);
    std::string Block(Size, '\0');
    if (Size > 0 && GetFileVersionInfoW(Exe, 0, Size, Block.data())) {
        for (const wchar_t* Key : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                                   L"LegalCopyright", L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
            wchar_t* Value = nullptr;
            UINT Length = 0;
            const std::wstring Path = std::wstring(L"\\StringFileInfo\\040904E4\\") + Key;
            if (VerQueryValueW(Block.data(), Path.c_str(), reinterpret_cast<void**>(&Value), &Length))
                std::printf("version %s %s\n", Utf8(Key).c_str(), Utf8(std::wstring(Value, Length ? Length - 1 : 0)).c_str());
        }
    }
    return 0;
}

std::string Take(BSTR Text)
{
    const std::string Result = Text != nullptr ? Utf8(std::wstring(Text, SysStringLen(Text))) : "";
    SysFreeString(Text);
    return Result;
}

std::string RoleText(IAccessible* Object, const VARIANT& Id)
{
    VARIANT Role;
    VariantInit(&Role);
    if (FAILED(Object->get_accRole(Id, &Role)) || V_VT(&Role) != VT_I4)
        return "?";
    wchar_t Text[64] = {};
    GetRoleTextW(static_cast<DWORD>(V_I4(&Role)), Text, 64);
    return Utf8(Text);
}

// Role, name, description and place in Window's client area of Object's element Id.
void PrintElement(const char* What, IAccessible* Object, const VARIANT& Id, HWND Window)
{
    BSTR Name = nullptr, Description = nullptr;
    Object->get_accName(Id, &Name);
    Object->get_accDescription(Id, &Description);
    LONG Left = 0, Top = 0, Width = 0, Height = 0;
    Object->accLocation(&Left, &Top, &Width, &Height, Id);
    POINT Origin{0, 0};
    ClientToScreen(Window, &Origin);
    std::printf("%s %s name %s description %s at %ld,%ld %ldx%ld\n", What, RoleText(Object, Id).c_str(),
                Take(Name).c_str(), Take(Description).c_str(), Left - Origin.x, Top - Origin.y, Width, Height);
}

int PrintAccessible(HWND Window)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccessible* Client = nullptr;
    if (FAILED(AccessibleObjectFromWindow(Window, OBJID_CLIENT, __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&Client))) ||
        Client == nullptr)
        return 1;
    VARIANT Self;
    V_VT(&Self) = VT_I4;
    V_I4(&Self) = CHILDID_SELF;
    LONG Count = 0;
    Client->get_accChildCount(&Count);
    BSTR Name = nullptr, Description = nullptr;
    Client->get_accName(Self, &Name);
    Client->get_accDescription(Self, &Description);
    std::printf("client %s name %s description %s children %ld\n", RoleText(Client, Self).c_str(),
                Take(Name).c_str(), Take(Description).c_str(), Count);
    std::vector<VARIANT> Children(static_cast<std::size_t>(Count));
    LONG Got = 0;
    AccessibleChildren(Client, 0, Count, Children.data(), &Got);
    for (LONG I = 0; I < Got; ++I) {
        VARIANT& Child = Children[static_cast<std::size_t>(I)];
        if (V_VT(&Child) == VT_I4) {
            PrintElement("element", Client, Child, Window);
        } else if (V_VT(&Child) == VT_DISPATCH) {
            // A child window's own object: its window's class, its role, name and value.
            IAccessible* Object = nullptr;
            V_DISPATCH(&Child)->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&Object));
            HWND Own = nullptr;
            wchar_t Class[64] = {};
            if (Object != nullptr && SUCCEEDED(WindowFromAccessibleObject(Object, &Own)))
                GetClassNameW(Own, Class, 64);
            std::string Role = "?", ObjectName = "(null)", Value = "(null)";
            if (Object != nullptr) {
                BSTR Text = nullptr;
                Role = RoleText(Object, Self);
                Object->get_accName(Self, &Text);
                ObjectName = Take(Text);
                Object->get_accValue(Self, &Text);
                Value = Take(Text);
                Object->Release();
            }
            std::printf("object %s %s name %s value %s\n", Utf8(Class).c_str(), Role.c_str(), ObjectName.c_str(),
                        Value.c_str());
        }
        VariantClear(&Child);
    }
    Client->Release();
    CoUninitialize();
    return 0;
}

BOOL CALLBACK PrintChildPlace(HWND Child, LPARAM Parent)
{
    wchar_t Class[64] = {};
    GetClassNameW(Child, Class, 64);
    RECT R{};
    GetWindowRect(Child, &R);
    MapWindowPoints(nullptr, reinterpret_cast<HWND>(Parent), reinterpret_cast<POINT*>(&R), 2);
    std::printf("child %s %ld,%ld %ldx%ld\n", Utf8(Class).c_str(), R.left, R.top, R.right - R.left, R.bottom - R.top);
    return TRUE;
}

int PrintLayout(HWND Window)
{
    RECT Client{};
    GetClientRect(Window, &Client);
    std::printf("client %ldx%ld\n", Client.right, Client.bottom);
    EnumChildWindows(Window, PrintChildPlace, reinterpret_cast<LPARAM>(Window));
    return 0;
}

// The visible top-level window titled exactly Title that a user can see: not
// the application window, which has the program's title and no size.
HWND FindShownWindowNow(const wchar_t* Title)
{
    struct Search {
        const wchar_t* Title;
        HWND Found = nullptr;
    } S{Title};
    EnumWindows(
        [](HWND Window, LPARAM Data) -> BOOL {
            auto& Wanted = *reinterpret_cast<Search*>(Data);
            RECT R{};
            if (!IsWindowVisible(Window) || !GetWindowRect(Window, &R) || R.right - R.left <= 1 ||
                CaptionOf(Window) != Wanted.Title)
                return TRUE;
            Wanted.Found = Window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&S));
    return S.Found;
}

// X maps a window before Wine tells other processes that it is shown, so a
// script that saw it appear may ask a moment too early: waits a little for it.
HWND FindShownWindow(const wchar_t* Title)
{
    for (int Tries = 0; Tries < 50; ++Tries) {
        if (const HWND Window = FindShownWindowNow(Title))
            return Window;
        Sleep(100);
    }
    return nullptr;
}

int PrintGaugeSamples(int Percent)
{
    using namespace kibu::test;
    constexpr std::uint32_t Face = 0x1000000; // no colour: the face's is the system's
    for (const GaugeSample& Sample : GaugeSamples) {
        const int W = kibu::DesignClientWidth, H = kibu::DesignClientHeight;
        const PixelAt P = GaugePoint(W, H, Sample.Degrees, SampleDistance(Sample, W, H), Percent / 100.0);
        constexpr std::uint32_t Scale = 0x2000000; // the system's text colour
        const std::uint32_t Colour = SampleColour(Sample, SamplePackage, Face, Scale);
        if (Colour == Face)
            std::printf("%d %d face %s\n", P.X, P.Y, Sample.What);
        else if (Colour == Scale)
            std::printf("%d %d scale %s\n", P.X, P.Y, Sample.What);
        else
            std::printf("%d %d %06X %s\n", P.X, P.Y, static_cast<unsigned>(Colour), Sample.What);
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Windows as they are on the screen, in device pixels, at any display scale.
    SetProcessDPIAware();
    if ((argc == 2 || argc == 3) && std::wstring(argv[1]) == L"--gauge-samples")
        return PrintGaugeSamples(argc == 3 ? std::stoi(argv[2]) : 100);
    if (argc == 3 && std::wstring(argv[1]) == L"--layout") {
        const HWND Window = FindShownWindow(argv[2]);
        return Window != nullptr ? PrintLayout(Window) : 1;
    }
    if (argc == 3 && std::wstring(argv[1]) == L"--resources")
        return PrintResources(argv[2]);
    if (argc == 3 && std::wstring(argv[1]) == L"--accessible") {
        const HWND Window = FindShownWindow(argv[2]);
        return Window != nullptr ? PrintAccessible(Window) : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_probe TITLE | --accessible TITLE | --layout TITLE | --resources EXE | "
                             "--gauge-samples [PERCENT]\n");
        return 2;
    }
    const HWND Window = FindShownWindow(argv[1]);
    if (Window == nullptr)
        return 1;
    wchar_t Class[64] = {};
    GetClassNameW(Window, Class, 64);
    RECT Client{};
    GetClientRect(Window, &Client);
    const auto Style = static_cast<DWORD>(GetWindowLongPtrW(Window, GWL_STYLE));
    std::printf("class %s\n", Utf8(Class).c_str());
    std::printf("caption %s\n", Utf8(TextOf(Window)).c_str());
    std::printf("client %ldx%ld\n", Client.right, Client.bottom);
    std::printf("sysmenu %d maximizebox %d minimizebox %d sizeable %d\n", (Style & WS_SYSMENU) != 0,
                (Style & WS_MAXIMIZEBOX) != 0, (Style & WS_MINIMIZEBOX) != 0, (Style & WS_THICKFRAME) != 0);
    EnumChildWindows(Window, PrintChild, 0);
    GUITHREADINFO Thread{};
    Thread.cbSize = sizeof Thread;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(Window, nullptr), &Thread) && Thread.hwndFocus != nullptr) {
        const auto Selection = static_cast<DWORD>(SendMessageW(Thread.hwndFocus, EM_GETSEL, 0, 0));
        std::printf("focus %s sel %lu-%lu\n", Utf8(TextOf(Thread.hwndFocus)).c_str(),
                    static_cast<unsigned long>(LOWORD(Selection)), static_cast<unsigned long>(HIWORD(Selection)));
    }
    return 0;
}
