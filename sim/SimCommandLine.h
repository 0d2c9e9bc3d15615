#pragma once
// Command line of taurex-loadsim: the options and how they become a simulator set-up.

#include "sim/SimTypes.h"

#include <QString>

class QCommandLineParser;

struct SimProgramOptions {
    SimConfig config;
    SimFaults faults;
    SimProtection forced;          // flags held set from the start
    double unplugAfterS = -1;      // < 0: never
    int unplugForMs = 2000;
    double vanishAfterS = -1;      // < 0: never
    int vanishForMs = 2000;
    bool verbose = false;          // one line per request on stderr
};

void AddSimOptions(QCommandLineParser& parser);
// Reads the options of a parsed command line; false with a reason for a bad value.
bool ReadSimOptions(const QCommandLineParser& parser, SimProgramOptions& options, QString* error);
// Parses a hex byte text such as "AA 55 01" or "aa5501".
bool ParseHexBytes(const QString& text, QByteArray& bytes);
