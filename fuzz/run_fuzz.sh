#!/usr/bin/env bash
# Builds one fuzz target with clang (libFuzzer, ASan, UBSan) in build/fuzz and
# runs it on its seed corpus with a memory limit of 2 GB.
#
#   fuzz/run_fuzz.sh TARGET [libFuzzer options]
#
# TARGET: project (the project reader), samples (the sample loader) or sysex
# (the MIDI input's SysEx gathering, sample dump reception and the program's
# own project, pattern and preset dumps). Without options a target runs for
# 60 seconds; for instance
#
#   fuzz/run_fuzz.sh samples -max_total_time=600 -jobs=4
#
# Findings are written to build/fuzz/TARGET-crashes/. Needs clang and its
# libFuzzer runtime (Debian: clang-14, libclang-rt-14-dev), and for the seed
# corpus of `samples` the ffmpeg program, as the decoding tests do.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:?usage: run_fuzz.sh project|samples|sysex [libFuzzer options]}"
shift
out="$root/build/fuzz"
corpus="$out/$target-corpus"
crashes="$out/$target-crashes"
mkdir -p "$corpus" "$crashes"
cxx="${CXX_FUZZ:-$(command -v clang++-14 || command -v clang++)}"
flags=(-std=c++20 -O1 -g -ffp-contract=off -fsanitize=fuzzer,address,undefined -I"$root/src")
model_srcs=("$root"/src/model/*.cpp "$root"/src/params/*.cpp "$root"/src/json/*.cpp "$root"/src/util/*.cpp
            "$root"/src/cli/*.cpp)
sample_srcs=("$root"/src/sample/*.cpp "$root"/src/slices/*.cpp "$root"/src/wav/*.cpp)
ffmpeg_libs=($(pkg-config --libs libavformat libavcodec libavutil))
max_len=300000
case "$target" in
  project)
    srcs=("$root/fuzz/project_reader_fuzz.cpp" "${model_srcs[@]}")
    libs=(-lfmt)
    cp "$root"/tests/data/golden/project_*.json "$corpus/"
    ;;
  samples)
    srcs=("$root/fuzz/sample_loader_fuzz.cpp" "${model_srcs[@]}" "${sample_srcs[@]}")
    libs=(-lfmt "${ffmpeg_libs[@]}")
    max_len=65536
    if [ -z "$(ls -A "$corpus")" ]; then
      seeds="$out/sample-seeds"
      bash "$root/tests/sample_files/make_sample_files.sh" "$seeds"
      # Each seed: one byte choosing the extension (see the target), then the file.
      i=0
      for f in "$seeds"/*; do
        [ "$(stat -c %s "$f")" -le $((max_len - 1)) ] || continue
        { printf "\\x$(printf %02x $i)"; cat "$f"; } > "$corpus/seed-$i"
        i=$((i + 1))
      done
    fi
    ;;
  sysex)
    srcs=("$root/fuzz/sysex_fuzz.cpp" "${model_srcs[@]}" "${sample_srcs[@]}" "$root"/src/sds/*.cpp
          "$root/src/audio/midi/midi_input.cpp" "$root/src/audio/midi/midi_in_channel.cpp"
          "$root/src/audio/midi/midi_sysex_dump.cpp")
    libs=(-lfmt "${ffmpeg_libs[@]}")
    max_len=200000
    if [ -z "$(ls -A "$corpus")" ]; then
      bash "$root/fuzz/make_sysex_seeds.sh" "$corpus"
    fi
    ;;
  *)
    echo "unknown target $target" >&2
    exit 2
    ;;
esac
"$cxx" "${flags[@]}" "${srcs[@]}" "${libs[@]}" -o "$out/${target}_fuzz"
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(-max_total_time=60)
exec "$out/${target}_fuzz" -max_len=$max_len -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
  -artifact_prefix="$crashes/" "${args[@]}" "$corpus"
