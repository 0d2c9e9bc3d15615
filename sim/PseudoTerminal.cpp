/*
 * Opens a pseudo-terminal pair with the POSIX calls, sets the slave to raw mode and makes the
 * master non-blocking. The symlink helpers replace a link atomically through a temporary name and
 * a rename, and remove a link only while it still points at the given target.
 */
#include "sim/PseudoTerminal.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
QString ErrnoText(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}
}

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::open(QString* error)
{
    // Reopening first releases the previous pair, so descriptors are not leaked and slavePath
    // names the new device.
    close();
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        if (error) *error = ErrnoText("posix_openpt");
        return false;
    }
    char name[128] = {};
    // grantpt and unlockpt must succeed before the slave can be opened.
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        if (error) *error = ErrnoText("pseudo-terminal set-up");
        ::close(master);
        return false;
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (slave < 0) {
        if (error) *error = ErrnoText("open pty slave");
        ::close(master);
        return false;
    }
    termios tio{};
    // If tcgetattr fails, the slave keeps its default line settings and open still succeeds.
    // CLOCAL makes the line ignore modem control lines, and CREAD enables the receiver.
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        tcsetattr(slave, TCSANOW, &tio);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_slaveKeeper = slave;
    m_slavePath = QString::fromLocal8Bit(name);
    return true;
}

void PseudoTerminal::close()
{
    if (m_slaveKeeper >= 0)
        ::close(m_slaveKeeper);
    if (m_master >= 0)
        ::close(m_master);
    // Both descriptors go back to -1, so a second close does nothing; m_slavePath keeps the last
    // device name.
    m_master = m_slaveKeeper = -1;
}

bool PointSymlink(const QString& linkPath, const QString& target, QString* error)
{
    const QFileInfo existing(linkPath);
    // The test amounts to "exists and is not a symlink", so a dangling symlink may still be
    // replaced.
    if ((existing.exists() || existing.isSymLink()) && !existing.isSymLink()) {
        if (error) *error = QStringLiteral("%1 exists and is not a symlink; not replacing it").arg(linkPath);
        return false;
    }
    const QByteArray link = QFile::encodeName(linkPath);
    // The temporary name carries the process id. A stale temporary is removed first because
    // symlink fails when the name already exists.
    const QByteArray temp = link + ".tmp-" + QByteArray::number(getpid());
    ::unlink(temp.constData());
    if (::symlink(QFile::encodeName(target).constData(), temp.constData()) != 0) {
        if (error) *error = ErrnoText("symlink");
        return false;
    }
    // rename swaps the new link over the old one in one step, so the path never goes missing for a
    // program opening it.
    if (::rename(temp.constData(), link.constData()) != 0) {
        if (error) *error = ErrnoText("rename symlink");
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

void RemoveSymlinkTo(const QString& linkPath, const QString& target)
{
    const QFileInfo info(linkPath);
    if (info.isSymLink() && info.symLinkTarget() == QFileInfo(target).absoluteFilePath())
        ::unlink(QFile::encodeName(linkPath).constData());
}
