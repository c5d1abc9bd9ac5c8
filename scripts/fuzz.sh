#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan into build-fuzz/, and runs
# each for SECONDS (default 60), two at a time, seeded with the test fixtures. Crashes land in
# build-fuzz/findings/<target>/. Only our code is instrumented for coverage, so the inputs are kept
# whole and mutated at full length (-len_control=0 -reduce_inputs=0): the decoders see real files.
# A finding (a crash, a hang past 10 s, a leak of memory past the limit) makes it exit 1.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
"$here/scripts/setup.sh" fuzz
flags="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -g -O1"
out=$here/build-fuzz
CC=clang CXX=clang++ "$here/scripts/build.sh" "$out" RelWithDebInfo \
    -DTONNELIX_FUZZ=ON -DTONNELIX_TESTS=OFF -DTONNELIX_BENCH=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"

fixtures=$here/tests/fixtures
seed() {  # target -> corpus directory with its seeds
    local corpus=$out/corpus/$1
    mkdir -p "$corpus"
    case $1 in
        fuzz_probe_wav) cp "$fixtures"/*.wav "$fixtures"/*.WAV "$corpus"/ ;;
        fuzz_probe_mp3) cp "$fixtures"/*.mp3 "$corpus"/ ;;
        fuzz_probe_flac) cp "$fixtures"/*.flac "$corpus"/ ;;
        fuzz_title)  # paths, and titles with capitals that lower alone, to two code points, by context
            printf '/music/01. Intro.mp3' >"$corpus/a"; printf 'C:\\M\\.mp3' >"$corpus/b"
            printf 'Chanson d\xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89 ABCDEFGHIJ' >"$corpus/c"
            printf '\xce\xa3\xce\x91\xce\xa3 \xc4\xb0stanbul STRASSE \xf0\x90\x90\x80' >"$corpus/d" ;;
        fuzz_drop_walk)  # a folder holding a song, a link back up and a link to the song
            printf '\x00\x00dossier\x00\x01\x01chanson\x01\x03\x01boucle\x00\x00\x03\x01lien\x00\x02' >"$corpus/a"
            printf '\x00\x00a\x00\x00\x01b\x00\x03\x01c\x00\x02\x03\x02d\x00\x01\x01\x03e\x01' >"$corpus/b" ;;
        fuzz_store_rows)  # songs with text, NULL, a blob and a number; a playlist; a membership
            printf '\x00\x03\x03Un\x03\x03/Un\x00\x00\x00\x03\x02/x\x00\x04\x02\xff\xfe\x03\x01a\x01\x03\x03Mix\x02\x01\x01\x01\x01\x01\x01' >"$corpus/a"
            printf '\x00\x03\x02\xc3\x28\x03\x01p\x00\x02\x08\x00\x00\x00\x00\x00\x00\x00\x07\x00' >"$corpus/b" ;;
        fuzz_music_stream)
            local i=0 f
            for f in "$fixtures"/tone_half_second.wav "$fixtures"/cbr.mp3 "$fixtures"/flac16.flac; do
                { printf "\\x$(printf %02x $i)"; cat "$f"; } >"$corpus/seed$i"
                i=$((i + 1))
            done ;;
    esac
    echo "$corpus"
}

# An allocation too large to make gives null, as the C library's does: SDL asks calloc for a negative
# count on a WAV with an absurd rate, and copes with the null it gets outside the sanitizer.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen
# Runs one target; fails when it found something (its input is then in the findings folder).
run() {
    local target=$1 corpus findings status=0
    corpus=$(seed "$target")
    findings=$out/findings/$target
    rm -rf "$findings"  # this run's findings only: an old one is in the corpus to reproduce
    mkdir -p "$findings"
    "$out/fuzz/$target" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -max_len=262144 -len_control=0 -reduce_inputs=0 -artifact_prefix="$findings/" \
        -print_final_stats=1 \
        >"$out/$target.log" 2>&1 || status=$?
    printf '%-20s %s\n' "$target" "$(grep -E '^stat::number_of_executed_units' "$out/$target.log" | awk '{print $2 " executions"}'), $(ls "$findings" | wc -l) findings"
    if [ "$status" -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
        echo "FAIL: $target found something (exit status $status): $out/$target.log" >&2
        return 1
    fi
}
targets=(fuzz_probe_wav fuzz_probe_mp3 fuzz_probe_flac fuzz_title fuzz_music_stream fuzz_drop_walk
    fuzz_store_rows)
found=0
for ((i = 0; i < ${#targets[@]}; i += 2)); do
    run "${targets[i]}" &
    first=$!
    second=
    if [ $((i + 1)) -lt ${#targets[@]} ]; then
        run "${targets[i + 1]}" &
        second=$!
    fi
    wait "$first" || found=1
    if [ -n "$second" ]; then wait "$second" || found=1; fi
done
exit "$found"
