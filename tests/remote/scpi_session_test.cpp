// One client's conversation with a recording instrument: which writes each message asks
// for, the answers of its queries, the error queue and event status for each kind of bad
// input, and that after an error in a message its settings are passed over while its
// queries still answer.
#include "FakeInstrument.h"
#include "remote/ScpiSession.h"

#include <gtest/gtest.h>

namespace {

struct Conversation {
    FakeInstrument instrument;
    ScpiSession session{instrument, 7};
    QString Send(const char* message) { return QString::fromUtf8(session.Execute(QString::fromUtf8(message))); }
};

TEST(ScpiSession, WritesAndAnswersPerMessage)
{
    struct Case {
        const char* message;
        QStringList writes;
        const char* answer;
    };
    const std::vector<Case> cases{
        {"CURR 500mA", {"SetLevel 2 0.5"}, ""},
        {"sour:curr:lev:imm 1.5", {"SetLevel 2 1.5"}, ""},
        {"CURR MAX", {"SetLevel 2 30"}, ""},
        {"CURR MIN", {"SetLevel 2 0"}, ""},
        {"CURR DEF", {"SetLevel 2 0"}, ""},
        {"VOLT DEF", {"SetLevel 1 120"}, ""},
        {"RESistance 0.2kohm", {"SetLevel 3 200"}, ""},
        {"POW 150", {"SetLevel 4 150"}, ""},
        {"FUNC VOLT", {"SetFunction 1"}, ""},
        {"FUNCtion:MODE power", {"SetFunction 4"}, ""},
        {"INP ON", {"SetInput 1"}, ""},
        {"INPut:STATe 0", {"SetInput 0"}, ""},
        {"INP:SHOR ON", {"SetShort 1"}, ""},
        {"*RST", {"Reset"}, ""},
        {"SYST:REM", {"TakeRemote"}, ""},
        {"SYST:RWL", {"TakeRemote locked"}, ""},
        {"SYST:LOC", {"GiveLocal"}, ""},
        {"PROG:RUN", {"RunProgram 7"}, ""},
        {"PROGram:LOAD \"burn in.Par\"", {"LoadFile List burn in.Par"}, ""},
        {"TEST:LOAD 'it''s.Gng'", {"LoadFile Test it's.Gng"}, ""},
        {"TEST:RUN;TEST:STOP", {"RunTest 7", "StopTest 7"}, ""},
        {"TEST:RES?", {}, "FAIL,2,3\n"},
        {"CURR 1;*OPC?", {"SetLevel 2 1", "WaitWritesDone"}, "1\n"},
        {"*WAI", {"WaitWritesDone"}, ""},
        {"MEAS:VOLT?;MEAS:CURR?", {"ReadLoad", "ReadLoad"}, "12.5;1.25\n"},
        // A relative header continues at the previous command's level.
        {"MEAS:VOLT?;CURR?", {"ReadLoad", "ReadLoad"}, "12.5;1.25\n"},
        {"SOUR:CURR 1;VOLT 2", {"SetLevel 2 1", "SetLevel 1 2"}, ""},
        {"SOUR:CURR 1;MEAS:VOLT?", {"SetLevel 2 1", "ReadLoad"}, "12.5\n"},
        {"SOUR:CURR 1;:INP ON", {"SetLevel 2 1", "SetInput 1"}, ""},
        // A header that fits only from the root is taken from there.
        {"MEAS:VOLT?;CURR 2", {"ReadLoad", "SetLevel 2 2"}, "12.5\n"},
        {"MEAS:ALL?", {"ReadLoad"}, "12.5,1.25,15.625,10\n"},
        {"READ:CURR?;READ:ALL?", {"ReadLoad", "ReadLoad"}, "1.25;12.5,1.25,15.625,10\n"},
        // FETCh answers with the latest reading without asking the load.
        {"FETC:ALL?;FETC:VOLT?", {}, "12.5,1.25,15.625,10;12.5\n"},
        {"FETC:POW?", {}, "15.625\n"},
        {"meas:res?", {"ReadLoad"}, "10\n"},
        {"FUNC?", {}, "CURR\n"},
        {"CURR? MAX", {}, "30\n"},
        {"VOLT? DEF", {}, "120\n"},
        {"CURR?", {}, "0\n"},
        {"INP?;INP:SHOR?", {}, "0;0\n"},
        // A suffix 1 is the same as none.
        {"INP1?;INP1:SHOR1?", {}, "0;0\n"},
        {"SOUR1:CURR1 2", {"SetLevel 2 2"}, ""},
        // A number given for a boolean is rounded: 0 is off, anything else on.
        {"INP 2", {"SetInput 1"}, ""},
        {"INP 0.0", {"SetInput 0"}, ""},
        {"INP 0.4", {"SetInput 0"}, ""},
        {"INP 0.6", {"SetInput 1"}, ""},
        {"INP:SHOR -1", {"SetShort 1"}, ""},
        {"*TST?", {}, "0\n"},
        {"*IDN?", {}, "Taurex,T-150,0,0.1.0\n"},
        {"PROG:STAT?", {}, "IDLE\n"},
        {"SYST:ERR?", {}, "0,\"No error\"\n"},
        {"", {}, ""},
    };
    for (const Case& c : cases) {
        Conversation talk;
        EXPECT_EQ(talk.Send(c.message), QString::fromUtf8(c.answer)) << c.message;
        EXPECT_EQ(talk.instrument.Writes, c.writes) << c.message;
        EXPECT_TRUE(talk.session.Errors().Empty()) << c.message << " " << talk.session.Errors().Next().toStdString();
    }
}

TEST(ScpiSession, EachKindOfBadInputQueuesItsErrorAndWritesNothing)
{
    struct Case {
        const char* message;
        int code;
    };
    const std::vector<Case> cases{
        {"FOO", -113},
        {"MEAS:VOLT", -113},          // a query-only header without '?'
        {"*RST?", -113},              // a command without a query form
        {"SOUR:FOO 1", -113},
        {"CURR", -109},
        {"INP", -109},
        {"CURR 1,2", -108},
        {"*IDN? 1", -108},
        {"MEAS:VOLT? 1", -108},
        {"CURR 30.001", -222},        // above the mode's maximum
        {"CURR -1", -222},
        {"CURR 1e999", -222},
        {"VOLT 121", -222},
        {"*ESE 256", -222},
        {"CURR 2V", -131},
        {"CURR 5 furlongs", -131},
        {"CURR abc", -104},
        {"CURR 'one'", -104},
        {"FUNC BANANA", -224},
        {"INP MAYBE", -224},
        {"INP 1V", -224},
        {"INP2?", -113},              // only the suffix 1 stands for no suffix
        {"CURR? 5", -224},
        {"MEAS::VOLT?", -102},
        {"CURR 1,,", -102},
        {";", -102},
        {"CURR \"1", -102},
        {"PROG:LOAD name.Par", -104},
        {"TEST:LOAD 'a' 'b'", -104},
        {"TEST:LOAD", -109},
    };
    for (const Case& c : cases) {
        Conversation talk;
        EXPECT_EQ(talk.Send(c.message), "") << c.message;
        EXPECT_TRUE(talk.instrument.Writes.isEmpty()) << c.message;
        ASSERT_EQ(talk.session.Errors().Count(), 1) << c.message;
        const QString error = talk.session.Errors().Next();
        EXPECT_TRUE(error.startsWith(QString::number(c.code) + QLatin1Char(','))) << c.message << " " << error.toStdString();
        const int bit = c.code > -200 ? ScpiSession::CommandError : ScpiSession::ExecutionError;
        EXPECT_EQ(talk.session.EventStatus(), bit) << c.message;
    }
}

// A setting after a failed one is not carried out (the input stays off after a refused
// level); every well-formed query of the message still answers, so `cmd;*OPC?` never
// leaves the client waiting.
TEST(ScpiSession, AfterAnErrorSettingsArePassedOverAndQueriesAnswer)
{
    struct Case {
        const char* message;
        QStringList writes;
        const char* answer;
        int code;
        int errors = 1;
    };
    const std::vector<Case> cases{
        {"INP ON;CURR 99;INP OFF", {"SetInput 1"}, "", -222},
        {"CURR 99;*OPC?", {"WaitWritesDone"}, "1\n", -222},
        {"CURR 1V;*OPC?", {"WaitWritesDone"}, "1\n", -131},
        {"FOO;*IDN?", {}, "Taurex,T-150,0,0.1.0\n", -113},
        {"CURR 99;INP ON;CURR?;MEAS:VOLT?", {"ReadLoad"}, "0;12.5\n", -222},
        {"FOO;CURR 1;*OPC", {}, "", -113},
        // A query in error after it gives no answer and queues its own error.
        {"FOO;*IDN? 1;*OPC?", {"WaitWritesDone"}, "1\n", -113, 2},
    };
    for (const Case& c : cases) {
        Conversation talk;
        EXPECT_EQ(talk.Send(c.message), QString::fromUtf8(c.answer)) << c.message;
        EXPECT_EQ(talk.instrument.Writes, c.writes) << c.message;
        ASSERT_EQ(talk.session.Errors().Count(), c.errors) << c.message;
        EXPECT_TRUE(talk.session.Errors().Next().startsWith(QString::number(c.code) + ',')) << c.message;
        EXPECT_EQ(talk.session.EventStatus() & ScpiSession::OperationComplete, 0) << c.message;
        // The next message starts afresh.
        talk.instrument.Writes.clear();
        talk.Send("INP OFF");
        EXPECT_EQ(talk.instrument.Writes, QStringList{"SetInput 0"}) << c.message;
    }
}

// The path a message leaves behind does not reach into the next message.
TEST(ScpiSession, EachMessageStartsAtTheRoot)
{
    Conversation talk;
    EXPECT_EQ(talk.Send("MEAS:VOLT?"), "12.5\n");
    EXPECT_EQ(talk.Send("CURR?"), "0\n");
    talk.instrument.Writes.clear();
    talk.Send("SOUR:VOLT 5");
    talk.Send("CURR 1");
    EXPECT_EQ(talk.instrument.Writes, (QStringList{"SetLevel 1 5", "SetLevel 2 1"}));
    EXPECT_TRUE(talk.session.Errors().Empty());
}

TEST(ScpiSession, RefusedWriteIsAnExecutionErrorWithItsReason)
{
    Conversation talk;
    talk.instrument.RefuseWith = -200;
    EXPECT_EQ(talk.Send("INP ON;*OPC?"), "1\n");
    EXPECT_EQ(talk.session.Errors().Next(), "-200,\"Execution error;refused\"");
    EXPECT_EQ(talk.session.EventStatus(), ScpiSession::ExecutionError);
}

TEST(ScpiSession, StatusBytesFollowTheQueueAndTheEnableMask)
{
    Conversation talk;
    EXPECT_EQ(talk.Send("*STB?"), "0\n");
    talk.Send("FOO");
    EXPECT_EQ(talk.Send("*STB?"), "4\n");               // an error waits in the queue
    talk.Send("*ESE 32");
    EXPECT_EQ(talk.Send("*ESE?;*STB?"), "32;36\n");     // and a command error is enabled
    EXPECT_EQ(talk.Send("*ESR?"), "32\n");
    EXPECT_EQ(talk.Send("*ESR?"), "0\n");               // reading clears it
    talk.Send("*OPC");
    EXPECT_EQ(talk.Send("*ESR?"), "1\n");
    talk.Send("BAR;*CLS");                              // *CLS is not reached after the error
    EXPECT_EQ(talk.Send("SYST:ERR:COUN?"), "2\n");
    talk.Send("*CLS");
    EXPECT_EQ(talk.Send("SYST:ERR:COUN?;*ESR?;*STB?"), "0;0;0\n");
}

// The optional error queries PyVISA users call: all entries at once, codes alone.
TEST(ScpiSession, ErrorQueueReadAtOnceOrAsCodes)
{
    Conversation talk;
    talk.Send("FOO");
    talk.Send("CURR 99");
    talk.Send("INP MAYBE");
    EXPECT_EQ(talk.Send("SYST:ERR:CODE?"), "-113\n");
    EXPECT_EQ(talk.Send("SYST:ERR:ALL?"),
              "-222,\"Data out of range;99 A is outside 0 to 30\",-224,\"Illegal parameter value;MAYBE\"\n");
    EXPECT_EQ(talk.Send("SYST:ERR:ALL?;SYST:ERR:CODE?;:SYST:ERR:CODE:ALL?"), "0,\"No error\";0;0\n");
    talk.Send("FOO");
    talk.Send("BAR");
    EXPECT_EQ(talk.Send("SYSTem:ERRor:CODE:ALL?;:SYST:ERR:COUN?"), "-113,-113;0\n");
}

// *TST? answers the instrument's own check; a failed one leaves its reason in the queue.
TEST(ScpiSession, SelfTestFailureIsAnsweredAndQueued)
{
    Conversation talk;
    talk.instrument.SelfTestResult = 2;
    EXPECT_EQ(talk.Send("*TST?"), "2\n");
    EXPECT_EQ(talk.Send("SYST:ERR?"), "-330,\"Self-test failed;the load did not answer\"\n");
    EXPECT_EQ(talk.session.EventStatus(), ScpiSession::DeviceError);
}

// Readings are the load's 32-bit floats: printed with the digits a float holds.
TEST(ScpiSession, ReadingsPrintTheirFloatDigits)
{
    Conversation talk;
    talk.instrument.Reading = {double(23.95f), double(0.1f), double(2.395f), 1e-7};
    EXPECT_EQ(talk.Send("FETC:VOLT?;FETC:CURR?"), "23.95;0.1\n");
    EXPECT_EQ(talk.Send("MEAS:ALL?"), "23.95,0.1,2.395,1E-07\n");
}

// A reading the load could not take is an error and the not-a-number value, never a stale
// reading, and the client is not left waiting for an answer.
TEST(ScpiSession, FailedFreshReadingAnswersNotANumber)
{
    Conversation talk;
    talk.instrument.RefuseWith = -200;
    EXPECT_EQ(talk.Send("MEAS:VOLT?;FETC:VOLT?;READ:ALL?"), "9.91E+37;12.5;9.91E+37,9.91E+37,9.91E+37,9.91E+37\n");
    EXPECT_EQ(talk.Send("SYST:ERR:CODE:ALL?"), "-200,-200\n");
}

TEST(ScpiSession, QuestionableEventsAreLatchedAndSummarised)
{
    Conversation talk;
    talk.instrument.PassedFlags = QuestionableBit::OverCurrent;
    EXPECT_EQ(talk.Send("STAT:QUES:COND?;*STB?"), "0;0\n");       // not enabled: no summary
    talk.Send("STAT:QUES:ENAB 3");
    EXPECT_EQ(talk.Send("STAT:QUES:ENAB?;*STB?"), "3;8\n");
    EXPECT_EQ(talk.Send("STAT:QUES?;STAT:QUES:EVEN?;*STB?"), "2;0;0\n");   // read clears it
    // A flag still set is an event again after every read.
    talk.instrument.Flags = QuestionableBit::OverTemperature;
    EXPECT_EQ(talk.Send("STAT:QUES:EVEN?;STAT:QUES:COND?;*STB?"), "16;16;0\n");
    talk.instrument.Flags = 0;
    talk.instrument.PassedFlags = QuestionableBit::OverVoltage;
    talk.Send("*CLS");
    EXPECT_EQ(talk.Send("STAT:QUES?"), "0\n");
    talk.instrument.PassedFlags = QuestionableBit::OverVoltage;
    talk.Send("STAT:PRES");
    EXPECT_EQ(talk.Send("STAT:QUES:ENAB?;*STB?;STAT:QUES?"), "0;0;1\n");
    talk.Send("STAT:QUES:ENAB 32768");
    EXPECT_TRUE(talk.Send("SYST:ERR?").startsWith("-222,"));
}

// *OPC? and *WAI hold the client's next commands while a run it started goes on, and
// go on once it has ended; *OPC sets its bit then. A run of another client does not hold.
TEST(ScpiSession, OpcWaitsForTheRunOfTheSameClient)
{
    Conversation talk;
    const auto stepUntilWaitingOrDone = [&] {
        do
            talk.session.Step();
        while (talk.session.Busy() && !talk.session.WaitingForRun());
    };
    talk.instrument.RunningFor = 7;
    for (const char* message : {"*OPC?;MEAS:VOLT?", "*WAI;FETC:VOLT?"}) {
        talk.session.Begin(QString::fromLatin1(message));
        stepUntilWaitingOrDone();
        EXPECT_TRUE(talk.session.WaitingForRun()) << message;
        talk.session.Step();                         // still running: still waiting
        EXPECT_TRUE(talk.session.WaitingForRun()) << message;
        talk.instrument.RunningFor = 0;
        talk.instrument.Writes.clear();
        stepUntilWaitingOrDone();
        EXPECT_FALSE(talk.session.Busy()) << message;
        EXPECT_TRUE(talk.session.TakeReply().endsWith("12.5\n")) << message;
        talk.instrument.RunningFor = 7;
    }
    talk.Send("*OPC");
    EXPECT_EQ(talk.Send("*ESR?"), "0\n");
    talk.instrument.RunningFor = 0;
    EXPECT_EQ(talk.Send("*ESR?"), "1\n");
    talk.instrument.RunningFor = 3;                  // another client's run
    EXPECT_EQ(talk.Send("*OPC?"), "1\n");
}

// The operation register: condition while a run goes on, an event for every run started
// (even one that ended between two queries), and the summary bit 128 when enabled.
TEST(ScpiSession, OperationRegisterShowsRuns)
{
    Conversation talk;
    talk.instrument.Running = true;
    talk.instrument.Runs = 1;
    EXPECT_EQ(talk.Send("STAT:OPER:COND?;*STB?"), "8;0\n");
    talk.Send("STAT:OPER:ENAB 8");
    EXPECT_EQ(talk.Send("STAT:OPER:ENAB?;*STB?"), "8;128\n");
    talk.instrument.Running = false;
    EXPECT_EQ(talk.Send("STAT:OPER?;STAT:OPER?;STAT:OPER:COND?"), "8;0;0\n");
    talk.instrument.Runs = 2;                        // a run came and went
    EXPECT_EQ(talk.Send("*STB?;STAT:OPER:EVEN?"), "128;8\n");
    talk.Send("STAT:PRES");
    talk.instrument.Runs = 3;
    EXPECT_EQ(talk.Send("STAT:OPER:ENAB?;*STB?"), "0;0\n");
}

TEST(ScpiSession, QueueOverflowIsReportedLast)
{
    Conversation talk;
    for (int i = 0; i < 30; ++i)
        talk.Send("FOO");
    QStringList codes;
    for (int i = 0; i < ErrorQueue::Capacity + 1; ++i)
        codes << talk.Send("SYST:ERR?").section(QLatin1Char(','), 0, 0);
    EXPECT_EQ(codes.count("-113"), ErrorQueue::Capacity - 1);
    EXPECT_EQ(codes[ErrorQueue::Capacity - 1], "-350");
    EXPECT_EQ(codes.last(), "0");
}

} // namespace
