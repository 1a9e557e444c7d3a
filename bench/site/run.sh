#!/usr/bin/env bash
# An HTML site of 1,000 and 10,000 topics built by vlx6 with the default template against hugo
# building the same corpus with a comparable layout (breadcrumbs, previous and next, the list of
# a chapter's pages, a search index of every page's text), median of 3 runs each, in this run.
# Goals: ours / hugo <= 1.0 at 1,000 topics; time(10,000) / time(1,000) <= 11; peak memory at
# 10,000 topics <= 500 MB. A second corpus makes its bodies from HTML files inserted into one
# editor cleared before each topic (corpus.py --html): its site at 1,000 and 4,000 topics shows
# whether bodies or the build grow with the topics before them (goal: time(4,000) / time(1,000) <= 4.5).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vlx6=${VLX_BIN_DIR:-$here/../../build/bench/bin}/vlx6
if ! command -v hugo >/dev/null; then
  echo "hugo is not installed (bench/packages.txt): skipped"
  exit 0
fi
# The sites are written to memory when the system has a tmpfs at /dev/shm: on a shared disk the
# writeback of other work stalls both programs' file writes by seconds and drowns their own time.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
declare -A ours hugo oursmb hugomb ourscpu hugocpu
for n in 1000 10000; do
  corpus=$work/c$n
  python3 "$here/corpus.py" "$n" "$corpus"
  (cd "$corpus" && "$vlx6" --verysilent script --file=make.pas </dev/null)
  read -r ours[$n] oursmb[$n] ourscpu[$n] < <(python3 "$here/measure.py" "$corpus" "$vlx6" bench.vlx --verysilent build \
    "--only=Build html documentation" "--output=Build html documentation:$corpus/out/index.html")
  read -r hugo[$n] hugomb[$n] hugocpu[$n] < <(python3 "$here/measure.py" "$corpus/hugo" hugo --quiet -d "$corpus/hugo-out")
  echo "site $n topics: ours ${ours[$n]} s (${oursmb[$n]} MB, ${ourscpu[$n]} s processor), hugo ${hugo[$n]} s (${hugomb[$n]} MB, ${hugocpu[$n]} s processor), ratio $(python3 -c "print('%.2f' % (${ours[$n]} / ${hugo[$n]}))")"
done
echo "site growth: time(10000) / time(1000) ours $(python3 -c "print('%.2f' % (${ours[10000]} / ${ours[1000]}))"), hugo $(python3 -c "print('%.2f' % (${hugo[10000]} / ${hugo[1000]}))")"
echo "site growth in processor time: ours $(python3 -c "print('%.2f' % (${ourscpu[10000]} / ${ourscpu[1000]}))"), hugo $(python3 -c "print('%.2f' % (${hugocpu[10000]} / ${hugocpu[1000]}))")"
echo "site peak memory at 10000 topics: ours ${oursmb[10000]} MB"
declare -A hours hhugo
for n in 1000 4000; do
  corpus=$work/h$n
  python3 "$here/corpus.py" --html "$n" "$corpus"
  (cd "$corpus" && "$vlx6" --verysilent script --file=make.pas </dev/null)
  read -r hours[$n] mb _ < <(python3 "$here/measure.py" "$corpus" "$vlx6" bench.vlx --verysilent build \
    "--only=Build html documentation" "--output=Build html documentation:$corpus/out/index.html")
  read -r hhugo[$n] _ _ < <(python3 "$here/measure.py" "$corpus/hugo" hugo --quiet -d "$corpus/hugo-out")
  echo "site html bodies $n topics: ours ${hours[$n]} s (${mb} MB, project $(( $(stat -c %s "$corpus/bench.vlx") / 1048576 )) MB), hugo ${hhugo[$n]} s, ratio $(python3 -c "print('%.2f' % (${hours[$n]} / ${hhugo[$n]}))")"
  rm -rf "$corpus"
done
echo "site html bodies growth: time(4000) / time(1000) ours $(python3 -c "print('%.2f' % (${hours[4000]} / ${hours[1000]}))"), hugo $(python3 -c "print('%.2f' % (${hhugo[4000]} / ${hhugo[1000]}))")"
