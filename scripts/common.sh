# Shared by the scripts: where the project is and how its two builds are made.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QUILLNET_BUILD_DIR:-$ROOT/build}"
RELEASE="${QUILLNET_RELEASE_DIR:-$ROOT/build-release}"

# Configures (once) and builds the development build: debug with AddressSanitizer and
# UndefinedBehaviorSanitizer, the same build the tests run.
build_dev() {
  "$ROOT/scripts/setup"
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLNET_SANITIZE=ON
  fi
  cmake --build "$BUILD" --parallel "$(nproc)"
}

# Configures (once) and builds the optimised build, without sanitizers: what a user runs and
# what the benchmarks measure. Arguments name the targets to build (default: all).
build_release() {
  "$ROOT/scripts/setup"
  if [ ! -f "$RELEASE/build.ninja" ]; then
    cmake -S "$ROOT" -B "$RELEASE" -G Ninja -DCMAKE_BUILD_TYPE=Release
  fi
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$RELEASE" --parallel "$(nproc)" "${targets[@]}"
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:detect_odr_violation=0:max_free_fill_size=4096}"
