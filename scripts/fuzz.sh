#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs them, each on a scratch copy of its
# seed corpus (nothing is written into the source tree).
#
#   scripts/fuzz.sh <target> <seconds>   runs one target for that long
#   scripts/fuzz.sh                      runs every target for FUZZ_SECONDS (default 10) seconds each
#
# Fails when a fuzzer finds a crash, a leak, undefined behaviour or a hang; the scratch folder with the
# offending input and the fuzzer's log is then kept and named.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/fuzz
targets_file="$build/fuzz-targets.txt"

if [ $# -ne 0 ] && [ $# -ne 2 ]; then
  echo "usage: $0 [<target> <seconds>]" >&2
  exit 2
fi
if [ $# -eq 2 ] && ! [[ "$2" =~ ^[0-9]+$ && "$2" -gt 0 ]]; then
  echo "$0: seconds must be a positive whole number" >&2
  exit 2
fi

# Debian's source of libmspack, so that the fuzz build compiles the cabinet decoder with its own
# instrumentation (the programs keep linking the system library). Fetched once into the fuzz build
# folder with apt-get source, through a deb-src list and package index of its own; the version is the
# installed libmspack-dev's when the archive still has it. Prints the source folder, or nothing when
# it cannot be had (no network, no archive): the fuzzer then runs on the uninstrumented system library.
mspack_source() {
  local dest="$PWD/$build/mspack-source"
  local found
  found=$(find "$dest" -mindepth 1 -maxdepth 1 -type d -name 'libmspack-*' 2>/dev/null | head -n 1)
  if [ -n "$found" ] && [ -f "$found/mspack/cabd.c" ]; then
    echo "$found"
    return
  fi
  local apt="$PWD/$build/apt"
  rm -rf "$apt" "$dest"
  mkdir -p "$apt/sources" "$apt/lists/partial" "$apt/cache" "$dest.tmp"
  cat >"$apt/sources/debian-src.sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  local opts=(-qq -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt/sources"
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o Debug::NoLocking=1
              -o "APT::Sandbox::User=$(id -un)")
  local version
  version=$(dpkg-query -W -f='${source:Version}' libmspack-dev 2>/dev/null || true)
  if apt-get "${opts[@]}" update >"$apt/log" 2>&1 &&
     (cd "$dest.tmp" && { { [ -n "$version" ] && apt-get "${opts[@]}" source "libmspack=$version"; } ||
                          apt-get "${opts[@]}" source libmspack; }) >>"$apt/log" 2>&1; then
    mv "$dest.tmp" "$dest"
    rm -rf "$apt"
    found=$(find "$dest" -mindepth 1 -maxdepth 1 -type d -name 'libmspack-*' | head -n 1)
    if [ -n "$found" ] && [ -f "$found/mspack/cabd.c" ]; then
      echo "$found"
      return
    fi
  fi
  echo "$0: libmspack's source could not be fetched (see $apt/log); fuzz_cabextract runs on the" \
       "uninstrumented system library" >&2
  rm -rf "$dest.tmp" "$dest"
}
mspack=$(mspack_source)

# The sanitizers come from the fuzz build's own flags, not from SUITE_SANITIZE.
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DSUITE_FUZZ=ON -DSUITE_SANITIZE=OFF -DSUITE_BUILD_TESTS=OFF -DSUITE_BUILD_BENCH=OFF \
  "-DSUITE_FUZZ_MSPACK_SOURCE=$mspack" >/dev/null

declare -A corpus_of exe_of
names=()
while IFS='|' read -r name corpus exe; do
  [ -n "$name" ] || continue
  names+=("$name")
  corpus_of[$name]=$corpus
  exe_of[$name]=$exe
done <"$targets_file"

if [ $# -eq 2 ]; then
  if [ -z "${exe_of[$1]:-}" ]; then
    echo "$0: no fuzz target '$1'; known: ${names[*]}" >&2
    exit 2
  fi
  run=("$1")
  seconds=$2
else
  run=("${names[@]}")
  seconds=${FUZZ_SECONDS:-10}
fi

cmake --build "$build" --parallel 4 --target "${run[@]}"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}

failed=0
for name in "${run[@]}"; do
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/suite-fuzz-$name.XXXXXX")
  mkdir -p "$scratch/corpus" "$scratch/artifacts"
  if [ -d "${corpus_of[$name]}" ]; then
    cp -R "${corpus_of[$name]}/." "$scratch/corpus/"
  fi
  echo "== $name: ${seconds}s on $(find "$scratch/corpus" -type f | wc -l) seed input(s)"
  status=0
  (cd "$scratch" && "${exe_of[$name]}" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$scratch/artifacts/" "$scratch/corpus") >"$scratch/fuzz.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$scratch/artifacts")" ]; then
    tail -n 40 "$scratch/fuzz.log"
    echo "!! $name failed (exit $status); inputs: $scratch/artifacts, log: $scratch/fuzz.log" >&2
    failed=1
  else
    grep -E "^Done |stat::number_of_executed_units|stat::peak_rss_mb" "$scratch/fuzz.log" || true
    echo "   corpus grew to $(find "$scratch/corpus" -type f | wc -l) input(s)"
    rm -rf "$scratch"
  fi
done
exit $failed
