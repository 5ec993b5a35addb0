#!/usr/bin/env bash
# Times Norvale against rg and grep on text that is not the project's own:
# generated logs of three vocabularies and a real tree of C sources (the
# Linux kernel of Debian's linux-source-6.1, unpacked once into a cache
# folder outside the repository), with needles that pickneedles draws from
# each corpus by a fixed rule and seed. "Ours" is the real window, drawn
# offscreen, timed from the click on "Start Filtering" to "Done." (for a
# tree, plus the click on "Add All Text File(s) In Folder" before it).
# usage: run_bench.sh <build folder> <size in MiB>
# Environment:
#   BENCH_SECTIONS="logs tree"  what to run (default); more sections:
#                           own (the project's corpus, LF, CRLF and UTF-16,
#                           with named workloads), compressed (gzip and zstd
#                           of it), smallfiles (100 000 small files),
#                           results (pruning, saving, scrolling), regex
#                           (regular expressions over the generated logs),
#                           archives (zip and .tar.gz of the tree, a zip of
#                           the logs, against ugrep -z and unzip | rg)
#   BENCH_REPS=n            interleaved runs per row (default 3)
#   BENCH_LOGS="app web mixed"  the generated logs (vocabularies)
#   BENCH_PLAN=full|quick   the needles per corpus (default full)
#   BENCH_ENGINE=0          leaves out the headless engine's column
#   BENCH_TREE_SOURCE=auto|real|synthetic  the tree: the real one when its
#                           package is installed (auto), else the synthetic
#   BENCH_CACHE=folder      where the real tree is unpacked (default
#                           ${XDG_CACHE_HOME:-$HOME/.cache}/norvale-bench)
#   BENCH_SEED=n            the needles' seed (default 20261207)
# Older sections' settings:
#   BENCH_CORPORA, BENCH_WORKLOADS, BENCH_CASES  a subset of the "own" rows
#   BENCH_COMPRESSED="gz zst"  the compressed rows' formats
#   BENCH_WINDOW=0          leaves out the window from the "own" rows
#   BENCH_TREE="t f n"      the small files' tree shape (default 50 10 20)
set -euo pipefail
# The window the tree rows drive wants a runtime folder of its own.
# (needle_rows.sh removes it at the end).
own_runtime=
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR=$(mktemp -d)
  own_runtime=$XDG_RUNTIME_DIR
  export XDG_RUNTIME_DIR
fi
build=${1:-build}
size=${2:-1024}
sections=" ${BENCH_SECTIONS:-logs tree} "
wants() { [[ "$sections" == *" $1 "* ]]; }
bin=$build/bin
dir=$build/bench-corpus-$size
mkdir -p "$dir"
# Every tool in the same locale, whatever the caller's.
export LC_ALL=C.UTF-8
own_corpus() {
if [ ! -f "$dir/corpus.lines" ] || [ "$(cat "$dir/size" 2>/dev/null)" != "$size" ]; then
  echo "Generating a ${size} MiB corpus in $dir ..."
  "$bin/gencorpus" "$dir" "$size"
  echo "$size" > "$dir/size"
fi
}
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

# On a virtual machine whose balloon device reports free pages to the host,
# the host takes back the memory a run gives up a second or two after it
# ends, and the next run that keeps hundreds of MiB pays again for every
# page of it: up to twice its time, while a run straight after finds the
# pages ready. Where the kernel counts what it reported (KiB), the bench
# shows how much went back, so that a wide spread can be read for what it is.
host_memory() { cat /sys/module/page_reporting/parameters/reported_kib 2>/dev/null || true; }

median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
minimum() { printf '%s\n' "$@" | sort -g | head -n 1; }
maximum() { printf '%s\n' "$@" | sort -g | tail -n 1; }
# The per-pair ratios of two arrays of times, named by reference.
ratios_of() {
  local -n a=$1 b=$2
  local i
  for i in "${!a[@]}"; do echo "${a[$i]} / ${b[$i]}" | bc -l; done
}

# The corpus rows: each workload runs ours, rg and grep in turn, BENCH_REPS
# times, and shows the medians and the median, lowest and highest of the
# per-run ratios ours / rg and ours / grep, so a noisy machine shows as a
# wide range rather than as a wrong ratio. With the window (bench_window),
# each turn also runs the same job through the real window drawn offscreen,
# timed from the click to "Done.", and the row shows the median of what the
# window adds to the engine's own time (both timed inside the program).
corpus_rows() {
local reps=${BENCH_REPS:-5} window=${BENCH_WINDOW:-1}
[ -x "$bin/bench_window" ] || window=0
echo "corpus rows: $reps interleaved runs of ours, rg --no-mmap -F and grep -F per row; times in seconds"
[ "$window" = 1 ] && echo "+winMs: the window's click to \"Done.\" less the engine's own time, median (min-max), ms; winPeakMiB: the window's peak memory"
printf '%-6s %-22s %-3s %7s %7s %7s %6s %-11s %6s %-11s %9s %8s %8s %s\n' corpus workload cas \
  ours rg grep xRg '(min-max)' xGrep '(min-max)' results keptMiB peakMiB "$([ "$window" = 1 ] && echo '+winMs (min-max)     winPeakMiB')"
for corpus in ${BENCH_CORPORA:-lf crlf utf16}; do
  file=$dir/corpus-$corpus.txt
  cat "$file" > /dev/null # warm the page cache for every tool alike
  for w in ${BENCH_WORKLOADS:-keep:segfault:rare keep:WARN:medium keep:INFO:common drop:INFO:not-common keep::all-nonempty}; do
    IFS=: read -r mode needle label <<< "$w"
    for cas in ${BENCH_CASES:-cs ci}; do
      n=$needle
      [ "$cas" = ci ] && n=$(echo "$needle" | tr 'A-Z' 'a-z')
      rgflags=(--no-mmap -F)
      gflags=(-F)
      [ "$cas" = ci ] && rgflags+=(-i) && gflags+=(-i)
      [ "$cas" = cs ] && rgflags+=(-s)
      [ "$mode" = drop ] && rgflags+=(-v) && gflags+=(-v)
      local ours=() rgs=() greps=() extra=() winPeaks=() i t0 t1 inner win winPeak
      local turn
      for ((i = 0; i < reps; ++i)); do
        # Headless and window swap places each turn (as in needle_row).
        for turn in $( ((i % 2)) && echo "window engine" || echo "engine window"); do
          settle
          if [ "$turn" = engine ]; then
            t0=$(now)
            read -r inner results kept peak < <("$bin/bench_filter" "$file" "$mode" "$n" "$cas")
            t1=$(now)
            ours+=("$(echo "$t1 - $t0" | bc -l)")
          elif [ "$window" = 1 ]; then
            read -r win _ winPeak < <("$bin/bench_window" "$file" "$mode" "$n" "$cas" 2>/dev/null)
          fi
        done
        if [ "$window" = 1 ]; then
          extra+=("$(echo "($win - $inner) * 1000" | bc -l)")
          winPeaks+=("$winPeak")
        fi
        rgs+=("$(timed rg "${rgflags[@]}" -e "$n" "$file")")
        greps+=("$(timed grep "${gflags[@]}" -e "$n" "$file")")
      done
      local xr xg
      mapfile -t xr < <(ratios_of ours rgs)
      mapfile -t xg < <(ratios_of ours greps)
      local winCol=""
      [ "$window" = 1 ] && winCol=$(printf '%6.0f %-13s %8.1f' "$(median "${extra[@]}")" \
        "$(printf '(%.0f-%.0f)' "$(minimum "${extra[@]}")" "$(maximum "${extra[@]}")")" "$(median "${winPeaks[@]}")")
      printf '%-6s %-22s %-3s %7.3f %7.3f %7.3f %6.2f %-11s %6.2f %-11s %9s %8s %8s %s\n' "$corpus" "$label '$n'" "$cas" \
        "$(median "${ours[@]}")" "$(median "${rgs[@]}")" "$(median "${greps[@]}")" \
        "$(median "${xr[@]}")" "$(printf '(%.2f-%.2f)' "$(minimum "${xr[@]}")" "$(maximum "${xr[@]}")")" \
        "$(median "${xg[@]}")" "$(printf '(%.2f-%.2f)' "$(minimum "${xg[@]}")" "$(maximum "${xg[@]}")")" \
        "$results" "$kept" "$peak" "$winCol"
    done
  done
done
rm -f "$out"
}

# The compressed rows: the LF corpus compressed as logrotate leaves it
# (gzip -6, zstd -3), ours against rg -z, in the same interleaved form as
# the corpus rows. rg decompresses by running gzip or zstd beside itself.
compressed_rows() {
local reps=${BENCH_REPS:-5} fmt
local formats=${BENCH_COMPRESSED-gz zst}
[ -n "$formats" ] || return 0
echo
echo "compressed rows: $reps interleaved runs of ours and rg -z -F per row; times in seconds"
printf '%-6s %-22s %-3s %7s %7s %6s %-11s %9s %9s
' corpus workload cas ours rg xRg '(min-max)' results rgRes
for fmt in $formats; do
  local file=$dir/corpus-lf.txt.$fmt
  if [ ! -f "$file" ]; then
    echo "Compressing the LF corpus with $fmt ..."
    case "$fmt" in
      gz) gzip -c "$dir/corpus-lf.txt" > "$file.partial" ;;
      zst) zstd -q -c "$dir/corpus-lf.txt" > "$file.partial" ;;
      *) echo "BENCH_COMPRESSED: gz or zst" >&2; exit 2 ;;
    esac
    mv "$file.partial" "$file"
  fi
  cat "$file" > /dev/null
  for w in ${BENCH_WORKLOADS:-keep:segfault:rare keep:WARN:medium}; do
    IFS=: read -r mode needle label <<< "$w"
    local rgflags=(-z -F -s) ours=() rgs=() i t0 t1 results xr
    [ "$mode" = drop ] && rgflags+=(-v)
    for ((i = 0; i < reps; ++i)); do
      settle
      t0=$(now)
      read -r _ results _ < <("$bin/bench_filter" "$file" "$mode" "$needle" cs)
      t1=$(now)
      ours+=("$(echo "$t1 - $t0" | bc -l)")
      rgs+=("$(timed rg "${rgflags[@]}" -e "$needle" "$file")")
    done
    mapfile -t xr < <(ratios_of ours rgs)
    printf '%-6s %-22s %-3s %7.3f %7.3f %6.2f %-11s %9s %9s\n' "lf.$fmt" "$label '$needle'" cs \
      "$(median "${ours[@]}")" "$(median "${rgs[@]}")" "$(median "${xr[@]}")" \
      "$(printf '(%.2f-%.2f)' "$(minimum "${xr[@]}")" "$(maximum "${xr[@]}")")" "$results" "$(wc -l < "$out")"
  done
done
rm -f "$out"
}

# One tree row from the per-pair times in the arrays ours[] and peer[].
tree_row() {
  local label=$1 results=$2 peerResults=$3 peerName=$4 ratios
  mapfile -t ratios < <(ratios_of ours peer)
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

source "$(dirname "$0")/needle_rows.sh"
source "$(dirname "$0")/regex_rows.sh"
source "$(dirname "$0")/archive_rows.sh"

bench_start=$(now)
reported_at_start=$(host_memory)
echo "Norvale bench: $(date -u '+%Y-%m-%d %H:%M UTC'), $(git -C "$(dirname "$0")" rev-parse --short HEAD 2>/dev/null || echo '?'), $(nproc) cores, $(rg --version | head -n 1), $(grep --version | head -n 1)"
echo "sections:$sections reps ${BENCH_REPS:-3}, plan ${BENCH_PLAN:-full}, logs of $size MiB; load average $(load)"
wants logs && log_rows
wants tree && tree_needle_rows
wants regex && regex_rows
wants archives && archive_rows
if wants own; then own_corpus; corpus_rows; fi
if wants compressed; then own_corpus; compressed_rows; fi
wants smallfiles && tree_rows
if wants results && [ -x "$bin/bench_results" ]; then
  own_corpus
  echo
  "$bin/bench_results" "$dir"
  if [ -x "$bin/bench_view" ]; then
    echo
    echo "result list of 10 million entries in the window drawn offscreen: a key and its repaint"
    BENCH_REPS=20 "$bin/bench_view"
  fi
fi
worst_row
if [ -n "$reported_at_start" ]; then
  printf '\nfree memory the host took back during the bench (page reporting): %.0f MiB\n' \
    "$(echo "($(host_memory) - $reported_at_start) / 1024" | bc -l)"
fi
printf '\nthe whole bench took %.0f s; load average at the end %s\n' "$(echo "$(now) - $bench_start" | bc -l)" "$(load)"
