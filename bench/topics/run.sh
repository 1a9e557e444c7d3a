#!/usr/bin/env bash
# The generated-topic walk of a 10,000-topic project (next generated topic, its level and its
# index hierarchy per topic) through the topic objects, against the same walk as one recursive
# query on an in-memory SQLite database, both measured in this run.
set -euo pipefail
"$VLX_BENCH_DIR/bench_topics" --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
# Topics created one by one at two sizes against SQLite inserting the same rows.
"$VLX_BENCH_DIR/bench_topics_create" --benchmark_format=json 2>/dev/null | python3 "$(dirname "$0")/../ratios.py"
