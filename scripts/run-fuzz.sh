#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a bounded time.
#   short: tens of seconds per target (part of the test command)
#   long:  minutes per target (make fuzz)
# FUZZ_SECONDS overrides the time per target. Exits non-zero only when a target finds a
# crash, a leak or a runaway input (its reproducer is kept in build-fuzz/artifacts/).
set -euo pipefail
mode="${1:-short}"
case "$mode" in
  short) seconds="${FUZZ_SECONDS:-20}" ;;
  long) seconds="${FUZZ_SECONDS:-300}" ;;
  *) echo "usage: $0 short|long" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."
build=build-fuzz
targets=(fuzz_sfs fuzz_bmp fuzz_png fuzz_jpg fuzz_texcache fuzz_ini fuzz_lang fuzz_texlist fuzz_save)

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORLAN_FUZZ=ON -DVORLAN_TESTS=OFF -DVORLAN_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target fuzz_all -- -j 2

"$build/fuzz/fuzz_seeds" "$build/seeds"
mkdir -p "$build/artifacts"
failed=()
for t in "${targets[@]}"; do
  kind="${t#fuzz_}"
  corpus="$build/corpus/$kind"
  mkdir -p "$corpus"
  echo "== $t: ${seconds}s"
  if ! "$build/fuzz/$t" "$corpus" "$build/seeds/$kind" \
      -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -max_len=65536 \
      -artifact_prefix="$build/artifacts/$kind-" -print_final_stats=1 \
      >"$build/$t.log" 2>&1; then
    failed+=("$t")
    tail -n 40 "$build/$t.log" >&2
  else
    grep -E "^stat::number_of_executed_units|^Done" "$build/$t.log" | tr '\n' ' '
    echo
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzzing found problems in: ${failed[*]} (see $build/artifacts/)" >&2
  exit 1
fi
