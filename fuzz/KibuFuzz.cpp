// One harness for every reader of outside input; the first byte picks the target:
//   0 package file (test and field reading)   1 integer conversions
//   2 date text and days open                  3 stage distribution
//   4 gauge geometry and drawing
// Nothing may crash, hang, leak or reach undefined behaviour.

#include "DaysOpen.h"
#include "Errors.h"
#include "Gauge.h"
#include "IntConv.h"
#include "PackageFile.h"
#include "Stages.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// Reads fixed-size values from the input, zeros once it runs out.
class Input {
public:
    Input(const std::uint8_t* Data, std::size_t Size) : Data_(Data), Size_(Size) {}

    template <class T>
    T Take()
    {
        T Value{};
        const std::size_t N = std::min(sizeof(T), Size_ - Pos_);
        std::memcpy(&Value, Data_ + Pos_, N);
        Pos_ += N;
        return Value;
    }
    std::string_view Rest() const
    {
        return {reinterpret_cast<const char*>(Data_ + Pos_), Size_ - Pos_};
    }

private:
    const std::uint8_t* Data_;
    std::size_t Size_;
    std::size_t Pos_ = 0;
};

void FuzzPackageFile(std::string_view Bytes)
{
    // An anonymous file, opened again by its /proc name: nothing is left behind.
    static const int Fd = ::memfd_create("kibu-fuzz", 0);
    static const std::string Path = "/proc/self/fd/" + std::to_string(Fd);
    if (Fd < 0 || ::ftruncate(Fd, 0) != 0)
        return;
    if (::pwrite(Fd, Bytes.data(), Bytes.size(), 0) != static_cast<ssize_t>(Bytes.size()))
        return;
    kibu::PackageState State;
    if (!kibu::CheckPackageFile(Path, State.PackageVersion))
        return;
    try {
        kibu::ReadPackageFields(Path, State);
    } catch (const kibu::StreamError&) {
    }
}

void FuzzIntegers(std::string_view Text)
{
    const std::int32_t Default = kibu::StrToIntDef(Text, -7);
    try {
        if (kibu::StrToInt(Text) != Default)
            __builtin_trap(); // the two conversions must agree
    } catch (const kibu::ConvertError&) {
        if (kibu::ParseInteger(Text))
            __builtin_trap();
    }
}

void FuzzDays(Input& In)
{
    kibu::LocalMoment First{In.Take<std::int16_t>(), In.Take<std::int8_t>(), In.Take<std::int8_t>(),
                            In.Take<std::int32_t>()};
    kibu::LocalMoment Second{In.Take<std::int16_t>(), In.Take<std::int8_t>(), In.Take<std::int8_t>(),
                             In.Take<std::int32_t>()};
    int Readings = 0;
    const kibu::LocalClock Clock = [&] { return Readings++ == 0 ? First : Second; };
    try {
        const std::int32_t Days = kibu::ComputeDaysOpen(In.Rest(), Clock);
        if (Days < 0 || Days > kibu::MaxDaysOpen)
            __builtin_trap();
    } catch (const kibu::ConvertError&) {
    }
}

void FuzzStages(Input& In)
{
    const auto Version = In.Take<std::uint16_t>();
    const auto Days = In.Take<std::int32_t>();
    kibu::BatchArray Counts{};
    for (auto& Count : Counts)
        Count = In.Take<std::int32_t>();
    const kibu::StageArray Totals = kibu::DistributeStages(Version, Days, Counts);
    // Each batch is in exactly one stage: the totals add up to the counts in use.
    std::uint32_t Sum = 0, Expected = 0;
    for (const auto T : Totals)
        Sum += static_cast<std::uint32_t>(T);
    if (Version == kibu::Version200)
        for (const auto C : Counts)
            Expected += static_cast<std::uint32_t>(C);
    else if (Version == kibu::Version110)
        Expected = static_cast<std::uint32_t>(Counts[4]);
    if (Sum != Expected)
        __builtin_trap();
}

// Takes every operation, answers measurements from the input.
class NullCanvas final : public kibu::Canvas {
public:
    NullCanvas(std::int32_t W, std::int32_t H, std::int32_t Size) : W_(W), H_(H), Size_(Size) {}
    void SetPenColor(kibu::ColorValue) override {}
    void SetPenWidth(std::int32_t) override {}
    void SetBrushColor(kibu::ColorValue) override {}
    void SetBrushStyle(kibu::BrushStyle) override {}
    void Pie(const kibu::Rect&, kibu::Point, kibu::Point) override {}
    void Ellipse(const kibu::Rect&) override {}
    void FillRect(const kibu::Rect&) override {}
    void MoveTo(kibu::Point) override {}
    void LineTo(kibu::Point) override {}
    kibu::Size TextExtent(std::string_view) override { return {W_, H_}; }
    void TextOut(kibu::Point, std::string_view) override {}
    std::int32_t FontSize() override { return Size_; }

private:
    std::int32_t W_, H_, Size_;
};

void FuzzGauge(Input& In)
{
    const auto Width = In.Take<std::int32_t>();
    const auto Height = In.Take<std::int32_t>();
    NullCanvas Canvas(In.Take<std::int32_t>(), In.Take<std::int32_t>(), In.Take<std::int32_t>());
    kibu::StageArray Totals{};
    for (auto& Total : Totals)
        Total = In.Take<std::int32_t>();
    kibu::DrawGauge(Canvas, Width, Height, Totals, In.Take<kibu::ColorValue>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    if (Size == 0)
        return 0;
    Input In(Data + 1, Size - 1);
    switch (Data[0] % 5) {
    case 0:
        FuzzPackageFile(In.Rest());
        break;
    case 1:
        FuzzIntegers(In.Rest());
        break;
    case 2:
        FuzzDays(In);
        break;
    case 3:
        FuzzStages(In);
        break;
    case 4:
        FuzzGauge(In);
        break;
    }
    return 0;
}
