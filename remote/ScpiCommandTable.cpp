/*
 * Holds the table of SCPI commands and finds the entry that a header, already split into its
 * nodes, names. Each pattern is compiled once into nodes marked optional or required, and a header
 * matches when every one of its nodes pairs with a pattern node in order while only optional
 * pattern nodes are skipped. Starred common commands compare whole, without letter case; other
 * nodes go through MatchesMnemonic after a trailing suffix 1 is dropped. Entries are tried in
 * table order and the first match wins.
 */
#include "remote/ScpiCommandTable.h"

#include "remote/ScpiNumber.h"

namespace {

// One node of a compiled pattern: its mnemonic and whether the header may leave it out.
struct PatternNode {
    QString mnemonic;
    bool optional;
};

// "[SOURce:]CURRent[:LEVel]" → SOURce (optional), CURRent, LEVel (optional).
QList<PatternNode> CompilePattern(const QString& pattern)
{
    // Brackets do not nest: every node from '[' to the next ']' is optional. Colons only end a
    // node, so a leading ':' as in "[:LEVel]" adds nothing, because flush drops empty names.
    QList<PatternNode> nodes;
    QString current;
    bool optional = false;
    const auto flush = [&] {
        if (!current.isEmpty())
            nodes.append({current, optional});
        current.clear();
    };
    for (const QChar c : pattern) {
        if (c == QLatin1Char('[')) {
            flush();
            optional = true;
        } else if (c == QLatin1Char(']')) {
            flush();
            optional = false;
        } else if (c == QLatin1Char(':')) {
            flush();
        } else {
            current += c;
        }
    }
    flush();
    return nodes;
}

// A numeric suffix 1 names the first (here the only) instance, the same as no suffix:
// INP1 is INP. Other suffixes stay, so INP2 names nothing.
QString WithoutSuffixOne(const QString& node)
{
    // Only a single trailing 1 after a non-digit is dropped: "INP1" becomes "INP", but "CURR11"
    // and a lone "1" stay as they are.
    if (node.size() > 1 && node.endsWith(QLatin1Char('1')) && !node[node.size() - 2].isDigit())
        return node.left(node.size() - 1);
    return node;
}

// Matches with backtracking: the pattern node first tries to take header node n, and an optional
// pattern node that fails is skipped. For "CURR" against "[SOURce:]CURRent[:LEVel]…", SOURce fails
// and is skipped, CURRent takes CURR, and LEVel, IMMediate and AMPLitude are skipped at the end of
// the header.
bool MatchFrom(const QList<PatternNode>& pattern, qsizetype p, const QStringList& nodes, qsizetype n)
{
    // The pattern is used up: this is a match only when the header has no nodes left, so a longer
    // header never matches a shorter pattern.
    if (p == pattern.size())
        return n == nodes.size();
    const PatternNode& node = pattern[p];
    // Common commands such as "*IDN" must be written in full.
    if (n < nodes.size() && (node.mnemonic.startsWith(QLatin1Char('*'))
                                 ? nodes[n].compare(node.mnemonic, Qt::CaseInsensitive) == 0
                                 : MatchesMnemonic(WithoutSuffixOne(nodes[n]), node.mnemonic))
        && MatchFrom(pattern, p + 1, nodes, n + 1))
        return true;
    // Skipping consumes no header node, so the recursion is bounded by the pattern's length plus
    // the header's length.
    return node.optional && MatchFrom(pattern, p + 1, nodes, n);
}

struct CompiledCommand {
    const ScpiCommandEntry* entry;
    QList<PatternNode> nodes;
};

// Built on the first call; the entry pointers stay valid because they point into the static table,
// which never changes.
const QList<CompiledCommand>& CompiledCommands()
{
    static const QList<CompiledCommand> compiled = [] {
        QList<CompiledCommand> list;
        for (const ScpiCommandEntry& entry : ScpiCommands())
            list.append({&entry, CompilePattern(entry.pattern)});
        return list;
    }();
    return compiled;
}

} // namespace

// Each entry is an id, a pattern and two flags; the same id may appear under two patterns, as each
// READ pattern does with its MEASure counterpart.
const QList<ScpiCommandEntry>& ScpiCommands()
{
    using Id = ScpiCommandId;
    static const QList<ScpiCommandEntry> table{
        {Id::Idn, QStringLiteral("*IDN"), false, true},
        {Id::Rst, QStringLiteral("*RST"), true, false},
        {Id::Cls, QStringLiteral("*CLS"), true, false},
        {Id::Esr, QStringLiteral("*ESR"), false, true},
        {Id::Ese, QStringLiteral("*ESE"), true, true},
        {Id::Stb, QStringLiteral("*STB"), false, true},
        {Id::Opc, QStringLiteral("*OPC"), true, true},
        {Id::Wai, QStringLiteral("*WAI"), true, false},
        {Id::Sre, QStringLiteral("*SRE"), true, true},
        {Id::Tst, QStringLiteral("*TST"), false, true},
        {Id::SystemError, QStringLiteral("SYSTem:ERRor[:NEXT]"), false, true},
        {Id::SystemErrorAll, QStringLiteral("SYSTem:ERRor:ALL"), false, true},
        {Id::SystemErrorCode, QStringLiteral("SYSTem:ERRor:CODE[:NEXT]"), false, true},
        {Id::SystemErrorCodeAll, QStringLiteral("SYSTem:ERRor:CODE:ALL"), false, true},
        {Id::SystemErrorCount, QStringLiteral("SYSTem:ERRor:COUNt"), false, true},
        {Id::SystemRemote, QStringLiteral("SYSTem:REMote"), true, false},
        {Id::SystemLocal, QStringLiteral("SYSTem:LOCal"), true, false},
        {Id::SystemRemoteLock, QStringLiteral("SYSTem:RWLock"), true, false},
        {Id::SystemVersion, QStringLiteral("SYSTem:VERSion"), false, true},
        {Id::SystemCommStatistics, QStringLiteral("SYSTem:COMMunicate:STATistics"), false, true},
        {Id::SystemCommStatisticsReset, QStringLiteral("SYSTem:COMMunicate:STATistics:RESet"), true, false},
        {Id::Function, QStringLiteral("[SOURce:]FUNCtion[:MODE]"), true, true},
        {Id::Current, QStringLiteral("[SOURce:]CURRent[:LEVel][:IMMediate][:AMPLitude]"), true, true},
        {Id::Voltage, QStringLiteral("[SOURce:]VOLTage[:LEVel][:IMMediate][:AMPLitude]"), true, true},
        {Id::Resistance, QStringLiteral("[SOURce:]RESistance[:LEVel][:IMMediate][:AMPLitude]"), true, true},
        {Id::Power, QStringLiteral("[SOURce:]POWer[:LEVel][:IMMediate][:AMPLitude]"), true, true},
        {Id::Input, QStringLiteral("INPut[:STATe]"), true, true},
        {Id::InputShort, QStringLiteral("INPut:SHORt[:STATe]"), true, true},
        {Id::MeasureVoltage, QStringLiteral("MEASure[:SCALar]:VOLTage[:DC]"), false, true},
        {Id::MeasureCurrent, QStringLiteral("MEASure[:SCALar]:CURRent[:DC]"), false, true},
        {Id::MeasurePower, QStringLiteral("MEASure[:SCALar]:POWer[:DC]"), false, true},
        {Id::MeasureResistance, QStringLiteral("MEASure[:SCALar]:RESistance[:DC]"), false, true},
        {Id::MeasureAll, QStringLiteral("MEASure[:SCALar]:ALL[:DC]"), false, true},
        {Id::MeasureVoltage, QStringLiteral("READ[:SCALar]:VOLTage[:DC]"), false, true},
        {Id::MeasureCurrent, QStringLiteral("READ[:SCALar]:CURRent[:DC]"), false, true},
        {Id::MeasurePower, QStringLiteral("READ[:SCALar]:POWer[:DC]"), false, true},
        {Id::MeasureResistance, QStringLiteral("READ[:SCALar]:RESistance[:DC]"), false, true},
        {Id::MeasureAll, QStringLiteral("READ[:SCALar]:ALL[:DC]"), false, true},
        {Id::FetchVoltage, QStringLiteral("FETCh[:SCALar]:VOLTage[:DC]"), false, true},
        {Id::FetchCurrent, QStringLiteral("FETCh[:SCALar]:CURRent[:DC]"), false, true},
        {Id::FetchPower, QStringLiteral("FETCh[:SCALar]:POWer[:DC]"), false, true},
        {Id::FetchResistance, QStringLiteral("FETCh[:SCALar]:RESistance[:DC]"), false, true},
        {Id::FetchAll, QStringLiteral("FETCh[:SCALar]:ALL[:DC]"), false, true},
        {Id::Questionable, QStringLiteral("STATus:QUEStionable[:EVENt]"), false, true},
        {Id::QuestionableCondition, QStringLiteral("STATus:QUEStionable:CONDition"), false, true},
        {Id::QuestionableEnable, QStringLiteral("STATus:QUEStionable:ENABle"), true, true},
        {Id::StatusPreset, QStringLiteral("STATus:PRESet"), true, false},
        {Id::Operation, QStringLiteral("STATus:OPERation[:EVENt]"), false, true},
        {Id::OperationCondition, QStringLiteral("STATus:OPERation:CONDition"), false, true},
        {Id::OperationEnable, QStringLiteral("STATus:OPERation:ENABle"), true, true},
        {Id::ProgramLoad, QStringLiteral("PROGram:LOAD"), true, false},
        {Id::ProgramRun, QStringLiteral("PROGram:RUN"), true, false},
        {Id::ProgramStop, QStringLiteral("PROGram:STOP"), true, false},
        {Id::ProgramState, QStringLiteral("PROGram:STATe"), false, true},
        {Id::TestLoad, QStringLiteral("TEST:LOAD"), true, false},
        {Id::TestRun, QStringLiteral("TEST:RUN"), true, false},
        {Id::TestStop, QStringLiteral("TEST:STOP"), true, false},
        {Id::TestResult, QStringLiteral("TEST:RESult"), false, true},
    };
    return table;
}

const ScpiCommandEntry* FindScpiCommand(const QStringList& nodes)
{
    // An empty header names no command.
    if (nodes.isEmpty())
        return nullptr;
    // A linear scan in table order, so where two patterns accept the same nodes the earlier entry
    // wins.
    for (const CompiledCommand& command : CompiledCommands())
        if (MatchFrom(command.nodes, 0, nodes, 0))
            return command.entry;
    return nullptr;
}
