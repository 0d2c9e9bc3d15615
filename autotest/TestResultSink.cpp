#include "autotest/TestResultSink.h"

#include <QDateTime>

QString ResultDateTimeText(const QDateTime& when)
{
    // Fixed-width fields, so the texts sort and compare in time order.
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
