#pragma once
// The viewer's only window: the gauge over a row of two counters.

#include "Controls.h"
#include "DaysOpen.h"
#include "Form.h"
#include "OpenDialog.h"
#include "PackageFile.h"

#include <functional>
#include <string>

class TfrmMain : public TForm {
    Q_OBJECT
public:
    TfrmMain();

    TLabel* lblKibuSum;
    TEdit* edKibuSum;
    TLabel* lblDayCount;
    TEdit* edDayCount;
    TOpenDialog OpenDialog1;
    TLabel* Label1;
    bool PackageLoaded = false;

    void LoadPackage();
    void RefreshCounters();
    void DistributeStages();

    // The clock RefreshCounters reads; the system's local time unless a test sets another.
    kibu::LocalClock Clock = kibu::SystemLocalNow;
    // The package file test LoadPackage uses; tests wrap it to change the file
    // between the test and the read.
    std::function<bool(const std::string&)> PackageCheck = [](const std::string& FileName) {
        return kibu::CheckPackageFile(FileName);
    };

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormResize() override;
    void FormPaint() override;
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift) override;
    void WMNCHitTest(TWMNCHitTest& Message) override;
};

extern TfrmMain* frmMain;

// The window's design: client size and the positions its controls are placed at.
inline constexpr QSize DesignClientSize{352, 326};
// The least outer size is 360 by 280; the frame around the design client area
// takes 8 by 34 of the design's outer 360 by 360.
inline constexpr QSize MinimumClientSize{352, 246};
