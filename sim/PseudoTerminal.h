#pragma once
// A pseudo-terminal whose slave side stands in for a serial port. The slave is put in raw
// mode, so the program's serial port sees every byte unchanged, and this side keeps its
// own handle on the slave: the master then never reports a hang-up while the program
// closes and reopens the port.

#include <QString>

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool open(QString* error);
    void close();
    bool isOpen() const { return m_master >= 0; }
    int masterFd() const { return m_master; }   // non-blocking
    QString slavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slaveKeeper = -1;
    QString m_slavePath;
};

// Points a symlink at `target`, replacing an existing symlink at once (rename over it).
// Refuses to replace anything that is not a symlink.
bool PointSymlink(const QString& linkPath, const QString& target, QString* error);
// Removes the symlink when it still points to `target` (someone else's link stays).
void RemoveSymlinkTo(const QString& linkPath, const QString& target);
