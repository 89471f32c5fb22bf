#pragma once
// A viewer window created as the program creates it, with a package of the
// test's own in a fresh current folder; shown and activated through the
// backend's driver.

#include "Application.h"
#include "PackageWriter.h"
#include "RizaVerurMain.h"
#include "WindowDriver.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace kibu::test {

class WindowFixture : public testing::Test {
protected:
    explicit WindowFixture(PackageImage Image) : Package_(std::move(Image)) {}

    void SetUp() override
    {
        Package = {};
        Package_.WriteTo(Dir / "DIVODODA.DAT");
        Here = std::make_unique<CurrentDir>(Dir.Path());
        Application.CreateForm(frmMain);
        Form = frmMain;
    }
    void TearDown() override
    {
        Application.DestroyMainForm();
        Package = {};
    }

    void ShowAndActivate() { Driver().ShowAndActivate(*Form); }

    TempDir Dir;
    std::unique_ptr<CurrentDir> Here;
    ScriptedDialogs Dialogs;
    TfrmMain* Form = nullptr;

private:
    PackageImage Package_;
};

} // namespace kibu::test
