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
    # A soft pop: a quick downward glide with a tiny tick on top.
    n = frames(0.05)
    pop = sweep(0.05, 1400.0, 500.0)
    tick = mul(noise(n, 1), decay(n, 0.003))
    return mul(add(pop, scale(tick, 0.25)), decay(n, 0.015), envelope(n, 0.001, 0.01))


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


def bandpass(samples, low, high):
    """Two one-pole filters: keeps what lies between low and high."""
    lowered = lowpass(samples, high)
    return [a - b for a, b in zip(lowered, lowpass(lowered, low))]


def brake():
    # Tyres squealing: a narrow, wavering whine over scrubbing hiss, fading as the car stops.
    n = frames(0.7)
    phase, squeal = 0.0, []
    for i in range(n):
        t = i / RATE
        f = 2100.0 - 500.0 * t + 60.0 * math.sin(TAU * 11.0 * t)
        phase += TAU * f / RATE
        squeal.append(math.sin(phase) + 0.35 * math.sin(2.01 * phase))
    scrub = normalise(bandpass(noise(n, 2), 600.0, 4000.0), 1.0)
    fade = [max(0.0, 1.0 - i / n) ** 1.5 for i in range(n)]
    return mul(add(scale(squeal, 0.55), scale(scrub, 0.6)), fade, envelope(n, 0.02, 0.08))


def engine_loop():
    # An engine at a steady run: firing pulses at 36 Hz through a body resonance, with intake
    # rumble. 0.5 s that loops without a seam: the pulses and every tone make whole cycles, and
    # the rumble is filtered round the loop.
    n = frames(0.5)
    firing = 36.0
    out = []
    for i in range(n):
        t = i / RATE
        cycle = (t * firing) % 1.0
        pulse = math.exp(-cycle * 9.0) * math.sin(TAU * 110.0 * cycle / firing)
        out.append(pulse)
    hum = add(scale(tone(n, 72.0), 0.5), scale(tone(n, 144.0), 0.3), scale(tone(n, 36.0), 0.4))
    rumble = noise(n, 9)
    rumble = lowpass(rumble + rumble, 260.0)[n:]  # twice round, so the end meets the start
    return add(scale(out, 0.8), hum, scale(normalise(rumble, 1.0), 0.35))


def checkpoint_hit():
    # A bright two-note chime: ding-dong up.
    def chime(seconds, f):
        m = frames(seconds)
        body = add(tone(m, f), scale(tone(m, 2 * f), 0.35), scale(tone(m, 3.01 * f), 0.15))
        return mul(body, decay(m, 0.18), envelope(m, 0.002, 0.05))

    return sequence(chime(0.11, 1318.5), chime(0.45, 1975.5))


def car_hit_blast():
    # A thump, a crunch of metal (inharmonic partials), a rumble and scattering glass.
    n = frames(1.1)
    rumble = lowpass(noise(n, 3), 380.0)
    crack = mul(noise(n, 4), decay(n, 0.025))
    thump = mul(sweep(1.1, 110.0, 30.0), decay(n, 0.14))
    metal = mul(add(*[scale(tone(n, f), a) for f, a in
                      ((437.0, 0.6), (1021.0, 0.4), (1583.0, 0.3), (2467.0, 0.2))]),
                decay(n, 0.12))
    rng = random.Random(10)
    glass = [0.0] * n
    for _ in range(14):
        start = rng.randint(frames(0.05), frames(0.6))
        f = rng.uniform(3000.0, 6000.0)
        ping = note(0.12, f, 0.03)
        for k, v in enumerate(ping):
            if start + k < n:
                glass[start + k] += v * 0.25
    return mul(add(scale(normalise(rumble, 1.0), 0.8), scale(crack, 0.6), thump,
                   scale(metal, 0.5), glass), decay(n, 0.35), envelope(n, 0.002, 0.15))


def cash_payment():
    # A till: the drawer's clack, its bell, and coins dropping into it.
    clack = mul(lowpass(noise(frames(0.05), 5), 2500.0), decay(frames(0.05), 0.01))
    m = frames(0.5)
    bell = mul(add(tone(m, 2093.0), scale(tone(m, 2637.0), 0.6), scale(tone(m, 4186.0), 0.3)),
               decay(m, 0.15), envelope(m, 0.002, 0.05))
    coins = [note(0.07, f, 0.03, (1.0, 0.4)) for f in (3520.0, 2960.0, 3951.0, 3136.0, 4186.0)]
    return sequence(clack, silence(0.02), bell[:frames(0.18)], *coins, bell)


def time_tick():
    n = frames(0.08)
    tick = add(tone(n, 2500.0), scale(noise(n, 7), 0.4))
    return mul(tick, decay(n, 0.01), envelope(n, 0.001, 0.01))


def passenger():
    n = frames(0.35)
    boop = add(sweep(0.35, 500.0, 900.0), scale(sweep(0.35, 1000.0, 1800.0), 0.25))
    return mul(boop, decay(n, 0.2), envelope(n, 0.005, 0.08))


# The music: an upbeat loop of eight bars at 120 beats a minute (16 s), I-V-vi-IV in C, with bass,
# plucked chords, a lead tune and drums. Notes that ring past the end wrap round to the start, so
# the loop has no seam.
BPM = 120.0
BEAT = 60.0 / BPM
BARS = 8
NOTE = {name: 440.0 * 2 ** ((k - 9) / 12.0) for k, name in enumerate(
    ("C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"))}


def pitch(name, octave):
    return NOTE[name] * 2 ** (octave - 4)


CHORDS = [("C", ("C", "E", "G")), ("G", ("G", "B", "D")), ("A", ("A", "C", "E")),
          ("F", ("F", "A", "C"))]
# The tune, bar by bar: (beat, note, octave, beats held).
TUNE = [
    [(0, "E", 5, 1), (1, "G", 5, 1), (2, "C", 6, 1.5), (3.5, "G", 5, 0.5)],
    [(0, "D", 5, 1), (1, "G", 5, 1), (2, "B", 5, 2)],
    [(0, "C", 5, 1), (1, "E", 5, 1), (2, "A", 5, 1), (3, "G", 5, 1)],
    [(0, "F", 5, 1.5), (1.5, "E", 5, 0.5), (2, "D", 5, 1), (3, "C", 5, 1)],
    [(0, "E", 5, 0.5), (0.5, "G", 5, 0.5), (1, "C", 6, 1), (2, "D", 6, 1), (3, "C", 6, 1)],
    [(0, "B", 5, 1), (1, "G", 5, 1), (2, "D", 5, 1), (3, "G", 5, 1)],
    [(0, "A", 5, 1), (1, "C", 6, 1), (2, "E", 6, 1), (3, "D", 6, 1)],
    [(0, "C", 6, 1), (1, "A", 5, 1), (2, "G", 5, 2)],
]


def music_loop():
    n = frames(BARS * 4 * BEAT)
    out = [0.0] * n

    def place(at_seconds, signal, gain):
        start = frames(at_seconds)
        for k, v in enumerate(signal):
            out[(start + k) % n] += v * gain

    def pluck(seconds, f, ring):
        m = frames(seconds)
        body = add(tone(m, f), scale(tone(m, 2 * f), 0.3), scale(tone(m, 3 * f), 0.1))
        return mul(body, decay(m, ring), envelope(m, 0.003, 0.03))

    def lead(seconds, f):
        m = frames(seconds)
        vibrato, phase, body = 0.0, 0.0, []
        for i in range(m):
            vibrato = 1.0 + 0.004 * math.sin(TAU * 5.0 * i / RATE)
            phase += TAU * f * vibrato / RATE
            body.append(math.sin(phase) + 0.25 * math.sin(2 * phase) + 0.1 * math.sin(3 * phase))
        return mul(body, envelope(m, 0.01, min(0.08, seconds / 3)), decay(m, 1.2))

    kick_n = frames(0.25)
    kick = mul(sweep(0.25, 140.0, 45.0), decay(kick_n, 0.07))
    snare_n = frames(0.18)
    snare = mul(add(scale(noise(snare_n, 11), 0.8), scale(tone(snare_n, 190.0), 0.4)),
                decay(snare_n, 0.05))
    hat_n = frames(0.05)
    hat = mul(bandpass(noise(hat_n, 12), 6000.0, 11000.0), decay(hat_n, 0.012))

    for bar in range(BARS):
        t0 = bar * 4 * BEAT
        root, chord = CHORDS[bar % 4]
        for beat in range(4):
            place(t0 + beat * BEAT, pluck(BEAT * 0.9, pitch(root, 2), 0.25), 0.55)
            place(t0 + (beat + 0.5) * BEAT, pluck(BEAT * 0.45, pitch(root, 3), 0.12), 0.3)
            for k, name in enumerate(chord):
                octave = 4 if NOTE[name] >= NOTE[root] else 5
                place(t0 + beat * BEAT + 0.012 * k, pluck(BEAT, pitch(name, octave), 0.18), 0.12)
            place(t0 + beat * BEAT, kick if beat % 2 == 0 else snare, 0.7 if beat % 2 == 0 else 0.35)
            place(t0 + beat * BEAT, hat, 0.12)
            place(t0 + (beat + 0.5) * BEAT, hat, 0.08)
        for beat, name, octave, held in TUNE[bar]:
            place(t0 + beat * BEAT, lead(held * BEAT, pitch(name, octave)), 0.22)
    return out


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
    "MusicLoop": music_loop,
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
