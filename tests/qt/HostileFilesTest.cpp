// Hostile package files on the real loading path: nothing may hang, crash or
// change the file.

#include "Application.h"
#include "CaseName.h"
#include "RizaVerurMain.h"
#include "QtBackend.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace kibu::test;
namespace fs = std::filesystem;

constexpr const char* Name = "DIVODODA.DAT";
const std::string Invalid = "Error: Error! File \"DIVODODA.DAT\" does not exist or is invalid!";
const std::vector<std::string> NotFound = {"dialog DIVODODA.DAT", Invalid};

// Holds a file with an exclusive lock from another process until destroyed.
class LockingProcess {
public:
    explicit LockingProcess(const fs::path& Path)
    {
        int Ready[2], Release[2];
        if (::pipe(Ready) != 0 || ::pipe(Release) != 0)
            return;
        Child_ = ::fork();
        if (Child_ == 0) {
            ::close(Ready[0]);
            ::close(Release[1]); // so that the parent's close is seen as the end
            const int Fd = ::open(Path.c_str(), O_RDWR);
            const char Ok = Fd >= 0 && ::flock(Fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
            (void)!::write(Ready[1], &Ok, 1);
            char Byte;
            (void)!::read(Release[0], &Byte, 1); // until the parent closes its end
            ::_exit(0);
        }
        ::close(Ready[1]);
        ::close(Release[0]);
        Release_ = Release[1];
        char Ok = '0';
        Held_ = ::read(Ready[0], &Ok, 1) == 1 && Ok == '1';
        ::close(Ready[0]);
    }
    ~LockingProcess()
    {
        ::close(Release_);
        if (Child_ > 0)
            ::waitpid(Child_, nullptr, 0);
    }
    LockingProcess(const LockingProcess&) = delete;
    LockingProcess& operator=(const LockingProcess&) = delete;
    bool Held() const { return Held_; }

private:
    pid_t Child_ = -1;
    int Release_ = -1;
    bool Held_ = false;
};

// What lies at a path, to compare before and after: the entry itself (not
// followed), its size and times, and the first 4 KiB of a regular file.
struct Snapshot {
    bool Exists = false;
    mode_t Mode = 0;
    off_t Size = 0;
    timespec Modified{};
    std::string Head;

    static Snapshot Of(const fs::path& Path)
    {
        Snapshot S;
        struct stat Info {};
        if (::lstat(Path.c_str(), &Info) != 0)
            return S;
        S.Exists = true;
        S.Mode = Info.st_mode;
        S.Size = Info.st_size;
        S.Modified = Info.st_mtim;
        if (S_ISREG(Info.st_mode) && (Info.st_mode & S_IRUSR)) {
            std::ifstream In(Path, std::ios::binary);
            S.Head.resize(4096);
            In.read(S.Head.data(), static_cast<std::streamsize>(S.Head.size()));
            S.Head.resize(static_cast<std::size_t>(In.gcount()));
        }
        return S;
    }
    bool operator==(const Snapshot& O) const
    {
        return Exists == O.Exists && Mode == O.Mode && Size == O.Size && Modified.tv_sec == O.Modified.tv_sec &&
               Modified.tv_nsec == O.Modified.tv_nsec && Head == O.Head;
    }
};

PackageImage Valid200()
{
    return PackageImage::Valid("2.00").Fields(66, "0000.00.00", {1, 2, 3, 4, 5});
}

PackageImage RandomFields(unsigned Seed)
{
    std::mt19937 Random(Seed);
    PackageImage Image = PackageImage::Valid(Seed % 2 ? "2.00" : "1.10", 160);
    std::string Noise(160, '\0');
    for (char& C : Noise)
        C = static_cast<char>(Random());
    Image.Put(33, std::string_view(Noise).substr(33, 127)); // everything after the header
    return Image;
}

struct HostileCase {
    std::string Name;
    std::function<void(const fs::path& Dir)> Make;
    bool Loads;            // false: the dialog comes, is cancelled, and the program ends
    std::string Caption = {};  // when it loads
    std::function<void(const fs::path& Dir, TfrmMain& Form, const std::vector<std::string>& Shown)> Check = {};
};

void PrintTo(const HostileCase& C, std::ostream* Out) { *Out << C.Name; }

std::vector<HostileCase> HostileCases()
{
    const bool Root = ::geteuid() == 0;
    std::vector<HostileCase> Cases = {
        {"FIFO without a writer", [](const fs::path& D) { ASSERT_EQ(::mkfifo((D / Name).c_str(), 0600), 0); },
         false},
        {"folder", [](const fs::path& D) { fs::create_directory(D / Name); }, false},
        {"symlink loop", [](const fs::path& D) { fs::create_symlink(Name, D / Name); }, false},
        {"dangling symlink", [](const fs::path& D) { fs::create_symlink("nowhere", D / Name); }, false},
        {"symlink to a package", [](const fs::path& D) {
             Valid200().WriteTo(D / "real.dat");
             fs::create_symlink("real.dat", D / Name);
         },
         true, "Zubba Kibu package V2.00"},
        // Root reads whatever the permissions say: there the file simply loads.
        {"no read permission", [](const fs::path& D) {
             Valid200().WriteTo(D / Name);
             ::chmod((D / Name).c_str(), 0);
         },
         Root, "Zubba Kibu package V2.00"},
        {"10 GB sparse package", [](const fs::path& D) {
             Valid200().WriteTo(D / Name);
             fs::resize_file(D / Name, std::uintmax_t{10} << 30);
         },
         true, "Zubba Kibu package V2.00",
         [](const fs::path&, TfrmMain& Form, const std::vector<std::string>& Shown) {
             EXPECT_TRUE(Shown.empty());
             EXPECT_EQ(Form.edKibuSum->Text(), "66");
         }},
        {"INT32 extremes in every count", [](const fs::path& D) {
             PackageImage::Valid("2.00")
                 .Fields(INT32_MIN, "0000.00.00", {INT32_MAX, INT32_MAX, INT32_MIN, -1, INT32_MAX})
                 .WriteTo(D / Name);
         },
         true, "Zubba Kibu package V2.00",
         [](const fs::path&, TfrmMain& Form, const std::vector<std::string>& Shown) {
             EXPECT_TRUE(Shown.empty());
             EXPECT_EQ(Form.edKibuSum->Text(), "-2147483648");
             EXPECT_EQ(Package.StageTotals,
                       (kibu::StageArray{INT32_MAX, INT32_MAX, INT32_MIN, -1, INT32_MAX, 0, 0}));
             EXPECT_FALSE(QtWidget(Form)->grab().isNull());
         }},
        {"INT32 extremes summed past the range", [](const fs::path& D) {
             PackageImage::Valid("2.00")
                 .Fields(INT32_MAX, "1999.01.01", {INT32_MAX, 1, 0, 0, 0})
                 .WriteTo(D / Name);
         },
         true, "Zubba Kibu package V2.00",
         [](const fs::path&, TfrmMain& Form, const std::vector<std::string>&) {
             EXPECT_EQ(Form.edDayCount->Text(), "999");
             EXPECT_EQ(Package.StageTotals, (kibu::StageArray{0, 0, 0, 0, 0, 0, std::int64_t{INT32_MAX} + 1}));
             EXPECT_FALSE(QtWidget(Form)->grab().isNull());
         }},
        {"the largest counts summed in one stage", [](const fs::path& D) {
             PackageImage::Valid("2.00")
                 .Fields(INT32_MAX, "1999.01.01", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX})
                 .WriteTo(D / Name);
         },
         true, "Zubba Kibu package V2.00",
         [](const fs::path&, TfrmMain& Form, const std::vector<std::string>&) {
             EXPECT_EQ(Package.StageTotals, (kibu::StageArray{0, 0, 0, 0, 0, 0, std::int64_t{INT32_MAX} * 5}));
             EXPECT_EQ(Form.pbGauge->Description(), "Stage 6: 10737418235 fruit.");
             EXPECT_FALSE(QtWidget(Form)->grab().isNull());
         }},
    };
    for (unsigned Seed = 1; Seed <= 6; ++Seed) {
        Cases.push_back({"random bytes in every field, seed " + std::to_string(Seed),
                         [Seed](const fs::path& D) { RandomFields(Seed).WriteTo(D / Name); }, true,
                         Seed % 2 ? "Zubba Kibu package V2.00" : "Zubba Kibu package V1.10",
                         [](const fs::path&, TfrmMain& Form, const std::vector<std::string>& Shown) {
                             // Random date bytes are seldom a date: at most the error box, after the count.
                             ASSERT_LE(Shown.size(), 1);
                             if (!Shown.empty()) {
                                 EXPECT_TRUE(Shown[0].starts_with("Zubba Kibu package: ")) << Shown[0];
                             }
                             EXPECT_FALSE(Form.edKibuSum->Text().empty());
                             EXPECT_FALSE(QtWidget(Form)->grab().isNull());
                         }});
    }
    return Cases;
}

class HostileFilesTest : public testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override { Package = {}; }
    void TearDown() override
    {
        Application.DestroyMainForm();
        Package = {};
    }
};

TEST_P(HostileFilesTest, NeitherHangsNorCrashesNorWrites)
{
    const HostileCase& C = GetParam();
    TempDir Dir;
    C.Make(Dir.Path());
    const Snapshot Before = Snapshot::Of(Dir / Name);
    CurrentDir Here(Dir.Path());
    ScriptedDialogs Dialogs;
    Dialogs.Answers.push_back(std::nullopt);

    Application.CreateForm(frmMain);
    Application.ShowMainForm();
    QApplication::processEvents();

    if (C.Loads) {
        EXPECT_TRUE(frmMain->PackageLoaded);
        EXPECT_EQ(frmMain->Caption(), C.Caption);
        EXPECT_FALSE(Application.Terminated());
    } else {
        EXPECT_EQ(Dialogs.Shown, NotFound);
        EXPECT_FALSE(frmMain->PackageLoaded);
        EXPECT_TRUE(Application.Terminated());
    }
    if (C.Check)
        C.Check(Dir.Path(), *frmMain, Dialogs.Shown);
    EXPECT_TRUE(Snapshot::Of(Dir / Name) == Before) << "the file was changed";
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFilesTest, testing::ValuesIn(HostileCases()), CaseName());

TEST(HostileFiles, FileLockedByAnotherProcess)
{
    TempDir Dir;
    Valid200().WriteTo(Dir / Name);
    LockingProcess Writer(Dir / Name);
    ASSERT_TRUE(Writer.Held());
    CurrentDir Here(Dir.Path());
    ScriptedDialogs Dialogs;
    Dialogs.Answers.push_back(std::nullopt);
    Package = {};
    Application.CreateForm(frmMain);
    Application.ShowMainForm();
    EXPECT_EQ(Dialogs.Shown, NotFound);
    EXPECT_FALSE(frmMain->PackageLoaded);
    Application.DestroyMainForm();
}

// Between the test that passed and the read, the file is swapped for one too
// short for the version the test found.
TEST(HostileFiles, FileReplacedBetweenTestAndRead)
{
    TempDir Dir;
    Valid200().WriteTo(Dir / Name);
    CurrentDir Here(Dir.Path());
    ScriptedDialogs Dialogs;
    Package = {};
    Application.CreateForm(frmMain);
    int Tests = 0;
    frmMain->PackageCheck = [&Tests](const std::string& File) {
        const bool Passed = CheckPackageFile(File);
        if (++Tests == 2) {
            PackageImage::Valid("1.10", 82).WriteTo("replacement");
            fs::rename("replacement", File);
        }
        return Passed;
    };
    Application.ShowMainForm();
    EXPECT_EQ(Dialogs.Shown, std::vector<std::string>{"Zubba Kibu package: Stream read error."});
    EXPECT_FALSE(frmMain->PackageLoaded);
    EXPECT_EQ(frmMain->Caption(), "Zubba Kibu package");
    EXPECT_FALSE(Application.Terminated());
    Application.DestroyMainForm();
    Package = {};
}

} // namespace
