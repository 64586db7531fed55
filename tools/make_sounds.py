#!/usr/bin/env python3
"""Synthesises the game's sound clips as small WAV files (mono, 22050 Hz, 16-bit).

Usage: tools/make_sounds.py [output folder]   (default: assets/Audio of this repository)

The output is deterministic, so running it again reproduces the committed files byte for byte.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2.0 * math.pi


def frames(seconds):
    return int(round(seconds * RATE))


def envelope(n, attack, release):
    """Linear attack and release in seconds, so clips start and end without a click."""
    a, r = max(1, frames(attack)), max(1, frames(release))
    return [min(1.0, i / a, (n - 1 - i) / r) for i in range(n)]


def decay(n, seconds):
    """Exponential fall to about 1/e after `seconds`."""
    return [math.exp(-i / (seconds * RATE)) for i in range(n)]


def tone(n, freq, phase=0.0):
    return [math.sin(TAU * freq * i / RATE + phase) for i in range(n)]


def noise(n, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(samples, cutoff):
    """One-pole low-pass: softens noise into rumble."""
    k = 1.0 - math.exp(-TAU * cutoff / RATE)
    out, y = [], 0.0
    for s in samples:
        y += k * (s - y)
        out.append(y)
    return out


def mul(*signals):
    return [math.prod(v) for v in zip(*signals)]


def add(*signals):
    return [sum(v) for v in zip(*signals)]


def scale(signal, gain):
    return [s * gain for s in signal]


def silence(seconds):
    return [0.0] * frames(seconds)


def note(seconds, freq, ring, harmonics=(1.0,)):
    """A struck note: a few harmonics under an exponential decay."""
    n = frames(seconds)
    body = add(*[scale(tone(n, freq * (k + 1)), h) for k, h in enumerate(harmonics)])
    return mul(body, decay(n, ring), envelope(n, 0.004, 0.02))


def sweep(seconds, f0, f1):
    """A sine whose pitch glides from f0 to f1."""
    n, phase, out = frames(seconds), 0.0, []
    for i in range(n):
        phase += TAU * (f0 + (f1 - f0) * i / n) / RATE
        out.append(math.sin(phase))
    return out


def sequence(*parts):
    out = []
    for part in parts:
        out.extend(part)
    return out


def normalise(signal, peak=0.8):
    top = max(abs(s) for s in signal) or 1.0
    return [s * peak / top for s in signal]


def button_click():
    n = frames(0.06)
    click = add(tone(n, 1800.0), scale(noise(n, 1), 0.3))
    return mul(click, decay(n, 0.012), envelope(n, 0.001, 0.01))


def game_fail():
    # Three falling notes, the last one held and wobbling.
    n = frames(0.45)
    wobble = [1.0 + 0.03 * math.sin(TAU * 6.0 * i / RATE) for i in range(n)]
    phase, last = 0.0, []
    for i in range(n):
        phase += TAU * 261.6 * wobble[i] / RATE
        last.append(math.sin(phase) + 0.4 * math.sin(2 * phase))
    last = mul(last, envelope(n, 0.01, 0.2))
    return sequence(note(0.2, 392.0, 0.3, (1.0, 0.4)), note(0.2, 329.6, 0.3, (1.0, 0.4)), last)


def game_win():
    arpeggio = [523.3, 659.3, 784.0]
    parts = [note(0.14, f, 0.25, (1.0, 0.3, 0.1)) for f in arpeggio]
    parts.append(note(0.55, 1046.5, 0.35, (1.0, 0.3, 0.1)))
    return sequence(*parts)


def brake():
    n = frames(0.6)
    squeal = [math.sin(TAU * (1000.0 * i / RATE + 8.0 * math.sin(TAU * 7.0 * i / RATE)))
              for i in range(n)]
    hiss = lowpass(noise(n, 2), 3000.0)
    return mul(add(scale(squeal, 0.6), scale(hiss, 0.8)), decay(n, 0.35), envelope(n, 0.01, 0.1))


def engine_loop():
    # 0.5 s that loops without a seam: every frequency completes a whole number of cycles.
    n = frames(0.5)
    hum = add(tone(n, 60.0), scale(tone(n, 120.0), 0.6), scale(tone(n, 180.0), 0.35),
              scale(tone(n, 240.0), 0.2))
    throb = [0.8 + 0.2 * math.sin(TAU * 8.0 * i / RATE) for i in range(n)]
    return mul(hum, throb)


def checkpoint_hit():
    n = frames(0.4)
    ding = add(tone(n, 1318.5), scale(tone(n, 1975.5), 0.5), scale(tone(n, 2637.0), 0.2))
    return mul(ding, decay(n, 0.12), envelope(n, 0.002, 0.05))


def car_hit_blast():
    n = frames(0.9)
    rumble = lowpass(noise(n, 3), 400.0)
    crack = mul(noise(n, 4), decay(n, 0.03))
    thump = mul(sweep(0.9, 90.0, 35.0), decay(n, 0.15))
    return mul(add(scale(normalise(rumble, 1.0), 0.9), scale(crack, 0.5), thump),
               decay(n, 0.3), envelope(n, 0.002, 0.15))


def cash_payment():
    # Two metallic strikes, then a short coin jingle.
    def strike(seed):
        m = frames(0.12)
        return mul(add(tone(m, 2093.0), scale(tone(m, 3136.0), 0.5), scale(noise(m, seed), 0.3)),
                   decay(m, 0.04), envelope(m, 0.001, 0.02))

    coins = [note(0.08, f, 0.04, (1.0, 0.3)) for f in (2637.0, 3136.0, 2793.8, 3520.0)]
    return sequence(strike(5), silence(0.03), strike(6), silence(0.05), *coins,
                    note(0.3, 4186.0, 0.1, (1.0, 0.2)))


def time_tick():
    n = frames(0.08)
    tick = add(tone(n, 2500.0), scale(noise(n, 7), 0.4))
    return mul(tick, decay(n, 0.01), envelope(n, 0.001, 0.01))


def passenger():
    n = frames(0.35)
    boop = add(sweep(0.35, 500.0, 900.0), scale(sweep(0.35, 1000.0, 1800.0), 0.25))
    return mul(boop, decay(n, 0.2), envelope(n, 0.005, 0.08))


CLIPS = {
    "ButtonClick": button_click,
    "GameFail": game_fail,
    "GameWin": game_win,
    "Brake": brake,
    "EngineLoop": engine_loop,
    "CheckPointHit": checkpoint_hit,
    "CarHitBlast": car_hit_blast,
    "CashPayment": cash_payment,
    "TimeTick": time_tick,
    "Passenger": passenger,
}


def write(path, signal):
    data = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767)))))
                    for s in normalise(signal))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.normpath(os.path.join(here, "..", "assets", "Audio"))
    out = sys.argv[1] if len(sys.argv) > 1 else default
    os.makedirs(out, exist_ok=True)
    for name, make in CLIPS.items():
        path = os.path.join(out, name + ".wav")
        signal = make()
        write(path, signal)
        print(f"{path}: {len(signal) / RATE:.2f} s, {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
