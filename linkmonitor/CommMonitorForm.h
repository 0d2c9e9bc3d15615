#pragma once
// The "Communication" window: the line's counters, refreshed a few times a second, and
// the frame log with pause, filters (faults only, writes only, a search text), saving as
// CSV or text, and clearing. Created once and kept; closing only hides it. While hidden
// it does no work at all: the link counts and logs on its own.

#include <QWidget>
#include <functional>

class FrameLogModel;
class LinkMonitor;
class LinkStatistics;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

class TCommMonitorForm : public QWidget {
    Q_OBJECT
public:
    explicit TCommMonitorForm(LinkMonitor& monitor, QWidget* parent = nullptr);

    void ChangeLanguage(quint8 language);
    // Takes in the counters and the new frames now (the window's timer does this).
    void Refresh();
    // Saves the rows shown; the format follows the file's ending (".txt" text, else CSV).
    // A failure is shown in an error box and returns false.
    bool SaveFrames(const QString& path);
    FrameLogModel& Frames() { return *model_; }

    QLabel* LabelRequests = nullptr;
    QLabel* LabelReplies = nullptr;
    QLabel* LabelTimeouts = nullptr;
    QLabel* LabelCrcErrors = nullptr;
    QLabel* LabelForeign = nullptr;
    QLabel* LabelExceptions = nullptr;
    QLabel* LabelRetries = nullptr;
    QLabel* LabelLateReplies = nullptr;
    QLabel* LabelReconnects = nullptr;
    QLabel* LabelBytesTx = nullptr;
    QLabel* LabelBytesRx = nullptr;
    QLabel* LabelRoundTrip = nullptr;
    QCheckBox* CheckBoxKeepCounters = nullptr;
    QPushButton* ButtonResetCounters = nullptr;
    QPushButton* ButtonPause = nullptr;
    QCheckBox* CheckBoxFaultsOnly = nullptr;
    QCheckBox* CheckBoxWritesOnly = nullptr;
    QLineEdit* EditSearch = nullptr;
    QPushButton* ButtonSave = nullptr;
    QPushButton* ButtonClear = nullptr;
    QLabel* LabelFrameCount = nullptr;
    QTableView* TableFrames = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void ButtonSaveClick();
    void ButtonClearClick();
    void ShowCounters();
    // Moves the view without counting it as the operator's scrolling.
    void ScrollProgrammatically(const std::function<void()>& scroll);

    LinkMonitor& monitor_;
    FrameLogModel* model_ = nullptr;
    QTimer* refreshTimer_ = nullptr;
    int ticks_ = 0;
    bool followNewest_ = true;   // the view keeps the newest row in sight
    bool scrolling_ = false;     // the window itself moves the view
    quint8 language_ = 1;
    QGroupBox* groupCounters_ = nullptr;
    QGroupBox* groupFrames_ = nullptr;
    // Caption labels of the counters, in the order of the value labels.
    QList<QLabel*> counterCaptions_;
};

// The status bar's tooltip: the main counters in a few lines, in the given language.
QString CommStatusToolTip(const LinkStatistics& statistics, quint8 language);
