/*
 * Declares the simulator's command-line options and reads a parsed command line into
 * SimProgramOptions. AddSimOptions registers each kOptions row as an option that takes a value,
 * plus three plain flags. ReadSimOptions checks each option that is set against its range and
 * writes it over the default already in the struct; unset options are left alone. The first bad
 * value stops reading and, when an error string is given, names the option and its value. Some
 * options switch on a companion setting that a later option may override, so the order of the
 * reads matters.
 */
#include "sim/SimCommandLine.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace {
// One table row: the option name, the placeholder shown for its value in the help, and the help
// text.
struct OptionInfo {
    const char* name;
    const char* valueName;
    const char* help;
};

const OptionInfo kOptions[] = {
    {"address", "n", "Slave address the load answers to (1-247; default 1)."},
    {"baud", "rate", "Emulate the wire time of this baud rate (0: answer at once; default 0)."},
    {"parity", "none|odd|even", "Parity of the emulated line (default none); a character counts 11 bits either way."},
    {"turnaround", "ms", "The load's think time before it replies, with --baud (default 0)."},
    {"model", "code", "Model code reported in register 0x0B06 (default 24)."},
    {"rated-voltage", "V", "Voltage rating: default voltage limit and hard cap (default 500)."},
    {"rated-current", "A", "Current rating (default 30)."},
    {"rated-power", "W", "Power rating (default 300)."},
    {"device", "supply|battery|capacitor", "Device under test (default supply)."},
    {"voc", "V", "Supply voltage, or battery voltage when full (default 24 / 12.6)."},
    {"rint", "ohm", "Internal resistance of the device (default 0.05; capacitor 0.01)."},
    {"source-limit", "A", "Current limit of the supply, 0 for none (default 10)."},
    {"capacity-ah", "Ah", "Battery capacity (default 10)."},
    {"farad", "F", "Capacitance of the capacitor (default 1)."},
    {"v0", "V", "Starting voltage of the capacitor (default 50)."},
    {"link", "path", "Make a symlink to the pseudo-terminal at this path (removed on exit)."},
    {"time-scale", "x", "Simulated seconds per real second (default 1)."},
    {"drop-every", "n", "Do not send every n-th reply."},
    {"corrupt-crc", "n", "Send the first n replies with a wrong CRC (-1: all)."},
    {"split", "sizes", "Send replies in chunks of these sizes, e.g. 5,8 (the last size repeats)."},
    {"split-pause", "ms", "Pause between two chunks of a reply (default 20)."},
    {"noise", "hex", "Send these bytes before replies, e.g. \"AA 55\"."},
    {"noise-count", "n", "How many replies get the noise (-1: all; default -1)."},
    {"delay", "ms", "Delay every reply by this much."},
    {"unplug-after", "s", "Stop answering after this many seconds ..."},
    {"unplug-for", "ms", "... for this long (default 2000)."},
    {"vanish-after", "s", "Remove the pseudo-terminal after this many seconds ..."},
    {"vanish-for", "ms", "... and bring it back after this long (default 2000)."},
};

bool ToDouble(const QString& text, double& value, double min, double max)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // The negated range test also rejects NaN, which fails every comparison; on failure value is
    // left unchanged.
    if (!ok || !(v >= min && v <= max))
        return false;
    value = v;
    return true;
}

bool ToInt(const QString& text, int& value, int min, int max)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    // Text that is not an integer fails through ok; value is written only on success.
    if (!ok || v < min || v > max)
        return false;
    value = v;
    return true;
}
}

bool ParseHexBytes(const QString& text, QByteArray& bytes)
{
    QString digits = text;
    // Spaces, commas, colons and any "0x" are removed before the check, so "0xAA, 0x55", "AA:55"
    // and "aa55" all give the two bytes 0xAA 0x55.
    digits.remove(QRegularExpression(QStringLiteral("[\\s,:]|0x")));
    // An empty or odd-length digit string, or any non-hex character, rejects the whole text and
    // leaves bytes untouched.
    if (digits.isEmpty() || digits.size() % 2 != 0
        || !QRegularExpression(QStringLiteral("^[0-9A-Fa-f]+$")).match(digits).hasMatch())
        return false;
    bytes = QByteArray::fromHex(digits.toLatin1());
    return true;
}

void AddSimOptions(QCommandLineParser& parser)
{
    // Each table row becomes an option that takes a value; the three options below are flags
    // without a value.
    for (const OptionInfo& option : kOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(option.name), QString::fromLatin1(option.help),
                                            QString::fromLatin1(option.valueName)));
    parser.addOption(QCommandLineOption(QStringLiteral("force-ot"), QStringLiteral("Report over-temperature.")));
    parser.addOption(QCommandLineOption(QStringLiteral("force-rv"), QStringLiteral("Report reverse voltage.")));
    parser.addOption(QCommandLineOption(QStringLiteral("verbose"), QStringLiteral("Print each request on stderr.")));
}

bool ReadSimOptions(const QCommandLineParser& parser, SimProgramOptions& o, QString* error)
{
    // Puts the option's name and raw value into the error text when the caller asked for one, and
    // always yields false so the readers can return its result directly.
    auto fail = [&](const QString& name) {
        if (error)
            *error = QStringLiteral("invalid value for --%1: %2").arg(name, parser.value(name));
        return false;
    };
    auto readDouble = [&](const char* name, double& target, double min, double max) {
        const QString key = QString::fromLatin1(name);
        // An absent option keeps the default already in target; a present one must parse and lie
        // in [min, max], or the whole read fails.
        return !parser.isSet(key) || ToDouble(parser.value(key), target, min, max) || fail(key);
    };
    auto readInt = [&](const char* name, int& target, int min, int max) {
        const QString key = QString::fromLatin1(name);
        return !parser.isSet(key) || ToInt(parser.value(key), target, min, max) || fail(key);
    };

    SimConfig& c = o.config;
    // The device is read first because it replaces c.device wholesale with that kind's defaults;
    // --voc, --rint and the other device options below then override single fields.
    if (parser.isSet(QStringLiteral("device"))) {
        const QString kind = parser.value(QStringLiteral("device")).toLower();
        if (kind == QLatin1String("supply")) c.device = SimDefaultDevice(SimDeviceKind::Supply);
        else if (kind == QLatin1String("battery")) c.device = SimDefaultDevice(SimDeviceKind::Battery);
        else if (kind == QLatin1String("capacitor")) c.device = SimDefaultDevice(SimDeviceKind::Capacitor);
        else return fail(QStringLiteral("device"));
    }
    // The address is read through an int so that a value like 300 is range-checked before it is
    // narrowed to quint8.
    int address = c.address;
    if (!readInt("address", address, 1, 247)) return false;
    c.address = quint8(address);
    if (!readInt("baud", c.baud, 0, 10000000)) return false;
    if (parser.isSet(QStringLiteral("parity"))) {
        const QString parity = parser.value(QStringLiteral("parity")).toLower();
        if (parity == QLatin1String("none")) c.parity = SimParity::None;
        else if (parity == QLatin1String("odd")) c.parity = SimParity::Odd;
        else if (parity == QLatin1String("even")) c.parity = SimParity::Even;
        else return fail(QStringLiteral("parity"));
    }
    constexpr double kBig = 1e9;
    if (!readDouble("turnaround", c.turnaroundMs, 0, 60000)) return false;
    if (!readInt("model", c.modelCode, 0, 255)) return false;
    if (!readDouble("rated-voltage", c.ratedVoltage, 0, kBig)) return false;
    if (!readDouble("rated-current", c.ratedCurrent, 0, kBig)) return false;
    if (!readDouble("rated-power", c.ratedPower, 0, kBig)) return false;
    if (!readDouble("voc", c.device.openCircuitVoltage, 0, kBig)) return false;
    if (!readDouble("rint", c.device.internalResistance, 0, kBig)) return false;
    if (!readDouble("source-limit", c.device.supplyCurrentLimit, 0, kBig)) return false;
    if (!readDouble("capacity-ah", c.device.capacityAh, 0, kBig)) return false;
    // The lower bound of 1e-9 keeps the capacitance above zero.
    if (!readDouble("farad", c.device.capacitanceF, 1e-9, kBig)) return false;
    if (!readDouble("v0", c.device.startVoltage, 0, kBig)) return false;
    if (!readDouble("time-scale", c.timeScale, 0, 1e6)) return false;
    // An unset option gives an empty value here, which the config reads as no link.
    c.linkPath = parser.value(QStringLiteral("link"));

    SimFaults& f = o.faults;
    if (!readInt("drop-every", f.dropEveryNth, 0, 1000000)) return false;
    if (!readInt("corrupt-crc", f.corruptCrc, -1, 1000000)) return false;
    if (parser.isSet(QStringLiteral("split"))) {
        for (const QString& part : parser.value(QStringLiteral("split")).split(QLatin1Char(','))) {
            int size = 0;
            // Each comma-separated part is trimmed and must be 1..256, so " 5,8" gives {5, 8}; one
            // bad part fails the whole option.
            if (!ToInt(part.trimmed(), size, 1, 256))
                return fail(QStringLiteral("split"));
            f.chunkSizes.append(size);
        }
        // A split gets a 20 ms pause unless --split-pause, which is read next, sets another.
        f.chunkPauseMs = 20;
    }
    if (!readInt("split-pause", f.chunkPauseMs, 0, 60000)) return false;
    if (parser.isSet(QStringLiteral("noise"))) {
        if (!ParseHexBytes(parser.value(QStringLiteral("noise")), f.noise))
            return fail(QStringLiteral("noise"));
        // Noise goes before every reply by default; --noise-count, read next, can limit it to the
        // first n replies.
        f.noiseCount = -1;
    }
    if (!readInt("noise-count", f.noiseCount, -1, 1000000)) return false;
    if (parser.isSet(QStringLiteral("delay"))) {
        // Setting --delay delays every reply (count -1) by the value read next.
        f.delayCount = -1;
        if (!readInt("delay", f.delayMs, 0, 600000)) return false;
    }
    if (!readDouble("unplug-after", o.unplugAfterS, 0, kBig)) return false;
    if (!readInt("unplug-for", o.unplugForMs, 0, 86400000)) return false;
    if (!readDouble("vanish-after", o.vanishAfterS, 0, kBig)) return false;
    if (!readInt("vanish-for", o.vanishForMs, 0, 86400000)) return false;
    // vanishAfterS stays below 0 unless it is given, so this only fires when --vanish-after is set
    // without --link.
    if (o.vanishAfterS >= 0 && c.linkPath.isEmpty()) {
        if (error) *error = QStringLiteral("--vanish-after needs --link, so that the port comes back at the same path");
        return false;
    }
    // Flag options carry no value; their presence alone sets the forced protection bits and the
    // verbose output.
    o.forced.ot = parser.isSet(QStringLiteral("force-ot"));
    o.forced.rv = parser.isSet(QStringLiteral("force-rv"));
    o.verbose = parser.isSet(QStringLiteral("verbose"));
    return true;
}
