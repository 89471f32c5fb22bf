#include "RizaVerurMain.h"

#include "Application.h"
#include "Gauge.h"
#include "Stages.h"
#include "StringTable.h"
#include "TextFormat.h"
#include "WindowDesign.h"

#include <algorithm>
#include <string>

namespace strings = kibu::strings;

TfrmMain* frmMain = nullptr;
kibu::PackageState Package;

bool CheckPackageFile(const std::string& FileName)
{
    return kibu::CheckPackageFile(FileName, Package.PackageVersion);
}

namespace {

TLabel* MakeLabel(TForm* Form, const char* Text, TAlignment Alignment, bool WordWrap)
{
    auto* Label = new TLabel(Form);
    Label->SetCaption(Text);
    Label->SetAlignment(Alignment);
    Label->SetAutoSize(!WordWrap);
    Label->SetWordWrap(WordWrap);
    return Label;
}

TEdit* MakeCountBox(TForm* Form, std::int32_t TabOrder)
{
    auto* Edit = new TEdit(Form);
    Edit->SetReadOnly(true);
    Edit->SetMaxLength(3);
    Edit->SetColor(clBtnFace);
    Edit->SetTabOrder(TabOrder);
    return Edit;
}

} // namespace

// The layout: the window's settings, then its controls in stacking order.
TfrmMain::TfrmMain() : TForm("TfrmMain")
{
    SetCaption("Zubba Kibu package");
    SetClientSize(kibu::DesignClientWidth, kibu::DesignClientHeight);
    SetConstraints(MainConstraints);
    SetBorderIcons(biSystemMenu | biMaximize);
    SetPosition(poDesktopCenter);
    SetColor(clBtnFace);
    SetFont(TFont{"MS Sans Serif", -11, clWindowText});
    SetKeyPreview(true);

    // First, so that it is read before the bottom row.
    pbGauge = new TPictureArea(this);
    pbGauge->SetName(std::string(strings::GaugeAccessibleName));
    pbGauge->SetDescription(kibu::DescribeStages(Package.StageTotals));
    PlaceGauge();
    lblKibuSum = MakeLabel(this, "The number of Kibu fruit remaining is", taRightJustify, true);
    lblDayCount = MakeLabel(this, "The Kibu package has been open for", taRightJustify, true);
    Label1 = MakeLabel(this, "days", taLeftJustify, false);
    edKibuSum = MakeCountBox(this, 0);
    edDayCount = MakeCountBox(this, 1);
    lblKibuSum->SetFocusControl(edKibuSum);
    lblDayCount->SetFocusControl(edDayCount);

    lblKibuSum->SetBounds(8, 296, 102, 26);
    lblKibuSum->SetAnchors(akLeft | akBottom);
    edKibuSum->SetBounds(120, 300, 33, 21);
    edKibuSum->SetAnchors(akLeft | akBottom);
    lblDayCount->SetBounds(158, 296, 107, 26);
    lblDayCount->SetAnchors(akRight | akBottom);
    edDayCount->SetBounds(274, 300, 33, 21);
    edDayCount->SetAnchors(akRight | akBottom);
    // Sized to its text from here; the right distance is kept from there.
    Label1->SetBounds(312, 304, Label1->Bounds().Width(), 13);
    Label1->SetAnchors(akRight | akBottom);

    OpenDialog1.Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist | ofEnableSizing | ofDontAddToRecent;
}

void TfrmMain::FormCreate()
{
    OpenDialog1.Filter = kibu::FormatText(strings::OpenDialogFilterFormat, {strings::DefaultPackageFileName});
    SetDoubleBuffered(true);
}

void TfrmMain::FormShow()
{
    LoadPackage();
    RefreshCounters();
}

void TfrmMain::FormResize()
{
    Invalidate();
    PlaceGauge();
    edKibuSum->SetSelLength(0);
    edDayCount->SetSelLength(0);
}

void TfrmMain::FormPaint()
{
    // The scale in the colour of the labels' text, which the system's scheme
    // keeps readable on the face, dark and high-contrast schemes included.
    kibu::DrawGauge(Canvas(), ClientWidth(), ClientHeight(), Package.StageTotals, ColorToRGB(Color()),
                    ColorToRGB(Font().Color));
}

void TfrmMain::FormKeyDown(std::uint16_t&, TShiftState) {}

void TfrmMain::WMNCHitTest(TWMNCHitTest& Message)
{
    // The whole face handles like the caption: drag to move, double-click to maximise.
    if (Message.Result == HTCLIENT)
        Message.Result = HTCAPTION;
}

void TfrmMain::LoadPackage()
{
    OpenDialog1.FileName = strings::DefaultPackageFileName;
    while (!PackageCheck(OpenDialog1.FileName)) {
        if (!OpenDialog1.Execute())
            break;
    }

    std::string ErrorText;
    if (PackageCheck(OpenDialog1.FileName)) {
        if (!kibu::IsKnownVersion(Package.PackageVersion))
            ErrorText = kibu::FormatText(strings::WrongVersionMessage,
                                         {strings::DefaultPackageFileName, kibu::VersionMajor(Package.PackageVersion),
                                          kibu::VersionMinor(Package.PackageVersion)});
    } else {
        ErrorText = kibu::FormatText(strings::InvalidFileMessage, {strings::DefaultPackageFileName});
    }
    if (!ErrorText.empty()) {
        MessageDlg(ErrorText, mtError);
        Application.Terminate();
        return;
    }

    kibu::ReadPackageFields(OpenDialog1.FileName, Package);
    PackageLoaded = true;
    SetCaption(kibu::FormatText(strings::VersionCaptionFormat,
                                {kibu::VersionMajor(Package.PackageVersion), kibu::VersionMinor(Package.PackageVersion)}));
}

void TfrmMain::RefreshCounters()
{
    if (!PackageLoaded)
        return;
    edKibuSum->SetText(std::to_string(Package.FruitCount));
    if (!Package.OpenDateText.empty()) {
        Package.DaysOpen = kibu::ComputeDaysOpen(Package.OpenDateText, Clock);
        Package.OpenDateText.clear();
    }
    edDayCount->SetText(std::to_string(Package.DaysOpen));
    DistributeStages();
}

void TfrmMain::DistributeStages()
{
    Package.StageTotals = kibu::DistributeStages(Package.PackageVersion, Package.DaysOpen, Package.BatchCounts);
    pbGauge->SetDescription(kibu::DescribeStages(Package.StageTotals));
}

void TfrmMain::PlaceGauge()
{
    const TRect Dial = kibu::gauge::ComputeGeometry(ClientWidth(), ClientHeight()).Dial;
    // A window too small for a dial has none.
    pbGauge->SetBounds(Dial.Left, Dial.Top, std::max(Dial.Width(), 0), std::max(Dial.Height(), 0));
}
