#!/usr/bin/env python3
"""Writes the game's sounds into content/sounds/: 16-bit mono WAV files, synthesised here from
tones, sweeps and filtered noise with nothing but the standard library, so that every sound
the game plays can be made again from this file. Run from anywhere:

    python3 scripts/make_sounds.py [OUT_DIR]

The same file always writes the same bytes (the noise has a fixed seed)."""

import math
import os
import random
import struct
import sys
import wave

EFFECT_RATE = 22050  # the mixer's own rate: effects play sample for sample
MUSIC_RATE = 11025  # the loops are soft and low; the mixer steps them up
TAU = 2.0 * math.pi


def envelope(i, n, rate, attack=0.005, release=0.05):
    t = i / rate
    left = (n - i) / rate
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, left / release) if release > 0 else 1.0
    return a * r


def tone(freq, seconds, rate=EFFECT_RATE, shape="sine", gain=0.5, decay=0.0, attack=0.005,
         release=0.05, slide_to=None):
    """One voice: a sine, square, triangle or saw whose pitch may slide, with a decay."""
    n = int(seconds * rate)
    out = []
    phase = 0.0
    for i in range(n):
        f = freq if slide_to is None else freq + (slide_to - freq) * i / n
        phase += TAU * f / rate
        p = (phase / TAU) % 1.0
        if shape == "sine":
            v = math.sin(phase)
        elif shape == "square":
            v = 1.0 if p < 0.5 else -1.0
        elif shape == "triangle":
            v = 4.0 * abs(p - 0.5) - 1.0
        else:
            v = 2.0 * p - 1.0
        d = math.exp(-decay * i / rate) if decay else 1.0
        out.append(v * d * gain * envelope(i, n, rate, attack, release))
    return out


def noise(seconds, rate=EFFECT_RATE, gain=0.5, decay=20.0, smooth=0.5, seed=1):
    """Noise through a one-pole low-pass: `smooth` near 1 is dull (a thud), near 0 bright."""
    rng = random.Random(seed)
    n = int(seconds * rate)
    out, last = [], 0.0
    for i in range(n):
        last = smooth * last + (1.0 - smooth) * rng.uniform(-1.0, 1.0)
        out.append(last * gain * math.exp(-decay * i / rate) * envelope(i, n, rate, 0.001, 0.02))
    return out


def silence(seconds, rate=EFFECT_RATE):
    return [0.0] * int(seconds * rate)


def mix(*parts):
    n = max(len(p) for p in parts)
    return [sum(p[i] for p in parts if i < len(p)) for i in range(n)]


def then(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def at(seconds, part, rate=EFFECT_RATE):
    return silence(seconds, rate) + part


def notes(freqs, each, **kw):
    return then(*(tone(f, each, **kw) for f in freqs))


def hz(semitones_from_a4):
    return 440.0 * 2.0 ** (semitones_from_a4 / 12.0)


# -- effects ----------------------------------------------------------------------------------

def effects():
    return {
        "tap": tone(1200, 0.05, shape="sine", gain=0.35, decay=60, release=0.02),
        "purchase": then(tone(hz(3), 0.07, shape="square", gain=0.18, release=0.02),
                         tone(hz(10), 0.16, shape="square", gain=0.18, decay=12)),
        "package_flip": mix(noise(0.12, gain=0.35, decay=25, smooth=0.3, seed=2),
                            tone(500, 0.12, gain=0.2, slide_to=900, decay=20)),
        "package_tear": mix(noise(0.35, gain=0.45, decay=8, smooth=0.1, seed=3),
                            noise(0.35, gain=0.2, decay=5, smooth=0.85, seed=4)),
        "part_snap": mix(tone(1800, 0.04, gain=0.3, decay=90, release=0.01),
                         at(0.03, tone(hz(15), 0.1, shape="triangle", gain=0.35, decay=30))),
        "part_throw": mix(noise(0.25, gain=0.25, decay=6, smooth=0.6, seed=5),
                          tone(300, 0.25, gain=0.12, slide_to=700, decay=6)),
        "part_land": mix(tone(140, 0.18, gain=0.5, slide_to=70, decay=25),
                         noise(0.08, gain=0.3, decay=40, smooth=0.8, seed=6)),
        "color_drop": tone(500, 0.16, gain=0.4, slide_to=1300, decay=18, release=0.04),
        "pose_lock": then(tone(hz(7), 0.06, shape="triangle", gain=0.35, release=0.01),
                          tone(hz(14), 0.14, shape="triangle", gain=0.35, decay=15)),
        "place_figure": mix(tone(220, 0.2, gain=0.45, slide_to=110, decay=18),
                            noise(0.1, gain=0.25, decay=35, smooth=0.7, seed=7)),
        "melee_hit": mix(noise(0.18, gain=0.6, decay=22, smooth=0.45, seed=8),
                         tone(120, 0.18, gain=0.45, slide_to=60, decay=20)),
        "shot": mix(tone(1400, 0.2, shape="square", gain=0.15, slide_to=300, decay=14),
                    noise(0.06, gain=0.3, decay=50, smooth=0.2, seed=9)),
        "counter_hit": mix(noise(0.14, gain=0.5, decay=26, smooth=0.3, seed=10),
                           tone(90, 0.14, shape="square", gain=0.2, decay=25)),
        "figure_break": mix(noise(0.5, gain=0.55, decay=7, smooth=0.25, seed=11),
                            tone(300, 0.5, shape="saw", gain=0.18, slide_to=60, decay=5),
                            at(0.08, noise(0.3, gain=0.3, decay=10, smooth=0.05, seed=12))),
        "coins": then(*(mix(tone(hz(19 + k % 2 * 5), 0.06, shape="square", gain=0.12,
                                 decay=30, release=0.01)) for k in range(5))),
        "win": then(notes([hz(3), hz(7), hz(10)], 0.11, shape="square", gain=0.16, release=0.02),
                    tone(hz(15), 0.45, shape="square", gain=0.16, decay=3)),
        "loss": then(notes([hz(3), hz(-1), hz(-4)], 0.16, shape="triangle", gain=0.4,
                           release=0.03),
                     tone(hz(-9), 0.5, shape="triangle", gain=0.4, decay=3)),
        "repair": then(tone(hz(0), 0.08, shape="triangle", gain=0.3, release=0.02),
                       tone(hz(4), 0.08, shape="triangle", gain=0.3, release=0.02),
                       tone(hz(7), 0.2, shape="triangle", gain=0.3, decay=10)),
        "power_up": tone(hz(-5), 0.4, shape="square", gain=0.14, slide_to=hz(19), decay=2,
                         release=0.08),
    }


# -- music ------------------------------------------------------------------------------------

def loop(chords, melody, beat, bass_shape, lead_shape, rate=MUSIC_RATE):
    """Bars of bass on each beat and a lead line of eighths; the loop ends where it began."""
    total = int(len(melody) * beat / 2 * rate)
    out = [0.0] * total

    def put(start, part):
        for i, v in enumerate(part):
            j = start + i
            if j < total:
                out[j] += v

    for bar, root in enumerate(chords):
        for b in range(4):
            start = int((bar * 4 + b) * beat * rate)
            put(start, tone(hz(root - 24), beat * 0.9, rate=rate, shape=bass_shape, gain=0.22,
                            decay=3, release=0.05))
    for k, step in enumerate(melody):
        if step is None:
            continue
        start = int(k * beat / 2 * rate)
        put(start, tone(hz(step), beat / 2 * 0.85, rate=rate, shape=lead_shape, gain=0.1,
                        decay=4, release=0.03))
    return out


def music():
    shop = loop(chords=[0, -4, -7, -5],
                melody=[12, None, 16, 19, 17, None, 16, 12, 8, None, 12, 15, 14, 12, 10, None,
                        5, None, 9, 12, 10, 9, 7, None, 7, None, 11, 14, 12, None, 11, None],
                beat=60.0 / 104, bass_shape="triangle", lead_shape="triangle")
    fight = loop(chords=[-3, -3, -7, -5],
                 melody=[9, 9, 12, 9, 16, 9, 15, 12, 9, 9, 12, 9, 16, 17, 16, 12,
                         5, 5, 9, 5, 12, 5, 10, 9, 7, 7, 11, 7, 14, 12, 11, 7],
                 beat=60.0 / 132, bass_shape="square", lead_shape="triangle")
    return {"music_shop": shop, "music_fight": fight}


def write(path, samples, rate):
    peak = max(1e-9, max(abs(v) for v in samples))
    scale = 0.9 / peak if peak > 0.9 else 1.0  # a loud sum is brought under full scale
    frames = b"".join(struct.pack("<h", int(round(v * scale * 32767))) for v in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "sounds")
    os.makedirs(out, exist_ok=True)
    total = 0
    for name, samples in effects().items():
        write(os.path.join(out, name + ".wav"), samples, EFFECT_RATE)
        total += os.path.getsize(os.path.join(out, name + ".wav"))
    for name, samples in music().items():
        write(os.path.join(out, name + ".wav"), samples, MUSIC_RATE)
        total += os.path.getsize(os.path.join(out, name + ".wav"))
    print(f"wrote {len(effects()) + len(music())} sounds, {total} bytes, into {out}")


if __name__ == "__main__":
    main()
