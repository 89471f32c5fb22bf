// Reads the .res files that the resource compiler made of the programs' .rc
// files and checks the icon group, the manifests and the version blocks in them.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#if !defined(KIBU_VIEWER_RES) || !defined(KIBU_INFO_RES)
#error KIBU_VIEWER_RES and KIBU_INFO_RES name the compiled resources
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads a little-endian number: the bytes 34 12 give 0x1234. The access through at() throws beyond
// the end, so a block cut short ends the test with an exception instead of a read outside the
// buffer.
std::uint16_t U16(const Bytes& B, std::size_t At)
{
    return static_cast<std::uint16_t>(B.at(At) | B.at(At + 1) << 8);
}

std::uint32_t U32(const Bytes& B, std::size_t At)
{
    // The upper half is widened to 32 unsigned bits before the shift; as a promoted int, a set top
    // bit would be shifted into the sign.
    return static_cast<std::uint32_t>(U16(B, At)) | static_cast<std::uint32_t>(U16(B, At + 2)) << 16;
}

// Rounds an offset up to a multiple of four: 5 becomes 8, and 8 stays 8.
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
    // The loop stops with At on the zero itself, hence one more step of two bytes.
    At += 2;
    return Text;
}

// A resource's type or name: an ordinal, or a text.
std::string NameOrId(const Bytes& B, std::size_t& At)
{
    // The word 0xFFFF announces an ordinal in the next word, returned as "#16" for 16. A text such
    // as MAINICON comes back as it is, and Find is asked in these same two forms.
    if (U16(B, At) == 0xFFFF) {
        const std::uint16_t Id = U16(B, At + 2);
        At += 4;
        return "#" + std::to_string(Id);
    }
    return Utf16(B, At);
}

// One entry of a .res file. Type and Name are in the form NameOrId gives, and Data is a copy, so
// it does not depend on the file's buffer.
struct Resource {
    std::string Type, Name;
    std::uint16_t Language = 0;
    Bytes Data;
};

// Walks the entries in file order. A file that cannot be opened reads as empty and gives an empty
// list, which the tests notice when Find returns null or ManifestOf returns an empty text.
std::vector<Resource> ReadResFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    const Bytes B((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    std::vector<Resource> Out;
    std::size_t At = 0;
    // The shortest header takes 32 bytes: two sizes, two ordinals of four bytes each and 16 bytes
    // of fixed fields. Fewer bytes than that hold no further entry.
    while (At + 32 <= B.size()) {
        const std::uint32_t DataSize = U32(B, At), HeaderSize = U32(B, At + 4);
        std::size_t P = At + 8;
        Resource R;
        R.Type = NameOrId(B, P);
        R.Name = NameOrId(B, P);
        P = Align4(P);
        // The fixed fields begin with four bytes of data version and two of memory flags, so the
        // language is at offset 6.
        R.Language = U16(B, P + 6);
        const std::size_t Data = At + HeaderSize;
        R.Data.assign(B.begin() + static_cast<std::ptrdiff_t>(Data),
                      B.begin() + static_cast<std::ptrdiff_t>(Data + DataSize));
        // A 32-bit .res file opens with an empty entry that marks its format. It is dropped here
        // by its zero size, as is a resource that has no data.
        if (DataSize > 0)
            Out.push_back(std::move(R));
        // Entries start at multiples of four, and the stored size leaves the padding out: data
        // that ends at 37 is followed by an entry at 40.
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

    // Returns the first child with this key, or null. The pointer leads into Children, so it holds
    // only while this node lives and is not changed.
    const VersionNode* Child(const std::string& Name) const
    {
        for (const auto& C : Children)
            if (C.Key == Name)
                return &C;
        return nullptr;
    }
};

// At counts from the start of the whole block, for nested nodes too, because the alignment of
// keys, values and children is measured from there. A node begins with three words, its length
// with all children, its value's length and its type, and then the key.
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
    // Whatever lies between the value and End is children. A child's length leaves out the padding
    // after it, so the position is aligned again before the next one is read.
    for (P = Align4(P); P < End; P = Align4(P + U16(B, P)))
        N.Children.push_back(ReadVersionNode(B, P));
    return N;
}

// The result points into the caller's vector, which therefore has to outlive it; the tests keep
// that vector in a local variable.
const Resource* Find(const std::vector<Resource>& Resources, const std::string& Type, const std::string& Name)
{
    for (const auto& R : Resources)
        if (R.Type == Type && R.Name == Name)
            return &R;
    return nullptr;
}

struct Program {
    const char* ResFile;
    const char* Name;
    const char* Description;
};

const Program Programs[] = {
    {KIBU_VIEWER_RES, "RizaVerur", "Displays Zubba Kibu packages."},
    {KIBU_INFO_RES, "kibu-info", "Shows the state of a Kibu fruit package file."},
};

// Both programs carry the same version block but for their description and
// names, its copyright the licence's line.
TEST(WindowsResources, VersionBlocks)
{
    for (const Program& P : Programs) {
        SCOPED_TRACE(P.Name);
        const std::vector<Resource> Resources = ReadResFile(P.ResFile);
        const Resource* Version = Find(Resources, "#16", "#1"); // RT_VERSION, VS_VERSION_INFO
        ASSERT_NE(Version, nullptr);
        const VersionNode Root = ReadVersionNode(Version->Data, 0);
        EXPECT_EQ(Root.Key, "VS_VERSION_INFO");
        // This is the size of VS_FIXEDFILEINFO. The fixed offsets read below rely on it, so a
        // wrong size ends the test here.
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
        // The key is the language and the code page in hexadecimal: 0409, and 04E4, which is 1252.
        // The Translation value checked at the end has to name the same pair.
        EXPECT_EQ(Table.Key, "040904E4");
        std::map<std::string, std::string> Values;
        for (const auto& V : Table.Children)
            Values[V.Key] = V.Text;
        const std::map<std::string, std::string> Expected = {
            {"CompanyName", "Zubba Kibu"},
            {"FileDescription", P.Description},
            {"FileVersion", "1.0.0.5"},
            {"InternalName", P.Name},
            {"LegalCopyright", "Copyright (c) 2026 The Zubba Kibu package viewer developers"},
            {"LegalTrademarks", ""},
            {"OriginalFilename", std::string(P.Name) + ".exe"},
            {"ProductName", "Zubba Kibu package"},
            {"ProductVersion", "1.0.0.5"},
        };
        // Comparing whole maps also catches a string that is missing or one too many.
        EXPECT_EQ(Values, Expected);

        const VersionNode* Vars = Root.Child("VarFileInfo");
        ASSERT_NE(Vars, nullptr);
        const VersionNode* Translation = Vars->Child("Translation");
        ASSERT_NE(Translation, nullptr);
        ASSERT_EQ(Translation->Value.size(), 4u);
        EXPECT_EQ(U16(Translation->Value, 0), 0x0409);
        EXPECT_EQ(U16(Translation->Value, 2), 1252);
    }
}

TEST(WindowsResources, ViewerIconGroupHasThreeTrueColourImages)
{
    const std::vector<Resource> Resources = ReadResFile(KIBU_VIEWER_RES);
    const Resource* Group = Find(Resources, "#14", "MAINICON"); // RT_GROUP_ICON
    ASSERT_NE(Group, nullptr);
    const Bytes& G = Group->Data;
    ASSERT_EQ(U16(G, 2), 1) << "icon";
    ASSERT_EQ(U16(G, 4), 3) << "images";
    std::vector<int> Sizes;
    for (std::size_t I = 0; I < 3; ++I) {
        // A group has a 6-byte header and then 14 bytes for each image, so the third entry starts
        // at 34. Width and height are its first two bytes, the bit depth is at 6 and the number of
        // the image's own resource at 12.
        const std::size_t Entry = 6 + 14 * I;
        Sizes.push_back(G[Entry]);
        EXPECT_EQ(G[Entry], G[Entry + 1]) << "square";
        EXPECT_EQ(U16(G, Entry + 6), 32) << "bits per pixel";
        const std::uint16_t Id = U16(G, Entry + 12);
        EXPECT_NE(Find(Resources, "#3", "#" + std::to_string(Id)), nullptr) << "image " << Id; // RT_ICON
    }
    EXPECT_EQ(Sizes, (std::vector<int>{16, 32, 48}));
}

std::string ManifestOf(const char* ResFile)
{
    const std::vector<Resource> Resources = ReadResFile(ResFile);
    const Resource* Manifest = Find(Resources, "#24", "#1"); // RT_MANIFEST
    // A missing manifest and an empty one give the same empty text, which the caller refuses.
    return Manifest != nullptr ? std::string(Manifest->Data.begin(), Manifest->Data.end()) : std::string();
}

// Counts matches that do not overlap, since the search goes on behind each match: "aa" is found
// twice in "aaaa". Part must not be empty, or the position would not move.
std::size_t Count(const std::string& Text, const std::string& Part)
{
    std::size_t N = 0;
    for (std::size_t At = 0; (At = Text.find(Part, At)) != std::string::npos; At += Part.size())
        ++N;
    return N;
}

// Both manifests name Windows 7 to 11 and long paths, and ask for no
// elevation; the viewer's asks for the common controls 6 and per-monitor DPI
// awareness (and its older forms), kibu-info's, a console program's, for neither.
TEST(WindowsResources, Manifests)
{
    for (const Program& P : Programs) {
        SCOPED_TRACE(P.Name);
        const std::string Xml = ManifestOf(P.ResFile);
        ASSERT_FALSE(Xml.empty());
        const bool Viewer = std::string(P.Name) == "RizaVerur";
        EXPECT_EQ(Count(Xml, std::string(R"(<assemblyIdentity type="win32" name="ZubbaKibu.)") + P.Name +
                                 R"(" version="1.0.0.0" processorArchitecture="*"/>)"),
                  1u);
        EXPECT_EQ(Count(Xml, "requestedExecutionLevel"), 0u);
        EXPECT_EQ(Count(Xml, "<activeCodePage"), 0u);
        EXPECT_EQ(Count(Xml, R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>)"), 1u);
        // With four entries in total and each of the four identifiers found once below, there is
        // no room for a fifth system.
        EXPECT_EQ(Count(Xml, "<supportedOS "), 4u);
        for (const char* Windows : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                                    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
            EXPECT_EQ(Count(Xml, std::string(R"(<supportedOS Id=")") + Windows + R"("/>)"), 1u) << Windows;

        EXPECT_EQ(Count(Xml, "<dependency>"), Viewer ? 1u : 0u);
        EXPECT_EQ(Count(Xml, R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"), Viewer ? 1u : 0u);
        EXPECT_EQ(Count(Xml, R"(publicKeyToken="6595b64144ccf1df")"), Viewer ? 1u : 0u);
        EXPECT_EQ(Count(Xml, R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>)"),
                  Viewer ? 1u : 0u);
        EXPECT_EQ(Count(Xml, R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>)"),
                  Viewer ? 1u : 0u);
    }
}

} // namespace
