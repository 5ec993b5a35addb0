#!/usr/bin/env bash
# Times the filtering engine against rg --no-mmap -F and grep -F on a
# generated corpus. usage: run_bench.sh <build folder> <size in MiB>
set -euo pipefail
build=${1:-build}
size=${2:-1024}
bin=$build/bin
dir=$build/bench-corpus
mkdir -p "$dir"
if [ ! -f "$dir/corpus.lines" ] || [ "$(cat "$dir/size" 2>/dev/null)" != "$size" ]; then
  echo "Generating a ${size} MiB corpus in $dir ..."
  "$bin/gencorpus" "$dir" "$size"
  echo "$size" > "$dir/size"
fi
out=$dir/out.txt

now() { date +%s.%N; }
# Each timing starts with the previous output gone and written back, so no
# tool pays for another's dirty pages.
settle() { rm -f "$out"; sync; }
# Wall time of a command, its output sent to a file (rg stops early when
# writing to /dev/null).
timed() {
  local t0 t1
  settle
  t0=$(now)
  "$@" > "$out" 2>/dev/null || true
  t1=$(now)
  echo "$t1 - $t0" | bc -l
}

printf '%-10s %-28s %-3s %9s %9s %12s %10s %8s %8s %7s %7s\n' corpus workload cas \
  seconds MB/s lines/s results keptMiB peakMiB xRg xGrep
for corpus in lf crlf utf16; do
  file=$dir/corpus-$corpus.txt
  lines=$(awk -v c="$corpus" '$1 == c { print $2 }' "$dir/corpus.lines")
  bytes=$(stat -c %s "$file")
  cat "$file" > /dev/null # warm the page cache for every tool alike
  for w in "keep:segfault:rare" "keep:WARN:medium" "keep:INFO:common" "drop:INFO:not-common" "keep::all-nonempty"; do
    IFS=: read -r mode needle label <<< "$w"
    for cas in cs ci; do
      n=$needle
      [ "$cas" = ci ] && n=$(echo "$needle" | tr 'A-Z' 'a-z')
      settle
      t0=$(now)
      read -r _ results kept peak < <("$bin/bench_filter" "$file" "$mode" "$n" "$cas")
      t1=$(now)
      ours=$(echo "$t1 - $t0" | bc -l)
      rgflags=(--no-mmap -F)
      gflags=(-F)
      [ "$cas" = ci ] && rgflags+=(-i) && gflags+=(-i)
      [ "$cas" = cs ] && rgflags+=(-s)
      [ "$mode" = drop ] && rgflags+=(-v) && gflags+=(-v)
      rg_t=$(timed rg "${rgflags[@]}" -e "$n" "$file")
      grep_t=$(timed grep "${gflags[@]}" -e "$n" "$file")
      printf '%-10s %-28s %-3s %9.3f %9.0f %12.0f %10s %8s %8s %7.2f %7.2f\n' "$corpus" "$label '$n'" "$cas" \
        "$ours" "$(echo "$bytes / 1048576 / $ours" | bc -l)" "$(echo "$lines / $ours" | bc -l)" \
        "$results" "$kept" "$peak" "$(echo "$ours / $rg_t" | bc -l)" "$(echo "$ours / $grep_t" | bc -l)"
    done
  done
done
rm -f "$out"

if [ -x "$bin/bench_results" ]; then
  echo
  "$bin/bench_results" "$dir"
fi
