#pragma once
// The viewer's only window: the gauge over a row of two counters.

#include "Controls.h"
#include "DaysOpen.h"
#include "Dialogs.h"
#include "Form.h"
#include "PackageFile.h"
#include "PackageState.h"

#include <functional>
#include <string>

// The package state: the unit's module-level record, zero and empty at start.
extern kibu::PackageState Package;

// True when FileName is a package file. Sets Package.PackageVersion whenever
// the file's header could be read, whatever the signatures say.
bool CheckPackageFile(const std::string& FileName);

class TfrmMain : public TForm {
public:
    TfrmMain();

    // The gauge as assistive technology sees it; FormPaint draws it.
    TPictureArea* pbGauge = nullptr;
    TLabel* lblKibuSum = nullptr;
    TEdit* edKibuSum = nullptr;
    TLabel* lblDayCount = nullptr;
    TEdit* edDayCount = nullptr;
    TOpenDialog OpenDialog1;
    TLabel* Label1 = nullptr;
    bool PackageLoaded = false;

    void LoadPackage();
    void RefreshCounters();
    void DistributeStages();
    // Lays the gauge's area over the dial at the present client size.
    void PlaceGauge();

    // The clock RefreshCounters reads; the system's local time unless a test sets another.
    kibu::LocalClock Clock = kibu::SystemLocalNow;
    // The package file test LoadPackage uses; tests wrap it to change the file
    // between the test and the read.
    std::function<bool(const std::string&)> PackageCheck = CheckPackageFile;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormResize() override;
    void FormPaint() override;
    void FormKeyDown(std::uint16_t& Key, TShiftState Shift) override;
    void WMNCHitTest(TWMNCHitTest& Message) override;
};

extern TfrmMain* frmMain;

// The window's least outer size.
inline constexpr TSizeConstraints MainConstraints{360, 280, 0, 0};
