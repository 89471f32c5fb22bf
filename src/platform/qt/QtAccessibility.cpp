// The roles assistive technology reads the backend's widgets by. Qt reads a
// widget class of ours as a plain client area, which a screen reader shows as
// a filler: the window would not read as a window, nor the gauge as a chart.

#include "QtBackend.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A picture area: a chart, named and described by the platform object.
class TAccessiblePicture final : public QAccessibleWidget {
public:
    explicit TAccessiblePicture(TQtPictureArea* Area) : QAccessibleWidget(Area, QAccessible::Chart), Area_(*Area)
    {
    }

    QString text(QAccessible::Text Kind) const override
    {
        switch (Kind) {
        case QAccessible::Name: return FromUtf8(Area_.Owner.Name());
        case QAccessible::Description: return FromUtf8(Area_.Owner.Description());
        default: return QAccessibleWidget::text(Kind);
        }
    }

private:
    TQtPictureArea& Area_;
};

QAccessibleInterface* AccessibleRole(const QString&, QObject* Object)
{
    if (auto* Window = dynamic_cast<TQtForm*>(Object))
        return new QAccessibleWidget(Window, QAccessible::Window);
    if (auto* Area = dynamic_cast<TQtPictureArea*>(Object))
        return new TAccessiblePicture(Area);
    return nullptr;
}

} // namespace

void InstallAccessibleRoles()
{
    // Qt keeps each factory once, however often it is installed.
    QAccessible::installFactory(AccessibleRole);
}
