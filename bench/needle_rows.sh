# The rows of run_bench.sh that search corpora not made for the project:
# generated logs of other vocabularies and a tree of real C sources, with
# needles that pickneedles draws from each corpus. Sourced by run_bench.sh,
# which defines bin, size, now, settle, timed and out.
unset RIPGREP_CONFIG_PATH # rg as it comes, whatever the caller's settings

# The needles of a plan, as pickneedles requests: length:kind:target:case.
# full: each length (3, 8, 16, 32 bytes) with each kind once, at the kind's
# own hit rate (common 1 % of lines, one rare byte 0.1 %, a rare word of
# common letters 0 %); three without case; and a sweep of the hit rate
# (0 to 50 % of lines) for 8 common bytes; and words of characters outside
# ASCII (where the corpus has them), with and without case: 22 needles.
# quick: three of them. The app log, the project's own vocabulary, gets the
# quick plan unless BENCH_PLAN_APP says otherwise.
plan_requests() {
  case "${1:-${BENCH_PLAN:-full}}" in
    full)
      local len
      for len in 3 8 16 32; do
        echo "$len:common:0.01:cs $len:rare:0.001:cs $len:rareword:0:cs"
      done
      echo "8:common:0.01:ci 8:rare:0.001:ci 16:rareword:0:ci"
      echo "8:common:0:cs 8:common:0.001:cs 8:common:0.1:cs 8:common:0.5:cs"
      echo "8:script:0.01:cs 8:script:0.01:ci 16:script:0.001:ci"
      ;;
    quick) echo "8:common:0.01:cs 16:rare:0.001:cs 8:rareword:0:ci" ;;
    *) echo "BENCH_PLAN must be full or quick" >&2; exit 2 ;;
  esac
}

# Prints "median min max" of its arguments.
spread() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2; printf "%.6g %.6g %.6g\n", m, a[1], a[NR] }'; }
# The per-run ratios of two arrays of times, named by reference.
pair_ratios() {
  local -n num=$1 den=$2
  local i
  for i in "${!num[@]}"; do awk -v a="${num[$i]}" -v b="${den[$i]}" 'BEGIN { printf "%.6f\n", (b > 0 ? a / b : 0) }'; done
}
# "1.23 (1.10-1.40)" of an array of ratios.
ratio_cell() {
  local m lo hi
  read -r m lo hi < <(spread "$@")
  printf '%5.2f %-11s' "$m" "($(printf '%.2f-%.2f' "$lo" "$hi"))"
}

worst_file=$(mktemp)
trap 'rm -f "$worst_file"; [ -n "${own_runtime:-}" ] && rm -rf "$own_runtime"' EXIT
# The row whose median ours / rg is highest, shown again at the end.
worst_row() {
  [ -s "$worst_file" ] || return 0
  echo
  echo "worst row (highest median ours/rg):"
  echo "$row_header"
  sort -t $'\t' -k1,1 -g "$worst_file" | tail -n 1 | cut -f 2-
}

load() { cut -d' ' -f1-3 /proc/loadavg; }
row_header=$(printf '%-16s %-8s %3s %-2s %7s %7s | %7s %-15s %7s %7s %7s %7s | %-17s %-17s %-17s | %7s %8s %8s  %s' \
  corpus kind len cs 'hit%' 'full%' ours '(min-max)' engine rg rg-j1 grep 'ours/rg' 'ours/rg-j1' 'ours/grep' \
  peakMiB results rgRes needle)

print_needles() {
  local name=$1
  echo
  echo "needles of $name (seed ${BENCH_SEED:-20261207}): length kind case target sample-hit-rate rarest-byte-share needle"
  awk -F '\t' '{ printf "  %3s %-8s %s %-7s %8.4f %%  %9.6f %%  '"'"'%s'"'"'\n", $1, $2, $3, $4, $5 * 100, $6 * 100, $7 }' "$2"
}

# One row: runs ours and the engine (single files), in turns that swap
# their order, then rg, rg -j1 and grep, BENCH_REPS times, and prints the
# medians, the per-run ratios' median and range, ours's peak memory, and
# the result counts.
# usage: needle_row <corpus label> <file|tree> <path> <total lines> <needle line of pickneedles>
needle_row() {
  local label=$1 what=$2 path=$3 total=$4 line=$5
  local len kind cas target rate rarest n
  IFS=$'\t' read -r len kind cas target rate rarest n <<< "$line"
  local reps=${BENCH_REPS:-3} engine=${BENCH_ENGINE:-1}
  [ "$what" = tree ] && engine=0
  local rgflags=(-F) gflags=(-F)
  if [ "$cas" = ci ]; then rgflags+=(-i); gflags+=(-i); else rgflags+=(-s); fi
  if [ "$what" = tree ]; then
    rgflags+=(-g '*.c')
    gflags=(-r "${gflags[@]}" --include='*.c')
  else
    rgflags+=(--no-mmap)
  fi
  local ours=() engines=() rgs=() rg1s=() greps=() peaks=() i secs results peak add files rgRes
  local turn
  for ((i = 0; i < reps; ++i)); do
    # The window and the engine alone swap places each turn: a run straight
    # after one that gave up as much memory finds its pages sooner (see
    # host_memory in run_bench.sh), and neither column should always be it.
    for turn in $( ((i % 2)) && echo "engine window" || echo "window engine"); do
      settle
      if [ "$turn" = engine ]; then
        [ "$engine" = 1 ] || continue
        read -r secs _ < <("$bin/bench_filter" "$path" keep "$n" "$cas")
        engines+=("$secs")
      elif [ "$what" = tree ]; then
        read -r secs results peak add files < <("$bin/bench_window" --folder "$path" c keep "$n" "$cas" 2>/dev/null)
        ours+=("$(awk -v a="$secs" -v b="$add" 'BEGIN { printf "%.4f", a + b }')")
        peaks+=("$peak")
      else
        read -r secs results peak < <("$bin/bench_window" "$path" keep "$n" "$cas" 2>/dev/null)
        ours+=("$secs")
        peaks+=("$peak")
      fi
    done
    rgs+=("$(timed rg "${rgflags[@]}" -e "$n" "$path")")
    rgRes=$(wc -l < "$out")
    rg1s+=("$(timed rg -j1 "${rgflags[@]}" -e "$n" "$path")")
    greps+=("$(timed grep "${gflags[@]}" -e "$n" "$path")")
  done
  local xr xr1 xg m lo hi engineCell=-
  mapfile -t xr < <(pair_ratios ours rgs)
  mapfile -t xr1 < <(pair_ratios ours rg1s)
  mapfile -t xg < <(pair_ratios ours greps)
  read -r m lo hi < <(spread "${ours[@]}")
  local oursCell
  oursCell=$(printf '%7.3f %-15s' "$m" "($(printf '%.3f-%.3f' "$lo" "$hi"))")
  [ "$engine" = 1 ] && engineCell=$(printf '%.3f' "$(spread "${engines[@]}" | cut -d' ' -f1)")
  local mark=""
  [ "$results" = "$rgRes" ] || mark=" (results differ)"
  local row
  row=$(printf '%-16s %-8s %3s %-2s %7.3f %7.3f | %s %7s %7.3f %7.3f %7.3f | %s %s %s | %7.1f %8s %8s  '"'"'%s'"'"'%s' \
    "$label" "$kind" "$len" "$cas" "$(awk -v r="$rate" 'BEGIN { print r * 100 }')" \
    "$(awk -v a="$rgRes" -v b="$total" 'BEGIN { print (b > 0 ? 100 * a / b : 0) }')" \
    "$oursCell" "$engineCell" "$(spread "${rgs[@]}" | cut -d' ' -f1)" "$(spread "${rg1s[@]}" | cut -d' ' -f1)" \
    "$(spread "${greps[@]}" | cut -d' ' -f1)" "$(ratio_cell "${xr[@]}")" "$(ratio_cell "${xr1[@]}")" \
    "$(ratio_cell "${xg[@]}")" "$(spread "${peaks[@]}" | cut -d' ' -f1)" "$results" "$rgRes" "$n" "$mark")
  echo "$row"
  printf '%s\t%s\n' "$(spread "${xr[@]}" | cut -d' ' -f1)" "$row" >> "$worst_file"
}

# The rows of a file of needles; a needle picked twice (a sweep's target
# that the corpus cannot reach gives the nearest one again) runs once.
# usage: run_needles <corpus label> <file|tree> <path> <total lines> <needles file>
run_needles() {
  local line key seen=" "
  while IFS= read -r line; do
    key=$(cut -f 3,7 <<< "$line")
    if [[ "$seen" == *" $key "* ]]; then
      echo "  (the needle '$(cut -f 7 <<< "$line")' again, for a hit rate of $(cut -f 4 <<< "$line"): not run twice)"
      continue
    fi
    seen+="$key "
    needle_row "$1" "$2" "$3" "$4" "$line"
  done < "$5"
}

# The generated logs, one per vocabulary of gencorpus, of BENCH_SIZE_MB.
log_rows() {
  local logs=$build/bench-logs-$size vocab file seed
  mkdir -p "$logs"
  for vocab in ${BENCH_LOGS:-app web mixed}; do
    file=$logs/$vocab.log
    case "$vocab" in app) seed=2 ;; web) seed=3 ;; *) seed=4 ;; esac # each vocabulary's own
    if [ ! -f "$file" ]; then
      echo "Generating a ${size} MiB $vocab log ..."
      "$bin/gencorpus" --vocab "$vocab" --seed "$seed" "$file.partial" "$size"
      mv "$file.partial" "$file"
    fi
  done
  echo
  echo "log rows: ${BENCH_REPS:-3} interleaved runs of ours (the window, click to \"Done.\"), the engine alone"
  echo "(headless), rg --no-mmap -F, rg -j1 and grep -F per row; times in seconds, medians; ratios are the"
  echo "median (lowest-highest) of the per-run ratios; hit% is the needle's share of the sample's lines,"
  echo "full% rg's on the whole corpus; peakMiB the window's peak resident memory"
  local needles total
  needles=$(mktemp)
  for vocab in ${BENCH_LOGS:-app web mixed}; do
    file=$logs/$vocab.log
    # shellcheck disable=SC2046
    local plan=${BENCH_PLAN:-full}
    [ "$vocab" = app ] && plan=${BENCH_PLAN_APP:-quick}
    "$bin/pickneedles" --seed "${BENCH_SEED:-20261207}" --file "$file" $(plan_requests "$plan") > "$needles"
    print_needles "$vocab.log ($(du -m "$file" | cut -f1) MiB)" "$needles"
    cat "$file" > /dev/null # warm the page cache for every tool alike
    total=$(wc -l < "$file")
    echo "$row_header"
    run_needles "$vocab" file "$file" "$total" "$needles"
  done
  rm -f "$needles"
}

# The real tree: the Linux kernel of Debian's linux-source-6.1, unpacked
# once into the cache folder and reused; prints its folder, or nothing
# when the package is not installed.
real_tree() {
  local cache=${BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/norvale-bench}
  local tarball=/usr/src/linux-source-6.1.tar.xz root=$cache/linux-source-6.1
  if [ ! -d "$root" ]; then
    [ -f "$tarball" ] || return 0
    echo "Unpacking $tarball into $cache (once) ..." >&2
    mkdir -p "$cache"
    rm -rf "$cache/unpack.partial"
    mkdir "$cache/unpack.partial"
    tar -xJf "$tarball" -C "$cache/unpack.partial"
    mv "$cache/unpack.partial/linux-source-6.1" "$root"
    rmdir "$cache/unpack.partial"
  fi
  echo "$root"
}

# A synthetic tree of the same shape, made by gentree --spread.
synthetic_tree() {
  local root=$build/bench-spread-tree
  if [ ! -d "$root" ]; then
    echo "Generating a synthetic source tree in $root ..." >&2
    rm -rf "$root.partial"
    "$bin/gentree" --spread "$root" >&2
  fi
  echo "$root"
}

# The tree rows: the walk of "Add All Text File(s) In Folder" ("c") against
# find -name '*.c', then the needles, ours (the window: the folder added,
# then filtered) against rg -F -g '*.c' (default threads and -j1) and
# grep -rF --include='*.c'.
tree_needle_rows() {
  local root name
  case "${BENCH_TREE_SOURCE:-auto}" in
    auto) root=$(real_tree); [ -n "$root" ] || root=$(synthetic_tree) ;;
    real) root=$(real_tree); [ -n "$root" ] || { echo "linux-source-6.1 is not installed" >&2; exit 1; } ;;
    synthetic) root=$(synthetic_tree) ;;
    *) echo "BENCH_TREE_SOURCE must be auto, real or synthetic" >&2; exit 2 ;;
  esac
  name=$(basename "$root")
  local list=$build/bench-tree-c.list
  find "$root" -type f -name '*.c' > "$list"
  local files mib total
  files=$(wc -l < "$list")
  mib=$(find "$root" -type f -name '*.c' -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f", s / 1048576 }')
  total=$(xargs -a "$list" -d '\n' -s 2000000 cat | wc -l) # also warms the page cache
  echo
  echo "tree $root: $files '*.c' files, $mib MiB, $total lines; ${BENCH_REPS:-3} interleaved runs per row"
  local reps=${BENCH_REPS:-3} i walks=() finds=() secs ourFiles
  for ((i = 0; i < reps; ++i)); do
    settle
    read -r secs ourFiles < <("$bin/bench_walk" "$root" c 2>/dev/null)
    walks+=("$secs")
    finds+=("$(timed find "$root" -name '*.c')")
  done
  local xw m lo hi
  mapfile -t xw < <(pair_ratios walks finds)
  read -r m lo hi < <(spread "${walks[@]}")
  printf 'walk "c": ours %.3f s (%.3f-%.3f), %s files; find -name '"'"'*.c'"'"' %.3f s, %s files; ours/find %s\n' \
    "$m" "$lo" "$hi" "$ourFiles" "$(spread "${finds[@]}" | cut -d' ' -f1)" "$(wc -l < "$out")" "$(ratio_cell "${xw[@]}")"
  echo "ours = the click on \"Add All Text File(s) In Folder\" to its end plus the click on \"Start Filtering\""
  echo "to \"Done.\"; rg -F -g '*.c' DIR (default threads), rg -j1, grep -rF --include='*.c'"
  local needles
  needles=$(mktemp)
  # shellcheck disable=SC2046
  "$bin/pickneedles" --seed "${BENCH_SEED:-20261207}" --list "$list" $(plan_requests) > "$needles"
  print_needles "$name ('*.c')" "$needles"
  echo "(rg and grep -r do not follow links to files; the window's walk does)"
  echo "$row_header"
  run_needles "$name" tree "$root" "$total" "$needles"
  rm -f "$needles"
}
