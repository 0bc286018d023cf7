"""Kelvara's Python tooling: an operator's session on a virtual display (the program's
window, the office its Excel button launches, instruments on pseudo-terminals), the same
under Wine, and a look into Calc over its UNO pipe. Tests, the demo and the benchmarks
import it with tools/ on PYTHONPATH."""
