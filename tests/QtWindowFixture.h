#pragma once
// A viewer window created as the program creates it, over the Qt backend, with
// a package of the test's own in a fresh current folder.

#include "Application.h"
#include "PackageState.h"
#include "QtBackend.h"
#include "RizaVerurMain.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <utility>

namespace kibu::test {

class QtWindowFixture : public testing::Test {
protected:
    explicit QtWindowFixture(PackageImage Package) : Package_(std::move(Package)) {}

    void SetUp() override
    {
        kibu::Package = {};
        Package_.WriteTo(Dir / "DIVODODA.DAT");
        Here = std::make_unique<CurrentDir>(Dir.Path());
        Application.CreateForm(frmMain);
        Form = frmMain;
        Window = QtWidget(*Form);
    }
    void TearDown() override
    {
        Application.DestroyMainForm();
        kibu::Package = {};
    }

    void ShowAndActivate()
    {
        Application.ShowMainForm();
        QApplication::setActiveWindow(Window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window));
    }

    TempDir Dir;
    std::unique_ptr<CurrentDir> Here;
    ScriptedDialogs Dialogs;
    TfrmMain* Form = nullptr;
    QWidget* Window = nullptr;

private:
    PackageImage Package_;
};

} // namespace kibu::test
