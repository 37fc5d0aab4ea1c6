#!/usr/bin/python3
"""Writes recorded_cycles.inc: the five single cycles of the piano voicing.

Each cycle is one period of an electric-piano tone, stored as integer sample
values (the tone generator divides them by 28000). The points that shape each
cycle (its first eight and last four points, its peak and its trough) are
fixed; every other point is the smoothest continuation a tine tone has: the
cycle with the least energy in its slope and in its curvature, weighted
towards the upper harmonics (so the cycle keeps the few strong low partials
the fixed points give it and rolls off above them), a zero mean so that no
offset thumps under the envelope, and nothing louder than the peak or deeper
than the trough (a point that would overshoot is held just inside, one at a
time).

    /usr/bin/python3 piano/data/make_recorded_cycles.py > piano/data/recorded_cycles.inc

Needs numpy. The output is checked in; the build does not run this script.
"""

import sys

import numpy as np

# length, first eight points, last four points, (peak, at), (trough, at)
CYCLES = [
    (510, [807, 3565, 6145, 8555, 10830, 12938, 14868, 16689],
     [-7964, -5906, -3504, -971], (27639, 20), (-20909, 447)),
    (255, [2114, 4695, 7087, 9275, 11296, 13153, 14837, 16350],
     [-10741, -7614, -4663, -1895], (23114, 74), (-25881, 233)),
    (128, [1000, 2200, 3274, 4196, 5000, 5737, 6427, 7072],
     [-4318, -2771, -1349, -70], (26228, 33), (-25877, 110)),
    (63, [1609, 4273, 6956, 9644, 12335, 14958, 17503, 19944],
     [-8509, -6156, -3545, -754], (22687, 9), (-28380, 48)),
    (31, [3092, 9465, 15539, 18885, 19747, 19448, 18605, 17532],
     [-16478, -13708, -10039, -5247], (19747, 4), (-27583, 23)),
]

# How far below the peak (above the trough) every other point must stay.
MARGIN = 40


def penalty_matrix(n):
    """Quadratic form of the weighted harmonic energy of a cycle of n points."""
    k = np.fft.rfftfreq(n, 1.0 / n)
    # The slope's energy keeps the long stretches between the fixed points
    # free of ripples; the curvature's, from the sixteenth harmonic up,
    # rounds the corners a pure slope penalty would leave.
    w = k ** 2 * (1.0 + (k / 16.0) ** 2)
    eye = np.eye(n)
    spectra = np.fft.rfft(eye, axis=0)
    weighted = spectra * np.sqrt(w)[:, None]
    q = np.real(weighted.conj().T @ weighted)
    return q / np.abs(q).max()


def solve(n, fixed):
    """Points minimising the penalty with the fixed points and a zero sum."""
    q = penalty_matrix(n)
    idx = sorted(fixed)
    m = len(idx) + 1
    a = np.zeros((m, n))
    b = np.zeros(m)
    for r, i in enumerate(idx):
        a[r, i] = 1.0
        b[r] = fixed[i]
    a[-1, :] = 1.0
    kkt = np.zeros((n + m, n + m))
    kkt[:n, :n] = 2.0 * q
    kkt[:n, n:] = a.T
    kkt[n:, :n] = a
    rhs = np.concatenate([np.zeros(n), b])
    x = np.linalg.lstsq(kkt, rhs, rcond=None)[0][:n]
    return x


def make_cycle(n, first, last, peak, trough):
    fixed = {i: v for i, v in enumerate(first)}
    fixed.update({n - len(last) + i: v for i, v in enumerate(last)})
    fixed[peak[1]] = peak[0]
    fixed[trough[1]] = trough[0]
    # The point that overshoots the peak or the trough most is held at the
    # margin and the cycle solved again, until none does.
    for _ in range(400):
        x = solve(n, fixed)
        worst, excess = None, 0.0
        for i in range(n):
            if i in fixed:
                continue
            e = max(x[i] - (peak[0] - MARGIN), (trough[0] + MARGIN) - x[i])
            if e > excess:
                worst, excess = i, e
        if worst is None:
            break
        fixed[worst] = peak[0] - MARGIN if x[worst] > 0 else trough[0] + MARGIN
    ints = np.rint(x).astype(int)
    for i, v in fixed.items():
        ints[i] = v
    check(n, ints, first, last, peak, trough)
    return ints


def check(n, x, first, last, peak, trough):
    assert len(x) == n
    assert list(x[:8]) == first and list(x[-4:]) == last
    assert x[peak[1]] == peak[0] and x[trough[1]] == trough[0]
    others = np.delete(x, [peak[1], trough[1]])
    assert others.max() < peak[0] and others.min() > trough[0]
    assert x[0] > 0 and x[-1] < 0


def main():
    out = sys.stdout
    out.write("// One cycle per wave slot 0 to 4 of the piano voicing, as integer sample\n")
    out.write("// values (divided by 28000 when the tables are built). Written by\n")
    out.write("// make_recorded_cycles.py beside this file; do not edit by hand.\n")
    for slot, (n, first, last, peak, trough) in enumerate(CYCLES):
        x = make_cycle(n, first, last, peak, trough)
        out.write(f"constexpr short kRecordedCycle{slot}[{n}] = {{\n")
        for r in range(0, n, 10):
            out.write("    " + ", ".join(str(v) for v in x[r:r + 10]) + ",\n")
        out.write("};\n")


if __name__ == "__main__":
    main()
