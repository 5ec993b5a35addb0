# The regular-expression rows of run_bench.sh (section "regex"), sourced by
# it: over each generated log, expressions of the shapes users write, built
# from the log's own words by a fixed rule (the 3rd, 30th and 300th most
# common words of five letters or more in its first 4 MiB), headless
# (bench_filter with BENCH_REGEX=1) against rg (its default threads) and
# grep -E, interleaved, each writing its lines to a file. The pathological
# rows (nested repetition) are timed too: they must end as fast as the rest.

# n made-up words of 5 to 9 letters (few of which a log holds), by seed.
made() {
  awk -v n="$1" -v seed="$2" 'BEGIN { srand(seed); for (i = 0; i < n; ++i) { w = "";
    for (j = 0; j < 5 + int(rand() * 5); ++j) w = w sprintf("%c", 97 + int(rand() * 26)); print w } }'
}

# The expressions for a log, one a line: "label<TAB>cs|ci<TAB>expression".
regex_plan() {
  local file=$1 words w1 w2 w3
  words=$(head -c 4194304 "$file" | tr -cs 'A-Za-z' '\n' | awk 'length >= 5' | sort | uniq -c | sort -k1,1nr -k2 |
    awk '{ print $2 }')
  w1=$(sed -n 3p <<< "$words"); w2=$(sed -n 30p <<< "$words"); w3=$(sed -n 300p <<< "$words")
  [ -n "$w3" ] || w3=$(tail -n 1 <<< "$words")
  local w200 w2000
  w200=$( (made 197 1; printf '%s\n' "$w1" "$w2" "$w3") | paste -sd '|')
  w2000=$( (made 1997 2; printf '%s\n' "$w1" "$w2" "$w3") | paste -sd '|')
  printf '%s\t%s\t%s\n' \
    "three words" cs "$w1|$w2|$w3" \
    "a literal, a class" cs "$w2 [0-9]{2}" \
    "a time, a word" cs "[0-9]{2}:[0-9]{2}:[0-9]{2}.*$w2" \
    "any-case words" ci "$(tr 'a-z' 'A-Z' <<< "$w2")|$w3" \
    "no literal" cs "[0-9]{4} [a-z]+ [0-9]{2}" \
    "200 words" cs "$w200" \
    "2000 words" cs "$w2000" \
    "200 any-case words" ci "$(tr 'a-z' 'A-Z' <<< "$w200")" \
    "nested (a+)+\$" cs "(a+)+\$" \
    "nested ([a-z]+)+:" cs "([a-z]+ ?)+:\$"
}

regex_rows() {
  local logs=$build/bench-logs-$size vocab file reps=${BENCH_REPS:-3}
  mkdir -p "$logs"
  echo
  echo "regex rows: $reps interleaved runs of ours (headless engine, bench_filter), rg -e and grep -E -e"
  echo "per row; times in seconds, medians (lowest-highest); peakMiB ours's peak resident memory;"
  echo "cand% the lines the prefilter (literal scans, or the search over whole blocks) handed to the"
  echo "engine, in % of the log's lines (every line: 100)"
  printf '%-10s %-20s %-2s %-22s %-22s %7s | %-17s %-17s | %7s %6s %8s %8s\n' log expression cs ours rg grep \
    'ours/rg' 'ours/grep' peakMiB cand% results rgRes
  for vocab in ${BENCH_LOGS:-app web mixed}; do
    file=$logs/$vocab.log
    if [ ! -f "$file" ]; then
      echo "Generating a ${size} MiB $vocab log ..."
      local seed
      case "$vocab" in app) seed=2 ;; web) seed=3 ;; *) seed=4 ;; esac
      "$bin/gencorpus" --vocab "$vocab" --seed "$seed" "$file.partial" "$size"
      mv "$file.partial" "$file"
    fi
    cat "$file" > /dev/null # warm the page cache for every tool alike
    local lines label cas expr
    lines=$(wc -l < "$file")
    while IFS=$'\t' read -r label cas expr; do
      local flags=() ours=() rgs=() greps=() peaks=() i secs results peak rgRes
      [ "$cas" = ci ] && flags=(-i)
      for ((i = 0; i < reps; ++i)); do
        settle
        read -r secs results _ peak < <(BENCH_REGEX=1 "$bin/bench_filter" "$file" keep "$expr" "$cas")
        ours+=("$secs")
        peaks+=("$peak")
        rgs+=("$(timed rg --no-mmap "${flags[@]}" -e "$expr" "$file")")
        rgRes=$(wc -l < "$out")
        greps+=("$(timed grep -E "${flags[@]}" -e "$expr" "$file")")
      done
      local xr xg m lo hi cells=()
      mapfile -t xr < <(pair_ratios ours rgs)
      mapfile -t xg < <(pair_ratios ours greps)
      read -r m lo hi < <(spread "${ours[@]}")
      cells+=("$(printf '%.3f (%.3f-%.3f)' "$m" "$lo" "$hi")")
      read -r m lo hi < <(spread "${rgs[@]}")
      cells+=("$(printf '%.3f (%.3f-%.3f)' "$m" "$lo" "$hi")")
      local mark="" shown=$expr
      [ "$results" = "$rgRes" ] || mark=" (results differ)"
      [ ${#shown} -gt 20 ] && shown="${shown:0:17}..."
      local row candPerMiB
      candPerMiB=$(BENCH_REGEX=1 "$bin/bench_scan" "$file" "$cas" "$expr" | awk '{ print $(NF - 2) }')
      row=$(printf '%-10s %-20s %-2s %-22s %-22s %7.3f | %-17s %-17s | %7.1f %6.1f %8s %8s  %s%s' "$vocab" "$label" \
        "$cas" "${cells[0]}" "${cells[1]}" "$(spread "${greps[@]}" | cut -d' ' -f1)" "$(ratio_cell "${xr[@]}")" \
        "$(ratio_cell "${xg[@]}")" "$(spread "${peaks[@]}" | cut -d' ' -f1)" \
        "$(echo "$candPerMiB * $size * 100 / $lines" | bc -l)" "$results" "$rgRes" "'$shown'" "$mark")
      echo "$row"
      printf '%s\t%s\n' "$(spread "${xr[@]}" | cut -d' ' -f1)" "$row" >> "$worst_file"
    done < <(regex_plan "$file")
  done
}
