#!/usr/bin/python3
"""I-V sweep through the Taurex program's remote control.

Start the program with the remote server on (Settings > Remote, or `taurex --remote 5025`),
connect the load to the device under test, then run:

    /usr/bin/python3 examples/remote_iv_sweep.py --start 1 --stop 12 --steps 12

The load works in constant-voltage mode: for each voltage the script sets the level,
waits until the write reached the load (*OPC?), lets the reading settle and prints the
voltage and current the load measured. The input is switched off at the end, also when
the script is interrupted. Needs PyVISA with its pure-Python backend (Debian packages
python3-pyvisa and python3-pyvisa-py).
"""
import argparse
import sys
import time

import pyvisa


def main():
    parser = argparse.ArgumentParser(description="CV sweep of a Taurex load through its SCPI server")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=5025)
    parser.add_argument("--start", type=float, default=1.0, help="first voltage (V)")
    parser.add_argument("--stop", type=float, default=12.0, help="last voltage (V)")
    parser.add_argument("--steps", type=int, default=12, help="number of points")
    parser.add_argument("--settle", type=float, default=0.5, help="seconds to wait before each reading")
    args = parser.parse_args()
    if args.steps < 2:
        parser.error("--steps must be 2 or more")

    rm = pyvisa.ResourceManager("@py")
    load = rm.open_resource(f"TCPIP::{args.host}::{args.port}::SOCKET")
    load.read_termination = "\n"
    load.write_termination = "\n"
    load.timeout = 5000

    def check_errors():
        code, _, text = load.query("SYST:ERR?").partition(",")
        if int(code) != 0:
            raise RuntimeError(f"the load refused a command: {code} {text}")

    print(load.query("*IDN?"), file=sys.stderr)
    load.write("*CLS")
    try:
        load.write("FUNC VOLT")
        load.write(f"VOLT {args.start}")
        load.write("INP ON")
        load.query("*OPC?")
        check_errors()
        print(f"{'set V':>8} {'meas V':>10} {'meas A':>10} {'meas W':>10}")
        for i in range(args.steps):
            volts = args.start + (args.stop - args.start) * i / (args.steps - 1)
            load.write(f"VOLT {volts:.4f}")
            load.query("*OPC?")
            check_errors()
            time.sleep(args.settle)
            v, a, w, _ = (float(x) for x in load.query("MEAS:ALL?").split(","))
            print(f"{volts:8.3f} {v:10.4f} {a:10.4f} {w:10.4f}")
    finally:
        load.write("INP OFF")
        load.query("*OPC?")
        load.write("SYST:LOC")
        load.close()
        rm.close()


if __name__ == "__main__":
    main()
