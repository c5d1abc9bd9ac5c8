#!/usr/bin/env bash
# Makes the small audio fixtures under tests/fixtures/ with sox, lame and flac (Debian packages of
# those names). The outputs are committed; run again only to change them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$here/tests/fixtures
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$out"

# PCM WAV: exactly half a second (22050 frames at 44.1 kHz), and 1.5 s with an upper-case ending.
sox -n -r 44100 -c 1 -b 16 tone_half_second.wav synth 0.5 sine 440 vol 0.3
sox -n -r 22050 -c 2 -b 16 tone_one_and_half.WAV synth 1.5 sine 330 vol 0.3

# A 2 s signal whose bit rate varies a lot: silence, then noise. A length guessed from the first
# frame's bit rate is far off for it.
sox -n -r 44100 -c 2 -b 16 "$tmp/varying.wav" synth 1 sine 0 vol 0 : synth 1 whitenoise vol 0.5

lame --quiet -b 128 "$tmp/varying.wav" cbr.mp3
lame --quiet -V 2 "$tmp/varying.wav" vbr_xing.mp3
lame --quiet -V 2 -t "$tmp/varying.wav" vbr_no_xing.mp3   # -t: no Xing/LAME header

# FLAC, 16 and 24 bit, with the default seek table and without any.
sox "$tmp/varying.wav" -b 16 "$tmp/v16.wav"
sox "$tmp/varying.wav" -b 24 "$tmp/v24.wav"
sox "$tmp/varying.wav" -b 32 "$tmp/v32.wav"
flac --silent -f -o flac16.flac "$tmp/v16.wav"
flac --silent -f --no-seektable -o flac16_no_seektable.flac "$tmp/v16.wav"
flac --silent -f -o flac24.flac "$tmp/v24.wav"
flac --silent -f --no-seektable -o flac24_no_seektable.flac "$tmp/v24.wav"
flac --silent -f -o flac32.flac "$tmp/v32.wav"   # the mixer cannot play 32-bit FLAC

# A WAV whose header says 0 frames per second (bytes 24-27 of the fmt chunk).
cp tone_half_second.wav rate_zero.wav
printf '\x00\x00\x00\x00' | dd of=rate_zero.wav bs=1 seek=24 conv=notrunc status=none

# A valid WAV with an empty data chunk.
sox -n -r 44100 -c 1 -b 16 empty_data.wav trim 0 0

# Not audio at all, under an audio name.
printf 'Ceci est une liste de courses, pas de la musique.\n' >text.mp3

# Truncated files: the first bytes of each format.
head -c 30 tone_half_second.wav >truncated.wav
head -c 40 flac16.flac >truncated.flac
head -c 200 cbr.mp3 >truncated.mp3

ls -l "$out"
