#pragma once
// Plot data files (*.plt): the curves of a plot as text, one X and one Y column per
// channel.
//
// Usage:
//     QVector<PlotChannelData> channels(2);
//     channels[0].title = "Voltage(V)";
//     channels[0].append(0.5, 12.6);
//     channels[0].appendEmpty(0.6);             // a break in the curve
//     QString error;
//     if (!SavePlotDataFile(path, channels, &error)) MyErrorProc("Error Saving Data - " + error);
//
//     QVector<PlotChannelData> into(2);          // the plot's channels (may already hold points)
//     const PlotFileReadResult r = LoadPlotDataFile(path, into);
//     if (!r.ok) MyErrorProc("Error Loading Data - " + r.error);
//
// Format written: line 1 holds, per channel, "<title>(X)" TAB "<title>(Y)"; line k + 1
// holds point k of every channel as X TAB Y, numbers in the shortest general form with up
// to 15 significant digits and the given decimal separator; a null point writes "Null"
// and an empty point "Empty" in its Y column; a channel that has run out of points leaves
// both its columns blank. UTF-8, lines ended by CR LF.
//
// Format read: the column separator is a tab when the header holds one, else a comma; the
// header is otherwise ignored; columns 2c and 2c + 1 belong to channel c (columns beyond
// the channels given are ignored); a blank X cell adds nothing to that channel; "Null" and
// "Empty" (any case) add such points; "." and "," are both decimal separators. Points are
// appended to what the channels already hold. Text is UTF-8, or GB18030 when the file is
// not valid UTF-8 (files written by the Windows program).

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

class QIODevice;

enum class PlotPointKind : quint8 {
    Value,   // an ordinary point
    Null,    // a point without a value
    Empty,   // a gap: the curve breaks here
};

// One channel of a plot: its title, colour and points. x, y and kind always have the same
// length; the y of a Null or Empty point is NaN.
struct PlotChannelData {
    QString title;
    QColor color;   // not stored in the file; carried for the plot's own use
    QVector<double> x;
    QVector<double> y;
    QVector<PlotPointKind> kind;

    int size() const { return int(x.size()); }
    bool isEmpty() const { return x.isEmpty(); }
    void append(double px, double py);
    void appendNull(double px);
    void appendEmpty(double px);
    void clear();
    void reserve(int n);
};

struct PlotFileReadResult {
    bool ok = false;
    QString error;              // why the file was refused (English; for "Error Loading Data - ")
    qint64 pointsRead = 0;      // points added over all channels
    qint64 cellsSkipped = 0;    // cells that held no readable number and were left out
    QStringList headerTitles;   // the header's columns as they stand
    bool decodedAsGb18030 = false;
};

// The largest plot file opened: 256 MiB, well above what a plot of the program writes (its
// channels keep at most a million points each).
constexpr qint64 kMaxPlotFileBytes = qint64(256) * 1024 * 1024;

// "The file is larger than 256 MB, the limit for plot files; it was not opened: <path>"
// in the language (0 Chinese, 1 English).
QString PlotFileTooLargeText(const QString& path, quint8 language);

struct PlotFileReadLimits {
    qint64 maxFileBytes = kMaxPlotFileBytes;     // a larger file is refused before it is read
    qint64 maxPointsPerChannel = 20'000'000;   // a larger file is refused (memory)
    int maxLineLength = 1 << 16;               // longer lines mean a file that is not a plot file
};

// Writes the file; false with the cause in *error when it cannot be written completely.
// decimal is the decimal separator of the numbers (the system's, normally).
bool WritePlotData(QIODevice& device, const QVector<PlotChannelData>& channels, const QString& decimal,
                   QString* error = nullptr);
bool SavePlotDataFile(const QString& fileName, const QVector<PlotChannelData>& channels,
                      QString* error = nullptr);   // with the system's separator (SysDecimal)

// Reads into `channels` (their count decides which columns are taken). With no channels
// given, one channel per column pair of the header is made, titled by the header without
// its "(X)".
PlotFileReadResult ReadPlotData(QIODevice& device, QVector<PlotChannelData>& channels,
                                const PlotFileReadLimits& limits = {});
PlotFileReadResult LoadPlotDataFile(const QString& fileName, QVector<PlotChannelData>& channels,
                                    const PlotFileReadLimits& limits = {});
