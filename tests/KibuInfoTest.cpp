// kibu-info run as a process on package files made here.

#include "CaseName.h"
#include "Gauge.h"
#include "GaugeSampling.h"
#include "PackageWriter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef KIBU_INFO_EXE
#error KIBU_INFO_EXE names the tool under test
#endif

namespace {

using namespace kibu::test;
using namespace std::string_literals;
namespace fs = std::filesystem;

struct ToolResult {
    int Exit = -1;
    std::string Out, Err;
};

std::string ReadAll(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// Runs the tool in Folder with Args; standard input is empty.
ToolResult RunTool(const fs::path& Folder, const std::vector<std::string>& Args)
{
    TempDir Capture;
    const fs::path Out = Capture / "out", Err = Capture / "err";
    const pid_t Child = ::fork();
    if (Child == 0) {
        const int In = ::open("/dev/null", O_RDONLY);
        const int O = ::open(Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int E = ::open(Err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (In < 0 || O < 0 || E < 0 || ::chdir(Folder.c_str()) != 0)
            ::_exit(127);
        ::dup2(In, 0);
        ::dup2(O, 1);
        ::dup2(E, 2);
        std::vector<char*> Argv{const_cast<char*>(KIBU_INFO_EXE)};
        for (const auto& A : Args)
            Argv.push_back(const_cast<char*>(A.c_str()));
        Argv.push_back(nullptr);
        ::execv(KIBU_INFO_EXE, Argv.data());
        ::_exit(127);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return {WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status), ReadAll(Out), ReadAll(Err)};
}

const std::string Usage =
    "usage: kibu-info [--json] [--at DATE[THH:MM[:SS]]] [--render FILE.png [--size WxH] [--scale N]] [FILE]\n";

PackageImage V200(std::string_view Date) // day 10 of 2026.12.06 gives stages 0 1 0 2 28 0 0
{
    return PackageImage::Valid("2.00").Fields(31, Date, {1, 2, 4, 8, 16});
}

struct InfoCase {
    const char* Name;
    std::map<std::string, PackageImage> Files;
    std::vector<std::string> Args;
    int Exit;
    std::string Out;
    std::string Err = {};
};

void PrintTo(const InfoCase& C, std::ostream* Out) { *Out << C.Name; }

std::vector<InfoCase> InfoCases()
{
    const std::string Text200 = "Version:     2.00\nRemaining:   31\nOpened:      2026.12.06\nDays open:   10\n"
                                "Batches:     1 2 4 8 16\nStages 0-6:  0 1 0 2 28 0 0\n";
    return {
        {"text for 2.00, default file", {{"DIVODODA.DAT", V200("2026.12.06")}}, {"--at", "2026-12-16T15:00"}, 0,
         Text200},
        {"text for 2.00, named file", {{"p.dat", V200("2026.12.06")}}, {"--at=2026-12-16", "p.dat"}, 0, Text200},
        {"json for 2.00", {{"DIVODODA.DAT", V200("2026.12.06")}}, {"--json", "--at", "2026-12-16T23:59:59"}, 0,
         R"({"version":"2.00","remaining":31,"opened":"2026.12.06","days_open":10,"batch_counts":[1,2,4,8,16],)"
         R"("stage_totals":[0,1,0,2,28,0,0]})"
         "\n"},
        {"text for 1.10 on day 30", {{"DIVODODA.DAT", PackageImage::Valid("1.10", 82).Fields(-42, "2026.11.16")}},
         {"--at", "2026-12-16"}, 0,
         "Version:     1.10\nRemaining:   -42\nOpened:      2026.11.16\nDays open:   30\n"
         "Batches:     0 0 0 0 -42\nStages 0-6:  0 0 0 0 0 0 -42\n"},
        {"json for 1.10 on day 29", {{"DIVODODA.DAT", PackageImage::Valid("1.10", 82).Fields(42, "2026.11.17")}},
         {"--json", "--at", "2026-12-16T12:00"}, 0,
         R"({"version":"1.10","remaining":42,"opened":"2026.11.17","days_open":29,"batch_counts":[0,0,0,0,42],)"
         R"("stage_totals":[0,0,0,0,42,0,0]})"
         "\n"},
        {"control bytes in the date escaped", {{"DIVODODA.DAT", V200("\x1b[2J\"\\\x7f\xff\n\0"s)}},
         {"--at", "2026-12-16"}, 1, "", "'\\x0A' is not a valid integer value\n"}, // day piece "\n\0"
        {"missing file", {}, {"missing.dat"}, 1, "", "Error! File \"missing.dat\" does not exist or is invalid!\n"},
        {"missing default file", {}, {}, 1, "", "Error! File \"DIVODODA.DAT\" does not exist or is invalid!\n"},
        {"folder", {}, {"."}, 1, "", "Error! File \".\" does not exist or is invalid!\n"},
        {"wrong signature", {{"x", V200("2026.12.06").Put(0, "riruzoz")}}, {"x"}, 1, "",
         "Error! File \"x\" does not exist or is invalid!\n"},
        {"wrong version", {{"x", PackageImage::Valid("3.05")}}, {"x"}, 1, "",
         "Error! File \"x\" has wrong version number: \"3.05\"\n"},
        {"too short for 2.00", {{"x", V200("2026.12.06").Resize(127)}}, {"x"}, 1, "", "Stream read error\n"},
        {"bad date piece", {{"x", V200("2026.1x.06")}}, {"x"}, 1, "", "'1x' is not a valid integer value\n"},
        {"no such date", {{"x", V200("1900.02.29")}}, {"x"}, 1, "", "Invalid argument to date encode\n"},
        {"unknown option", {}, {"--bogus"}, 2, "", "kibu-info: Unknown option 'bogus'.\n" + Usage},
        {"two files", {}, {"a", "b"}, 2, "", "kibu-info: one FILE at most\n" + Usage},
        {"bad moment", {}, {"--at", "2026-02-30"}, 2, "", "kibu-info: --at: no such date\n" + Usage},
        {"moment without date", {}, {"--at", "T10:00"}, 2, "",
         "kibu-info: --at takes DATE[THH:MM[:SS]], as in 2026-12-16T08:30\n" + Usage},
        {"size without render", {}, {"--size", "10x10"}, 2, "", "kibu-info: --size and --scale go with --render\n" + Usage},
        {"scale out of range", {}, {"--render", "g.png", "--scale", "9"}, 2, "",
         "kibu-info: --scale takes a whole number from 1 to 8\n" + Usage},
        {"version", {}, {"--version"}, 0, "kibu-info 1.0.0.5\n"},
    };
}

class KibuInfoTest : public testing::TestWithParam<InfoCase> {};

TEST_P(KibuInfoTest, PrintsAndExits)
{
    const InfoCase& C = GetParam();
    TempDir Dir;
    for (const auto& [Name, Image] : C.Files)
        Image.WriteTo(Dir / Name);
    const ToolResult R = RunTool(Dir.Path(), C.Args);
    EXPECT_EQ(R.Exit, C.Exit);
    EXPECT_EQ(R.Out, C.Out);
    EXPECT_EQ(R.Err, C.Err);
    // Nothing is written beside the package files.
    std::size_t Entries = 0;
    for (const auto& Entry : fs::directory_iterator(Dir.Path())) {
        EXPECT_TRUE(C.Files.contains(Entry.path().filename().string())) << Entry.path();
        ++Entries;
    }
    EXPECT_EQ(Entries, C.Files.size());
}

INSTANTIATE_TEST_SUITE_P(Runs, KibuInfoTest, testing::ValuesIn(InfoCases()), CaseName());

TEST(KibuInfo, ControlBytesInTheDateAreEscapedInBothForms)
{
    TempDir Dir;
    // A date that converts (day "7\0") yet carries bytes a terminal would act on.
    const std::string Date = "2026\x1b" "12.7\0"s;
    ASSERT_EQ(Date.size(), 10u);
    V200(Date).WriteTo(Dir / "DIVODODA.DAT");
    const ToolResult Text = RunTool(Dir.Path(), {"--at", "2026-12-17"});
    EXPECT_EQ(Text.Exit, 0) << Text.Err;
    EXPECT_NE(Text.Out.find("Opened:      2026\\x1B12.7\\x00\n"), std::string::npos) << Text.Out;
    EXPECT_NE(Text.Out.find("Days open:   10\n"), std::string::npos) << Text.Out;
    const ToolResult Json = RunTool(Dir.Path(), {"--json", "--at", "2026-12-17"});
    EXPECT_NE(Json.Out.find(R"("opened":"2026\u001B12.7\u0000")"), std::string::npos) << Json.Out;
    for (const std::string& Out : {Text.Out, Json.Out})
        for (const char Ch : Out)
            EXPECT_TRUE(Ch == '\n' || (Ch >= 0x20 && Ch < 0x7F)) << "raw byte " << int(Ch);
}

TEST(KibuInfo, FifoFailsAtOnceAndFilesStayUnchanged)
{
    TempDir Dir;
    ASSERT_EQ(::mkfifo((Dir / "DIVODODA.DAT").c_str(), 0600), 0);
    const ToolResult Fifo = RunTool(Dir.Path(), {});
    EXPECT_EQ(Fifo.Exit, 1);
    EXPECT_EQ(Fifo.Err, "Error! File \"DIVODODA.DAT\" does not exist or is invalid!\n");

    TempDir Other;
    const PackageImage Package = V200("2026.12.06");
    Package.WriteTo(Other / "DIVODODA.DAT");
    struct stat Before {};
    ::stat((Other / "DIVODODA.DAT").c_str(), &Before);
    EXPECT_EQ(RunTool(Other.Path(), {"--render", "g.png"}).Exit, 0);
    struct stat After {};
    ::stat((Other / "DIVODODA.DAT").c_str(), &After);
    EXPECT_EQ(Before.st_mtim.tv_nsec, After.st_mtim.tv_nsec);
    EXPECT_EQ(Before.st_mtim.tv_sec, After.st_mtim.tv_sec);
    EXPECT_EQ(ReadAll(Other / "DIVODODA.DAT"), std::string(Package.Bytes().begin(), Package.Bytes().end()));
}

// The rendered gauge puts each stage's colour where its total puts it.
TEST(KibuInfo, RendersTheGauge)
{
    TempDir Dir;
    PackageImage::Valid("2.00").Fields(0, "0000.00.00", {10, 20, 0, 30, 5}).WriteTo(Dir / "DIVODODA.DAT");
    for (const auto& [Scale, Size] : {std::pair{1, std::pair{352, 326}}, {2, {352, 326}}, {1, {500, 700}}}) {
        const auto [W, H] = Size;
        const ToolResult R = RunTool(Dir.Path(), {"--render", "gauge.png", "--size",
                                                  std::to_string(W) + "x" + std::to_string(H), "--scale",
                                                  std::to_string(Scale)});
        ASSERT_EQ(R.Exit, 0) << R.Err;
        QImage Image(QString::fromStdString((Dir / "gauge.png").string()));
        ASSERT_EQ(Image.size(), QSize(W * Scale, H * Scale));
        Image.setDevicePixelRatio(Scale);
        const kibu::gauge::Geometry G = kibu::gauge::ComputeGeometry(W, H);
        const auto At = [&](double Degrees, double Radius) { return GaugePixel(Image, W, H, Degrees, Radius); };
        const double Ring = (G.Radius + G.HubRadius) / 2.0;
        // Day 0: batch k in stage k; spans 5-40, 40-110, 110-215, 215-232.5 degrees.
        EXPECT_EQ(At(22.5, Ring), Rgb(kibu::gauge::StageColors[0]));
        EXPECT_EQ(At(75, Ring), Rgb(kibu::gauge::StageColors[1]));
        EXPECT_EQ(At(162.5, Ring), Rgb(kibu::gauge::StageColors[3]));
        EXPECT_EQ(At(223.75, Ring), Rgb(kibu::gauge::StageColors[4]));
        EXPECT_EQ(At(300, Ring), qRgb(240, 240, 240) & 0xFFFFFF);
        EXPECT_EQ(At(0, G.Radius), qRgb(240, 240, 240) & 0xFFFFFF) << "notch";
        EXPECT_EQ(At(90, G.Radius), 0u) << "rim";
    }
}

} // namespace
