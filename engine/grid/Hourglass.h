#pragma once
// The hourglass while a query is rewritten and reopened; the cursor comes
// back when the scope ends, also when it ends with an exception.

#include <QCursor>
#include <QGuiApplication>

class Hourglass {
public:
    Hourglass() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~Hourglass() { QGuiApplication::restoreOverrideCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};
