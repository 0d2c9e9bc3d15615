#pragma once
// The I-V curve panel: the captured (voltage, current) points of the last CV scan,
// sorted by voltage, with Refresh, Print and Close.

#include <QWidget>

class IVCurvePlot;
class QLabel;
class QPrinter;
class QPushButton;

class IVCurvePanel : public QWidget {
    Q_OBJECT
public:
    // `frame` is the panel of the main window that holds this one (PanelVoltageScanIV):
    // the one whose visibility counts.
    explicit IVCurvePanel(QWidget* frame);

    // Shows the panel when hidden and hides it when shown, then refreshes.
    void ButtonVoltageScanIVCurveClick();
    // Sorts the captured points by voltage and draws them (nothing while hidden).
    void ButtonVoltageScanIVRefreshClick();
    // Asks for a printer (or a PDF file) and prints the plot.
    void ButtonVoltageScanIVPrintClick();
    void ButtonVoltageScanIVCloseClick();
    bool IsShown() const;
    void ChangeLanguage(quint8 language);

    QLabel* LabelVoltageScanIV = nullptr;
    QPushButton* ButtonVoltageScanIVRefresh = nullptr;
    QPushButton* ButtonVoltageScanIVPrint = nullptr;
    QPushButton* ButtonVoltageScanIVClose = nullptr;
    IVCurvePlot* iPlotVoltageScanIV = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QWidget* frame_;
};
