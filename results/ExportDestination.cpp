/*
 * Lets the operator choose the export file through a process-wide chooser function, which shows
 * the Qt save dialog by default. The proposed path is the offered file name inside the start
 * folder. After an export is written, its folder is stored under ExportPara/LastFolder in the
 * parameter file for the next time. Language 0 picks the Chinese title and filter texts, and any
 * other value picks the English ones.
 */
#include "results/ExportDestination.h"

#include "app/DataStru.h"
#include "app/IniFile.h"
#include "app/Utils.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {
const QString Section = QStringLiteral("ExportPara");
const QString Key = QStringLiteral("LastFolder");

// A function-local static, so the default dialog chooser exists on first use; SetExportFileChooser
// replaces this same object in place.
ExportFileChooser& Chooser()
{
    static ExportFileChooser chooser = [](QWidget* parent, const QString& title, const QString& proposed,
                                          const QString& filter) {
        return QFileDialog::getSaveFileName(parent, title, proposed, filter);
    };
    return chooser;
}

// Any suffix other than xlsx or docx, including none, falls back to the CSV filter.
QString FilterFor(const QString& suffix, quint8 language)
{
    if (suffix == QLatin1String("xlsx"))
        return language == 0 ? QStringLiteral("Excel 工作簿 (*.xlsx)") : QStringLiteral("Excel workbook (*.xlsx)");
    if (suffix == QLatin1String("docx"))
        return language == 0 ? QStringLiteral("Word 文档 (*.docx)") : QStringLiteral("Word document (*.docx)");
    return language == 0 ? QStringLiteral("CSV 文件 (*.csv)") : QStringLiteral("CSV file (*.csv)");
}
} // namespace

ExportFileChooser SetExportFileChooser(ExportFileChooser chooser)
{
    ExportFileChooser previous = std::move(Chooser());
    Chooser() = std::move(chooser);
    return previous;
}

QString ExportStartFolder()
{
    const QString remembered = IniFile(IniPath).ReadWholeString(Section, Key, QString());
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    return QDir::cleanPath(GetTempDirectory());
}

void RememberExportFolder(const QString& filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    IniFile ini(IniPath);
    // Writes only when the folder changed, so repeated exports to one folder leave the parameter
    // file untouched.
    if (ini.ReadWholeString(Section, Key, QString()) != folder)
        ini.WriteString(Section, Key, folder);
}

QString ChooseExportFile(QWidget* parent, const QString& fileName, quint8 language)
{
    const QString suffix = QFileInfo(fileName).suffix();
    const QString title = language == 0 ? QStringLiteral("导出到文件") : QStringLiteral("Export To File");
    // An empty chooser, such as a null function installed through SetExportFileChooser, acts as a
    // cancel and yields an empty path.
    QString chosen = Chooser() ? Chooser()(parent, title, QDir(ExportStartFolder()).filePath(fileName),
                                           FilterFor(suffix, language))
                               : QString();
    // Example: typing "report" for "Load_AutoTest.xlsx" gives "report.xlsx". A name that already
    // has any suffix, even a different one, is kept as typed.
    if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1Char('.') + suffix;
    return chosen;
}
