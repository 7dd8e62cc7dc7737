# Shared by run.sh and test.sh: install what is missing, then configure and build.

KELSIT_PACKAGES="cmake ninja-build g++ libgtest-dev libbenchmark-dev qt6-base-dev qt6-svg-dev qt6-charts-dev fonts-dejavu-core dpkg-dev tzdata libxkbcommon-dev libxml2-utils pkgconf libxlsxwriter-dev libxml2-dev python3-openpyxl nlohmann-json3-dev locales appstream desktop-file-utils lintian mandoc shared-mime-info poppler-utils libgdal-dev libproj-dev libgeos-dev gdal-bin"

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

# The build's output, read on standard input, into the file LOG, and its
# progress from ninja's "[N/M]" lines on standard output: one line rewritten in
# place on a terminal, a line at every tenth of the steps otherwise.
show_build_progress() { # LOG
    local line step steps tenth shown=-1 terminal=0
    [ -t 1 ] && terminal=1
    while IFS= read -r line; do
        printf '%s\n' "$line" >&3
        [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
        step=${BASH_REMATCH[1]} steps=${BASH_REMATCH[2]}
        if [ $terminal -eq 1 ]; then
            printf '\r  step %d of %d' "$step" "$steps"
            shown=$step
        elif tenth=$((10 * step / steps)) && [ "$tenth" -gt "$shown" ]; then
            printf '  step %d of %d\n' "$step" "$steps"
            shown=$tenth
        fi
    done 3>"$1"
    if [ $terminal -eq 1 ] && [ "$shown" -ge 0 ]; then printf '\n'; fi
}

# Only the three programs, without the tests and benchmarks; the build's output
# is kept in build/programs.log, its progress shown, its end only when it fails.
build_programs() {
    local log=build/programs.log status=0
    mkdir -p build
    echo "Building kelsit, kelsit-viewer and kelsit-cli (output in $log; a first build takes about 15 minutes on 2 cores) ..."
    { cmake -S . -B build -G Ninja "$@" && cmake --build build --target kelsit kelsit-viewer kelsit-cli; } \
        > >(show_build_progress "$log") 2>&1 || status=$?
    wait $! # the progress has its last line out and the log is complete
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$log"
        echo "The build failed; its whole output is in $log." >&2
        return 1
    fi
}
