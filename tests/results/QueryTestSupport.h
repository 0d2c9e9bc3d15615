/*
 * Sets up a gtest fixture that puts one query window over a temporary program folder and swaps the
 * process-wide hooks (message boxes, export file chooser, file opener, saved-file notice, TMPDIR,
 * ini path, language) for recorders in SetUp, putting each back in TearDown. A test saves runs,
 * calls Open to build the window and run its startup step, sets the range controls by object name,
 * clicks buttons and reads the model back through Grid and Column. Free helpers make timestamps
 * and step rows, convert exports with LibreOffice, parse flat OpenDocument tables and capture
 * another program's output.
 */
#pragma once
// Helpers of the query window tests: a window over a program folder with stored runs,
// answered message boxes, and reading exported files back through other programs
// (LibreOffice headless, pdftotext, Python's csv module).

#include "ResultTestSupport.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "results/ExportDestination.h"
#include "results/ResultExport.h"
#include "results/ResultStore.h"
#include "results/QueryAutoTestForm_Unit.h"
#include "results/QueryBattTestForm_Unit.h"
#include "ui/Language.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <memory>

namespace resulttest {

inline QDateTime At(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

// A run of the given modes; each step's set value is its step number.
inline QVector<AutoTestResultRow> Steps(const QStringList& modes)
{
    // Step i gets set value i + 1 and reading 12 + i/1000, so Steps({"CC", "CV", "CR"}) gives
    // readings 12.000, 12.001 and 12.002, which the grid shows as 12.0000, 12.0010 and 12.0020;
    // every other field is the same in each row.
    QVector<AutoTestResultRow> rows;
    for (int i = 0; i < modes.size(); ++i)
        rows.append({modes[i], double(i + 1), QStringLiteral("V"), 12.0 + i / 1000.0, 13, 11, 0.5, QStringLiteral("Pass")});
    return rows;
}

class QueryWindowTest : public ::testing::Test {
protected:
    // Each global is saved before it is replaced, so TearDown can put back exactly what was there;
    // IniPath points into the test's own folder, so settings the window writes stay there.
    void SetUp() override
    {
        UILanguage = 1;
        InstallLanguage(1);
        previousIniPath = IniPath;
        IniPath = QDir(folder.Path()).filePath(QStringLiteral("syscfg.ini"));
        // Exports go to the temporary folder: one of our own, so tests can run side by side.
        previousTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        // Every message text is kept in order. A confirmation returns answer as it is when the box
        // would show, so a test sets answer before clicking; any other kind returns Ok.
        previousHandler = SetMessageHandler([this](MessageKind kind, const QString&, const QString& text) {
            messages << text;
            if (kind == MessageKind::Confirmation)
                return answer;
            return MessageAnswer::Ok;
        });
        previousOpener = SetExportedFileOpener([this](const QString& path) { opened << path; });
        // The save dialog takes the file offered; the saved-file box records its path.
        previousChooser = SetExportFileChooser([this](QWidget*, const QString& title, const QString& proposed,
                                                      const QString& filter) {
            chooserTitles << title;
            chooserFilters << filter;
            return chooserAnswer.isNull() ? proposed : chooserAnswer;
        });
        previousSaved = SetSavedFileHandler([this](const QString& path) { savedBoxes << path; });
    }
    void TearDown() override
    {
        // The window goes first, so whatever it does while being destroyed still reaches the
        // recording hooks, the temporary TMPDIR and the test's IniPath.
        form.reset();
        SetMessageHandler(previousHandler);
        SetExportedFileOpener(previousOpener);
        SetExportFileChooser(previousChooser);
        SetSavedFileHandler(previousSaved);
        qputenv("TMPDIR", previousTmp);
        IniPath = previousIniPath;
        UILanguage = 1;
        InstallLanguage(1);
    }

    template <typename Form>
    Form& Open()
    {
        // Resetting form deletes the window of any earlier Open, so one window is alive at a time;
        // the timer step runs directly, so it is done when Open returns, with no event loop
        // needed.
        auto* f = new Form(folder.Path());
        form.reset(f);
        f->Timer1Timer();   // what the window's timer does 100 ms after it opened
        return *f;
    }
    // Clicks an export button and waits until the worker has ended.
    void ExportWith(void (ResultQueryForm::*click)())
    {
        (form.get()->*click)();
        // WaitForWork blocks until the worker ends, so the exported file is complete before a test
        // reads it.
        form->WaitForWork();
    }
    template <typename T>
    T* Control(const char* name) const { return form->findChild<T*>(QString::fromLatin1(name)); }

    void SetRange(const QDateTime& from, const QDateTime& to)
    {
        Control<QDateEdit>("bsSkinDateEdit1")->setDate(from.date());
        Control<QTimeEdit>("bsSkinTimeEdit1")->setTime(from.time());
        Control<QDateEdit>("bsSkinDateEdit2")->setDate(to.date());
        Control<QTimeEdit>("bsSkinTimeEdit2")->setTime(to.time());
    }
    // What the grid shows: every visible column of every row.
    Rows Grid() const
    {
        Rows rows;
        // All model columns are read, also those the view hides: the auto test grid gives eleven
        // texts per row, the last being the hidden record number.
        const QAbstractItemModel& model = form->Model();
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < model.columnCount(); ++c)
                row << model.index(r, c).data().toString();
            rows << row;
        }
        return rows;
    }
    QStringList Column(int column) const
    {
        QStringList cells;
        for (const QStringList& row : Grid())
            cells << row.value(column);
        return cells;
    }

    ProgramFolder folder;
    QTemporaryDir tmp;
    QByteArray previousTmp;
    QString previousIniPath;
    std::unique_ptr<ResultQueryForm> form;
    MessageHandler previousHandler;
    ExportedFileOpener previousOpener;
    ExportFileChooser previousChooser;
    SavedFileHandler previousSaved;
    QString chooserAnswer;   // null: the file offered
    QStringList chooserTitles;
    QStringList chooserFilters;
    QStringList savedBoxes;
    // Yes by default, so delete confirmations go ahead unless a test sets No before clicking.
    MessageAnswer answer = MessageAnswer::Yes;
    QStringList messages;
    QStringList opened;
};

// Converts a file with LibreOffice headless (for example to "fods" or "fodt") and returns
// the converted file's path; empty (with a test failure) when that did not work.
inline QString ConvertWithLibreOffice(const QString& file, const QString& format, const QString& outDir)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty()) {
        ADD_FAILURE() << "LibreOffice (soffice) is missing: run scripts/install-deps.sh";
        return {};
    }
    QProcess process;
    process.start(office, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                           QStringLiteral("-env:UserInstallation=file://") + outDir + QStringLiteral("/profile"),
                           QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, file});
    // 180000 ms is three minutes; waitForFinished also returns false when soffice could not start.
    if (!process.waitForFinished(180000)) {
        process.kill();
        ADD_FAILURE() << "LibreOffice did not finish converting " << file.toStdString();
        return {};
    }
    // LibreOffice names its output after the complete base name, so /t/run.v1.xlsx converted to
    // fods becomes run.v1.fods in outDir.
    const QString converted = outDir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QLatin1Char('.') + format;
    // A missing result is reported with LibreOffice's output, yet the path is still returned;
    // reading it then gives no tables.
    if (!QFile::exists(converted))
        ADD_FAILURE() << "LibreOffice made no " << format.toStdString() << ": "
                      << process.readAllStandardError().toStdString() << process.readAllStandardOutput().toStdString();
    return converted;
}

// The tables of a flat OpenDocument file (.fods or .fodt): name and cell texts, trailing
// empty cells and rows dropped.
struct OdfTable {
    QString Name;
    Rows Cells;
};

inline QVector<OdfTable> ReadOdfTables(const QString& path)
{
    QVector<OdfTable> tables;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return tables;
    QXmlStreamReader xml(&file);
    // depthInCell is nonzero inside a cell; inParagraph counts open text:p elements, and only text
    // inside one is kept; repeat is the copy count of the current cell.
    int depthInCell = 0;
    int inParagraph = 0;
    int repeat = 1;
    QString cell;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.qualifiedName();
        if (xml.isStartElement()) {
            // Each table:table starts a new entry; rows and cells met before any table are ignored
            // by the isEmpty checks.
            if (name == u"table:table") {
                tables.append(OdfTable{xml.attributes().value(QStringLiteral("table:name")).toString(), {}});
            } else if (name == u"table:table-row" && !tables.isEmpty()) {
                tables.last().Cells.append(QStringList());
            } else if ((name == u"table:table-cell" || name == u"table:covered-table-cell") && !tables.isEmpty()) {
                // Covered cells, hidden under a merged cell, still count, so later columns keep
                // their positions.
                depthInCell = 1;
                cell.clear();
                const QString repeated = xml.attributes().value(QStringLiteral("table:number-columns-repeated")).toString();
                // Absent gives 1 copy, "3" gives three, "1024" is held to 64, and "0" or a
                // non-number becomes 0 through toInt and is raised to 1.
                repeat = qBound(1, repeated.isEmpty() ? 1 : repeated.toInt(), 64);
            } else if (depthInCell > 0 && name == u"text:p") {
                // Paragraphs of one cell are joined with a newline, so "a" then "b" gives "a\nb";
                // no newline is added while the text so far is empty.
                if (!cell.isEmpty())
                    cell += QLatin1Char('\n');
                ++inParagraph;
            } else if (inParagraph > 0 && name == u"text:s") {
                // text:s stands for a run of spaces: text:c="3" adds three, no attribute adds one.
                const QString count = xml.attributes().value(QStringLiteral("text:c")).toString();
                cell += QString(count.isEmpty() ? 1 : count.toInt(), QLatin1Char(' '));
            }
        } else if (xml.isCharacters() && inParagraph > 0) {
            cell += xml.text();
        } else if (xml.isEndElement()) {
            if (name == u"text:p" && inParagraph > 0)
                --inParagraph;
            if ((name == u"table:table-cell" || name == u"table:covered-table-cell") && depthInCell > 0) {
                depthInCell = 0;
                for (int i = 0; i < repeat; ++i)
                    tables.last().Cells.last().append(cell);
            }
        }
    }
    // Only trailing empties go: a row "a", "", "b", "", "" becomes "a", "", "b", and empty rows
    // are dropped only from the table's end.
    for (OdfTable& t : tables) {
        for (QStringList& row : t.Cells)
            while (!row.isEmpty() && row.last().isEmpty())
                row.removeLast();
        while (!t.Cells.isEmpty() && t.Cells.last().isEmpty())
            t.Cells.removeLast();
    }
    return tables;
}

inline QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs a program and returns what it printed.
inline QString RunAndRead(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start, or does not end within 60 s, is reported as not finishing and
    // gives an empty text.
    if (!process.waitForFinished(60000)) {
        process.kill();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return {};
    }
    // A nonzero exit fails the test with the program's error output, but what it printed is still
    // returned.
    if (process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace resulttest
