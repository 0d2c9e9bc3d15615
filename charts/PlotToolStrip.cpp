/*
 * PlotToolStrip is a row of tool buttons bound to one QCustomPlot. It owns three PlotCursor
 * objects (DeltaY, DeltaX and ValueXY, in the order of the CursorY, CursorX and CursorXY buttons)
 * and a PlotChannelAccess through which cursors and file commands reach the channels. The plot's
 * mouse signals come here: a press first looks for a cursor pointer to drag and otherwise may
 * start a zoom drag. applyInteractions derives the plot's drag, zoom and selection-rectangle
 * settings from the axis mode, the zoom box, the mode axes and the suspension flag, so it is
 * called after any of these changes. File dialogs go through chooseFile, and plot files are read
 * and written with the PlotDataFile functions.
 */
#include "charts/PlotToolStrip.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/PickedFile.h"
#include "charts/PlotToolIcons.h"

#include <qcustomplot.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolButton>
#include <cmath>
#include <limits>

namespace {

// Indexed by Tool, so the order must follow the enum; each entry becomes the object name of its
// button.
const char* const ToolNames[PlotToolStrip::ToolCount] = {
    "ImageCursorY", "ImageCursorX", "ImageCursorXY", "ImageipamScroll", "ImageipamZoom", "ImageZoomIn",
    "ImageZoomOut", "ImageZoomBox", "ImageZoomToFit", "ImageResume", "ImageClear", "ImagePrint",
    "ImageSaveBMP", "ImageOpen", "ImageSave"};

// Indexed by cursor slot: DeltaY, DeltaX, ValueXY.
const QColor CursorColors[3] = {QColor(83, 83, 255), QColor(255, 117, 51), QColor(128, 0, 255)};

// A function-local static shared by every strip in the process. While it is empty, chooseFile
// falls back to QFileDialog.
PlotToolStrip::FileChooser& Chooser()
{
    static PlotToolStrip::FileChooser chooser;
    return chooser;
}

QString PlotFilter()
{
    return QStringLiteral("plot files (*.plt)");
}

} // namespace

// Dialogs start in the application's folder, and channels are reached through the plot's graphs
// until setChannelAccess replaces this.
PlotToolStrip::PlotToolStrip(QCustomPlot* plot, QWidget* parent)
    : QWidget(parent)
    , plot_(plot)
    , access_(std::make_unique<GraphChannelAccess>(plot))
    , folder_(QCoreApplication::applicationDirPath())
{
    setObjectName(QStringLiteral("PlotToolStrip"));
    const PlotCursor::Kind kinds[3] = {PlotCursor::Kind::DeltaY, PlotCursor::Kind::DeltaX, PlotCursor::Kind::ValueXY};
    for (int i = 0; i < 3; ++i) {
        cursors_[i] = new PlotCursor(plot_, kinds[i], CursorColors[i], i, this);
        cursors_[i]->setChannelAccess(access_.get());
    }
    // buildButtons must come first, because retranslate writes into buttons_.
    buildButtons();
    retranslate();

    connect(plot_, &QCustomPlot::mousePress, this, &PlotToolStrip::onMousePress);
    connect(plot_, &QCustomPlot::mouseMove, this, &PlotToolStrip::onMouseMove);
    connect(plot_, &QCustomPlot::mouseRelease, this, &PlotToolStrip::onMouseRelease);
    connect(plot_, &QCustomPlot::mouseWheel, this, [this] { emit viewChangedByUser(); });
    connect(plot_, &QCustomPlot::selectionChangedByUser, this, [this] { emit viewChangedByUser(); });
    // The value read-outs follow the data and the axes at every redraw.
    connect(plot_, &QCustomPlot::beforeReplot, this, &PlotToolStrip::refreshCursors);
    applyInteractions();
}

PlotToolStrip::~PlotToolStrip() = default;

// Tool values outside 0..ToolCount-1 would index past the table.
QString PlotToolStrip::toolObjectName(Tool tool)
{
    return QString::fromLatin1(ToolNames[tool]);
}

void PlotToolStrip::buildButtons()
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int t = 0; t < ToolCount; ++t) {
        auto* button = new QToolButton(this);
        button->setObjectName(toolObjectName(Tool(t)));
        // A 19-pixel icon in a 25-pixel button; after the last cursor, after ZoomToFit, after
        // Clear and after SavePictureTool, 6 pixels of space set the groups apart.
        button->setFixedSize(25, 25);
        button->setIconSize(QSize(19, 19));
        button->setIcon(PlotToolIcon(t));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::TabFocus);
        // Six buttons hold a state; the others act once per click.
        const bool checkable = t == CursorY || t == CursorX || t == CursorXY || t == AxisScroll || t == AxisZoom
                               || t == ZoomBox;
        button->setCheckable(checkable);
        buttons_[t] = button;
        row->addWidget(button);
        if (t == CursorXY || t == ZoomToFit || t == Clear || t == SavePictureTool)
            row->addSpacing(6);
    }
    row->addStretch(1);
    // Scroll mode is shown as the starting mode.
    buttons_[AxisScroll]->setChecked(true);

    // A checkable button flips its state before `clicked`; the handler decides from the
    // state it had, as the plain and "on" images do.
    auto twin = [this](Tool tool, void (PlotToolStrip::*plain)(), void (PlotToolStrip::*on)()) {
        // For example, clicking an unchecked CursorY gives checkedNow true, so ImageCursorYClick
        // shows the cursor; the next click gives false and ImageCursorYONClick hides it.
        connect(buttons_[tool], &QToolButton::clicked, this, [this, plain, on](bool checkedNow) {
            (this->*(checkedNow ? plain : on))();
        });
    };
    twin(CursorY, &PlotToolStrip::ImageCursorYClick, &PlotToolStrip::ImageCursorYONClick);
    twin(CursorX, &PlotToolStrip::ImageCursorXClick, &PlotToolStrip::ImageCursorXONClick);
    twin(CursorXY, &PlotToolStrip::ImageCursorXYClick, &PlotToolStrip::ImageCursorXYONClick);
    // Checkable buttons connected here, such as AxisScroll and ZoomBox, have their handlers set
    // the checked state themselves. Clicking the checked AxisScroll unchecks it, but setAxisMode
    // checks it again.
    auto plain = [this](Tool tool, void (PlotToolStrip::*handler)()) {
        connect(buttons_[tool], &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    plain(AxisScroll, &PlotToolStrip::ImageipamScrollClick);
    plain(AxisZoom, &PlotToolStrip::ImageipamZoomClick);
    plain(ZoomIn, &PlotToolStrip::ImageZoomInClick);
    plain(ZoomOut, &PlotToolStrip::ImageZoomOutClick);
    plain(ZoomBox, &PlotToolStrip::ImageZoomBoxClick);
    plain(ZoomToFit, &PlotToolStrip::ImageZoomToFitClick);
    plain(Resume, &PlotToolStrip::ImageResumeClick);
    plain(Clear, &PlotToolStrip::ImageClearClick);
    plain(Print, &PlotToolStrip::ImagePrintClick);
    plain(SavePictureTool, &PlotToolStrip::ImageSaveBMPClick);
    plain(Open, &PlotToolStrip::ImageOpenClick);
    plain(Save, &PlotToolStrip::ImageSaveClick);
}

void PlotToolStrip::retranslate()
{
    // One hint per tool, in Tool order; each serves as both tooltip and accessible name.
    const QString hints[ToolCount] = {
        tr("Vertical Marker"), tr("Horizontal Marker"), tr("XY Value Marker"), tr("Scroll Axis Mode"),
        tr("Zoom Axis Mode"), tr("Zoom In"), tr("Zoom Out"), tr("Zoom the selected area"), tr("Auto Scale"),
        tr("Resume Tracking"), tr("Clear all data"), tr("Print Plot"), tr("Save plot as a bmp format file"),
        tr("Load plot from file"), tr("Save plot to file")};
    for (int t = 0; t < ToolCount; ++t) {
        buttons_[t]->setToolTip(hints[t]);
        buttons_[t]->setAccessibleName(hints[t]);
    }
}

// The language value is not used: the texts come from tr() and follow the installed translator.
void PlotToolStrip::ChangeLanguage(quint8)
{
    retranslate();
}

// A translator change reaches the widget as LanguageChange, and the hints are rebuilt then.
void PlotToolStrip::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void PlotToolStrip::SetFileChooser(FileChooser chooser)
{
    Chooser() = std::move(chooser);
}

// selected passes in the filter to preselect and receives the one the user picked.
QString PlotToolStrip::chooseFile(FilePurpose purpose, const QString& title, const QString& filter, QString* selected)
{
    if (Chooser())
        return Chooser()(this, purpose, title, folder_, filter, selected);
    if (purpose == FilePurpose::OpenPlot)
        return QFileDialog::getOpenFileName(this, title, folder_, filter, selected);
    return QFileDialog::getSaveFileName(this, title, folder_, filter, selected);
}

void PlotToolStrip::setChannelAccess(std::unique_ptr<PlotChannelAccess> access)
{
    // The cursors hold only a plain pointer to the access object, so each is given the new one
    // here.
    access_ = std::move(access);
    for (PlotCursor* c : cursors_)
        c->setChannelAccess(access_.get());
}

void PlotToolStrip::setModeAxes(const QList<QCPAxis*>& axes)
{
    // The flag tells an explicitly set empty list, which makes the tools act on no axes, from no
    // list at all.
    modeAxes_ = axes;
    modeAxesSet_ = true;
    applyInteractions();
}

QList<QCPAxis*> PlotToolStrip::modeAxes() const
{
    // Without a list, the tools act on every axis of the main axis rect.
    return modeAxesSet_ ? modeAxes_ : plot_->axisRect()->axes();
}

void PlotToolStrip::setCursorDecimals(int keyDecimals, int valueDecimals)
{
    for (PlotCursor* c : cursors_)
        c->setDecimals(keyDecimals, valueDecimals);
}

void PlotToolStrip::setCursorReadoutCorner(Qt::Corner corner)
{
    for (PlotCursor* c : cursors_)
        c->setReadoutCorner(corner);
}

void PlotToolStrip::refreshCursors()
{
    // Hidden cursors are skipped; their read-out is empty anyway.
    for (PlotCursor* c : cursors_)
        if (c->isShown())
            c->refresh();
}

// ---- Cursors ------------------------------------------------------------------------

void PlotToolStrip::setCursorShown(int index, bool shown)
{
    cursors_[index]->setShown(shown);
    // Relies on CursorY, CursorX and CursorXY following each other in Tool order. Keeps the button
    // in step when the cursor is shown from code.
    buttons_[CursorY + index]->setChecked(shown);
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void PlotToolStrip::ImageCursorYClick() { setCursorShown(0, true); }
void PlotToolStrip::ImageCursorYONClick() { setCursorShown(0, false); }
void PlotToolStrip::ImageCursorXClick() { setCursorShown(1, true); }
void PlotToolStrip::ImageCursorXONClick() { setCursorShown(1, false); }
void PlotToolStrip::ImageCursorXYClick() { setCursorShown(2, true); }
void PlotToolStrip::ImageCursorXYONClick() { setCursorShown(2, false); }

// ---- Axes ---------------------------------------------------------------------------

void PlotToolStrip::applyInteractions()
{
    // QCustomPlot takes separate horizontal and vertical axis lists for dragging and for wheel
    // zooming.
    QList<QCPAxis*> horizontal, vertical;
    for (QCPAxis* axis : modeAxes())
        (axis->orientation() == Qt::Horizontal ? horizontal : vertical).append(axis);
    plot_->axisRect()->setRangeDragAxes(horizontal, vertical);
    plot_->axisRect()->setRangeZoomAxes(horizontal, vertical);
    // Scroll mode drags the ranges; zoom mode scales them by dragging (done here, below).
    plot_->setInteraction(QCP::iRangeDrag, axisMode_ == AxisMode::Scroll && !interactionsSuspended_);
    // Wheel zooming stays on in both modes and during a pointer drag.
    plot_->setInteraction(QCP::iRangeZoom, true);
    plot_->setSelectionRectMode(zoomBox_ && !interactionsSuspended_ ? QCP::srmZoom : QCP::srmNone);
}

void PlotToolStrip::setAxisMode(AxisMode mode)
{
    axisMode_ = mode;
    buttons_[AxisScroll]->setChecked(mode == AxisMode::Scroll);
    buttons_[AxisZoom]->setChecked(mode == AxisMode::Zoom);
    applyInteractions();
}

void PlotToolStrip::ImageipamScrollClick() { setAxisMode(AxisMode::Scroll); }
void PlotToolStrip::ImageipamZoomClick() { setAxisMode(AxisMode::Zoom); }

// Scaling by 1/factor about each range's centre: factor 2 turns 0..10 into 2.5..7.5, and 0.5 turns
// it into -5..15. A factor of zero or less does nothing.
void PlotToolStrip::zoomBy(double factor)
{
    if (factor <= 0)
        return;
    for (QCPAxis* axis : modeAxes())
        axis->scaleRange(1.0 / factor, axis->range().center());
    emit viewChangedByUser();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void PlotToolStrip::ImageZoomInClick() { zoomBy(2.0); }
void PlotToolStrip::ImageZoomOutClick() { zoomBy(0.5); }

void PlotToolStrip::ImageZoomBoxClick()
{
    // Toggles; the selection rectangle is switched on or off in applyInteractions.
    zoomBox_ = !zoomBox_;
    buttons_[ZoomBox]->setChecked(zoomBox_);
    applyInteractions();
}

void PlotToolStrip::ImageZoomToFitClick()
{
    // A zoomToFit_ callback replaces the default, which fits each mode axis to its plottables'
    // data (rescale(true) considers visible ones only).
    if (zoomToFit_) {
        zoomToFit_();
    } else {
        for (QCPAxis* axis : modeAxes())
            axis->rescale(true);
    }
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void PlotToolStrip::ImageResumeClick()
{
    // The callback and the signal both run, the callback first.
    if (resume_)
        resume_();
    emit resumeRequested();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

// ---- Mouse --------------------------------------------------------------------------

void PlotToolStrip::onMousePress(QMouseEvent* event)
{
    // Only the left button starts a pointer drag or a zoom drag.
    if (event->button() != Qt::LeftButton)
        return;
    pressPos_ = event->position();
    // Slot 2 is tried first, so where pointers overlap the ValueXY pointer is taken before DeltaX
    // and DeltaY.
    for (int i = 2; i >= 0; --i) {
        const int pointer = cursors_[i]->pointerAt(pressPos_);
        if (pointer >= 0) {
            // The pointer is dragged, not the axes: the plot's own drag is held off.
            dragCursor_ = i;
            dragPointer_ = pointer;
            interactionsSuspended_ = true;
            applyInteractions();
            return;
        }
    }
    // Presses on the axes, labels or margins start nothing.
    if (!plot_->axisRect()->rect().contains(pressPos_.toPoint()))
        return;
    // With the zoom box on, QCustomPlot's selection rectangle does the zooming; here the change is
    // only reported.
    if (zoomBox_) {
        emit viewChangedByUser();
        return;
    }
    emit viewChangedByUser();
    // The ranges at the press are kept, because each move rescales from them.
    if (axisMode_ == AxisMode::Zoom) {
        zoomDrag_ = true;
        pressRanges_.clear();
        for (QCPAxis* axis : modeAxes())
            pressRanges_.append({axis, {axis->range().lower, axis->range().upper}});
    }
}

void PlotToolStrip::onMouseMove(QMouseEvent* event)
{
    // Moves without the left button held, such as plain hovering, are ignored.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPointF pos = event->position();
    if (dragCursor_ >= 0) {
        cursors_[dragCursor_]->dragPointerTo(dragPointer_, pos);
        plot_->replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    if (!zoomDrag_)
        return;
    // Dragging right or up enlarges (a smaller span), left or down shrinks, about the
    // point where the drag began.
    const double dx = pos.x() - pressPos_.x();
    const double dy = pos.y() - pressPos_.y();
    // Each move restores the press ranges and then scales by the whole displacement, so the result
    // depends only on where the mouse is now. For example, 100 px right gives exp(-1) ≈ 0.37, a
    // span about 37% as wide about the press point; 100 px left gives about 2.72 times. Screen y
    // grows downward, so dragging up makes -dy positive and the span smaller.
    for (const auto& [axis, range] : pressRanges_) {
        axis->setRange(range.first, range.second);
        const bool horizontal = axis->orientation() == Qt::Horizontal;
        const double factor = std::exp(-(horizontal ? dx : -dy) * 0.01);
        const double centre = axis->pixelToCoord(horizontal ? pressPos_.x() : pressPos_.y());
        axis->scaleRange(factor, centre);
    }
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void PlotToolStrip::onMouseRelease(QMouseEvent*)
{
    // Any release ends both kinds of drag and gives QCustomPlot back its own drag and selection
    // rectangle.
    dragCursor_ = -1;
    dragPointer_ = -1;
    zoomDrag_ = false;
    if (interactionsSuspended_) {
        interactionsSuspended_ = false;
        applyInteractions();
    }
}

// ---- Data ---------------------------------------------------------------------------

void PlotToolStrip::resetCursors()
{
    // Once the data is cleared, the pointers go back to their fractions of the current ranges.
    for (PlotCursor* cursor : cursors_)
        if (cursor)
            cursor->placePointersAgain();
}

void PlotToolStrip::ImageClearClick()
{
    // A clear_ callback replaces clearing through the channel access; the cursors are reset in
    // either case.
    if (clear_)
        clear_();
    else
        access_->clearChannels();
    resetCursors();
    emit plotCleared();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void PlotToolStrip::ImageOpenClick()
{
    // openGuard_ can veto opening, for example while data is arriving.
    if (openGuard_ && !openGuard_())
        return;
    // UILanguage 0 gives the Chinese title; any other value gives the English one.
    const QString file = chooseFile(FilePurpose::OpenPlot, UILanguage == 0 ? QStringLiteral("打开图表文件")
                                                                           : QStringLiteral("Open Plot File"),
                                    PlotFilter(), nullptr);
    if (!file.isEmpty())
        OpenPlotFile(file);
}

void PlotToolStrip::ImageSaveClick()
{
    QString file = chooseFile(FilePurpose::SavePlot, UILanguage == 0 ? QStringLiteral("保存图表到文件")
                                                                     : QStringLiteral("Save Plot File As"),
                              PlotFilter(), nullptr);
    if (file.isEmpty())
        return;
    // A name typed without an extension gets ".plt"; a name with any other extension keeps it.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".plt");
    SavePlotFile(file);
}

bool PlotToolStrip::SavePlotFile(const QString& fileName)
{
    QVector<PlotChannelData> channels;
    // Every channel the access reports is written, in its order.
    for (int c = 0; c < access_->channelCount(); ++c)
        channels.append(access_->channelData(c));
    QString error;
    if (!SavePlotDataFile(fileName, channels, &error)) {
        MyErrorProc(QStringLiteral("Error Saving Data - ") + error);
        return false;
    }
    return true;
}

bool PlotToolStrip::OpenPlotFile(const QString& fileName)
{
    // Checked here too, because OpenPlotFile can be called directly, not only from ImageOpenClick.
    if (openGuard_ && !openGuard_())
        return false;
    // A pipe, folder or device is refused before it is opened (a pipe would block the
    // window), and so is a file above the size limit; the plot stays as it is. Other
    // failures come from the reader below.
    const PickedFileProblem problem = CheckPickedFile(fileName, kMaxPlotFileBytes);
    // Only these two problems are reported here, in the UI language. Any other problem passes on
    // to LoadPlotDataFile, which checks again and answers in English.
    if (problem == PickedFileProblem::NotRegularFile) {
        ShowMessage(MessageKind::Error, PickedFileProblemText(problem, fileName, UILanguage));
        return false;
    }
    if (problem == PickedFileProblem::TooLarge) {
        ShowMessage(MessageKind::Error, PlotFileTooLargeText(fileName, UILanguage));
        return false;
    }
    // Sized to the plot's channel count, so columns are taken per existing channel and any further
    // columns are ignored.
    QVector<PlotChannelData> channels(access_->channelCount());
    const PlotFileReadResult result = LoadPlotDataFile(fileName, channels);
    if (!result.ok) {
        MyErrorProc(QStringLiteral("Error Loading Data - ") + result.error);
        return false;
    }
    // Clearing happens only after a successful read, so a refused file leaves the plot as it was.
    if (clearBeforeOpen_)
        access_->clearChannels();
    for (int c = 0; c < channels.size(); ++c)
        access_->appendChannelData(c, channels[c]);
    if (afterOpen_)
        afterOpen_();
    // Unreadable cells do not refuse the file; only their count is shown.
    if (result.cellsSkipped > 0)
        ShowMessage(MessageKind::Warning,
                    tr("%1 cells of the file held no number and were left out.").arg(result.cellsSkipped));
    emit plotOpened(fileName);
    plot_->replot(QCustomPlot::rpQueuedReplot);
    return true;
}

// ---- Pictures and printing ----------------------------------------------------------

QStringList PictureFilters(quint8 language)
{
    // PNG first and offered: lossless and small. Every entry names its type.
    if (language == 0)
        return {QStringLiteral("PNG 图像 (*.png)"), QStringLiteral("JPG 图像 (*.jpg *.jpeg)"),
                QStringLiteral("BMP 位图 (*.bmp)"), QStringLiteral("PDF 文档 (*.pdf)")};
    // Language 0 gets the Chinese list above, and any other value this one. The first entry is
    // preselected by ImageSaveBMPClick.
    return {QStringLiteral("PNG image (*.png)"), QStringLiteral("JPG image (*.jpg *.jpeg)"),
            QStringLiteral("BMP bitmap (*.bmp)"), QStringLiteral("PDF document (*.pdf)")};
}

void PlotToolStrip::ImageSaveBMPClick()
{
    const QStringList filters = PictureFilters(UILanguage);
    QString selected = filters.first();
    QString file = chooseFile(FilePurpose::SavePicture, tr("Save plot as a bmp format file"),
                              filters.join(QStringLiteral(";;")), &selected);
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty()) {
        // The type picked in the dialog when the name has no extension.
        const qsizetype star = selected.indexOf(QStringLiteral("*."));
        qsizetype end = star;
        while (end >= 0 && end < selected.size() && selected[end] != QLatin1Char(' ') && selected[end] != QLatin1Char(')'))
            ++end;
        file += star >= 0 ? selected.mid(star + 1, end - star - 1) : QStringLiteral(".png");
    }
    // The saved file is shown only after a successful save; SavePicture has already reported any
    // failure.
    if (SavePicture(file))
        ShowSavedFile(file);
}

bool PlotToolStrip::SavePicture(const QString& fileName)
{
    // The extension is compared in lower case, so ".PNG" and ".Jpeg" are accepted.
    const QString type = QFileInfo(fileName).suffix().toLower();
    bool saved = false;
    if (type == QLatin1String("bmp"))
        saved = plot_->saveBmp(fileName);
    else if (type == QLatin1String("png"))
        saved = plot_->savePng(fileName);
    else if (type == QLatin1String("jpg") || type == QLatin1String("jpeg"))
        saved = plot_->saveJpg(fileName);
    else if (type == QLatin1String("pdf"))
        saved = plot_->savePdf(fileName);
    else {
        ShowMessage(MessageKind::Error, tr("Pictures are saved as .bmp, .png, .jpg or .pdf files; \"%1\" is none of these.")
                                            .arg(QFileInfo(fileName).fileName()));
        return false;
    }
    if (!saved)
        ShowMessage(MessageKind::Error, tr("The picture could not be saved to %1.").arg(fileName));
    return saved;
}

void PlotToolStrip::ImagePrintClick()
{
    // High resolution and landscape are the defaults, which the print dialog may still change.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer);
}

void PlotToolStrip::PrintTo(QPrinter& printer)
{
    QCPPainter painter(&printer);
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
    // A plot not yet laid out, with width or height 0, prints as 800 × 500.
    const double w = plot_->width() > 0 ? plot_->width() : 800;
    const double h = plot_->height() > 0 ? plot_->height() : 500;
    // One scale for both directions keeps the plot's shape. For example, an 800 × 500 plot on a
    // 9000 × 6000 pixel page gives min(11.25, 12) = 11.25.
    const double scale = std::min(page.width() / w, page.height() / h);
    // Both modes are set; each setMode call adds its flag without clearing the other.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.scale(scale, scale);
    plot_->toPainter(&painter, int(w), int(h));
}
