#pragma once
// The window fixture with the Qt widget of the window at hand.

#include "QtBackend.h"
#include "WindowFixture.h"

#include <utility>

namespace kibu::test {

class QtWindowFixture : public WindowFixture {
protected:
    explicit QtWindowFixture(PackageImage Image) : WindowFixture(std::move(Image)) {}

    void SetUp() override
    {
        WindowFixture::SetUp();
        Window = QtWidget(*Form);
    }

    QWidget* Window = nullptr;
};

} // namespace kibu::test
