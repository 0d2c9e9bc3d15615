#!/usr/bin/python3
"""A script session against the running program through PyVISA's pure-Python backend,
as a user's script would drive it. Prints one JSON object with what it saw; the test
program that started it checks the answers and the bytes that reached the load."""
import json
import socket
import sys

import pyvisa


def main():
    port = int(sys.argv[1])
    resource = f"TCPIP::127.0.0.1::{port}::SOCKET"
    rm = pyvisa.ResourceManager("@py")
    seen = {}

    def open_instrument():
        inst = rm.open_resource(resource)
        inst.read_termination = "\n"
        inst.write_termination = "\n"
        inst.timeout = 5000
        return inst

    load = open_instrument()
    seen["idn"] = load.query("*IDN?")
    seen["rst_opc"] = load.query("*RST;*OPC?")

    # A few settings, each confirmed with *OPC? before the next.
    load.write("FUNC CURR")
    load.write("CURR 1.5")
    seen["opc1"] = load.query("*OPC?")
    load.write("INP ON")
    seen["opc2"] = load.query("*OPC?")
    load.write("CURR 250mA;*OPC?")
    seen["opc3"] = load.read()
    seen["levels"] = load.query("FUNC?;CURR?;INP?")
    seen["meas_all"] = load.query("MEAS:ALL?")
    seen["meas_volt"] = load.query("MEASure:SCALar:VOLTage:DC?")

    # Each kind of bad input leaves its error in the queue.
    errors = {}
    for line in ["CURR 1000", "CURR abc", "CURR 2V", "FUNC BANANA", "BOGUS:CMD 1",
                 "CURR", "*IDN? 5", "MEAS::VOLT?", "INP MAYBE"]:
        load.write(line)
        errors[line] = load.query("SYST:ERR?")
    seen["errors"] = errors
    seen["after_errors"] = load.query("SYST:ERR?")

    # The query(cmd + ";*OPC?") idiom answers even when the command is refused.
    seen["refused_opc"] = load.query("CURR 99;*OPC?")
    seen["refused_error"] = load.query("SYST:ERR?")

    # A second client at the same time keeps its own queue.
    other = open_instrument()
    other.write("NOPE")
    seen["other_error"] = other.query("SYST:ERR?")
    seen["own_queue"] = load.query("SYST:ERR?")
    seen["other_meas"] = other.query("MEAS:CURR?")
    other.close()

    # A raw client that goes away in the middle of a message.
    raw = socket.create_connection(("127.0.0.1", port))
    raw.sendall(b"INP OFF;CURR 0.9")
    raw.close()
    seen["after_raw"] = load.query("INP?;CURR?")

    # write() then query() at once, as scripts do: every query gets its own answer,
    # none comes late or not at all.
    timeouts, wrong = 0, 0
    for i in range(200):
        level = f"{0.3 + 0.001 * (i % 50):.3f}"
        load.write(f"CURR {level}")
        try:
            if abs(float(load.query("CURR?")) - float(level)) > 1e-9:
                wrong += 1
        except pyvisa.errors.VisaIOError:
            timeouts += 1
    seen["pairs"] = {"timeouts": timeouts, "wrong": wrong}
    load.write("CURR 0.25")

    # A fifth client is told why it is turned away.
    others = [socket.create_connection(("127.0.0.1", port)) for _ in range(3)]
    load.query("*OPC?")
    fifth = open_instrument()
    try:
        seen["fifth"] = fifth.query("*IDN?")
    except pyvisa.errors.VisaIOError as error:
        seen["fifth"] = str(error)
    fifth.close()
    for other_socket in others:
        other_socket.close()

    load.write("INP OFF")
    seen["end_opc"] = load.query("*OPC?")
    load.close()
    rm.close()
    print(json.dumps(seen))


if __name__ == "__main__":
    main()
