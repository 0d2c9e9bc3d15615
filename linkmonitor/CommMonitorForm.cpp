/*
 * Shows the link counters of a LinkMonitor and a table of its logged frames through a
 * FrameLogModel. While the window is visible, a 250 ms timer refreshes the counter labels on every
 * tick and refreshes the model and scroll position on every fourth tick. The scroll bar's signals
 * maintain followNewest_. ScrollProgrammatically raises scrolling_, so that moves made by the code
 * do not count as the operator's choice. Language, filters, pause, clearing and saving are passed
 * on to the model or the monitor.
 */
#include "linkmonitor/CommMonitorForm.h"

#include "app/Messages.h"
#include "link/LinkMonitor.h"
#include "link/LinkTexts.h"
#include "linkmonitor/FrameCellDelegate.h"
#include "linkmonitor/FrameLogExport.h"
#include "linkmonitor/FrameLogModel.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Counters four times a second; the table, whose drawing costs the most, once a second
// (every fourth tick): at 100 requests a second each refresh brings more rows than the
// view shows, so drawing it more often would only cost time.
constexpr int kRefreshMs = 250;
// 4 ticks of 250 ms give one table refresh a second.
constexpr int kTicksPerTableRefresh = 4;

// Captions of the counters, in the order of the value labels.
struct CounterCaption {
    const char* chinese;
    const char* english;
};
// The order must match the list of value labels in the constructor, because ChangeLanguage gives
// caption i the text of entry i. There are twelve entries for twelve labels.
constexpr CounterCaption kCounterCaptions[] = {
    {"请求", "Requests"},
    {"应答", "Replies"},
    {"超时", "Time-outs"},
    {"CRC 错误", "CRC errors"},
    {"地址或长度不符", "Wrong address or length"},
    {"迟到应答", "Late replies"},
    {"异常应答", "Exception replies"},
    {"重试", "Retries"},
    {"重新连接", "Reconnects"},
    {"发送字节", "Bytes sent"},
    {"接收字节", "Bytes received"},
    {"往返时间 (ms)", "Round trip (ms)"},
};

QString Ms(double value)
{
    // Two decimals: 3.14159 ms shows as 3.14.
    return QString::number(value, 'f', 2);
}

QString RoundTripText(const QString& last, const QString& mean, const QString& p99, const QString& max,
                      quint8 language)
{
    // The arguments fill the places in the order last, mean, p99, max.
    return InLanguage(language, "最近 %1  平均 %2  p99 %3  最大 %4", "last %1  mean %2  p99 %3  max %4")
        .arg(last, mean, p99, max);
}

QString RoundTripText(const LinkStatistics& s, quint8 language)
{
    return RoundTripText(Ms(s.rttLastMs), Ms(s.rttMeanMs()), Ms(s.rttP99Ms()), Ms(s.rttMaxMs), language);
}

QString FrameCountText(int count, bool paused, quint8 language)
{
    QString text = InLanguage(language, "%1 帧", "%1 frames").arg(count);
    if (paused)
        text += InLanguage(language, "（已暂停）", " (paused)");
    return text;
}

// A label whose text changes a few times a second gets a fixed size, wide enough for
// `widest`: a new text then only repaints the label, where a label that may grow makes
// the whole window lay itself out again.
void FixWidthFor(QLabel* label, const QString& widest)
{
    // The width is the advance of `widest`, plus the margin on both sides and 4 pixels of slack.
    // The height stays the label's own size hint.
    label->setFixedSize(label->fontMetrics().horizontalAdvance(widest) + 2 * label->margin() + 4,
                        label->sizeHint().height());
}
} // namespace

QString CommStatusToolTip(const LinkStatistics& s, quint8 language)
{
    // The tooltip reads the same counters as the form but shows no retries, byte counts or
    // reconnects.
    return InLanguage(language,
                      "请求 %1，应答 %2\n超时 %3，CRC 错误 %4，异常应答 %5\n往返时间 (ms)：%6\n单击打开通信窗口",
                      "Requests %1, replies %2\nTime-outs %3, CRC errors %4, exception replies %5\n"
                      "Round trip (ms): %6\nClick to open the communication monitor")
        .arg(s.requests).arg(s.replies).arg(s.timeouts).arg(s.crcErrors).arg(s.exceptions)
        .arg(RoundTripText(s, language));
}

// Qt::Window makes this a top-level window of its own even though it has a parent.
TCommMonitorForm::TCommMonitorForm(LinkMonitor& monitor, QWidget* parent)
    : QWidget(parent, Qt::Window), monitor_(monitor)
{
    setObjectName(QStringLiteral("TCommMonitorForm"));
    resize(980, 640);
    model_ = new FrameLogModel(monitor_, this);

    groupCounters_ = new QGroupBox(this);
    auto* counters = new QGridLayout(groupCounters_);
    const auto valueLabel = [&](const char* name) {
        auto* label = new QLabel(QStringLiteral("0"), groupCounters_);
        label->setObjectName(QString::fromLatin1(name));
        // Plain, not selectable: a selectable label lays its text out as a document at
        // every change, which at four changes a second cost more than the whole table.
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    LabelRequests = valueLabel("LabelRequests");
    LabelReplies = valueLabel("LabelReplies");
    LabelTimeouts = valueLabel("LabelTimeouts");
    LabelCrcErrors = valueLabel("LabelCrcErrors");
    LabelForeign = valueLabel("LabelForeign");
    LabelLateReplies = valueLabel("LabelLateReplies");
    LabelExceptions = valueLabel("LabelExceptions");
    LabelRetries = valueLabel("LabelRetries");
    LabelReconnects = valueLabel("LabelReconnects");
    LabelBytesTx = valueLabel("LabelBytesTx");
    LabelBytesRx = valueLabel("LabelBytesRx");
    LabelRoundTrip = valueLabel("LabelRoundTrip");
    const QList<QLabel*> values = {LabelRequests, LabelReplies,    LabelTimeouts, LabelCrcErrors,
                                   LabelForeign,  LabelLateReplies, LabelExceptions, LabelRetries,
                                   LabelReconnects, LabelBytesTx,  LabelBytesRx,  LabelRoundTrip};
    // Four pairs of caption and value a row, packed to the left; the round trip takes a
    // row of its own.
    constexpr int kPairsPerRow = 4;
    for (int i = 0; i < values.size(); ++i) {
        auto* caption = new QLabel(groupCounters_);
        caption->setBuddy(values[i]);
        counterCaptions_ << caption;
        const bool roundTrip = values[i] == LabelRoundTrip;
        // The round trip is the twelfth label, index 11. Its row is (12 - 1 + 3) / 4 = 3, the row
        // after the rows 0 to 2 that the other eleven pairs fill.
        const int row = roundTrip ? (values.size() - 1 + kPairsPerRow - 1) / kPairsPerRow : i / kPairsPerRow;
        // Each pair takes two columns, so captions sit in columns 0, 2, 4 and 6 and values in 1,
        // 3, 5 and 7.
        const int column = roundTrip ? 0 : 2 * (i % kPairsPerRow);
        counters->addWidget(caption, row, column);
        // The round-trip value spans 2 * 4 - 1 = 7 columns, 1 through 7, the width of the rows
        // above.
        counters->addWidget(values[i], row, column + 1, 1, roundTrip ? 2 * kPairsPerRow - 1 : 1);
    }
    // The counters that change with every request; a count of twelve digits fits.
    for (QLabel* label : {LabelRequests, LabelReplies, LabelBytesTx, LabelBytesRx, LabelRetries, LabelTimeouts,
                          LabelCrcErrors, LabelForeign, LabelLateReplies, LabelReconnects})
        FixWidthFor(label, QStringLiteral("000000000000"));
    // The exception counter gets only a minimum width, because the text of its counts by code can
    // grow longer than any fixed size.
    LabelExceptions->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000000000")));
    counters->setHorizontalSpacing(12);
    // Column 8, past the last pair, takes all the spare width, which keeps the pairs packed to the
    // left.
    counters->setColumnStretch(2 * kPairsPerRow, 1);
    CheckBoxKeepCounters = new QCheckBox(groupCounters_);
    CheckBoxKeepCounters->setObjectName(QStringLiteral("CheckBoxKeepCounters"));
    CheckBoxKeepCounters->setChecked(monitor_.keepCounters());
    ButtonResetCounters = new QPushButton(groupCounters_);
    ButtonResetCounters->setObjectName(QStringLiteral("ButtonResetCounters"));
    auto* counterButtons = new QHBoxLayout;
    counterButtons->addWidget(CheckBoxKeepCounters);
    counterButtons->addStretch(1);
    counterButtons->addWidget(ButtonResetCounters);
    // After the round-trip row, rowCount() is 4, so the buttons take row 4 across all nine
    // columns.
    counters->addLayout(counterButtons, counters->rowCount(), 0, 1, 2 * kPairsPerRow + 1);

    groupFrames_ = new QGroupBox(this);
    ButtonPause = new QPushButton(groupFrames_);
    ButtonPause->setObjectName(QStringLiteral("ButtonPause"));
    ButtonPause->setCheckable(true);
    CheckBoxFaultsOnly = new QCheckBox(groupFrames_);
    CheckBoxFaultsOnly->setObjectName(QStringLiteral("CheckBoxFaultsOnly"));
    CheckBoxWritesOnly = new QCheckBox(groupFrames_);
    CheckBoxWritesOnly->setObjectName(QStringLiteral("CheckBoxWritesOnly"));
    EditSearch = new QLineEdit(groupFrames_);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    EditSearch->setClearButtonEnabled(true);
    ButtonSave = new QPushButton(groupFrames_);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonClear = new QPushButton(groupFrames_);
    ButtonClear->setObjectName(QStringLiteral("ButtonClear"));
    LabelFrameCount = new QLabel(groupFrames_);
    LabelFrameCount->setObjectName(QStringLiteral("LabelFrameCount"));
    auto* tools = new QHBoxLayout;
    tools->addWidget(ButtonPause);
    tools->addWidget(CheckBoxFaultsOnly);
    tools->addWidget(CheckBoxWritesOnly);
    tools->addWidget(EditSearch, 1);
    tools->addWidget(ButtonSave);
    tools->addWidget(ButtonClear);
    tools->addWidget(LabelFrameCount);

    TableFrames = new QTableView(groupFrames_);
    TableFrames->setObjectName(QStringLiteral("TableFrames"));
    TableFrames->setModel(model_);
    TableFrames->setItemDelegate(new FrameCellDelegate(TableFrames));
    TableFrames->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableFrames->setWordWrap(false);
    TableFrames->verticalHeader()->hide();
    // Fixed row heights: the view then never measures 100 000 rows.
    TableFrames->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is one line of the font plus 6 pixels.
    TableFrames->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    TableFrames->horizontalHeader()->setStretchLastSection(true);
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Column widths in digits, each turned into pixels plus 12. The array has eight entries and is
    // read for ColumnCount columns, so ColumnCount must not exceed eight.
    const int widths[] = {10, 5, 6, 7, 32, 30, 11, 14};
    for (int column = 0; column < FrameLogModel::ColumnCount; ++column)
        TableFrames->setColumnWidth(column, widths[column] * digit + 12);

    auto* frames = new QVBoxLayout(groupFrames_);
    frames->addLayout(tools);
    frames->addWidget(TableFrames, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(groupCounters_);
    layout->addWidget(groupFrames_, 1);

    // The view follows the newest rows until the operator scrolls away from the end, and
    // again once they scroll back to it. The view's size and its rows change the scroll
    // range after a refresh (the view lays itself out later), so the end is kept there.
    QScrollBar* bar = TableFrames->verticalScrollBar();
    // Only moves the operator makes decide whether to follow: stopping at the maximum turns
    // following on, and any other position turns it off.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
        if (!scrolling_)
            followNewest_ = value >= bar->maximum();
    });
    // The range grows after the view lays itself out. While following, the bar is moved to the new
    // maximum, marked as programmatic so that it does not reset followNewest_.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (followNewest_ && bar->value() != maximum)
            ScrollProgrammatically([bar, maximum] { bar->setValue(maximum); });
    });

    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(kRefreshMs);
    connect(refreshTimer_, &QTimer::timeout, this, [this] {
        // Every fourth tick calls Refresh, which also shows the counters. The other ticks update
        // only the counters.
        if (++ticks_ % kTicksPerTableRefresh == 0)
            Refresh();
        else
            ShowCounters();
    });
    connect(CheckBoxKeepCounters, &QCheckBox::toggled, this, [this](bool keep) { monitor_.setKeepCounters(keep); });
    // The counters are shown again at once, not at the next tick.
    connect(ButtonResetCounters, &QPushButton::clicked, this, [this] {
        monitor_.resetStatistics();
        ShowCounters();
    });
    connect(ButtonPause, &QPushButton::toggled, this, [this](bool paused) {
        // ShowCounters runs here so that "(paused)" appears or goes at once.
        model_->setPaused(paused);
        ShowCounters();
    });
    connect(CheckBoxFaultsOnly, &QCheckBox::toggled, model_, &FrameLogModel::setFaultsOnly);
    connect(CheckBoxWritesOnly, &QCheckBox::toggled, model_, &FrameLogModel::setWritesOnly);
    connect(EditSearch, &QLineEdit::textChanged, model_, &FrameLogModel::setSearchText);
    connect(ButtonSave, &QPushButton::clicked, this, &TCommMonitorForm::ButtonSaveClick);
    connect(ButtonClear, &QPushButton::clicked, this, &TCommMonitorForm::ButtonClearClick);

    // Cleared language so that the first call applies.
    language_ = 2;
    // language_ holds 2 just before, which no normalized language equals, so this first call sets
    // every text.
    ChangeLanguage(1);
}

void TCommMonitorForm::ChangeLanguage(quint8 language)
{
    // Any code other than 0 becomes 1: 5 is shown as 1.
    language = language == 0 ? 0 : 1;
    if (language == language_)
        return;
    language_ = language;
    // With updates off, the many text changes below repaint once when they are turned back on.
    setUpdatesEnabled(false);
    setWindowTitle(InLanguage(language, "通信", "Communication"));
    groupCounters_->setTitle(InLanguage(language, "统计", "Counters"));
    groupFrames_->setTitle(InLanguage(language, "帧记录（最新 100000 帧）", "Frames (newest 100 000)"));
    for (int i = 0; i < counterCaptions_.size(); ++i)
        counterCaptions_[i]->setText(InLanguage(language, kCounterCaptions[i].chinese, kCounterCaptions[i].english)
                                     + QLatin1Char(':'));
    CheckBoxKeepCounters->setText(InLanguage(language, "新连接时保留计数", "Keep counters on a new connection"));
    ButtonResetCounters->setText(InLanguage(language, "计数清零", "Reset Counters"));
    ButtonPause->setText(InLanguage(language, "暂停", "Pause"));
    CheckBoxFaultsOnly->setText(InLanguage(language, "仅显示故障", "Faults only"));
    CheckBoxWritesOnly->setText(InLanguage(language, "仅显示写入", "Writes only"));
    EditSearch->setPlaceholderText(InLanguage(language, "搜索", "Search"));
    EditSearch->setAccessibleName(InLanguage(language, "搜索", "Search"));
    ButtonSave->setText(InLanguage(language, "保存...", "Save..."));
    ButtonClear->setText(InLanguage(language, "清除", "Clear"));
    TableFrames->setAccessibleName(InLanguage(language, "帧记录", "Frames"));
    // 88888.88 in every place sizes the round-trip label for its longest expected text in this
    // language.
    const QString wide = QStringLiteral("88888.88");
    FixWidthFor(LabelRoundTrip, RoundTripText(wide, wide, wide, wide, language));
    // The full capacity together with the "paused" suffix gives the longest frame-count text.
    FixWidthFor(LabelFrameCount, FrameCountText(FrameLog::kDefaultCapacity, true, language));
    model_->setLanguage(language);
    ShowCounters();
    setUpdatesEnabled(true);
}

void TCommMonitorForm::ShowCounters()
{
    const LinkStatistics& s = monitor_.statistics();
    const auto number = [](qint64 value) { return QString::number(value); };
    LabelRequests->setText(number(s.requests));
    LabelReplies->setText(number(s.replies));
    LabelTimeouts->setText(number(s.timeouts));
    LabelCrcErrors->setText(number(s.crcErrors));
    LabelForeign->setText(number(s.foreign));
    LabelLateReplies->setText(number(s.lateReplies));
    // When there are counts by code, the total is shown with them; otherwise only the total.
    const QString byCode = s.exceptionsByCodeText();
    LabelExceptions->setText(byCode.isEmpty() ? number(s.exceptions)
                                              : InLanguage(language_, "%1（代码 %2）", "%1 (by code %2)")
                                                    .arg(number(s.exceptions), byCode));
    LabelRetries->setText(number(s.retries));
    LabelReconnects->setText(number(s.reconnects));
    LabelBytesTx->setText(number(s.bytesTx));
    LabelBytesRx->setText(number(s.bytesRx));
    LabelRoundTrip->setText(RoundTripText(s, language_));
    // The count is the model's row count, so it follows the filters and the pause.
    LabelFrameCount->setText(FrameCountText(model_->rowCount(), model_->paused(), language_));
}

void TCommMonitorForm::Refresh()
{
    // Following the newest rows, the range's growth keeps the view at the end (see the
    // constructor). Else the row on top stays on top while the ring lets older rows go.
    const int topRow = followNewest_ ? -1 : TableFrames->rowAt(0);
    // The top row is remembered by its sequence number, because its row index shifts when the ring
    // drops older frames.
    const quint64 topSeq = topRow >= 0 ? model_->sequenceAt(topRow) : 0;
    model_->refresh();
    if (followNewest_) {
        ScrollProgrammatically([this] { TableFrames->scrollToBottom(); });
    } else if (topRow >= 0 && model_->rowCount() > 0) {
        // rowAtOrAfter finds that frame again, or the next one if it has been dropped. The result
        // is clamped to the last row.
        const int row = std::min(model_->rowAtOrAfter(topSeq), model_->rowCount() - 1);
        // The view is scrolled only when the frame has moved to another row, which spares a scroll
        // on most refreshes.
        if (row != topRow)
            ScrollProgrammatically(
                [&] { TableFrames->scrollTo(model_->index(row, 0), QAbstractItemView::PositionAtTop); });
    }
    ShowCounters();
}

bool TCommMonitorForm::SaveFrames(const QString& path)
{
    QString error;
    // The format is chosen from the path's ending.
    if (SaveFrameLog(*model_, path, ExportFormatForPath(path), &error))
        return true;
    // A failure shows the path and the exporter's error text, and returns false.
    ShowMessage(MessageKind::Error,
                InLanguage(language_, "无法保存帧记录到 %1：%2", "The frames could not be saved to %1: %2").arg(path, error));
    return false;
}

void TCommMonitorForm::ButtonSaveClick()
{
    const QString csv = InLanguage(language_, "CSV 文件 (*.csv)", "CSV files (*.csv)");
    const QString text = InLanguage(language_, "文本文件 (*.txt)", "Text files (*.txt)");
    QString chosen;
    QString path = QFileDialog::getSaveFileName(this, InLanguage(language_, "保存帧记录", "Save Frames"),
                                                QStringLiteral("frames.csv"), csv + QStringLiteral(";;") + text,
                                                &chosen);
    if (path.isEmpty())
        return;
    // A name typed without an ending gets the one of the chosen kind.
    if (QFileInfo(path).suffix().isEmpty())
        path += chosen == text ? QStringLiteral(".txt") : QStringLiteral(".csv");
    // The result is not needed here, because SaveFrames reports a failure itself.
    SaveFrames(path);
}

void TCommMonitorForm::ButtonClearClick()
{
    // The model is refreshed right after the clear, so the table and the frame count empty at
    // once, without waiting for a tick.
    monitor_.clearFrames();
    model_->refresh();
    ShowCounters();
}

void TCommMonitorForm::ScrollProgrammatically(const std::function<void()>& scroll)
{
    // The previous flag is restored, not simply cleared, so a nested call does not end the outer
    // call's protection early.
    const bool was = scrolling_;
    scrolling_ = true;
    scroll();
    scrolling_ = was;
}

void TCommMonitorForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Refreshing on show brings the table up to date at once, rather than after the first second
    // of ticks.
    Refresh();
    refreshTimer_->start();
}

void TCommMonitorForm::hideEvent(QHideEvent* event)
{
    // The timer runs only while the window is visible, so a hidden window costs no refreshes.
    refreshTimer_->stop();
    QWidget::hideEvent(event);
}
