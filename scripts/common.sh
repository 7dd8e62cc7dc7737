# Shared by run.sh and test.sh: install what is missing, then configure and build.

KELSIT_PACKAGES="cmake ninja-build g++ libgtest-dev libbenchmark-dev qt6-base-dev qt6-svg-dev qt6-charts-dev fonts-dejavu-core dpkg-dev tzdata libxkbcommon-dev libxml2-utils pkgconf libxlsxwriter-dev libxml2-dev python3-openpyxl nlohmann-json3-dev locales appstream desktop-file-utils lintian mandoc shared-mime-info poppler-utils"

install_missing_packages() {
    local missing=()
    for pkg in $KELSIT_PACKAGES "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
    fi
}

# The tests also run in a decimal-comma locale, which a fresh system lacks.
ensure_test_locale() {
    local name="de_DE.UTF-8"
    locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' && return 0
    echo "Generating the $name locale for the tests"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    if [ -f /etc/locale.gen ] && grep -q "^# *$name UTF-8" /etc/locale.gen; then
        $sudo sed -i "s/^# *$name UTF-8/$name UTF-8/" /etc/locale.gen
    elif ! grep -q "^$name UTF-8" /etc/locale.gen 2>/dev/null; then
        echo "$name UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
    $sudo locale-gen
}

build_project() {
    cmake -S . -B build -G Ninja "$@"
    cmake --build build
}

# Only the three programs, without the tests and benchmarks; the build's output
# is kept in build/programs.log and shown only when the build fails.
build_programs() {
    local log=build/programs.log
    mkdir -p build
    echo "Building kelsit, kelsit-viewer and kelsit-cli (output in $log) ..."
    if ! { cmake -S . -B build -G Ninja "$@" && cmake --build build --target kelsit kelsit-viewer kelsit-cli; } >"$log" 2>&1; then
        tail -n 40 "$log"
        echo "The build failed; its whole output is in $log." >&2
        return 1
    fi
}
