#!/bin/sh
# The Boolean difference of two spheres, ours against CGAL (both in
# boolean_bench, side by side in each iteration) and against Manifold (npm
# manifold-3d under node, one thread, on the same meshes), from 960 to
# 199,808 faces, pinned to two cores. Prints each size's times and ratios,
# the growth exponents from 99,224 to 199,808 faces (n log n there is
# 1.08), and the benchmark's peak resident memory. Each time is the median
# of five runs of each size (Manifold's of its runs), as a loaded machine
# only ever adds.
#
# Usage: bench/boolean_bench.sh [BUILD_DIR]   (default: build)
# CORES: the cores to pin to (default 2,3). NODE_PREFIX: the folder that
# holds (or is to hold) node_modules/manifold-3d (default BUILD_DIR/bench_node).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
cores=${CORES:-2,3}
prefix=${NODE_PREFIX:-$build/bench_node}
divs="16 50 71 90 158 224"

if [ ! -f "$prefix/node_modules/manifold-3d/manifold.js" ]; then
  mkdir -p "$prefix"
  npm install --prefix "$prefix" --no-audit --no-fund --loglevel=error manifold-3d@3.5.4 >&2
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
filter="BM_Difference/($(echo "$divs" | tr ' ' '|'))/"
/usr/bin/time -f '%M' -o "$out/rss" taskset -c "$cores" "$build/bin/boolean_bench" \
  --benchmark_filter="$filter" --benchmark_repetitions=5 --benchmark_format=json >"$out/ours.json"
# shellcheck disable=SC2086
taskset -c "$cores" node "$here/boolean_manifold.mjs" "$prefix" $divs >"$out/manifold.jsonl"

python3 - "$out" <<'EOF'
import json, math, sys
out = sys.argv[1]
ours = {}
# The median of the repetitions: other work on the machine only ever adds.
for b in json.load(open(out + '/ours.json'))['benchmarks']:
    if b.get('aggregate_name') != 'median':
        continue
    div = int(b['name'].split('/')[1])
    ours[div] = b
man = {}
for line in open(out + '/manifold.jsonl'):
    r = json.loads(line)
    man[r['div']] = r
print('%8s %10s %10s %12s %10s %14s %14s' % ('faces', 'ours ms', 'CGAL ms', 'Manifold ms', 'ours/CGAL', 'ours/Manifold', 'result faces'))
for div in sorted(ours):
    b, m = ours[div], man[div]
    print('%8d %10.1f %10.1f %12.1f %10.2f %14.2f %8d/%d' % (b['faces'], b['ours_ms'], b['cgal_ms'], m['manifold_ms'],
          b['ours_ms'] / b['cgal_ms'], b['ours_ms'] / m['manifold_ms'], b['result_faces'], m['result_faces']))
if 158 in ours and 224 in ours:
    n1, n2 = ours[158]['faces'], ours[224]['faces']
    k = math.log(n2 / n1)
    grow = lambda a, b: math.log(b / a) / k
    print('growth from %d to %d faces: ours n^%.2f, CGAL n^%.2f, Manifold n^%.2f (n log n: n^%.2f)' % (
        n1, n2, grow(ours[158]['ours_ms'], ours[224]['ours_ms']), grow(ours[158]['cgal_ms'], ours[224]['cgal_ms']),
        grow(man[158]['manifold_ms'], man[224]['manifold_ms']), grow(n1 * math.log(n1), n2 * math.log(n2))))
print('boolean_bench peak resident memory: %.0f MB' % (int(open(out + '/rss').read().split()[-1]) / 1024))
EOF
