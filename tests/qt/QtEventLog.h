#pragma once
// Every accessibility event Qt sends while it lives, as a screen reader's
// bridge would receive them. Qt sends none unless assistive technology is
// active, which it never is on the headless platform: it is switched on here
// as Qt's own accessibility tests do.

#include <QAccessible>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <utility>
#include <vector>

namespace kibu::test {

class QtEventLog {
public:
    QtEventLog() : Previous_(QAccessible::installUpdateHandler(Record))
    {
        Log().clear();
        Platform()->setActive(true);
    }
    ~QtEventLog()
    {
        Platform()->setActive(false);
        QAccessible::installUpdateHandler(Previous_);
    }
    QtEventLog(const QtEventLog&) = delete;
    QtEventLog& operator=(const QtEventLog&) = delete;

    int Count(QAccessible::Event Type, const QObject* Object) const
    {
        int N = 0;
        for (const auto& [T, O] : Log())
            N += T == Type && O == Object;
        return N;
    }
    void Clear() { Log().clear(); }

private:
    static QPlatformAccessibility* Platform() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }
    static std::vector<std::pair<QAccessible::Event, const QObject*>>& Log()
    {
        static std::vector<std::pair<QAccessible::Event, const QObject*>> Events;
        return Events;
    }
    static void Record(QAccessibleEvent* Event) { Log().emplace_back(Event->type(), Event->object()); }

    QAccessible::UpdateHandler Previous_;
};

} // namespace kibu::test
