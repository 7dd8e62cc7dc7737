#!/usr/bin/env bash
# ./run.sh's build of the programs shows its progress from ninja's "[N/M]"
# lines: one line rewritten in place on a terminal, a line at every tenth of
# the steps in a pipe; the whole output goes to build/programs.log, and a
# failed build shows its end and fails. A stand-in cmake plays the build.
set -u
. "$(dirname "$0")/../cli/CheckHelpers.bash"
common="$(cd "$(dirname "$0")/../.." && pwd)/scripts/common.sh"

# The stand-in: "cmake -S ..." configures quietly; "cmake --build" prints 20
# steps with a warning among them and exits with $FAKE_BUILD_STATUS.
mkdir "$work/bin" "$work/project"
cat >"$work/bin/cmake" <<'EOF'
#!/usr/bin/env bash
[ "$1" = "--build" ] || { echo "-- Configuring done"; exit 0; }
for step in $(seq 1 20); do
    echo "[$step/20] Building CXX object step$step.o"
    [ "$step" -eq 7 ] && echo "warning: a compiler's word" >&2
done
exit "${FAKE_BUILD_STATUS:-0}"
EOF
chmod +x "$work/bin/cmake"
build() { # runs build_programs in the project folder
    (cd "$work/project" && PATH="$work/bin:$PATH" bash -c '. "$1"; build_programs' - "$common")
}

out=$(build)
check "status in a pipe" 0 $?
check "a line at every tenth" "Building kelsit, kelsit-viewer and kelsit-cli (output in build/programs.log; a first build takes about 15 minutes on 2 cores) ...
  step 1 of 20
  step 2 of 20
  step 4 of 20
  step 6 of 20
  step 8 of 20
  step 10 of 20
  step 12 of 20
  step 14 of 20
  step 16 of 20
  step 18 of 20
  step 20 of 20" "$out"
check "the log holds everything" "22 1" \
    "$(wc -l <"$work/project/build/programs.log") $(grep -c '^warning: a compiler' "$work/project/build/programs.log")"

# On a terminal: one line, rewritten with a carriage return, ended once.
terminal=$(cd "$work/project" && PATH="$work/bin:$PATH" script -qec "bash -c '. \"$common\"; build_programs'" /dev/null)
check "status on a terminal" 0 $?
progress=$(tail -n 1 <<<"$terminal" | tr -d '\n')
check "in place on a terminal" "$(printf '\r  step %d of 20' $(seq 1 20))"$'\r' "$progress"

out=$(FAKE_BUILD_STATUS=3 build 2>&1)
check "a failed build fails" 1 $?
check "a failed build shows its end" "[20/20] Building CXX object step20.o
The build failed; its whole output is in build/programs.log." "$(tail -n 2 <<<"$out")"

exit $((failures > 0))
