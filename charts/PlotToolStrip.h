#pragma once
// The plot tool strip: a row of 25 x 25 tool buttons bound to a QCustomPlot, with three
// measuring cursors, axis scroll and zoom modes, zoom in/out, box zoom, auto scale,
// resume tracking, clear, print, picture save and plot data files (*.plt).
//
// Usage:
//     auto* strip = new PlotToolStrip(plot, parent);   // put it above the plot in a layout
//     // Optional, for plots that do not draw one graph per channel:
//     strip->setChannelAccess(std::make_unique<MyChannelAccess>(...));
//     strip->setModeAxes({plot->xAxis, plot->yAxis, plot->yAxis2});   // default: every axis
//     strip->cursor(0)->attachToChannel(0);   // cursors 1..3 are cursor(0..2)
//     strip->setOpenGuard([] { return !BatteryTestRunning; });
//     strip->setClearBeforeOpen(true);
//     strip->setAfterOpenHandler([this] { rescale(); });
//     strip->setZoomToFitHandler(...); strip->setResumeHandler(...); strip->setClearHandler(...);
//     connect(strip, &PlotToolStrip::viewChangedByUser, ...);   // stop tracking the data
//
// Buttons carry the names of the tools (objectName ImageCursorY, ImageCursorX,
// ImageCursorXY, ImageipamScroll, ImageipamZoom, ImageZoomIn, ImageZoomOut, ImageZoomBox,
// ImageZoomToFit, ImageResume, ImageClear, ImagePrint, ImageSaveBMP, ImageOpen, ImageSave).
// A tool with a pressed state (cursors, axis modes, box zoom) is one checkable button: its
// checked look is the "on" image. Hints and accessible names follow the interface
// language (ChangeLanguage, or the application's LanguageChange event).
//
// Every action is also a method that needs no dialog (SavePlotFile, OpenPlotFile,
// SavePicture, PrintTo); the buttons ask for file names through the file chooser, which
// tests replace (SetFileChooser). File failures are reported through MyErrorProc as
// "Error Loading Data - " / "Error Saving Data - " followed by the cause.

#include "charts/PlotChannelAccess.h"
#include "charts/PlotCursor.h"

#include <QList>
#include <QStringList>
#include <QPointF>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QCustomPlot;
class QCPAxis;
class QCPRange;
class QMouseEvent;
class QPrinter;
class QToolButton;

// The picture types of the save dialog in the language (0 Chinese, 1 English), the
// offered one (PNG) first.
QStringList PictureFilters(quint8 language);

class PlotToolStrip : public QWidget {
    Q_OBJECT
public:
    enum Tool {
        CursorY, CursorX, CursorXY, AxisScroll, AxisZoom, ZoomIn, ZoomOut, ZoomBox, ZoomToFit,
        Resume, Clear, Print, SavePictureTool, Open, Save, ToolCount
    };
    enum class AxisMode { Scroll, Zoom };
    enum class FilePurpose { OpenPlot, SavePlot, SavePicture };

    // Asks for a file name; returns an empty text when the operator cancels. `filter` is a
    // Qt file-dialog filter; selectedFilter receives the filter picked (may be null).
    using FileChooser = std::function<QString(QWidget* parent, FilePurpose purpose, const QString& title,
                                              const QString& folder, const QString& filter,
                                              QString* selectedFilter)>;

    explicit PlotToolStrip(QCustomPlot* plot, QWidget* parent = nullptr);
    ~PlotToolStrip() override;

    QCustomPlot* plot() const { return plot_; }
    QToolButton* button(Tool tool) const { return buttons_[tool]; }
    static QString toolObjectName(Tool tool);
    // Cursor 1 (Y difference), 2 (X difference), 3 (X-Y value) are cursor(0), (1), (2).
    PlotCursor* cursor(int index) const { return cursors_[index]; }
    // The shown cursors start again from their places in the axes as they are now (after
    // a clear: no ΔX, X or value read-out of data that is gone).
    void resetCursors();

    void setChannelAccess(std::unique_ptr<PlotChannelAccess> access);
    PlotChannelAccess& channelAccess() const { return *access_; }
    // Axes that the axis modes, zoom in/out and box zoom act on; default every axis.
    void setModeAxes(const QList<QCPAxis*>& axes);
    QList<QCPAxis*> modeAxes() const;
    // Decimals of the cursor read-outs.
    void setCursorDecimals(int keyDecimals, int valueDecimals);
    // Where the cursors' read-outs stand in the data area (default: top right).
    void setCursorReadoutCorner(Qt::Corner corner);
    // Starting folder of the file dialogs (default: the program folder).
    void setFileFolder(const QString& folder) { folder_ = folder; }

    // Hooks. Open asks the guard first (false: the click is ignored); with clear-before-open
    // the channels are emptied before the file's points are added; the after-open handler
    // then runs (rescaling). The other handlers replace the default action.
    void setOpenGuard(std::function<bool()> guard) { openGuard_ = std::move(guard); }
    void setClearBeforeOpen(bool clear) { clearBeforeOpen_ = clear; }
    void setAfterOpenHandler(std::function<void()> handler) { afterOpen_ = std::move(handler); }
    void setZoomToFitHandler(std::function<void()> handler) { zoomToFit_ = std::move(handler); }   // default: every mode axis fits its data
    void setResumeHandler(std::function<void()> handler) { resume_ = std::move(handler); }         // default: nothing
    void setClearHandler(std::function<void()> handler) { clear_ = std::move(handler); }           // default: every channel emptied

    // Tool handlers (the buttons call these).
    void ImageCursorYClick();
    void ImageCursorYONClick();
    void ImageCursorXClick();
    void ImageCursorXONClick();
    void ImageCursorXYClick();
    void ImageCursorXYONClick();
    void ImageipamScrollClick();
    void ImageipamZoomClick();
    void ImageZoomInClick();
    void ImageZoomOutClick();
    void ImageZoomBoxClick();
    void ImageZoomToFitClick();
    void ImageResumeClick();
    void ImageClearClick();
    void ImagePrintClick();
    void ImageSaveBMPClick();
    void ImageOpenClick();
    void ImageSaveClick();

    // The same work without dialogs; false (after the error report) when it failed.
    bool SavePlotFile(const QString& fileName);
    bool OpenPlotFile(const QString& fileName);
    // The picture type follows the extension: .bmp, .png, .jpg or .pdf.
    bool SavePicture(const QString& fileName);
    void PrintTo(QPrinter& printer);

    AxisMode axisMode() const { return axisMode_; }
    bool zoomBoxOn() const { return zoomBox_; }
    // Scales every mode axis about its centre: 2 shows half the span, 0.5 twice the span.
    void zoomBy(double factor);
    void refreshCursors();

    void ChangeLanguage(quint8 language);
    static void SetFileChooser(FileChooser chooser);

signals:
    // The operator moved or scaled an axis (drag, wheel, zoom buttons, box zoom): a plot
    // that follows its data should stop doing so until Resume.
    void viewChangedByUser();
    void resumeRequested();
    void plotCleared();
    void plotOpened(const QString& fileName);

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildButtons();
    void retranslate();
    void setCursorShown(int index, bool shown);
    void setAxisMode(AxisMode mode);
    void applyInteractions();
    void onMousePress(QMouseEvent* event);
    void onMouseMove(QMouseEvent* event);
    void onMouseRelease(QMouseEvent* event);
    QString chooseFile(FilePurpose purpose, const QString& title, const QString& filter, QString* selected);

    QCustomPlot* plot_;
    std::unique_ptr<PlotChannelAccess> access_;
    std::array<QToolButton*, ToolCount> buttons_{};
    std::array<PlotCursor*, 3> cursors_{};
    QList<QCPAxis*> modeAxes_;
    bool modeAxesSet_ = false;
    AxisMode axisMode_ = AxisMode::Scroll;
    bool zoomBox_ = false;
    QString folder_;
    std::function<bool()> openGuard_;
    bool clearBeforeOpen_ = false;
    std::function<void()> afterOpen_, zoomToFit_, resume_, clear_;

    // Mouse state: a dragged cursor pointer, or an axis-zoom drag.
    int dragCursor_ = -1;
    int dragPointer_ = -1;
    bool zoomDrag_ = false;
    QPointF pressPos_;
    QList<QPair<QCPAxis*, QPair<double, double>>> pressRanges_;
    bool interactionsSuspended_ = false;
};
