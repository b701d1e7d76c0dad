#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the stub's two end sounds as short WAV files into resources/skerrow:
# "completed" (two rising notes) and "cancelled" (two falling notes). Run this
# after changing them and commit the result.
import math
import os
import struct
import wave

RATE = 22050


def notes(frequencies, length=0.12, volume=0.35):
    samples = []
    for frequency in frequencies:
        count = int(RATE * length)
        for i in range(count):
            # A soft start and end keep the notes from clicking.
            envelope = min(1.0, i / 200, (count - i) / 600)
            samples.append(volume * envelope * math.sin(2 * math.pi * frequency * i / RATE))
    return samples


def write(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))


folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "skerrow")
write(os.path.join(folder, "completed.wav"), notes([880, 1318.5]))
write(os.path.join(folder, "cancelled.wav"), notes([659.3, 440]))
