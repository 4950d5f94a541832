#!/usr/bin/env bash
# Builds the fuzz seed corpus from the shared sample tables: each seed is a table file and its
# blob file (if any) in the target's input layout.
set -euo pipefail
samples=${1:?usage: make_seeds.sh SAMPLES_DIR OUT_DIR}
out=${2:?usage: make_seeds.sh SAMPLES_DIR OUT_DIR}
mkdir -p "$out"
find "$samples" -path "$samples/expected" -prune -o -type f -iname '*.db' -print | while read -r db; do
  base=${db%.*}
  mb=$(ls "$base".[mM][bB] 2>/dev/null | head -n 1 || true)
  size=$(stat -c %s "$db")
  seed="$out/$(basename "$(dirname "$db")")_$(basename "$db").seed"
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((size & 255)) $(((size >> 8) & 255)) $(((size >> 16) & 255)) $(((size >> 24) & 255)))" > "$seed"
  cat "$db" >> "$seed"
  # Large blob files make slow seeds; their first 64 KiB hold the header and the first blobs.
  if [ -n "$mb" ]; then head -c 65536 "$mb" >> "$seed"; fi
done
ls "$out" | wc -l
