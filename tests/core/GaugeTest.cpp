#include "Gauge.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kibu::ColorValue;
using kibu::Point;
using kibu::Rect;
namespace gauge = kibu::gauge;

std::string Str(Point P)
{
    return "(" + std::to_string(P.X) + "," + std::to_string(P.Y) + ")";
}

std::string Str(const Rect& R)
{
    return "(" + std::to_string(R.Left) + "," + std::to_string(R.Top) + "," + std::to_string(R.Right) + "," +
           std::to_string(R.Bottom) + ")";
}

std::string Hex(ColorValue C)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "%06X", C);
    return Text;
}

// Writes down every operation, and the pen and brush each figure is drawn with.
class RecordingCanvas final : public kibu::Canvas {
public:
    std::vector<std::string> Ops;
    ColorValue PenColor = 0x123456, BrushColor = 0x654321;
    std::int32_t PenWidth = 7;
    kibu::BrushStyle Brush = kibu::BrushStyle::Solid;
    std::int32_t TextHeight = 13;
    std::int32_t Size = 8;

    void SetPenColor(ColorValue C) override { PenColor = C; }
    void SetPenWidth(std::int32_t W) override { PenWidth = W; }
    void SetBrushColor(ColorValue C) override { BrushColor = C; }
    void SetBrushStyle(kibu::BrushStyle S) override { Brush = S; }
    void Pie(const Rect& B, Point First, Point Second) override
    {
        Ops.push_back("Pie" + Str(B) + Str(First) + Str(Second) + State());
    }
    void Ellipse(const Rect& B) override { Ops.push_back("Ellipse" + Str(B) + State()); }
    void FillRect(const Rect& R) override { Ops.push_back("FillRect" + Str(R) + State()); }
    void MoveTo(Point P) override { Ops.push_back("MoveTo" + Str(P)); }
    void LineTo(Point P) override { Ops.push_back("LineTo" + Str(P) + State()); }
    kibu::Size TextExtent(std::string_view Text) override
    {
        return {static_cast<std::int32_t>(Text.size()) * 6, TextHeight}; // 6 pixels a digit
    }
    void TextOut(Point At, std::string_view Text) override
    {
        Ops.push_back("TextOut" + Str(At) + std::string(Text) + (Brush == kibu::BrushStyle::Clear ? " clear" : " SOLID"));
    }
    std::int32_t FontSize() override { return Size; }

    std::string State() const
    {
        return " pen " + Hex(PenColor) + "/" + std::to_string(PenWidth) + " brush " +
               (Brush == kibu::BrushStyle::Clear ? std::string("clear") : Hex(BrushColor));
    }

    std::vector<std::string> Starting(std::string_view Prefix) const
    {
        std::vector<std::string> Out;
        for (const auto& Op : Ops)
            if (Op.starts_with(Prefix))
                Out.push_back(Op);
        return Out;
    }
};

constexpr ColorValue Face = 0xF0F0F0;

TEST(GaugeGeometry, WorkedExampleAtTheDesignSize)
{
    const gauge::Geometry G = gauge::ComputeGeometry(352, 326);
    EXPECT_EQ(Str(G.Centre), "(176,143)");
    EXPECT_EQ(G.Radius, 111);
    EXPECT_EQ(G.HubRadius, 27);
    EXPECT_EQ(Str(G.Dial), "(65,32,288,255)");
    EXPECT_EQ(Str(G.Hub), "(149,116,204,171)");
    EXPECT_EQ(Str(G.Gap), "(64,31,289,256)");
    EXPECT_EQ(Str(G.O5), "(186,32)");
    EXPECT_EQ(Str(G.O355), "(166,32)");
    EXPECT_EQ(Str(G.I5), "(178,116)");
    EXPECT_EQ(Str(G.I355), "(174,116)");

    // The smaller of cx and cy governs.
    const gauge::Geometry Wide = gauge::ComputeGeometry(800, 326);
    EXPECT_EQ(Str(Wide.Centre), "(400,143)");
    EXPECT_EQ(Wide.Radius, 111);
    EXPECT_EQ(Wide.Dial.Top, 32);
}

TEST(GaugeGeometry, ConstantsHoldTheirBits)
{
    EXPECT_EQ(std::bit_cast<std::uint32_t>(gauge::StartAngle), 0x3DB2B8C2u);
    EXPECT_FLOAT_EQ(gauge::StepAngle, 0.061086524f);
    EXPECT_EQ(gauge::StepAngle, static_cast<float>(6.1086523819801535 / 100));
}

TEST(GaugeGeometry, StageColoursAreTheFixedSeven)
{
    const std::array<ColorValue, kibu::StageCount> Expected = {
        0x0070BF20, 0x004FE0EF, 0x00B09FDF, 0x00308FFF, 0x00001FF0, 0x009F40FF, 0x0020104F,
    };
    for (int Stage = 0; Stage < kibu::StageCount; ++Stage)
        EXPECT_EQ(Hex(gauge::StageColors[Stage]), Hex(Expected[static_cast<std::size_t>(Stage)])) << "stage " << Stage;
}

TEST(GaugeGeometry, RoundsHalvesToEven)
{
    for (auto [X, N] : {std::pair{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2},
                        {2.5001, 3}, {-2.5001, -3}, {7.0, 7}})
        EXPECT_EQ(gauge::RoundHalfEven(X), N) << X;
}

// Small and degenerate sizes follow the same formulas, with nothing clamped.
TEST(GaugeGeometry, ZeroAndNegativeRadii)
{
    const gauge::Geometry Zero = gauge::ComputeGeometry(64, 104); // cx 32, cy 32
    EXPECT_EQ(Zero.Radius, 0);
    EXPECT_EQ(Str(Zero.Dial), "(32,32,33,33)");
    EXPECT_EQ(Str(Zero.O5), "(32,32)");

    const gauge::Geometry Negative = gauge::ComputeGeometry(20, 100); // cx 10, cy 30
    EXPECT_EQ(Negative.Radius, -22);
    EXPECT_EQ(Negative.HubRadius, -5);
    EXPECT_EQ(Str(Negative.Dial), "(32,52,-11,9)");
    EXPECT_LT(Negative.O5.Y, Negative.Centre.Y + 30);
    EXPECT_GT(Negative.O5.Y, Negative.Centre.Y) << "rim points flip to the other side";
    EXPECT_LT(Negative.O5.X, Negative.Centre.X);

    const gauge::Geometry Odd = gauge::ComputeGeometry(-7, -3); // truncation toward zero
    EXPECT_EQ(Str(Odd.Centre), "(-3,-21)");
    EXPECT_EQ(Odd.Radius, -53);
    EXPECT_EQ(Odd.HubRadius, -13);
}

TEST(DrawGauge, WorkedExampleSequence)
{
    RecordingCanvas C;
    kibu::DrawGauge(C, 352, 326, {10, 20, 0, 30, 0, -4, 5}, Face);

    const std::vector<std::string> Pies = C.Starting("Pie");
    const std::vector<std::string> Expected = {
        "Pie(65,32,288,255)(247,58)(186,32) pen 70BF20/1 brush 70BF20",
        "Pie(65,32,288,255)(280,181)(247,58) pen 4FE0EF/1 brush 4FE0EF",
        "Pie(65,32,288,255)(112,234)(280,181) pen 308FFF/1 brush 308FFF",
        "Pie(65,32,288,255)(88,211)(112,234) pen 20104F/1 brush 20104F",
        "Pie(64,31,289,256)(186,32)(166,32) pen F0F0F0/1 brush F0F0F0",
    };
    EXPECT_EQ(Pies, Expected);
    EXPECT_EQ(C.Starting("Ellipse"),
              (std::vector<std::string>{"Ellipse(65,32,288,255) pen 000000/2 brush clear",
                                        "Ellipse(149,116,204,171) pen 000000/2 brush F0F0F0"}));

    // Order: sectors, rim, hub, notch, its two sides, then 101 ticks with 21 labels.
    ASSERT_EQ(C.Ops.size(), 4u + 2 + 1 + 4 + 101 * 2 + 21);
    EXPECT_TRUE(C.Ops[4].starts_with("Ellipse(65"));
    EXPECT_TRUE(C.Ops[5].starts_with("Ellipse(149"));
    EXPECT_TRUE(C.Ops[6].starts_with("Pie(64"));
    EXPECT_EQ(C.Ops[7], "MoveTo(178,116)");
    EXPECT_EQ(C.Ops[8], "LineTo(186,32) pen 000000/2 brush clear");
    EXPECT_EQ(C.Ops[9], "MoveTo(174,116)");
    EXPECT_EQ(C.Ops[10], "LineTo(166,32) pen 000000/2 brush clear");

    // Ticks 0 and 1, then tick 50 and 100, with their labels.
    EXPECT_EQ(C.Ops[11], "MoveTo(186,32)");
    EXPECT_EQ(C.Ops[12], "LineTo(186,26) pen 000000/2 brush clear");
    EXPECT_EQ(C.Ops[13], "TextOut(184,11)0 clear"); // label point (187, 17), w 6, h 13
    EXPECT_EQ(C.Ops[14], "MoveTo(192,33)");
    EXPECT_EQ(C.Ops[15], "LineTo(193,30) pen 000000/2 brush clear");
    const auto TickOps = [&](int Tick) {
        std::size_t Index = 11;
        for (int I = 0; I < Tick; ++I)
            Index += I % 5 == 0 ? 3 : 2;
        return std::vector<std::string>(C.Ops.begin() + static_cast<std::ptrdiff_t>(Index),
                                        C.Ops.begin() + static_cast<std::ptrdiff_t>(Index) + 3);
    };
    EXPECT_EQ(TickOps(50), (std::vector<std::string>{"MoveTo(176,254)", "LineTo(176,260) pen 000000/2 brush clear",
                                                     "TextOut(170,263)50 clear"})); // label point (176, 269)
    EXPECT_EQ(TickOps(100), (std::vector<std::string>{"MoveTo(166,32)", "LineTo(166,26) pen 000000/2 brush clear",
                                                      "TextOut(156,11)100 clear"})); // label point (165, 17)

    // A paint leaves the brush solid and the pen at the rim's colour and width.
    EXPECT_EQ(C.State(), " pen 000000/2 brush F0F0F0");
}

TEST(DrawGauge, TotalsPastTheScale)
{
    // Exactly 100 steps end on the 355-degree line.
    RecordingCanvas Full;
    kibu::DrawGauge(Full, 352, 326, {40, 60, 0, 0, 0, 0, 0}, Face);
    ASSERT_EQ(Full.Starting("Pie").size(), 3u);
    EXPECT_TRUE(Full.Starting("Pie")[1].starts_with("Pie(65,32,288,255)(166,32)"));

    // 103 steps are a full turn and half a degree: the wedge shows only the half degree.
    RecordingCanvas Over;
    kibu::DrawGauge(Over, 352, 326, {103, 0, 0, 0, 0, 0, 0}, Face);
    const auto First = gauge::RimPoint(gauge::ComputeGeometry(352, 326), 111,
                                       static_cast<double>(static_cast<float>(103.0 * gauge::StepAngle + gauge::StartAngle)));
    EXPECT_EQ(Over.Starting("Pie")[0], "Pie(65,32,288,255)" + Str(First) + "(186,32) pen 70BF20/1 brush 70BF20");
    EXPECT_NEAR(std::atan2(First.X - 176, 143 - First.Y) * 180 / std::numbers::pi, 5.5, 0.3);

    // Nothing but zeros and negatives: no sector, the rest as usual.
    RecordingCanvas Empty;
    kibu::DrawGauge(Empty, 352, 326, {0, -1, 0, INT32_MIN, 0, 0, 0}, Face);
    EXPECT_EQ(Empty.Starting("Pie").size(), 1u) << "only the notch";
    EXPECT_EQ(Empty.Starting("TextOut").size(), 21u);
}

TEST(DrawGauge, LabelsMoveOutWithTheFontSize)
{
    RecordingCanvas Eight, Ten;
    Ten.Size = 10;
    kibu::DrawGauge(Eight, 352, 326, {}, Face);
    kibu::DrawGauge(Ten, 352, 326, {}, Face);
    // Label 50 lies straight below the centre: 2 more points, 2 more pixels down.
    const auto Label50 = [](const RecordingCanvas& C) { return C.Starting("TextOut")[10]; };
    EXPECT_EQ(Label50(Eight), "TextOut(170,263)50 clear");
    EXPECT_EQ(Label50(Ten), "TextOut(170,265)50 clear");
}

TEST(DrawGauge, ExtremeSizesDrawWithoutFault)
{
    for (auto [W, H] : {std::pair{0, 0}, {1, 1}, {-1, -1}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN},
                        {INT32_MAX, INT32_MIN}, {64, 104}})
    {
        RecordingCanvas C;
        kibu::DrawGauge(C, W, H, {INT32_MAX, INT32_MAX, 1, -1, INT32_MIN, 7, 0}, Face);
        EXPECT_EQ(C.Starting("TextOut").size(), 21u) << W << "x" << H;
    }
}

} // namespace
