#pragma once
// Accessibility for the instrument widgets (knob, lamp, seven-segment display, switch):
// screen readers and AT-SPI automation see their name, role, value or state, and can
// press a switch or set the knob. Each widget calls this once from its constructor.

void InstallInstrumentAccessibility();
