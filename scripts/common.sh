# Shared by the scripts: where the project is and how its one development build is made.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QUILLNET_BUILD_DIR:-$ROOT/build}"

# Configures (once) and builds the development build: debug with AddressSanitizer and
# UndefinedBehaviorSanitizer, the same build the tests run.
build_dev() {
  "$ROOT/scripts/setup"
  if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLNET_SANITIZE=ON
  fi
  cmake --build "$BUILD" --parallel "$(nproc)"
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:detect_odr_violation=0}"
