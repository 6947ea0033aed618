#!/usr/bin/env bash
# Builds the project-reader fuzz target with clang (libFuzzer, ASan, UBSan) in
# build/fuzz and runs it on the golden files as seed corpus.
#
#   fuzz/run_project_fuzz.sh            # 60 seconds
#   fuzz/run_project_fuzz.sh -max_total_time=600 -jobs=4
#
# Needs clang and its libFuzzer runtime (Debian: clang-14, libclang-rt-14-dev).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/fuzz"
mkdir -p "$out/corpus"
cxx="${CXX_FUZZ:-$(command -v clang++-14 || command -v clang++)}"
flags=(-std=c++20 -O1 -g -ffp-contract=off -fsanitize=fuzzer,address,undefined -I"$root/src")
srcs=("$root"/src/model/*.cpp "$root"/src/params/*.cpp "$root"/src/json/*.cpp "$root"/src/util/*.cpp "$root"/src/cli/*.cpp)
"$cxx" "${flags[@]}" "$root/fuzz/project_reader_fuzz.cpp" "${srcs[@]}" -lfmt -o "$out/project_reader_fuzz"
cp "$root"/tests/data/golden/project_*.json "$out/corpus/"
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(-max_total_time=60)
exec "$out/project_reader_fuzz" -max_len=300000 -timeout=10 "${args[@]}" "$out/corpus"
