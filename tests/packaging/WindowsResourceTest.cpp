// Reads the .res that the resource compiler made of the program's .rc and
// checks the icon group, the manifest and the version block in it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#ifndef KIBU_RES_FILE
#error KIBU_RES_FILE names the compiled resources
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint16_t U16(const Bytes& B, std::size_t At)
{
    return static_cast<std::uint16_t>(B.at(At) | B.at(At + 1) << 8);
}

std::uint32_t U32(const Bytes& B, std::size_t At)
{
    return static_cast<std::uint32_t>(U16(B, At)) | static_cast<std::uint32_t>(U16(B, At + 2)) << 16;
}

std::size_t Align4(std::size_t At)
{
    return (At + 3) & ~std::size_t{3};
}

// A UTF-16 text of ASCII characters up to its zero, moving At past the zero.
std::string Utf16(const Bytes& B, std::size_t& At)
{
    std::string Text;
    for (std::uint16_t C; (C = U16(B, At)) != 0; At += 2)
        Text += static_cast<char>(C);
    At += 2;
    return Text;
}

// A resource's type or name: an ordinal, or a text.
std::string NameOrId(const Bytes& B, std::size_t& At)
{
    if (U16(B, At) == 0xFFFF) {
        const std::uint16_t Id = U16(B, At + 2);
        At += 4;
        return "#" + std::to_string(Id);
    }
    return Utf16(B, At);
}

struct Resource {
    std::string Type, Name;
    std::uint16_t Language = 0;
    Bytes Data;
};

std::vector<Resource> ReadResFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    const Bytes B((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    std::vector<Resource> Out;
    std::size_t At = 0;
    while (At + 32 <= B.size()) {
        const std::uint32_t DataSize = U32(B, At), HeaderSize = U32(B, At + 4);
        std::size_t P = At + 8;
        Resource R;
        R.Type = NameOrId(B, P);
        R.Name = NameOrId(B, P);
        P = Align4(P);
        R.Language = U16(B, P + 6);
        const std::size_t Data = At + HeaderSize;
        R.Data.assign(B.begin() + static_cast<std::ptrdiff_t>(Data),
                      B.begin() + static_cast<std::ptrdiff_t>(Data + DataSize));
        if (DataSize > 0)
            Out.push_back(std::move(R));
        At = Align4(Data + DataSize);
    }
    return Out;
}

// One node of a version block: key, value (text or bytes) and children.
struct VersionNode {
    std::string Key;
    std::uint16_t Type = 0; // 1: text
    Bytes Value;
    std::string Text;
    std::vector<VersionNode> Children;

    const VersionNode* Child(const std::string& Name) const
    {
        for (const auto& C : Children)
            if (C.Key == Name)
                return &C;
        return nullptr;
    }
};

VersionNode ReadVersionNode(const Bytes& B, std::size_t At)
{
    VersionNode N;
    const std::size_t End = At + U16(B, At);
    const std::uint16_t ValueLength = U16(B, At + 2);
    N.Type = U16(B, At + 4);
    std::size_t P = At + 6;
    N.Key = Utf16(B, P);
    P = Align4(P);
    if (N.Type == 1) {
        std::size_t T = P;
        if (ValueLength > 0)
            N.Text = Utf16(B, T);
        P += 2 * std::size_t{ValueLength};
    } else {
        N.Value.assign(B.begin() + static_cast<std::ptrdiff_t>(P),
                       B.begin() + static_cast<std::ptrdiff_t>(P + ValueLength));
        P += ValueLength;
    }
    for (P = Align4(P); P < End; P = Align4(P + U16(B, P)))
        N.Children.push_back(ReadVersionNode(B, P));
    return N;
}

class WindowsResources : public testing::Test {
protected:
    const Resource* Find(const std::string& Type, const std::string& Name) const
    {
        for (const auto& R : Resources)
            if (R.Type == Type && R.Name == Name)
                return &R;
        return nullptr;
    }
    std::vector<Resource> Resources = ReadResFile(KIBU_RES_FILE);
};

TEST_F(WindowsResources, VersionBlock)
{
    const Resource* Version = Find("#16", "#1"); // RT_VERSION, VS_VERSION_INFO
    ASSERT_NE(Version, nullptr);
    const VersionNode Root = ReadVersionNode(Version->Data, 0);
    EXPECT_EQ(Root.Key, "VS_VERSION_INFO");
    ASSERT_EQ(Root.Value.size(), 52u);
    const Bytes& F = Root.Value;
    EXPECT_EQ(U32(F, 0), 0xFEEF04BDu);
    EXPECT_EQ(U32(F, 8), 0x00010000u) << "file version 1.0";
    EXPECT_EQ(U32(F, 12), 0x00000005u) << "file version .0.5";
    EXPECT_EQ(U32(F, 16), 0x00010000u) << "product version 1.0";
    EXPECT_EQ(U32(F, 20), 0x00000005u) << "product version .0.5";
    EXPECT_EQ(U32(F, 28), 0u) << "no flags";
    EXPECT_EQ(U32(F, 32), 0x4u) << "32-bit Windows";
    EXPECT_EQ(U32(F, 36), 0x1u) << "application";

    const VersionNode* Strings = Root.Child("StringFileInfo");
    ASSERT_NE(Strings, nullptr);
    ASSERT_EQ(Strings->Children.size(), 1u);
    const VersionNode& Table = Strings->Children[0];
    EXPECT_EQ(Table.Key, "040904E4");
    std::map<std::string, std::string> Values;
    for (const auto& V : Table.Children)
        Values[V.Key] = V.Text;
    const std::map<std::string, std::string> Expected = {
        {"FileDescription", "Displays Zubba Kibu packages."},
        {"FileVersion", "1.0.0.5"},
        {"InternalName", "RizaVerur"},
        {"LegalCopyright", ""},
        {"LegalTrademarks", ""},
        {"ProductName", "Zubba Kibu package"},
        {"ProductVersion", "1.0.0.5"},
    };
    EXPECT_EQ(Values, Expected);

    const VersionNode* Vars = Root.Child("VarFileInfo");
    ASSERT_NE(Vars, nullptr);
    const VersionNode* Translation = Vars->Child("Translation");
    ASSERT_NE(Translation, nullptr);
    ASSERT_EQ(Translation->Value.size(), 4u);
    EXPECT_EQ(U16(Translation->Value, 0), 0x0409);
    EXPECT_EQ(U16(Translation->Value, 2), 1252);
}

TEST_F(WindowsResources, IconGroupHasThreeTrueColourImages)
{
    const Resource* Group = Find("#14", "MAINICON"); // RT_GROUP_ICON
    ASSERT_NE(Group, nullptr);
    const Bytes& G = Group->Data;
    ASSERT_EQ(U16(G, 2), 1) << "icon";
    ASSERT_EQ(U16(G, 4), 3) << "images";
    std::vector<int> Sizes;
    for (std::size_t I = 0; I < 3; ++I) {
        const std::size_t Entry = 6 + 14 * I;
        Sizes.push_back(G[Entry]);
        EXPECT_EQ(G[Entry], G[Entry + 1]) << "square";
        EXPECT_EQ(U16(G, Entry + 6), 32) << "bits per pixel";
        const std::uint16_t Id = U16(G, Entry + 12);
        EXPECT_NE(Find("#3", "#" + std::to_string(Id)), nullptr) << "image " << Id; // RT_ICON
    }
    EXPECT_EQ(Sizes, (std::vector<int>{16, 32, 48}));
}

// The manifest asks for the common controls 6, per-monitor DPI awareness (and
// its older forms), long paths, and names Windows 7 to 11; no elevation.
TEST_F(WindowsResources, ManifestAsksForCommonControlsDpiAwarenessAndLongPaths)
{
    const Resource* Manifest = Find("#24", "#1"); // RT_MANIFEST
    ASSERT_NE(Manifest, nullptr);
    const std::string Xml(Manifest->Data.begin(), Manifest->Data.end());
    const auto Has = [&](const std::string& Text) { return Xml.find(Text) != std::string::npos; };
    EXPECT_TRUE(Has(R"(<assemblyIdentity type="win32" name="ZubbaKibu.RizaVerur" version="1.0.0.0" processorArchitecture="*"/>)"));
    EXPECT_TRUE(Has(R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"));
    EXPECT_TRUE(Has(R"(publicKeyToken="6595b64144ccf1df")"));
    EXPECT_FALSE(Has("requestedExecutionLevel"));
    std::size_t Dependencies = 0;
    for (std::size_t At = 0; (At = Xml.find("<dependency>", At)) != std::string::npos; ++At)
        ++Dependencies;
    EXPECT_EQ(Dependencies, 1u);

    EXPECT_TRUE(Has(R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>)"));
    EXPECT_TRUE(Has(R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>)"));
    EXPECT_TRUE(Has(R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>)"));
    for (const char* Windows : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                                "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_TRUE(Has(std::string(R"(<supportedOS Id=")") + Windows + R"("/>)")) << Windows;
}

} // namespace
