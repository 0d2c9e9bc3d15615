#pragma once
// The battery (and capacitor) discharge window: end conditions, timed save, the discharge
// step table, the capacitor measurement, the battery plot with its tool strip and the
// readout strip. The run itself is BatteryRunEngine; this window binds its controls to
// the parameter record and shows what the run reports.

#include "app/FeatureParaStru.h"
#include "battery/BatteryRunEngine.h"

#include <QDialog>
#include <memory>

class BatteryClock;
class BatteryPlot;
class BatteryRowLog;
class BatteryStepModel;
class BatteryWindowHost;
class LoadLink;
class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QSpinBox;
class QTableView;

class TBatteryTestForm : public QDialog, private BatteryRunHost {
    Q_OBJECT
public:
    // The clock and the row log are the system's and the result store's unless given.
    TBatteryTestForm(LoadLink& link, BatteryWindowHost& host, QWidget* parent = nullptr,
                     BatteryClock* clock = nullptr, BatteryRowLog* log = nullptr);
    ~TBatteryTestForm() override;

    BatteryRunEngine& Engine() { return *engine_; }
    BatteryStepModel& Steps() { return *steps_; }
    BatteryPlot* Plot() const { return iPlotBattery; }
    const BatteryTestParaStru& Para() const { return para_; }

    void ReadBatteryTestPara();
    void WriteBatteryTestPara() override;
    void ChangeLanguage(quint8 language);

    // Handlers under their names.
    void ButtonStartClick() { engine_->ButtonStartClick(); }
    void ButtonStopClick() { engine_->ButtonStopClick(); }
    void ButtonReportClick();
    void ButtonCancelClick() { close(); }
    void CheckRadioBoxSafeVoltageClick();
    void CheckRadioBoxSaveTimeClick();
    void CheckRadioBoxCapacitorClick();
    void EditTestDBNameExit();
    void PopupMenuBatteryTestAddClick();
    void PopupMenuBatteryTestInsertClick();
    void PopupMenuBatteryTestDeleteClick();
    void PopupMenuBatteryTestDeleteAllClick();
    // The step now selected in the table (1..n).
    int SelectedStep() const;

    // Closing as part of the program's shutdown: a run ends with the load's input off.
    void CloseForShutdown();

    // Controls (public: the main window's tests and the screenshots reach them).
    BatteryPlot* iPlotBattery = nullptr;
    QCheckBox* CheckRadioBoxSafeVoltage = nullptr;
    QDoubleSpinBox* iAnalogSetSafeVoltage = nullptr;
    QCheckBox* CheckRadioBoxRunTime = nullptr;
    QSpinBox* iIntegerSetRunTimeH = nullptr;
    QSpinBox* iIntegerSetRunTimeM = nullptr;
    QSpinBox* iIntegerSetRunTimeS = nullptr;
    QCheckBox* CheckRadioBoxRunCapacity = nullptr;
    QDoubleSpinBox* iAnalogSetRunCapacity = nullptr;
    QCheckBox* CheckRadioBoxSaveTime = nullptr;
    QCheckBox* CheckRadioBoxSaveStartVoltage = nullptr;
    QDoubleSpinBox* iAnalogSaveTime = nullptr;
    QLineEdit* EditTestDBName = nullptr;
    QTableView* AdvStringGridTest = nullptr;
    QCheckBox* CheckRadioBoxTestRepeat = nullptr;
    QCheckBox* CheckRadioBoxCapacitor = nullptr;
    QDoubleSpinBox* iAnalogCapVoltageStart = nullptr;
    QDoubleSpinBox* iAnalogCapVoltageStop = nullptr;
    QDoubleSpinBox* iAnalogCapTime = nullptr;
    QDoubleSpinBox* iAnalogCapacity = nullptr;
    QPushButton* ButtonStart = nullptr;
    QPushButton* ButtonStop = nullptr;
    QPushButton* ButtonReport = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QLabel* LabelMonitorVoltage = nullptr;
    QLabel* LabelMonitorCurrent = nullptr;
    QLabel* LabelMonitorCapacity = nullptr;
    QLabel* LabelMonitorStartVoltage = nullptr;
    QLabel* LabelMonitorRunTime = nullptr;
    QLabel* LabelRowsNotWritten = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void FormCloseQuery();
    void BuildWindow();
    QFrame* BuildEndConditionGroup();
    QFrame* BuildSaveGroup();
    QFrame* BuildStepGroup();
    QFrame* BuildCapacitorGroup();
    QFrame* BuildReadoutStrip();
    void BindEngine();
    void Retranslate();
    void SetRunControls(bool running);
    void ShowRowsNotWritten(int count);

    // BatteryRunHost
    double CapVoltageStart() const override;
    double CapVoltageStop() const override;
    void SelectStepRow(int step) override;
    void ResendConsoleSetValue() override;

    LoadLink& link_;
    BatteryWindowHost& host_;
    std::unique_ptr<BatteryClock> ownClock_;
    std::unique_ptr<BatteryRowLog> ownLog_;
    BatteryTestParaStru para_;
    BatteryStepModel* steps_ = nullptr;
    BatteryRunEngine* engine_ = nullptr;
    bool closing_ = false;
    bool shutdown_ = false;

    QFrame* PanelBatteryTestSetMain = nullptr;
    QFrame* PanelBatteryTestSaveMain = nullptr;
    QFrame* PanelBatteryTestListMain = nullptr;
    QFrame* PanelCapacitorMain = nullptr;
    QFrame* PanelMonitorDataMain = nullptr;
    QLabel* LabelSetMain = nullptr;
    QLabel* LabelSaveMain = nullptr;
    QLabel* LabelListMain = nullptr;
    QLabel* LabelCapacitorMain = nullptr;
    QLabel* LabelBatteryTestSaveTime = nullptr;
    QLabel* LabelBatteryTestDBName = nullptr;
    QLabel* LabelCap[5] = {};
    QLabel* LabelMonitorTitle[5] = {};
    QMenu* PopupMenuBatteryTest = nullptr;
    QAction* PopupMenuBatteryTestAdd = nullptr;
    QAction* PopupMenuBatteryTestInsert = nullptr;
    QAction* PopupMenuBatteryTestDelete = nullptr;
    QAction* PopupMenuBatteryTestDeleteAll = nullptr;
};
