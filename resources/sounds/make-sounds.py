#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the two end sounds of the progress dialog: a rising pair of tones for
# a completed operation and a falling pair for a cancelled one (22050 Hz,
# 16-bit mono WAV). Run it in this folder to make them again.
import math
import struct
import wave

RATE = 22050


def write_tones(parts, name):
    samples = []
    for frequency, seconds in parts:
        count = int(RATE * seconds)
        for i in range(count):
            t = i / RATE
            # A soft attack and decay, so that the tone does not click.
            envelope = min(1.0, i / (0.01 * RATE)) * min(1.0, (count - i) / (0.04 * RATE))
            value = 0.35 * envelope * (math.sin(2 * math.pi * frequency * t) +
                                       0.25 * math.sin(4 * math.pi * frequency * t))
            samples.append(int(max(-1.0, min(1.0, value)) * 32767))
    with wave.open(name, 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b''.join(struct.pack('<h', s) for s in samples))


write_tones([(660, 0.12), (880, 0.22)], 'completed.wav')
write_tones([(520, 0.12), (390, 0.22)], 'cancelled.wav')
