#include "link/PortFaults.h"

#include "link/LinkTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

// Fatal when an open port reports that its device vanished or stopped working (USB
// adapter pulled out, pseudo-terminal closed by its owner: reads and writes then fail
// for ever and the port's notifier would fire without end); a closed port's open failure
// is the start-up's business, and parity errors, modem-line operations a pseudo-terminal
// refuses, or time-outs leave the device usable.
bool IsPortErrorFatal(QSerialPort::SerialPortError error, bool portOpen)
{
    if (!portOpen)
        return false;
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        return true;
    default:
        return false;
    }
}

QString PortHolderText(const QString& devicePath, quint8 language)
{
    const QString device = QFileInfo(devicePath).canonicalFilePath();
    if (device.isEmpty())
        return {};
    // The processes that have the device open (those of other users cannot be looked into).
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        bool number = false;
        pid.toLongLong(&number);
        if (!number)
            continue;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (QFile::symLinkTarget(fds.filePath(fd)) != device)
                continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll()).trimmed() : QString();
            return InLanguage(language, "端口正被 %1（进程 %2）占用", "the port is in use by %1 (process %2)").arg(name, pid);
        }
    }
    if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0)
        return InLanguage(language, "端口忙：另一个程序正在使用", "the port is busy: another program holds it");
    return {};
}
