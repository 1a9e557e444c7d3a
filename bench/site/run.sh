#!/usr/bin/env bash
# An HTML site of 1,000 and 10,000 topics built by vlx6 with the default template against hugo
# building the same corpus with a comparable layout (breadcrumbs, previous and next, the list of
# a chapter's pages, a search index of every page's text); the 10,000 on every core and on two
# (processors 0-1, or those VLX_BENCH_TWO_CPUS names).
# Before it, the 10,000-topic project made by its script (make.pas) against sqlite3 loading the
# made file's dump. Each pair interleaved, 5 rounds, in this run.
# Also printed: time(10,000) / time(1,000) (goal <= 11) and the peak memory at 10,000 topics
# (goal <= 500 MB). A second corpus makes its bodies from HTML files inserted into one editor
# cleared before each topic (corpus.py --html): its site at 1,000 and 4,000 topics shows whether
# bodies or the build grow with the topics before them (goal: time(4,000) / time(1,000) <= 4.5).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vlx6=${VLX_BIN_DIR:-$here/../../build/bench/bin}/vlx6
ratios=$here/../ratios.py
hugo=/usr/bin/hugo
sqlite3=/usr/bin/sqlite3
# The sites are written to memory when the system has a tmpfs at /dev/shm: on a shared disk the
# writeback of other work stalls both programs' file writes by seconds and drowns their own time.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
export VLX_BENCH_TSV=$work/medians.tsv
: >"$VLX_BENCH_TSV"
interleave() { python3 "$ratios" interleave "$@"; }
build=(--verysilent build "--only=Build html documentation")
for n in 1000 10000; do
  corpus=$work/c$n
  python3 "$here/corpus.py" "$n" "$corpus"
  (cd "$corpus" && "$vlx6" --verysilent script --file=make.pas </dev/null)
  label=$(echo "$n" | sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta')
  if [ "$n" = 10000 ]; then
    create=$work/create
    mkdir -p "$create"
    cp "$corpus/topics.tsv" "$corpus/make.pas" "$create/"
    [ -x "$sqlite3" ] && "$sqlite3" "$corpus/bench.vlx" .dump >"$create/dump.sql"
    interleave "create and save $label topics through a script" \
      :: ours "$create" --fresh "$create/bench.vlx" "$vlx6" --verysilent script --file=make.pas \
      :: sqlite3 "$create" --fresh "$create/peer.db" --stdin "$create/dump.sql" "$sqlite3" peer.db
  fi
  ours=(:: ours "$corpus" "$vlx6" bench.vlx "${build[@]}" "--output=Build html documentation:$corpus/out/index.html")
  peer=(:: hugo "$corpus/hugo" "$hugo" --quiet -d "$corpus/hugo-out")
  interleave "site $label topics, $(nproc) cores" "${ours[@]}" "${peer[@]}"
  if [ "$n" = 10000 ]; then
    interleave --cpus "${VLX_BENCH_TWO_CPUS:-0-1}" "site $label topics, 2 cores" "${ours[@]}" "${peer[@]}"
  fi
done
# Growth: the median of the larger site over that of the smaller, for each side.
growth() {
  awk -F '\t' -v small="$1" -v large="$2" -v name="$3" '
    $1 == small { s[$2] = $3 } $1 == large { l[$2] = $3 }
    END { for (who in s) if (who in l) printf "%s: %s %.2f\n", name, who, l[who] / s[who] }' "$VLX_BENCH_TSV"
}
growth "site 1,000 topics, $(nproc) cores" "site 10,000 topics, $(nproc) cores" "site growth: time(10000) / time(1000)"
awk -F '\t' -v work="site 10,000 topics, $(nproc) cores" \
  '$1 == work && $2 == "ours" { printf "site peak memory at 10000 topics: ours %d MB\n", $6 }' "$VLX_BENCH_TSV"
for n in 1000 4000; do
  corpus=$work/h$n
  python3 "$here/corpus.py" --html "$n" "$corpus"
  (cd "$corpus" && "$vlx6" --verysilent script --file=make.pas </dev/null)
  label=$(echo "$n" | sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta')
  interleave "site html bodies $label topics" \
    :: ours "$corpus" "$vlx6" bench.vlx "${build[@]}" "--output=Build html documentation:$corpus/out/index.html" \
    :: hugo "$corpus/hugo" "$hugo" --quiet -d "$corpus/hugo-out"
  echo "site html bodies $label topics: project $(($(stat -c %s "$corpus/bench.vlx") / 1048576)) MB"
  rm -rf "$corpus"
done
growth "site html bodies 1,000 topics" "site html bodies 4,000 topics" "site html bodies growth: time(4000) / time(1000)"
