#pragma once
// Who may hold the load: the runs that take it over for a while. The console is not an
// owner; it drives the load whenever nobody holds it.

#include <QString>
#include <QtGlobal>

enum class LoadOwner : quint8 {
    None,
    QuickScan,
    Transient,     // dynamic mode
    Program,       // a LIST program
    AutoTest,      // the Go/NoGo test
    Battery,       // a battery discharge
    Remote,        // the remote-control server
    JobRunner,     // taurex-run
};

// The refusal shown to whoever else tries to start: "The load is running a LIST program."
// in English (language 1), in Chinese otherwise.
QString LoadBusyText(LoadOwner holder, quint8 language);
