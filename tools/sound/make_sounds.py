#!/usr/bin/env python3
"""Writes the game's sound effects and its background music as 16-bit mono WAV files.

Everything is synthesised here from sines and filtered noise, so the clips are ours and the output is the
same on every run (the noise comes from a seeded generator). Usage: make_sounds.py [OUTPUT_DIR]
(default: data/sounds next to this tools folder). With --report it also prints each file's peak level,
duration and, for the music, the step across the loop point.
"""

import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 22050
# Effects are normalised to this peak, the music a little lower so effects stand out over it.
EFFECT_PEAK = 0.70
MUSIC_PEAK = 0.55
TWO_PI = 2.0 * math.pi


def midi(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def add(buffer, samples, at_seconds=0.0, gain=1.0):
    start = int(round(at_seconds * RATE))
    needed = start + len(samples)
    if needed > len(buffer):
        buffer.extend([0.0] * (needed - len(buffer)))
    for i, value in enumerate(samples):
        buffer[start + i] += gain * value
    return buffer


def envelope(count, attack, decay_rate=0.0, release=0.0, hold=None):
    """Attack ramp (raised cosine), exponential decay, and a raised-cosine release at the end."""
    attack_n = max(1, int(attack * RATE))
    release_n = max(1, int(release * RATE)) if release > 0 else 0
    out = []
    for i in range(count):
        t = i / RATE
        if i < attack_n:
            level = 0.5 - 0.5 * math.cos(math.pi * i / attack_n)
        else:
            level = 1.0
        if decay_rate > 0 and (hold is None or t > hold):
            level *= math.exp(-decay_rate * (t - (hold or 0.0)))
        if release_n and i >= count - release_n:
            level *= 0.5 + 0.5 * math.cos(math.pi * (i - (count - release_n)) / release_n)
        out.append(level)
    return out


def tone(freq, seconds, partials=((1.0, 1.0),), attack=0.004, decay=6.0, release=0.02, glide=0.0,
         vibrato=(0.0, 0.0), hold=None):
    """A pitched note: partials as (frequency ratio, amplitude); glide in octaves over the note."""
    count = int(round(seconds * RATE))
    env = envelope(count, attack, decay, release, hold)
    out = [0.0] * count
    phases = [0.0] * len(partials)
    vib_rate, vib_depth = vibrato
    for i in range(count):
        t = i / RATE
        f = freq * 2.0 ** (glide * t / seconds)
        if vib_depth:
            f *= 1.0 + vib_depth * math.sin(TWO_PI * vib_rate * t)
        value = 0.0
        for k, (ratio, amp) in enumerate(partials):
            phases[k] += TWO_PI * f * ratio / RATE
            # Upper partials fade faster, as on struck or plucked things.
            value += amp * math.sin(phases[k]) * math.exp(-decay * 0.35 * (ratio - 1.0) * t)
        out[i] = value * env[i]
    return out


class Biquad:
    """A band-pass filter (constant peak gain), for shaping noise."""

    def __init__(self, centre, q):
        w0 = TWO_PI * centre / RATE
        alpha = math.sin(w0) / (2.0 * q)
        a0 = 1.0 + alpha
        self.b0, self.b1, self.b2 = alpha / a0, 0.0, -alpha / a0
        self.a1, self.a2 = -2.0 * math.cos(w0) / a0, (1.0 - alpha) / a0
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def __call__(self, x):
        y = self.b0 * x + self.b1 * self.x1 + self.b2 * self.x2 - self.a1 * self.y1 - self.a2 * self.y2
        self.x2, self.x1, self.y2, self.y1 = self.x1, x, self.y1, y
        return y


def noise_burst(rng, seconds, centre, q, attack=0.002, decay=40.0, release=0.01):
    count = int(round(seconds * RATE))
    env = envelope(count, attack, decay, release)
    band = Biquad(centre, q)
    return [band(rng.uniform(-1.0, 1.0)) * env[i] * 3.0 for i in range(count)]


def finish(samples, peak):
    """Normalises to the peak and fades both ends, so every clip starts and stops at silence."""
    top = max(abs(s) for s in samples) or 1.0
    scaled = [s * peak / top for s in samples]
    fade = min(len(scaled) // 4, int(0.004 * RATE))
    for i in range(fade):
        gain = 0.5 - 0.5 * math.cos(math.pi * i / fade)
        scaled[i] *= gain
        scaled[-1 - i] *= gain
    return scaled


BELL = ((1.0, 1.0), (2.0, 0.35), (3.0, 0.12), (4.2, 0.06))
SOFT = ((1.0, 1.0), (2.0, 0.18), (3.0, 0.05))
BRASS = ((1.0, 1.0), (2.0, 0.5), (3.0, 0.3), (4.0, 0.15), (5.0, 0.07))
COIN = ((1.0, 1.0), (2.76, 0.45), (5.40, 0.2), (8.93, 0.08))


def button_tap(rng):
    click = tone(1250.0, 0.07, SOFT, attack=0.002, decay=55.0, release=0.01, glide=-0.4)
    body = noise_burst(rng, 0.05, 2400.0, 2.0, decay=90.0)
    return add(click, body, 0.0, 0.25)


def coin_exchange(rng):
    out = silence(0.55)
    for at, note in ((0.0, 100), (0.09, 104), (0.16, 107)):
        add(out, tone(midi(note), 0.38, COIN, attack=0.002, decay=11.0, release=0.05), at, 0.8)
    return out


def preview_card(rng):
    count = int(0.28 * RATE)
    band = Biquad(3200.0, 0.9)
    out = []
    for i in range(count):
        t = i / count
        level = math.sin(math.pi * t) ** 2
        out.append(band(rng.uniform(-1.0, 1.0)) * level)
    return out


def dialog_box(rng):
    out = silence(0.5)
    add(out, tone(midi(84), 0.4, BELL, attack=0.003, decay=9.0, release=0.06), 0.0, 0.8)
    add(out, tone(midi(91), 0.42, BELL, attack=0.003, decay=8.0, release=0.06), 0.07, 0.7)
    return out


def roll_dice(rng):
    out = silence(0.8)
    at = 0.0
    gain = 1.0
    # Dice knocking on the board: many bursts close together at first, thinning and softening out.
    while at < 0.62:
        centre = rng.uniform(1800.0, 4200.0)
        add(out, noise_burst(rng, 0.045, centre, 4.0, decay=95.0), at, gain)
        add(out, tone(rng.uniform(500.0, 900.0), 0.04, SOFT, attack=0.001, decay=110.0, release=0.008), at,
            0.35 * gain)
        at += rng.uniform(0.025, 0.07) * (1.0 + 2.2 * at)
        gain *= 0.9
    return out


def fanfare(notes, step, last_hold, rising):
    out = silence(step * (len(notes) - 1) + last_hold + 0.3)
    for index, note in enumerate(notes):
        last = index == len(notes) - 1
        length = last_hold if last else step * 1.6
        glide = 0.0 if rising else -0.04
        voice = tone(midi(note), length, BRASS, attack=0.02, decay=1.2 if last else 4.0, release=0.25,
                     vibrato=(5.5, 0.004 if last else 0.0), glide=glide)
        add(out, voice, index * step, 0.55)
    if rising:
        # The closing chord under the last note.
        for note in (notes[-1] - 12, notes[-1] - 8, notes[-1] - 5):
            add(out, tone(midi(note), last_hold, SOFT, attack=0.03, decay=1.3, release=0.3),
                step * (len(notes) - 1), 0.3)
    return out


def won_game(rng):
    return fanfare([67, 72, 76, 79, 84], 0.13, 1.2, True)


def lost_game(rng):
    out = fanfare([67, 66, 65, 64], 0.34, 1.1, False)
    # A soft low note under the last step, so the end sounds settled rather than cut.
    add(out, tone(midi(40), 1.1, SOFT, attack=0.05, decay=1.8, release=0.3), 0.34 * 3, 0.35)
    return out


def pawn_movement(rng):
    knock = tone(520.0, 0.09, SOFT, attack=0.002, decay=45.0, release=0.015, glide=0.25)
    return add(knock, noise_burst(rng, 0.03, 1500.0, 3.0, decay=120.0), 0.0, 0.15)


def two_notes(first, second, partials, gap, decay):
    out = silence(gap + 0.45)
    add(out, tone(midi(first), 0.3, partials, attack=0.004, decay=decay, release=0.05), 0.0, 0.8)
    add(out, tone(midi(second), 0.42, partials, attack=0.004, decay=decay, release=0.08), gap, 0.8)
    return out


def trade_accepted(rng):
    return two_notes(76, 81, BELL, 0.11, 6.5)


def trade_declined(rng):
    return two_notes(69, 65, SOFT, 0.16, 7.0)


def bought_site(rng):
    out = coin_exchange(rng)
    for note in (72, 76, 79):
        add(out, tone(midi(note), 0.55, BELL, attack=0.005, decay=5.0, release=0.1), 0.12, 0.35)
    return out


def build_house(rng):
    out = silence(0.6)
    for at in (0.0, 0.14):
        add(out, tone(300.0, 0.09, SOFT, attack=0.001, decay=50.0, release=0.015, glide=-0.2), at, 0.9)
        add(out, noise_burst(rng, 0.04, 1100.0, 2.5, decay=90.0), at, 0.35)
    add(out, tone(midi(88), 0.3, BELL, attack=0.004, decay=10.0, release=0.05), 0.27, 0.3)
    return out


def mortgage_property(rng):
    out = silence(0.6)
    add(out, tone(140.0, 0.16, SOFT, attack=0.002, decay=28.0, release=0.03, glide=-0.3), 0.0, 1.0)
    add(out, noise_burst(rng, 0.06, 700.0, 1.5, decay=60.0), 0.0, 0.4)
    for note in (57, 60, 64):
        add(out, tone(midi(note), 0.45, SOFT, attack=0.02, decay=5.0, release=0.1), 0.08, 0.3)
    return out


def success(rng):
    out = silence(0.8)
    for index, note in enumerate((79, 83, 86, 91)):
        add(out, tone(midi(note), 0.5 if index == 3 else 0.25, BELL, attack=0.003, decay=6.0, release=0.06),
            index * 0.07, 0.6)
    return out


def go_to_jail(rng):
    out = silence(0.9)
    clang = ((1.0, 1.0), (2.41, 0.6), (3.87, 0.35), (5.3, 0.2), (6.9, 0.1))
    add(out, tone(196.0, 0.85, clang, attack=0.002, decay=4.5, release=0.12), 0.0, 0.8)
    add(out, noise_burst(rng, 0.05, 2500.0, 2.0, decay=80.0), 0.0, 0.3)
    add(out, tone(185.0, 0.5, clang, attack=0.002, decay=7.0, release=0.1), 0.18, 0.35)
    return out


def police_siren(rng):
    seconds = 1.5
    count = int(seconds * RATE)
    env = envelope(count, 0.12, 0.0, 0.3)
    out = []
    phase = 0.0
    for i in range(count):
        t = i / RATE
        # Two slow rises and falls between about 620 and 880 Hz.
        f = 750.0 + 130.0 * math.sin(TWO_PI * (t / 0.75) - math.pi / 2)
        phase += TWO_PI * f / RATE
        out.append((math.sin(phase) + 0.2 * math.sin(2 * phase) + 0.05 * math.sin(3 * phase)) * env[i])
    return out


def chat_received(rng):
    out = silence(0.22)
    add(out, tone(880.0, 0.08, SOFT, attack=0.003, decay=25.0, release=0.02), 0.0, 0.8)
    add(out, tone(1320.0, 0.12, SOFT, attack=0.003, decay=22.0, release=0.03), 0.07, 0.8)
    return out


# Named as the game's catalogue names its sounds; the game loads "<name>.wav".
EFFECTS = {
    "ButtonTap": button_tap,
    "CoinExchange": coin_exchange,
    "PreviewCard": preview_card,
    "DialogBox": dialog_box,
    "RollDice": roll_dice,
    "WonGame": won_game,
    "LostGame": lost_game,
    "PawnMovement": pawn_movement,
    "TradeAccepted": trade_accepted,
    "TradeDeclined": trade_declined,
    "BoughtSite": bought_site,
    "BuildHouse": build_house,
    "MortgageProperty": mortgage_property,
    "Success": success,
    "GoToJail": go_to_jail,
    "PoliceSiren": police_siren,
    "ChatReceived": chat_received,
}

# The music: 16 bars of four beats; a beat is a whole number of samples so the loop length is exact.
BEAT = 12000
BARS = 16
CHORDS = ["C", "Am", "F", "G", "C", "Am", "Dm", "G", "F", "G", "Em", "Am", "F", "G", "C", "C"]
CHORD_NOTES = {"C": (48, 52, 55), "Am": (45, 48, 52), "F": (41, 45, 48), "G": (43, 47, 50),
               "Dm": (50, 53, 57), "Em": (40, 43, 47)}
# Per bar: (beat, length in beats, note).
MELODY = [
    [(0, 1, 64), (1, 1, 67), (2, 1.5, 72), (3.5, 0.5, 71)],
    [(0, 1.5, 69), (1.5, 0.5, 67), (2, 2, 64)],
    [(0, 1, 65), (1, 1, 69), (2, 1, 72), (3, 1, 69)],
    [(0, 2, 67), (2, 1, 62), (3, 1, 67)],
    [(0, 1, 64), (1, 1, 67), (2, 1, 72), (3, 1, 76)],
    [(0, 1.5, 74), (1.5, 0.5, 72), (2, 2, 69)],
    [(0, 1, 65), (1, 1, 69), (2, 1, 74), (3, 1, 72)],
    [(0, 1.5, 71), (1.5, 0.5, 69), (2, 2, 67)],
    [(0, 1.5, 69), (1.5, 0.5, 72), (2, 1, 69), (3, 1, 65)],
    [(0, 1.5, 67), (1.5, 0.5, 71), (2, 2, 74)],
    [(0, 1, 76), (1, 1, 74), (2, 1, 71), (3, 1, 67)],
    [(0, 1.5, 69), (1.5, 0.5, 67), (2, 2, 64)],
    [(0, 1, 65), (1, 1, 69), (2, 2, 72)],
    [(0, 1, 71), (1, 1, 74), (2, 1, 71), (3, 1, 67)],
    [(0, 3, 72)],
    [(0, 1, 67), (1, 1, 64), (2, 1, 62)],
]


def add_wrapped(buffer, samples, start):
    """Adds into a circular buffer: what rings past the end sounds at the start, so the loop is seamless."""
    size = len(buffer)
    for i, value in enumerate(samples):
        buffer[(start + i) % size] += value


def music(rng):
    total = BEAT * 4 * BARS
    out = [0.0] * total
    beat_seconds = BEAT / RATE
    for bar, chord in enumerate(CHORDS):
        bar_start = bar * 4 * BEAT
        root = CHORD_NOTES[chord][0]
        # A pad: the chord held over the bar, slightly detuned pairs for warmth, slow in and out.
        for note in CHORD_NOTES[chord]:
            for detune in (0.998, 1.002):
                pad = tone(midi(note + 12) * detune, 4.6 * beat_seconds, ((1.0, 1.0), (2.0, 0.12)),
                           attack=0.45, decay=0.0, release=0.9)
                add_wrapped(out, [s * 0.07 for s in pad], bar_start)
        # Soft bass on beats one and three, a fifth up on the second.
        for beat, offset in ((0, 0), (2, 7)):
            bass = tone(midi(root - 12 + offset), 1.9 * beat_seconds, ((1.0, 1.0), (2.0, 0.3), (3.0, 0.08)),
                        attack=0.01, decay=2.2, release=0.12)
            add_wrapped(out, [s * 0.32 for s in bass], bar_start + beat * BEAT)
        # Quiet plucked arpeggio in eighths.
        pattern = [CHORD_NOTES[chord][i] + 24 for i in (0, 1, 2, 1, 0, 1, 2, 1)]
        for step, note in enumerate(pattern):
            pluck = tone(midi(note), 0.9 * beat_seconds, SOFT, attack=0.004, decay=7.0, release=0.05)
            add_wrapped(out, [s * 0.05 for s in pluck], bar_start + step * BEAT // 2)
        # The melody on a soft electric-piano voice.
        for beat, length, note in MELODY[bar]:
            voice = tone(midi(note), (length + 0.4) * beat_seconds, ((1.0, 1.0), (2.0, 0.25), (3.0, 0.06)),
                         attack=0.008, decay=1.6, release=0.15, vibrato=(4.8, 0.002))
            add_wrapped(out, [s * 0.2 for s in voice], bar_start + int(beat * BEAT))
        # A very soft shaker on the off-beats.
        for beat in range(4):
            shake = noise_burst(rng, 0.07, 7000.0, 1.2, attack=0.008, decay=45.0, release=0.02)
            add_wrapped(out, [s * 0.025 for s in shake], bar_start + beat * BEAT + BEAT // 2)
    top = max(abs(s) for s in out) or 1.0
    return [s * MUSIC_PEAK / top for s in out]


def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in samples)
    with wave.open(str(path), "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(RATE)
        file.writeframes(frames)


def read_wav(path):
    with wave.open(str(path), "rb") as file:
        data = file.readframes(file.getnframes())
        rate = file.getframerate()
    values = [v / 32768.0 for v in struct.unpack("<%dh" % (len(data) // 2), data)]
    return values, rate


def report(folder):
    total = 0
    for path in sorted(folder.glob("*.wav")):
        values, rate = read_wav(path)
        total += path.stat().st_size
        line = "%-22s peak %.3f  %.3f s" % (path.name, max(abs(v) for v in values), len(values) / rate)
        if path.stem == "Music":
            steps = [abs(values[i + 1] - values[i]) for i in range(len(values) - 1)]
            line += "  loop step %.5f (largest step inside %.5f, mean %.5f)" % (
                abs(values[0] - values[-1]), max(steps), sum(steps) / len(steps))
        else:
            line += "  first %.4f last %.4f" % (values[0], values[-1])
        print(line)
    print("total %d bytes" % total)


def main(argv):
    args = [a for a in argv if a != "--report"]
    folder = Path(args[0]) if args else Path(__file__).resolve().parents[2] / "data" / "sounds"
    folder.mkdir(parents=True, exist_ok=True)
    for index, (name, make) in enumerate(EFFECTS.items()):
        write_wav(folder / (name + ".wav"), finish(make(random.Random(1000 + index)), EFFECT_PEAK))
    write_wav(folder / "Music.wav", music(random.Random(7)))
    if "--report" in argv:
        report(folder)


if __name__ == "__main__":
    main(sys.argv[1:])
