#include "results/ResultSchema.h"

#include <QDir>

const ResultKindInfo& KindInfo(ResultKind kind)
{
    static const ResultKindInfo autoTest{
        QStringLiteral("Test"), QStringLiteral("TestGoNG"),
        {QStringLiteral("TestMode"), QStringLiteral("SetValue"), QStringLiteral("TestOption"),
         QStringLiteral("RealValue"), QStringLiteral("MaxValue"), QStringLiteral("MinValue"),
         QStringLiteral("Delay"), QStringLiteral("Pass")},
        QStringLiteral("GoNG")};
    static const ResultKindInfo battery{
        QStringLiteral("Battery"), QStringLiteral("TestBattery"),
        {QStringLiteral("ReadVoltage"), QStringLiteral("ReadCurrent"), QStringLiteral("Capacity")},
        QStringLiteral("Sample1")};
    return kind == ResultKind::AutoTest ? autoTest : battery;
}

QString ResultDateTimeText(const QDateTime& moment)
{
    const QDate d = moment.date();
    const QTime t = moment.time();
    return QString::asprintf("%4d-%.02d-%.02d", d.year(), d.month(), d.day())
        + QString::asprintf(" %.02d:%.02d:%.02d", t.hour(), t.minute(), t.second());
}

// QString::asprintf formats the C way whatever the locale, so the separator is ".".
QString ResultSetValueText(double value) { return QString::asprintf("%.3f", value); }
QString ResultReadingText(double value) { return QString::asprintf("%.4f", value); }
QString ResultCapacityText(double value) { return QString::asprintf("%.5f", value); }

QString ResultCellText(const QString& text)
{
    QString clean = text;
    clean.remove(QChar(0));
    return clean;
}

QString ResultFileExtension() { return QStringLiteral(".db"); }

QString ResultFileName(const QString& name)
{
    QString clean = name.trimmed();
    for (QChar& c : clean) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    if (clean.startsWith(QLatin1Char('.')))
        clean[0] = QLatin1Char('_');
    if (clean.isEmpty())
        return {};
    return clean + ResultFileExtension();
}

QString ResultFolderPath(const QString& programFolder, ResultKind kind)
{
    return QDir(programFolder).filePath(KindInfo(kind).Folder);
}

QString ResultFilePath(const QString& programFolder, ResultKind kind, const QString& name)
{
    const QString file = ResultFileName(name);
    if (file.isEmpty())
        return {};
    return QDir(ResultFolderPath(programFolder, kind)).filePath(file);
}
