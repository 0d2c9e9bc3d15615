#pragma once
// Random and mutated lines for the remote port, and a client that sends them with a
// blocking socket from a thread of its own: after every line it asks a marker query and
// reads up to its answer, so a line that left the server stuck shows as a time-out. The
// server may end a client for what it sent (binary bytes, an endless line, an HTTP
// request): the client then connects again and goes on. Used by the remote tests (a short
// run) and by bench_shell_remote_roundtrip (a long one).
#include <QByteArray>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QStringList>
#include <QTcpSocket>

namespace scpifuzz {

inline const QStringList& ValidLines()
{
    static const QStringList lines{
        "CURR 1.5",  "SOUR:CURR:LEV:IMM 0.2", "VOLT 12",      "RES 10",     "POW 20",       "FUNC CURR",
        "INP OFF",   "INP:SHOR OFF",          "*RST",         "*CLS",       "*ESE 32",      "*SRE 16",
        "*OPC",      "*WAI",                  "SYST:REM",     "SYST:LOC",   "CURR MAX",     "VOLT 500mV",
        "*IDN?",     "*OPC?",                 "*ESR?",        "*STB?",      "SYST:ERR?",    "SYST:ERR:COUN?",
        "MEAS:VOLT?", "MEAS:ALL?",            "FETC:CURR?",   "CURR?",      "FUNC?",        "INP?",
        "PROG:STAT?", "TEST:RES?",            "STAT:QUES?",   "SYST:VERS?", "CURR? MAX",    "TEST:LOAD 'none'",
    };
    return lines;
}

inline QByteArray RandomText(QRandomGenerator& random, int length, const QByteArray& alphabet)
{
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text += alphabet[random.bounded(int(alphabet.size()))];
    return text;
}

// One line with its end: mostly mutated commands, some valid ones, random text, and now
// and then bytes that end the client.
inline QByteArray Line(QRandomGenerator& random)
{
    static const QByteArray printable = [] {
        QByteArray all;
        for (char c = 0x20; c < 0x7F; ++c)
            all += c;
        return all;
    }();
    static const QByteArray grammar = "*:;?,\"' ()#.-+eE0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    const QStringList& valid = ValidLines();
    QByteArray line = valid[random.bounded(int(valid.size()))].toUtf8();
    const int kind = random.bounded(1000);
    if (kind < 80) {
        // as it is
    } else if (kind < 400) {   // a few characters replaced, removed or doubled
        for (int n = random.bounded(1, 4); n > 0 && !line.isEmpty(); --n) {
            const int at = random.bounded(int(line.size()));
            switch (random.bounded(3)) {
            case 0: line[at] = grammar[random.bounded(int(grammar.size()))]; break;
            case 1: line.remove(at, 1); break;
            default: line.insert(at, line[at]);
            }
        }
    } else if (kind < 550) {   // a parameter of any shape
        static const QList<QByteArray> values{"1e999", "-3", "99999", "5 parsecs", "12V", "abc", "--1", "1.2.3", "0x20",
                                              "MAXI", "'x", "\"\"\"", "1,2,3", "nan", "inf", "", "#H1F", "ON,OFF"};
        line = line.split(' ').first() + ' ' + values[random.bounded(int(values.size()))];
    } else if (kind < 750) {   // several commands in one message, some mutated
        for (int n = random.bounded(1, 5); n > 0; --n) {
            QByteArray next = valid[random.bounded(int(valid.size()))].toUtf8();
            if (random.bounded(3) == 0)
                next = RandomText(random, random.bounded(1, 12), grammar);
            line += (random.bounded(4) == 0 ? ";:" : ";") + next;
        }
    } else if (kind < 900) {   // printable text
        line = RandomText(random, random.bounded(0, 200), printable);
    } else if (kind < 960) {   // blanks, CR and empty messages
        static const QList<QByteArray> blanks{"", " ", "\t", "\r", ";", ";;", " ; ", "\t*IDN?\t"};
        line = blanks[random.bounded(int(blanks.size()))];
    } else if (kind < 975) {   // text in other scripts
        line = QStringLiteral("CURR 1;电流 2;Ωmega?").toUtf8();
    } else if (kind < 990) {   // bytes of any value: binary or not UTF-8 text ends the client
        for (int n = random.bounded(1, 40); n > 0; --n) {
            const char byte = char(random.bounded(256));
            if (byte != '\n')
                line += byte;
        }
    } else if (kind < 996) {   // an HTTP request ends the client
        line = "POST /scpi HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nINP ON";
    } else {   // a line longer than the limit ends the client
        line = "CURR 1;" + QByteArray(70 * 1024, 'A');
    }
    return line + '\n';
}

struct Figures {
    int lines = 0;
    int reconnects = 0;
    int timeouts = 0;
    QString problem;   // what went wrong, for the report
};

// Sends `lines` lines to the server at `port` (blocking: call it from a thread of its own).
inline Figures RunClient(quint16 port, int lines, quint32 seed, int timeoutMs = 10000)
{
    Figures figures;
    QRandomGenerator random(seed);
    auto socket = std::make_unique<QTcpSocket>();
    const auto connectAgain = [&] {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        if (!socket->waitForConnected(timeoutMs))
            return false;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    };
    if (!connectAgain()) {
        figures.problem = QStringLiteral("could not connect");
        return figures;
    }
    for (int i = 0; i < lines; ++i) {
        const int tag = random.bounded(256);
        const QByteArray marker = QByteArray::number(tag) + ";Taurex,";
        socket->write(Line(random) + "*ESE " + QByteArray::number(tag) + ";*ESE?;*IDN?\n");
        ++figures.lines;
        bool found = false;
        while (!found) {
            while (!socket->canReadLine() && socket->state() == QAbstractSocket::ConnectedState)
                if (!socket->waitForReadyRead(timeoutMs))
                    break;
            if (socket->canReadLine()) {
                found = socket->readLine().startsWith(marker);
                continue;
            }
            if (socket->state() == QAbstractSocket::ConnectedState) {
                ++figures.timeouts;
                figures.problem = QStringLiteral("no answer after line %1").arg(i);
                return figures;
            }
            // Ended for what it sent: a new connection goes on.
            ++figures.reconnects;
            if (!connectAgain()) {
                figures.problem = QStringLiteral("could not connect again after line %1").arg(i);
                return figures;
            }
            break;
        }
    }
    return figures;
}

} // namespace scpifuzz
