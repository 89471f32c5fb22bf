#include "RizaVerurMain.h"

#include "Application.h"
#include "Gauge.h"
#include "PackageState.h"
#include "Stages.h"
#include "StringTable.h"
#include "TextFormat.h"
#include "UserDialogs.h"

#include <QFile>

using kibu::Package;
namespace strings = kibu::strings;

TfrmMain* frmMain = nullptr;

namespace {

QString FromTable(std::string_view Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

std::string LocalFileName(const QString& Name)
{
    return QFile::encodeName(Name).toStdString();
}

TLabel* MakeLabel(TForm* Form, const char* Text)
{
    auto* Label = new TLabel(Form);
    Label->setText(QString::fromLatin1(Text));
    return Label;
}

TEdit* MakeCountBox(TForm* Form)
{
    auto* Edit = new TEdit(Form);
    Edit->setReadOnly(true);
    Edit->SetMaxLength(3);
    QPalette Colors = Edit->palette();
    Colors.setColor(QPalette::Base, Form->Color());
    Edit->setPalette(Colors);
    return Edit;
}

} // namespace

TfrmMain::TfrmMain()
{
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    SetCaption(QStringLiteral("Zubba Kibu package"));
    setFont(DesignFont());
    SetKeyPreview(true);
    SetDesignClientSize(DesignClientSize);
    resize(DesignClientSize);
    setMinimumSize(MinimumClientSize);

    // Created in stacking order: labels first, then the boxes.
    lblKibuSum = MakeLabel(this, "The number of Kibu fruit remaining is");
    lblDayCount = MakeLabel(this, "The Kibu package has been open for");
    Label1 = MakeLabel(this, "days");
    edKibuSum = MakeCountBox(this);
    edDayCount = MakeCountBox(this);

    for (TLabel* Label : {lblKibuSum, lblDayCount}) {
        Label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        Label->setWordWrap(true);
    }
    lblKibuSum->setBuddy(edKibuSum);
    lblDayCount->setBuddy(edDayCount);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Place(lblKibuSum, {8, 296, 102, 26}, akLeft | akBottom);
    Place(edKibuSum, {120, 300, 33, 21}, akLeft | akBottom);
    Place(lblDayCount, {158, 296, 107, 26}, akRight | akBottom);
    Place(edDayCount, {274, 300, 33, 21}, akRight | akBottom);
    // Sized to its text; the right distance is kept from there.
    Place(Label1, {312, 304, Label1->sizeHint().width(), 13}, akRight | akBottom);

    setTabOrder(edKibuSum, edDayCount);
}

void TfrmMain::FormCreate()
{
    OpenDialog1.Filter = FromTable(kibu::FormatText(strings::OpenDialogFilterFormat, {strings::DefaultPackageFileName}));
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
    edKibuSum->ClearSelection();
    edDayCount->ClearSelection();
}

void TfrmMain::FormPaint()
{
    kibu::DrawGauge(Canvas(), ClientWidth(), ClientHeight(), Package.StageTotals, TCanvas::FromQColor(Color()));
}

void TfrmMain::FormKeyDown(int&, Qt::KeyboardModifiers) {}

void TfrmMain::WMNCHitTest(TWMNCHitTest& Message)
{
    // The whole face handles like the caption: drag to move, double-click to maximise.
    if (Message.Result == HTCLIENT)
        Message.Result = HTCAPTION;
}

void TfrmMain::LoadPackage()
{
    OpenDialog1.FileName = FromTable(strings::DefaultPackageFileName);
    while (!PackageCheck(LocalFileName(OpenDialog1.FileName))) {
        if (!OpenDialog1.Execute())
            break;
    }

    std::string ErrorText;
    if (PackageCheck(LocalFileName(OpenDialog1.FileName))) {
        if (!kibu::IsKnownVersion(Package.PackageVersion))
            ErrorText = kibu::FormatText(strings::WrongVersionMessage,
                                         {strings::DefaultPackageFileName, kibu::VersionMajor(Package.PackageVersion),
                                          kibu::VersionMinor(Package.PackageVersion)});
    } else {
        ErrorText = kibu::FormatText(strings::InvalidFileMessage, {strings::DefaultPackageFileName});
    }
    if (!ErrorText.empty()) {
        MessageDlgError(FromTable(ErrorText));
        Application.Terminate();
        return;
    }

    kibu::ReadPackageFields(LocalFileName(OpenDialog1.FileName), Package);
    PackageLoaded = true;
    SetCaption(FromTable(kibu::FormatText(strings::VersionCaptionFormat,
                                          {kibu::VersionMajor(Package.PackageVersion),
                                           kibu::VersionMinor(Package.PackageVersion)})));
}

void TfrmMain::RefreshCounters()
{
    if (!PackageLoaded)
        return;
    edKibuSum->setText(QString::number(Package.FruitCount));
    if (!Package.OpenDateText.empty()) {
        Package.DaysOpen = kibu::ComputeDaysOpen(Package.OpenDateText, Clock);
        Package.OpenDateText.clear();
    }
    edDayCount->setText(QString::number(Package.DaysOpen));
    DistributeStages();
}

void TfrmMain::DistributeStages()
{
    Package.StageTotals = kibu::DistributeStages(Package.PackageVersion, Package.DaysOpen, Package.BatchCounts);
}
