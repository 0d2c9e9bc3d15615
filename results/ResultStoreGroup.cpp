/*
 * Builds the result-store group of the settings dialog and moves settings between its fields and
 * ResultStoreSettings. Load fills the fields and keeps the loaded value, and Settings reads the
 * fields back over that value. Validate and FirstInvalidField judge the result, and Store writes
 * it to the ini file before making it active. TestConnection runs the server check on a throwaway
 * QThread and reports on the GUI thread through connectionTested.
 */
#include "results/ResultStoreGroup.h"

#include "results/ResultServer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <memory>

namespace {
// Language 0 gives the Chinese text; any other value gives the English one.
QString Pick(quint8 language, const char* chinese, const char* english)
{
    return language == 0 ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}
} // namespace

ResultStoreGroup::ResultStoreGroup(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("GroupResultStore"));
    setFrameShape(QFrame::StyledPanel);
    // Each widget gets this frame as parent, so Qt deletes it with the frame.
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(160);
        return e;
    };
    LabelResultStoreTitle = label("LabelResultStoreTitle");
    QFont bold = LabelResultStoreTitle->font();
    bold.setBold(true);
    LabelResultStoreTitle->setFont(bold);
    RadioResultStoreFiles = new QRadioButton(this);
    RadioResultStoreFiles->setObjectName(QStringLiteral("RadioResultStoreFiles"));
    RadioResultStoreServer = new QRadioButton(this);
    RadioResultStoreServer->setObjectName(QStringLiteral("RadioResultStoreServer"));
    LabelResultHost = label("LabelResultHost");
    EditResultHost = edit("EditResultHost");
    LabelResultPort = label("LabelResultPort");
    SpinResultPort = new QSpinBox(this);
    SpinResultPort->setObjectName(QStringLiteral("SpinResultPort"));
    // The range matches the port check in ResultStoreSettingsProblem, so the spin box can never
    // hold a port that check refuses.
    SpinResultPort->setRange(1, 65535);
    SpinResultPort->setValue(5432);
    LabelResultDatabase = label("LabelResultDatabase");
    EditResultDatabase = edit("EditResultDatabase");
    LabelResultUser = label("LabelResultUser");
    EditResultUser = edit("EditResultUser");
    LabelResultStation = label("LabelResultStation");
    EditResultStation = edit("EditResultStation");
    LabelResultPassword = label("LabelResultPassword");
    LabelResultPassword->setWordWrap(true);
    ButtonResultTestConnection = new QPushButton(this);
    ButtonResultTestConnection->setObjectName(QStringLiteral("ButtonResultTestConnection"));
    ButtonResultTestConnection->setAutoDefault(false);
    LabelResultTestConnection = label("LabelResultTestConnection");
    LabelResultTestConnection->setWordWrap(true);
    LabelResultTestConnection->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Each label becomes its field's buddy, so the label's keyboard shortcut moves focus into the
    // field.
    for (auto [l, w] : {std::pair<QLabel*, QWidget*>{LabelResultHost, EditResultHost}, {LabelResultPort, SpinResultPort},
                        {LabelResultDatabase, EditResultDatabase}, {LabelResultUser, EditResultUser},
                        {LabelResultStation, EditResultStation}})
        l->setBuddy(w);

    auto* grid = new QGridLayout(this);
    grid->addWidget(LabelResultStoreTitle, 0, 0, 1, 4);
    auto* choice = new QHBoxLayout;
    choice->addWidget(RadioResultStoreFiles);
    choice->addWidget(RadioResultStoreServer);
    choice->addStretch(1);
    grid->addLayout(choice, 1, 0, 1, 4);
    grid->addWidget(LabelResultHost, 2, 0);
    grid->addWidget(EditResultHost, 2, 1);
    grid->addWidget(LabelResultPort, 2, 2);
    grid->addWidget(SpinResultPort, 2, 3);
    grid->addWidget(LabelResultDatabase, 3, 0);
    grid->addWidget(EditResultDatabase, 3, 1);
    grid->addWidget(LabelResultUser, 3, 2);
    grid->addWidget(EditResultUser, 3, 3);
    grid->addWidget(LabelResultStation, 4, 0);
    grid->addWidget(EditResultStation, 4, 1);
    grid->addWidget(LabelResultPassword, 5, 0, 1, 4);
    grid->addWidget(ButtonResultTestConnection, 6, 0, 1, 1);
    grid->addWidget(LabelResultTestConnection, 6, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    connect(RadioResultStoreFiles, &QRadioButton::toggled, this, &ResultStoreGroup::UpdateEnabling);
    connect(RadioResultStoreServer, &QRadioButton::toggled, this, &ResultStoreGroup::UpdateEnabling);
    connect(ButtonResultTestConnection, &QPushButton::clicked, this, &ResultStoreGroup::TestConnection);
    // These run last because Load and ChangeLanguage touch every widget. They show the defaults
    // (files, English) until the dialog calls Load with the real settings.
    Load(ResultStoreSettings{});
    ChangeLanguage(1);
}

void ResultStoreGroup::Load(const ResultStoreSettings& s)
{
    // Kept so that Settings() returns the keys that have no field, SslMode and SslRootCert,
    // unchanged.
    loaded_ = s;
    RadioResultStoreServer->setChecked(s.UsesServer());
    RadioResultStoreFiles->setChecked(!s.UsesServer());
    EditResultHost->setText(s.Host);
    SpinResultPort->setValue(s.Port);
    EditResultDatabase->setText(s.Database);
    EditResultUser->setText(s.User);
    // An empty station shows DefaultStationName, so storing without editing saves the host name
    // rather than nothing.
    EditResultStation->setText(s.Station.isEmpty() ? DefaultStationName() : s.Station);
    LabelResultTestConnection->clear();
    UpdateEnabling();
}

ResultStoreSettings ResultStoreGroup::Settings() const
{
    // Starts from loaded_ and overwrites only the shown fields, trimmed. An emptied station stays
    // empty here.
    ResultStoreSettings s = loaded_;
    s.Backend = RadioResultStoreServer->isChecked() ? ResultBackend::PostgreSql : ResultBackend::Files;
    s.Host = EditResultHost->text().trimmed();
    s.Port = SpinResultPort->value();
    s.Database = EditResultDatabase->text().trimmed();
    s.User = EditResultUser->text().trimmed();
    s.Station = EditResultStation->text().trimmed();
    return s;
}

QString ResultStoreGroup::Validate(quint8 language) const
{
    return ResultStoreSettingsProblem(Settings(), language);
}

bool ResultStoreGroup::Store(const QString& iniPath)
{
    ResultStoreSettings s = Settings();
    // With the file back end Validate accepts an empty station, so the host name is filled in
    // here.
    if (s.Station.isEmpty())
        s.Station = DefaultStationName();
    // The active choice changes only after the file accepted the section, so writers never use
    // settings that were not saved.
    if (!WriteResultStoreSettings(iniPath, s))
        return false;
    SetActiveResultStoreSettings(s);
    return true;
}

QWidget* ResultStoreGroup::FirstInvalidField() const
{
    const ResultStoreSettings s = Settings();
    // The order follows ResultStoreSettingsProblem, so the field returned is the one the shown
    // message names. The port is skipped because the spin box keeps it in range.
    if (!s.UsesServer())
        return nullptr;
    if (s.Host.isEmpty())
        return EditResultHost;
    if (s.Database.isEmpty())
        return EditResultDatabase;
    if (s.User.isEmpty())
        return EditResultUser;
    // Whatever problem remains after host, database and user is mapped to the station field. The
    // language only matters for the emptiness test.
    if (!ResultStoreSettingsProblem(s, 1).isEmpty())
        return EditResultStation;
    return nullptr;
}

void ResultStoreGroup::UpdateEnabling()
{
    const bool server = RadioResultStoreServer->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{LabelResultHost, EditResultHost, LabelResultPort, SpinResultPort,
                                                      LabelResultDatabase, EditResultDatabase, LabelResultUser, EditResultUser,
                                                      LabelResultStation, EditResultStation, LabelResultPassword})
        w->setEnabled(server);
    // The button also stays disabled while a test runs, so a second worker cannot start before the
    // first answers.
    ButtonResultTestConnection->setEnabled(server && !testing_);
}

void ResultStoreGroup::ChangeLanguage(quint8 language)
{
    language_ = language == 0 ? 0 : 1;
    LabelResultStoreTitle->setText(Pick(language_, "结果存储", "Result store"));
    RadioResultStoreFiles->setText(Pick(language_, "本机文件（默认）", "Local files (default)"));
    RadioResultStoreServer->setText(Pick(language_, "PostgreSQL 服务器", "PostgreSQL server"));
    LabelResultHost->setText(Pick(language_, "主机", "Host"));
    LabelResultPort->setText(Pick(language_, "端口", "Port"));
    LabelResultDatabase->setText(Pick(language_, "数据库", "Database"));
    LabelResultUser->setText(Pick(language_, "用户", "User"));
    LabelResultStation->setText(Pick(language_, "工位名称", "Station"));
    LabelResultPassword->setText(Pick(language_, "密码取自 ~/.pgpass、PGPASSFILE 或 PGPASSWORD，不保存在 syscfg.ini 中。",
                                      "The password comes from ~/.pgpass, PGPASSFILE or PGPASSWORD; it is never stored in syscfg.ini."));
    ButtonResultTestConnection->setText(Pick(language_, "测试连接", "Test connection"));
    for (auto [l, w] : {std::pair<QLabel*, QWidget*>{LabelResultHost, EditResultHost}, {LabelResultPort, SpinResultPort},
                        {LabelResultDatabase, EditResultDatabase}, {LabelResultUser, EditResultUser},
                        {LabelResultStation, EditResultStation}})
        w->setAccessibleName(l->text());
    EditResultStation->setPlaceholderText(DefaultStationName());
}

QString ResultStoreGroup::TestAnswer() const
{
    return LabelResultTestConnection->text();
}

void ResultStoreGroup::TestConnection()
{
    if (testing_)
        return;
    // Invalid settings are reported at once, without a thread, and still emit
    // connectionTested(false) so a waiting caller gets an answer.
    const QString problem = Validate(language_);
    if (!problem.isEmpty()) {
        LabelResultTestConnection->setText(problem);
        emit connectionTested(false);
        return;
    }
    testing_ = true;
    UpdateEnabling();
    LabelResultTestConnection->setText(Pick(language_, "正在连接……", "Connecting…"));
    // The window stays responsive while the server answers (or the connection times out).
    auto answer = std::make_shared<ConnectionCheck>();
    // Settings and language are copied before the thread starts, so the worker never touches a
    // widget, and widgets belong to the GUI thread.
    const ResultStoreSettings settings = Settings();
    const quint8 language = language_;
    // The shared_ptr keeps the answer alive for both the worker and the finished handler.
    QThread* worker = QThread::create([answer, settings, language] { *answer = TestResultServerConnection(settings, language); });
    // finished comes from the worker thread, so with this as context the handler runs queued on
    // the GUI thread, and it is dropped if the group is destroyed first.
    connect(worker, &QThread::finished, this, [this, answer] {
        testing_ = false;
        LabelResultTestConnection->setText(answer->Message);
        UpdateEnabling();
        emit connectionTested(answer->Ok);
    });
    // The QThread object deletes itself once its run ends, since nothing else keeps the pointer.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}
