#!/bin/sh
# Builds the answer reader's fuzzer with clang, AddressSanitizer and UndefinedBehaviorSanitizer in its own build
# tree and runs it for a set time (seconds, default 1800) with leak detection on. Findings land in the corpus
# folder's parent as crash-*/leak-*/timeout-* files; the corpus grows in build-fuzz/corpus.
#   tests/engine/soap/fuzz/run-fuzzer.sh [seconds] [extra libFuzzer options]
set -eu
seconds=${1:-1800}
[ $# -gt 0 ] && shift
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
build="$root/build-fuzz"
command -v clang++ >/dev/null || { echo "clang++ is needed for the fuzzer" >&2; exit 2; }
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DZID_SOAP_FUZZ=ON >/dev/null
nice cmake --build "$build" -j2 --target fuzz_soap_reader
mkdir -p "$build/corpus" "$build/findings"
cp -n "$here"/seeds/* "$build/corpus/" 2>/dev/null || true
cd "$build/findings"
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    nice "$build/fuzz/fuzz_soap_reader" -max_total_time="$seconds" -detect_leaks=1 -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -dict="$here/xml.dict" -print_final_stats=1 "$@" "$build/corpus"
