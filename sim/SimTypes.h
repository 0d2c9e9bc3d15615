#pragma once
// Value types of the simulated load: its configuration, the device under test, the state
// of the load as its registers and coils show it, one entry of the request log, and the
// fault settings. Plain values: copy them freely between threads.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// What the load is doing. The mode code it reports in register 0x0B04 is SimModeCode().
enum class SimMode { CC, CV, CW, CR, ShortCircuit, Dynamic, BatteryDischarge };

// Mode code in the low byte of register 0x0B04: 1 CC, 2 CV, 3 CW, 4 CR, 26 short circuit.
// Dynamic mode and battery discharge regulate the current, so the load reports CC for them.
int SimModeCode(SimMode mode);

enum class SimDeviceKind { Supply, Battery, Capacitor };

// The device connected to the load's input.
struct SimDeviceConfig {
    SimDeviceKind kind = SimDeviceKind::Supply;
    double openCircuitVoltage = 24.0;  // supply: output voltage; battery: voltage when full
    double internalResistance = 0.05;  // ohm; for a capacitor its series resistance
    double supplyCurrentLimit = 10.0;  // A, supply only; 0 = no limit
    double capacityAh = 10.0;          // battery: charge it holds when full
    double capacitanceF = 1.0;         // capacitor
    double startVoltage = 50.0;        // capacitor: voltage when connected
};
// Sensible values for each kind (supply 24 V 0.05 ohm 10 A; battery 12.6 V 10 Ah;
// capacitor 1 F charged to 50 V).
SimDeviceConfig SimDefaultDevice(SimDeviceKind kind);

enum class SimParity { None, Odd, Even };

struct SimConfig {
    quint8 address = 1;           // the slave address the load answers to (0 = broadcast only)
    int baud = 0;                 // 0: reply at once; otherwise replies take the wire time of this rate
    SimParity parity = SimParity::None;   // recorded; a character counts 11 bits either way
    double turnaroundMs = 0.0;    // the load's think time before it replies (wire timing only)
    int modelCode = 24;           // reported in the low byte of register 0x0B06
    double ratedVoltage = 500.0;  // what the load can take: default limits and hard caps
    double ratedCurrent = 30.0;
    double ratedPower = 300.0;
    SimDeviceConfig device;
    QString linkPath;             // a symlink to the pty is made (and removed) here; empty: none
    double timeScale = 1.0;       // simulated seconds per real second
    int logCapacity = 100000;     // oldest log entries are dropped beyond this
};

// Dynamic (transient) mode, registers 0x0A21..0x0A2D.
struct SimDynamicPara {
    float levelA = 0, levelB = 0;                               // A
    float widthAMs = 0, widthBMs = 0, risingMs = 0, fallingMs = 0;
    int triggerMode = 0;                                        // 0 continuous, 1 pulse, 2 toggle
    bool operator==(const SimDynamicPara&) const = default;
};

// Protection flags, coils 0x0520..0x0525.
struct SimProtection {
    bool oc = false, ov = false, op = false, ot = false, rv = false, unreg = false;
    quint8 bits() const;                 // bit 0 OC, 1 OV, 2 OP, 3 OT, 4 RV, 5 Unreg
    static SimProtection fromBits(quint8 bits);
    bool operator==(const SimProtection&) const = default;
};

// The load as its registers and coils show it. The last block is measured at the moment
// the snapshot is taken and is ignored when a state is written back.
struct SimLoadState {
    SimMode mode = SimMode::CC;
    bool inputOn = false;
    float setCurrent = 0, setVoltage = 0, setPower = 0, setResistance = 0;  // 0x0A01/03/05/07
    SimDynamicPara dynamic;
    float batteryVoltage = 0;   // 0x0A2E: battery discharge stops below it when it is above 0
    double capacityAh = 0;      // 0x0A30: counted up during battery discharge
    float currentLimit = 30, voltageLimit = 500, powerLimit = 300;          // 0x0A34/36/38
    bool remote = false;        // coil 0x0500
    bool panelLocked = false;   // coil 0x0501
    bool trigger = false;       // coil 0x0502 (last value written)
    bool sense = false;         // coil 0x0503
    SimProtection protection;
    int modelCode = 24;
    int lastCommand = 0;        // last code written to 0x0A00

    // Measured now (read-only).
    double voltage = 0, current = 0;  // what registers 0x0B00 and 0x0B02 return
    double sourceVoltage = 0;         // open-circuit voltage of the device
    double simTimeS = 0;              // simulated seconds since start
};

// One request the load received (addressed to it or broadcast), in arrival order.
struct SimRequest {
    QByteArray raw;          // the frame as received, CRC included
    quint8 address = 0;
    quint8 function = 0;
    quint16 start = 0;       // first coil or register
    quint16 count = 0;       // coils or registers (1 for a single-coil write)
    QList<quint16> values;   // registers written (0x10), or the coil value (0x05: 0xFF00 / 0x0000)
    int commandCode = -1;    // value written to the command register 0x0A00, -1 if none
    quint8 exception = 0;    // exception code of the reply, 0 for a normal reply
    bool answered = false;   // a reply went on the line (false: broadcast, dropped by a fault)
    QByteArray reply;        // the reply as built, before any fault changed it (empty if none)
    double timeMs = 0;       // when the frame was complete, ms since the simulator started

    // The float carried by values[offset] (high word) and values[offset + 1].
    float floatAt(int offset) const;
};

// Fault injection. Counts: n > 0 = the next n replies, -1 = every reply, 0 = off.
struct SimFaults {
    int dropEveryNth = 0;      // every n-th reply is not sent (the request still acts)
    int corruptCrc = 0;        // replies with a wrong CRC
    QList<int> chunkSizes;     // replies go out in chunks of these sizes (the last repeats)
    int chunkPauseMs = 0;      // pause between two chunks
    QByteArray noise;          // bytes sent just before a reply
    int noiseCount = 0;        // replies preceded by the noise
    int delayMs = 0;           // extra delay before a reply
    int delayCount = 0;        // replies delayed
    quint8 foreignAddress = 0; // replies sent as if from this slave address (valid CRC)
    int foreignCount = 0;      // replies sent from the foreign address
    quint8 exceptionCode = 0;  // replies replaced by an exception reply with this code
    int exceptionCount = 0;    // replies refused
};

// Byte and frame counters since start.
struct SimCounters {
    qint64 bytesIn = 0, bytesOut = 0;
    qint64 framesServed = 0;      // frames addressed to this load or broadcast
    qint64 framesForOthers = 0;   // valid frames for another address (ignored)
    qint64 bytesDiscarded = 0;    // bytes that formed no valid frame (noise, bad CRC)
    qint64 framesGarbled = 0;     // with wire timing: frames still on the line when the
                                  // port's settings changed (closed or reprogrammed)
    qint64 repliesSent = 0;
};
