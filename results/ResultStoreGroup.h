#pragma once
// The "Result store" group of the settings dialog: local files (the default) or a
// PostgreSQL server (host, port, database, user), the station name, and "Test
// connection", which tries the server on a worker thread and answers in a sentence. The
// password has no field: it comes from the PostgreSQL password file or PGPASSWORD and is
// never written into syscfg.ini.

#include "results/ResultStoreSettings.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class ResultStoreGroup : public QFrame {
    Q_OBJECT
public:
    explicit ResultStoreGroup(QWidget* parent = nullptr);

    // Shows the settings (an empty station shows the host name).
    void Load(const ResultStoreSettings& settings);
    // What the fields say now.
    ResultStoreSettings Settings() const;
    // Empty when the fields can be stored; otherwise what to fix, in the language.
    QString Validate(quint8 language) const;
    // Writes the section into the parameter file and makes it the active choice; false
    // when the file refused.
    bool Store(const QString& iniPath);
    // The field to fix when Validate() refused (null when none).
    QWidget* FirstInvalidField() const;
    void ChangeLanguage(quint8 language);

    // Tries the server with the fields' settings; the answer appears beside the button.
    void TestConnection();
    bool Testing() const { return testing_; }
    QString TestAnswer() const;

signals:
    void connectionTested(bool ok);

private:
    void UpdateEnabling();

    quint8 language_ = 1;
    bool testing_ = false;
    // The settings as loaded: the keys the group shows no field for (SslMode, SslRootCert)
    // are stored again as they were.
    ResultStoreSettings loaded_;
    QLabel* LabelResultStoreTitle = nullptr;
    QRadioButton* RadioResultStoreFiles = nullptr;
    QRadioButton* RadioResultStoreServer = nullptr;
    QLabel* LabelResultHost = nullptr;
    QLineEdit* EditResultHost = nullptr;
    QLabel* LabelResultPort = nullptr;
    QSpinBox* SpinResultPort = nullptr;
    QLabel* LabelResultDatabase = nullptr;
    QLineEdit* EditResultDatabase = nullptr;
    QLabel* LabelResultUser = nullptr;
    QLineEdit* EditResultUser = nullptr;
    QLabel* LabelResultStation = nullptr;
    QLineEdit* EditResultStation = nullptr;
    QLabel* LabelResultPassword = nullptr;
    QPushButton* ButtonResultTestConnection = nullptr;
    QLabel* LabelResultTestConnection = nullptr;
};
