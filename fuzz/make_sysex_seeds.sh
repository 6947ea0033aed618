#!/usr/bin/env bash
# Writes seed inputs for the sysex fuzz target into the folder $1: a short
# sample dump (header, two data packets, a name) and the program's own dumps
# of a project, a pattern and a preset.
set -euo pipefail
out=${1:?usage: make_sysex_seeds.sh FOLDER}
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$out"

# Bytes given as hexadecimal numbers, to stdout.
bytes() { for b in "$@"; do printf "\\x$(printf %02x $((b)))"; done; }

# A sample dump data packet: number, then 120 data bytes, then the checksum
# (the exclusive or of the bytes after F0).
packet() {
  local n=$1 data=() i v
  local sum=$((0x7E ^ 0x00 ^ 0x02 ^ n))
  for ((i = 0; i < 120; i++)); do v=$(((i * 37 + n * 11) & 0x7F)); data+=("$v"); sum=$((sum ^ v)); done
  bytes 0xF0 0x7E 0x00 0x02 "$n" "${data[@]}" $((sum & 0x7F)) 0xF7
}

# 16-bit mono, 100 words, sample number 5, period 20833 ns (48000 Hz).
{
  bytes 0xF0 0x7E 0x00 0x01 0x05 0x00 16 $((20833 & 0x7F)) $(((20833 >> 7) & 0x7F)) $((20833 >> 14)) 100 0 0 \
        0 0 0 0 0 0 0x7F 0xF7
  packet 0
  packet 1
  bytes 0xF0 0x7E 0x00 0x05 0x03 0x05 0x00 0x00 4; printf 'kick'; bytes 0xF7
} > "$out/sample-dump"

# The program's dump: F0 7D 51 4C 32 type index(2) then each text byte as two
# nibbles, then F7.
dump() {
  local type=$1 text=$2 hex c
  bytes 0xF0 0x7D 0x51 0x4C 0x32 "$type" 0x00 0x01
  hex=$(printf '%s' "$text" | od -An -tx1 -v | tr -d ' \n')
  for ((i = 0; i < ${#hex}; i++)); do c=${hex:i:1}; printf "\\x0$c"; done
  bytes 0xF7
}
project="$root/tests/data/golden/project_new.json"
dump 1 "$(tr -d ' \n' < "$project")" > "$out/project-dump"
dump 2 '{"tracks":[{"name":"T1","machine":"Treska","values":[0,1],"level":100,"muted":false,"steps":[{"on":true,"locks":[[10,3]]}]}],"length":16,"songs":[{}]}' > "$out/pattern-dump"
dump 3 '{"name":"bass","machine":"Oneshot","values":[1,2,3],"sample":{"name":"s","path":"factory:x.wav"},"tags":["a"]}' > "$out/preset-dump"
