# Shared set-up of scripts/play and scripts/test: make sure the Debian packages the build
# needs are present (installing them when run as root), then configure and build a preset.
# Source it; do not run it.

TP_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

TP_PACKAGES=(
    cmake g++ make pkg-config clang-format
    libsqlite3-dev nlohmann-json3-dev libglm-dev
    libbullet-dev librecast-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libsdl2-ttf-dev libepoxy-dev libegl-dev libgl1-mesa-dri libegl-mesa0
    xvfb xauth xdotool fonts-dejavu-core libstb-dev libopenal-dev
    dpkg-dev desktop-file-utils appstream man-db
)

tp_missing_packages() {
    local missing=() p
    for p in "${TP_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    echo "${missing[@]}"
}

tp_install_packages() {
    local missing
    missing="$(tp_missing_packages)"
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "timberpaw needs these Debian packages: $missing" >&2
        echo "install them with:" >&2
        echo "  sudo apt-get install -y $missing" >&2
        return 1
    fi
    echo "installing: $missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2 || return 1
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing >&2 || return 1
}

# tp_build PRESET [TARGET...]: configure (first time) and build.
tp_build() {
    local preset="$1"
    shift
    local jobs
    jobs="$(nproc 2>/dev/null || echo 2)"
    cmake --preset "$preset" -S "$TP_ROOT" >/dev/null || return 1
    if [ "$#" -gt 0 ]; then
        cmake --build "$TP_ROOT/build/$preset" -j "$jobs" --target "$@" || return 1
    else
        cmake --build "$TP_ROOT/build/$preset" -j "$jobs" || return 1
    fi
}
