// The gauge painted by GDI into a memory bitmap, against filling that bitmap,
// at the design size, at 3840x2160, and at 3840x2160 for a 200% display (the
// window's 1920x1080 drawn at twice the size): median times of many paints,
// and their ratio. A console program, run under Wine by ./dev bench.

#include "Gauge.h"
#include "GdiCanvas.h"
#include "GdiRender.h"
#include "WindowDesign.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const kibu::StageArray Totals{10, 20, 4, 30, 12, -4, 5};

double Now()
{
    static const double Frequency = [] {
        LARGE_INTEGER F;
        QueryPerformanceFrequency(&F);
        return static_cast<double>(F.QuadPart);
    }();
    LARGE_INTEGER T;
    QueryPerformanceCounter(&T);
    return static_cast<double>(T.QuadPart) / Frequency;
}

// Median microseconds of one call of Work, over enough calls for about a second.
template <typename F>
double MedianMicros(F Work)
{
    std::vector<double> Samples;
    const double Start = Now();
    while (Samples.size() < 15 || (Now() - Start < 1.0 && Samples.size() < 5000)) {
        const double T0 = Now();
        Work();
        GdiFlush();
        Samples.push_back((Now() - T0) * 1e6);
    }
    std::sort(Samples.begin(), Samples.end());
    return Samples[Samples.size() / 2];
}

} // namespace

int main()
{
    const COLORREF Face = GetSysColor(COLOR_BTNFACE);
    const HBRUSH FaceBrush = CreateSolidBrush(Face);
    // The window's font, as the form makes it.
    int Failures = 0;
    std::printf("%-44s %8s %8s %8s\n", "GDI under Wine, memory bitmap", "fill us", "paint us", "ratio");
    struct Case {
        SIZE Size; // device pixels
        int Percent; // the display's scale
    };
    for (const Case C : {Case{{kibu::DesignClientWidth, kibu::DesignClientHeight}, 100}, Case{{3840, 2160}, 100},
                         Case{{3840, 2160}, 200}}) {
        const SIZE Size = C.Size;
        const double Scale = C.Percent / 100.0;
        const int Width = static_cast<int>(Size.cx / Scale), Height = static_cast<int>(Size.cy / Scale);
        // The window's font, as the form makes it for the display.
        const HFONT Font = CreateGdiFont(TFont{}, 96 * C.Percent / 100);
        void* Bits = nullptr;
        const HDC Dc = CreateCompatibleDC(nullptr);
        const HBITMAP Bitmap = CreateTopDownDib(Dc, Size.cx, Size.cy, &Bits);
        if (Dc == nullptr || Bitmap == nullptr) {
            std::fprintf(stderr, "no %ldx%ld bitmap\n", Size.cx, Size.cy);
            ++Failures;
            continue;
        }
        const HGDIOBJ Old = SelectObject(Dc, Bitmap);
        const RECT All{0, 0, Size.cx, Size.cy};
        TGdiCanvas Canvas;
        const double Fill = MedianMicros([&] { FillRect(Dc, &All, FaceBrush); });
        const double Paint = MedianMicros([&] {
            FillRect(Dc, &All, FaceBrush);
            Canvas.Begin(Dc, Font, 0, Scale);
            kibu::DrawGauge(Canvas, Width, Height, Totals, Face);
            Canvas.End();
        });
        // The gauge is there: the rim is black at the left of the dial.
        const kibu::gauge::Geometry G = kibu::gauge::ComputeGeometry(Width, Height);
        bool Rim = false;
        for (int X = G.Dial.Left - 1; X <= G.Dial.Left + 1; ++X)
            Rim = Rim || GetPixel(Dc, static_cast<int>(X * Scale), static_cast<int>(G.Centre.Y * Scale)) == 0;
        if (!Rim) {
            std::fprintf(stderr, "the gauge was not drawn at %ldx%ld, %d%%\n", Size.cx, Size.cy, C.Percent);
            ++Failures;
        }
        char Label[64];
        std::snprintf(Label, sizeof Label, "gauge paint / bitmap fill, %ldx%ld at %d%%", Size.cx, Size.cy, C.Percent);
        std::printf("%-44s %8.1f %8.1f %7.2fx\n", Label, Fill, Paint, Fill > 0 ? Paint / Fill : 0.0);
        SelectObject(Dc, Old);
        DeleteObject(Bitmap);
        DeleteDC(Dc);
        DeleteObject(Font);
    }
    DeleteObject(FaceBrush);
    return Failures == 0 ? 0 : 1;
}
