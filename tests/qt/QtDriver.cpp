// The window suite's driver over Qt: events sent as the window system and
// QTest send them, and the widgets read through Qt's accessibility.

#include "Application.h"
#include "QtBackend.h"
#include "QtEventLog.h"
#include "WindowDriver.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace kibu::test {

namespace {

QAccessibleInterface* Accessible(TPictureArea& Area)
{
    return QAccessible::queryAccessibleInterface(QtPictureArea(Area));
}

QAccessibleInterface* Accessible(TControl& Control)
{
    if (auto* Box = dynamic_cast<TEdit*>(&Control))
        return QAccessible::queryAccessibleInterface(QtEdit(*Box));
    if (auto* Area = dynamic_cast<TPictureArea*>(&Control))
        return Accessible(*Area);
    return nullptr;
}

class QtAccessibleEvents final : public AccessibleEvents {
public:
    Counts Take(TPictureArea& Area) override
    {
        QApplication::processEvents();
        const QWidget* Widget = QtPictureArea(Area);
        const Counts Result{Log_.Count(QAccessible::NameChanged, Widget),
                            Log_.Count(QAccessible::DescriptionChanged, Widget)};
        Log_.Clear();
        return Result;
    }

private:
    QtEventLog Log_;
};

class QtDriver final : public WindowDriver {
public:
    void ShowAndActivate(TForm& Form) override
    {
        Application.ShowMainForm();
        QApplication::setActiveWindow(QtWidget(Form));
        EXPECT_TRUE(QTest::qWaitForWindowActive(QtWidget(Form)));
    }

    void Resize(TForm& Form, int Width, int Height) override
    {
        QtWidget(Form)->resize(Width, Height);
        QApplication::processEvents();
    }

    TSize MinimumClientSize(TForm& Form) override
    {
        const QSize Least = QtWidget(Form)->minimumSize();
        return {Least.width(), Least.height()};
    }

    void SelectAll(TEdit& Box) override { QtEdit(Box)->selectAll(); }

    void Type(TEdit& Box, const std::string& Text) override
    {
        QTest::keyClicks(QtEdit(Box), QString::fromStdString(Text));
    }

    void Click(TEdit& Box, TPoint At) override
    {
        QTest::mouseClick(QtEdit(Box), Qt::LeftButton, Qt::NoModifier, QPoint(At.X, At.Y));
    }

    void PressTab(TForm&, bool Backwards) override
    {
        QTest::keyClick(QApplication::focusWidget(), Backwards ? Qt::Key_Backtab : Qt::Key_Tab);
    }

    TRect SystemBounds(TControl& Control) override
    {
        QWidget* Widget = nullptr;
        if (auto* Label = dynamic_cast<TLabel*>(&Control))
            Widget = QtLabel(*Label);
        else if (auto* Box = dynamic_cast<TEdit*>(&Control))
            Widget = QtEdit(*Box);
        else if (auto* Area = dynamic_cast<TPictureArea*>(&Control))
            Widget = QtPictureArea(*Area);
        const QRect R = Widget != nullptr ? Widget->geometry() : QRect();
        return Bounds(R.x(), R.y(), R.width(), R.height());
    }

    TPoint ClientToScreen(TForm& Form, TPoint Client) override
    {
        const QPoint P = QtWidget(Form)->mapToGlobal(QPoint(Client.X, Client.Y));
        return {P.x(), P.y()};
    }

    std::string AccessibleName(TControl& Control) override
    {
        QAccessibleInterface* Object = Accessible(Control);
        return Object != nullptr ? Object->text(QAccessible::Name).toStdString() : "(no object)";
    }

    std::string AccessibleValue(TEdit& Box) override
    {
        return Accessible(Box)->text(QAccessible::Value).toStdString();
    }

    std::string AccessibleDescription(TPictureArea& Area) override
    {
        return Accessible(Area)->text(QAccessible::Description).toStdString();
    }

    TRect AccessibleBounds(TPictureArea& Area) override
    {
        const QRect R = Accessible(Area)->rect();
        return Bounds(R.x(), R.y(), R.width(), R.height());
    }

    std::unique_ptr<AccessibleEvents> ListenToAccessibleEvents() override
    {
        return std::make_unique<QtAccessibleEvents>();
    }

    WindowImage Grab(TForm& Form) override
    {
        QApplication::processEvents();
        const QImage Shot = QtWidget(Form)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<std::uint32_t> Pixels;
        Pixels.reserve(static_cast<std::size_t>(Shot.width()) * static_cast<std::size_t>(Shot.height()));
        for (int Y = 0; Y < Shot.height(); ++Y)
            for (int X = 0; X < Shot.width(); ++X)
                Pixels.push_back(Shot.pixel(X, Y) & 0xFFFFFF);
        return WindowImage(Shot.width(), Shot.height(), Shot.devicePixelRatio(), std::move(Pixels));
    }
};

} // namespace

WindowDriver& Driver()
{
    static QtDriver Qt;
    return Qt;
}

} // namespace kibu::test
