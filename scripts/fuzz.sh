#!/usr/bin/env bash
# Runs every fuzzer of build/fuzz at once, each for the given number of seconds (default 20) on its
# corpus and on a core of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shopt -s nullglob
names=()
works=()
pids=()
for fuzzer in build/fuzz/fuzz/*; do
  [ -x "$fuzzer" ] && [ -f "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus=fuzz/corpus/$name
  [ -d "$corpus" ] || continue
  work=$(mktemp -d)
  echo "fuzzing $name for ${seconds}s"
  "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$work/" \
    "$work" "$corpus" >"$work/log" 2>&1 &
  names+=("$name")
  works+=("$work")
  pids+=("$!")
done
if [ ${#pids[@]} -eq 0 ]; then
  echo "no fuzzers built"
  exit 0
fi
failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]} work=${works[$i]}
  if wait "${pids[$i]}"; then
    echo "$name: $(grep -E '^Done|#[0-9]+.*DONE' "$work/log" | tail -n 1 || true)"
    rm -rf "$work"
  else
    tail -n 40 "$work/log"
    echo "fuzzer $name found a failure; inputs in $work"
    failed=1
  fi
done
exit $failed
