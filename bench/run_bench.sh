#!/usr/bin/env bash
# Times the filtering engine against rg --no-mmap -F and grep -F on a
# generated corpus, then the folder walk against find and the filtering of
# many small files against rg on a generated tree.
# usage: run_bench.sh <build folder> <size in MiB>
# Environment:
#   BENCH_ONLY=corpus|tree  runs only the corpus rows (and the result-list
#                           rows) or only the tree rows; unset runs all
#   BENCH_REPS=n            interleaved pairs per tree row (default 5)
#   BENCH_TREE="t f n"      tree shape: t top folders, f x f below each,
#                           n files in each deepest folder (default 50 10 20)
set -euo pipefail
# The window the tree rows drive wants a runtime folder of its own.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
build=${1:-build}
size=${2:-1024}
only=${BENCH_ONLY:-}
case "$only" in
  "" | corpus | tree) ;;
  *) echo "BENCH_ONLY must be corpus or tree" >&2; exit 2 ;;
esac
bin=$build/bin
dir=$build/bench-corpus
mkdir -p "$dir"
if [ "$only" != tree ] && { [ ! -f "$dir/corpus.lines" ] || [ "$(cat "$dir/size" 2>/dev/null)" != "$size" ]; }; then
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

corpus_rows() {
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
}

median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
minimum() { printf '%s\n' "$@" | sort -g | head -n 1; }
maximum() { printf '%s\n' "$@" | sort -g | tail -n 1; }

# One tree row from the per-pair times in the arrays ours[] and peer[].
tree_row() {
  local label=$1 results=$2 peerResults=$3 peerName=$4 i
  local ratios=()
  for i in "${!ours[@]}"; do
    ratios+=("$(echo "${ours[$i]} / ${peer[$i]}" | bc -l)")
  done
  printf '%-20s %9.3f %9.3f %7.2f %7.2f %7.2f %9s %9s  %s\n' "$label" "$(median "${ours[@]}")" \
    "$(median "${peer[@]}")" "$(median "${ratios[@]}")" "$(minimum "${ratios[@]}")" "$(maximum "${ratios[@]}")" \
    "$results" "$peerResults" "$peerName"
}

# The folder walk of "Add All Text File(s) In Folder" and the filtering of
# its files, on many small files. Each row runs ours and the peer in turn,
# BENCH_REPS times, and shows the medians and the median, lowest and
# highest of the per-pair ratios ours / peer.
tree_rows() {
  local reps=${BENCH_REPS:-5} shape=${BENCH_TREE:-50 10 20}
  local tdir=$build/bench-tree
  local root=$tdir/root list=$tdir/files.list
  local top fanout per
  read -r top fanout per <<< "$shape"
  if [ ! -d "$root" ] || [ "$(cat "$tdir/params" 2>/dev/null)" != "$top $fanout $per" ]; then
    echo "Generating a tree ($top x $fanout x $fanout folders, $per files each) in $root ..."
    rm -rf "$root" "$root.partial" "$tdir/params" "$list"
    mkdir -p "$tdir"
    "$bin/gentree" "$root" "$top" "$fanout" "$per"
    echo "$top $fanout $per" > "$tdir/params"
  fi
  "$bin/bench_walk" --list "$list" "$root" > /dev/null
  local files folders mib
  files=$(wc -l < "$list")
  folders=$(find "$root" -type d | wc -l)
  mib=$(find "$root" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f", s / 1048576 }')
  echo
  echo "tree: $files files in $folders folders, $mib MiB; $reps interleaved pairs per row"
  printf '%-20s %9s %9s %7s %7s %7s %9s %9s  %s\n' workload ours_s peer_s ratio min max results peerRes peer

  # Warm cache: every folder listed and every file read once before timing.
  find "$root" -type f > "$out"
  xargs -a "$list" -d '\n' -s 2000000 cat > /dev/null
  local i peerResults
  ours=() peer=()
  for ((i = 0; i < reps; ++i)); do
    ours+=("$(timed "$bin/bench_walk" "$root" '*')")
    peer+=("$(timed find "$root" -type f)")
  done
  peerResults=$(wc -l < "$out")
  tree_row "walk '*'" "$files" "$peerResults" "find -type f"

  # Ours: the filtering alone (its own timer; the walk it runs first is not
  # counted), as rg is handed the list ready-made. rg gets the same files
  # in the same order, without file names in its output, as ours keeps none.
  local rgcmd=(xargs -a "$list" -d '\n' -s 2000000 rg --no-mmap -F -j1 -s --no-ignore --hidden --no-filename -e ERROR)
  local secs results
  ours=() peer=()
  for ((i = 0; i < reps; ++i)); do
    settle
    read -r secs results _ < <("$bin/bench_walk" --filter "$root" ERROR)
    ours+=("$secs")
    peer+=("$(timed "${rgcmd[@]}")")
  done
  peerResults=$(wc -l < "$out")
  tree_row "many-files 'ERROR'" "$results" "$peerResults" "rg --no-mmap -F -j1 -s (xargs)"
  rm -f "$out"
}

if [ "$only" != tree ]; then
  corpus_rows
fi
if [ "$only" != corpus ]; then
  tree_rows
fi

if [ "$only" != tree ] && [ -x "$bin/bench_results" ]; then
  echo
  "$bin/bench_results" "$dir"
fi
