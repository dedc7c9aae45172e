# Shared by the scripts: where the project is and how its two builds are made.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QUILLNET_BUILD_DIR:-$ROOT/build}"
RELEASE="${QUILLNET_RELEASE_DIR:-$ROOT/build-release}"

# Both builds use clang 16: Debian 12's g++ miscompiles temporaries inside co_await (see the
# compiler check in CMakeLists.txt).
CXX_COMPILER=clang++-16

# Configures a build folder once (again when it was made with another compiler).
# Usage: configure DIR CMAKE-ARGS...
configure() {
  local dir="$1"; shift
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*/$CXX_COMPILER\$" "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles" "$dir/build.ninja"
  fi
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$(command -v "$CXX_COMPILER")" "$@"
  fi
}

# Configures (once) and builds the development build: debug with AddressSanitizer and
# UndefinedBehaviorSanitizer, the same build the tests run.
build_dev() {
  "$ROOT/scripts/setup"
  configure "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DQUILLNET_SANITIZE=ON
  cmake --build "$BUILD" --parallel "$(nproc)"
}

# Configures (once) and builds the optimised build, without sanitizers: what a user runs and
# what the benchmarks measure. Arguments name the targets to build (default: all).
build_release() {
  "$ROOT/scripts/setup"
  configure "$RELEASE" -DCMAKE_BUILD_TYPE=Release
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$RELEASE" --parallel "$(nproc)" "${targets[@]}"
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:detect_odr_violation=0:max_free_fill_size=4096}"
