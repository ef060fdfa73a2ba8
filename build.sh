#!/usr/bin/env bash
# Builds Quillimet and either starts it or runs every test. Installs the Debian packages it needs.
#   ./build.sh run     build, then start build/quillimet (headless when there is no display)
#   ./build.sh test    build, then run every test suite
#   ./build.sh fuzz [seconds]
#                      build the fuzz targets as libFuzzer programs with clang into build-fuzz and run
#                      each for the given time (60 s by default), starting from its committed corpus
#                      with the flags of fuzz/<target>.flags where there is one;
#                      the tracked heap goes to malloc, so AddressSanitizer sees into its blocks
#   ./build.sh deps    only install the packages
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev clang-format liblua5.4-dev libsdl2-dev libgl-dev libegl-dev libopengl-dev libgl1-mesa-dri libegl-mesa0 libstb-dev libvorbis-dev libfreetype-dev fonts-dejavu-core libbullet-dev libtinyobjloader-dev libglm-dev libcairo2-dev sox xvfb xdotool imagemagick)

install_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        echo "Installing: ${missing[*]}"
        $sudo apt-get update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}

configure_and_build() {
    local dir=$1; shift
    # CI sets QUILLIMET_WERROR=1 so that a warning fails the build.
    cmake -S . -B "$dir" -G Ninja -DQUILLIMET_WERROR="${QUILLIMET_WERROR:-OFF}" "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}

case "${1:-}" in
    deps)
        install_packages "${PACKAGES[@]}"
        ;;
    run)
        install_packages "${PACKAGES[@]}"
        configure_and_build build
        cd build
        if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
            export QUILLIMET_HEADLESS=1
        fi
        exec ./quillimet
        ;;
    test)
        install_packages "${PACKAGES[@]}"
        configure_and_build build
        ctest --test-dir build --output-on-failure --parallel "$(nproc)"
        ;;
    fuzz)
        install_packages "${PACKAGES[@]}" clang-14 libclang-rt-14-dev
        configure_and_build build-fuzz -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
            -DQUILLIMET_FUZZ=ON -DQUILLIMET_HEAP_MALLOC=ON
        seconds=${2:-60}
        for target in build-fuzz/fuzz/fuzz_*; do
            name=${target##*/fuzz_}
            work=$(mktemp -d)
            flags=()
            [ -f "fuzz/$name.flags" ] && mapfile -t flags < <(grep -v -e '^#' -e '^$' "fuzz/$name.flags")
            echo "== $name for ${seconds} s ${flags[*]}"
            "$PWD/$target" -max_total_time="$seconds" -print_final_stats=1 "${flags[@]}" "$work" "$PWD/fuzz/corpus/$name"
            rm -rf "$work"
        done
        ;;
    *)
        echo "usage: $0 run|test|fuzz [seconds]|deps" >&2
        exit 2
        ;;
esac
