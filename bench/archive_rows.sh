# The archive rows of run_bench.sh (section "archives"), sourced by it: a
# zip and a .tar.gz of the kernel tree's *.c files (tens of thousands of
# members), and a zip of the generated logs, searched by ours (headless,
# bench_filter over the archive as one source entry) against ugrep -z and
# against the archive unpacked to a pipe into rg (unzip -p | rg,
# tar -xOzf | rg), interleaved, each writing its lines to a file. The
# archives are made once, into the build folder.

# A shell pipeline's wall time, its output sent to $out.
timed_pipe() {
  local t0 t1
  settle
  t0=$(now)
  bash -c "$1" > "$out" 2>/dev/null || true
  t1=$(now)
  echo "$t1 - $t0" | bc -l
}

archive_rows() {
  local adir reps=${BENCH_REPS:-3}
  adir=$(cd "$build" && pwd)/bench-archives
  mkdir -p "$adir"
  local root
  root=$(real_tree)
  [ -n "$root" ] || root=$(synthetic_tree)
  if [ ! -f "$adir/kernel-c.zip" ] || [ ! -f "$adir/kernel-c.tar.gz" ]; then
    echo "Packing the *.c files of $root (once) ..."
    (cd "$root" && find . -type f -name '*.c' | sort > "$adir/kernel-c.list"
     rm -f "$adir/kernel-c.zip.partial"
     zip -q -@ "$adir/kernel-c.zip.partial" < "$adir/kernel-c.list"
     tar -czf "$adir/kernel-c.tar.gz.partial" -T "$adir/kernel-c.list")
    mv "$adir/kernel-c.zip.partial" "$adir/kernel-c.zip"
    mv "$adir/kernel-c.tar.gz.partial" "$adir/kernel-c.tar.gz"
  fi
  local logs=$build/bench-logs-$size vocab
  mkdir -p "$logs"
  for vocab in app web mixed; do
    if [ ! -f "$logs/$vocab.log" ]; then
      local seed
      case "$vocab" in app) seed=2 ;; web) seed=3 ;; *) seed=4 ;; esac
      "$bin/gencorpus" --vocab "$vocab" --seed "$seed" "$logs/$vocab.log.partial" "$size"
      mv "$logs/$vocab.log.partial" "$logs/$vocab.log"
    fi
  done
  if [ ! -f "$adir/logs-$size.zip" ]; then
    echo "Zipping the three $size MiB logs (once) ..."
    rm -f "$adir/logs-$size.zip.partial"
    (cd "$logs" && zip -q "$adir/logs-$size.zip.partial" app.log web.log mixed.log)
    mv "$adir/logs-$size.zip.partial" "$adir/logs-$size.zip"
  fi
  echo
  echo "archive rows: $reps interleaved runs of ours (headless, bench_filter), ugrep -z and the archive"
  echo "unpacked into rg (-F, default threads); times in seconds, medians (lowest-highest)"
  printf '%-16s %-10s %-22s %-22s %-22s | %-17s %-17s | %8s %8s %8s\n' archive needle ours 'ugrep -z' 'unpack | rg' \
    'ours/ugrep' 'ours/unpack|rg' results ugrepRes rgRes
  local archive needle unpack
  # The needles: a common word and a rare one of each archive's text.
  while IFS=$'\t' read -r archive needle unpack; do
    cat "$archive" > /dev/null
    local ours=() ugreps=() pipes=() i secs results ugrepRes rgRes
    for ((i = 0; i < reps; ++i)); do
      settle
      read -r secs results _ < <("$bin/bench_filter" "$archive" keep "$needle" cs)
      ours+=("$secs")
      ugreps+=("$(timed ugrep -z -F --no-filename -e "$needle" "$archive")")
      ugrepRes=$(wc -l < "$out")
      pipes+=("$(timed_pipe "$unpack '$archive' | rg --no-mmap -F -e '$needle'")")
      rgRes=$(wc -l < "$out")
    done
    local xu xp m lo hi cells=() t
    mapfile -t xu < <(pair_ratios ours ugreps)
    mapfile -t xp < <(pair_ratios ours pipes)
    for t in ours ugreps pipes; do
      local -n arr=$t
      read -r m lo hi < <(spread "${arr[@]}")
      cells+=("$(printf '%.3f (%.3f-%.3f)' "$m" "$lo" "$hi")")
      unset -n arr
    done
    local row
    row=$(printf '%-16s %-10s %-22s %-22s %-22s | %-17s %-17s | %8s %8s %8s' "$(basename "$archive")" "'$needle'" \
      "${cells[0]}" "${cells[1]}" "${cells[2]}" "$(ratio_cell "${xu[@]}")" "$(ratio_cell "${xp[@]}")" \
      "$results" "$ugrepRes" "$rgRes")
    echo "$row"
    printf '%s\t%s\n' "$(spread "${xu[@]}" | cut -d' ' -f1)" "$row" >> "$worst_file"
  done < <(printf '%s\t%s\t%s\n' \
    "$adir/kernel-c.zip" return "unzip -p" \
    "$adir/kernel-c.zip" EXPORT_SYMBOL_GPL "unzip -p" \
    "$adir/kernel-c.tar.gz" return "tar -xOzf" \
    "$adir/kernel-c.tar.gz" EXPORT_SYMBOL_GPL "tar -xOzf" \
    "$adir/logs-$size.zip" ERROR "unzip -p" \
    "$adir/logs-$size.zip" segfault "unzip -p")
}
