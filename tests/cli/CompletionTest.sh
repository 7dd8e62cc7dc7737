#!/usr/bin/env bash
# The bash completion of kelsit-cli, run as bash runs it on Tab: the words so
# far in COMP_WORDS, the candidates read back from COMPREPLY.
set -u
cli="$1"
. "$(dirname "$0")/CheckHelpers.bash"
. "$(dirname "$0")/../../packaging/kelsit-cli.bash-completion"

complete_words() { # the words of the command line, the last one being completed
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$#
    _kelsit_cli
    printf '%s\n' "${COMPREPLY[@]}" | sort | xargs
}

mkdir -p "$work/survey/maps" "$work/survey/tables"
touch "$work/survey/DRVX0001.rkm" "$work/survey/DRVX0002.rkm"

# Commands and sub-commands: exactly those the help lists, each once (the help
# gives schedule a line for each of its sub-commands).
check "commands" "calibrate check convert demo-drive demo-file export extract info list locate schedule" \
    "$(complete_words "")"
check "command prefix" "demo-drive demo-file" "$(complete_words de)"
check "sub-commands" "show write" "$(complete_words schedule "")"
check "program options" "--help --version" "$(complete_words --)"
# Options of the command being typed, short and long.
check "convert options" "--delete-source --extract-only --help --jobs --logger-root --to --utc --version -h -j" \
    "$(complete_words convert -)"
check "option prefix" "--quiet" "$(complete_words extract --to "$work/survey" --q)"
check "sub-command options" "--help --version" "$(complete_words schedule show --)"
# Option values: the listed choices, folders for a folder, files for a file.
check "formats" "csv gpx kml xlsx" "$(complete_words export --format "")"
check "format prefix" "xlsx" "$(complete_words export --to "$work/survey" --format x)"
check "format after =" "csv gpx kml xlsx" "$(complete_words export --format = "")"
check "time styles" "iso spreadsheet" "$(complete_words export --time-style "")"
check "folder for --to" "$work/survey/maps $work/survey/tables" "$(complete_words export --to "$work/survey/")"
check "folder after --to=" "$work/survey/maps $work/survey/tables" "$(complete_words convert --to = "$work/survey/")"
check "folder within --to=" "--to=$work/survey/maps --to=$work/survey/tables" "$(complete_words list "--to=$work/survey/")"
check "no value for a number" "" "$(complete_words convert -j "")"
# A command's own arguments: file names, folders included.
check "file names" "$work/survey/DRVX0001.rkm $work/survey/DRVX0002.rkm" \
    "$(complete_words convert --to "$work/survey/maps" "$work/survey/DRVX")"
check "file name for info" "$work/survey/DRVX0001.rkm $work/survey/DRVX0002.rkm" \
    "$(complete_words info "$work/survey/DR")"
check "file and folder names" "$work/survey/DRVX0001.rkm $work/survey/DRVX0002.rkm $work/survey/maps $work/survey/tables" \
    "$(complete_words list --utc "$work/survey/")"
check "registered for kelsit-cli" "complete -F _kelsit_cli kelsit-cli" "$(complete -p kelsit-cli)"

exit $((failures > 0))
