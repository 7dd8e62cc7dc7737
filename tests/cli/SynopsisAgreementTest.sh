#!/usr/bin/env bash
# Every command's synopsis says the same in the four places a user reads it:
# the command list of kelsit-cli --help, the command's own --help, the man page
# and the README. Each names the same options and value words, and a synopsis
# without "[... OPTION]..." names every option the command's --help lists.
set -u
cli="$1"
. "$(dirname "$0")/CheckHelpers.bash"
py=/usr/bin/python3
source_dir="$(dirname "$0")/../.."

out=$("$py" - "$cli" "$source_dir/packaging/kelsit-cli.1" "$source_dir/README.md" <<'PY'
import re, subprocess, sys
cli, man_path, readme_path = sys.argv[1:4]

def run(*words):
    return subprocess.run([cli, *words], capture_output=True, text=True, check=True).stdout

def key(words):
    return " ".join(words[:2]) if words[0] == "schedule" else words[0]

def tokens(synopsis):
    # Options and the words of their values and operands; "--to=DIR" is "--to DIR".
    return sorted(set(re.findall(r"--?[A-Za-z][A-Za-z-]*|[A-Za-z][A-Za-z0-9-]*", synopsis.replace("=", " "))))

places = {}  # command -> {place: synopsis}

# kelsit-cli --help: a synopsis begins two spaces in and goes on in lines eight
# spaces in; what the command does follows six spaces in.
lines = run("--help").split("\n")
synopsis = []
for line in lines[lines.index("Commands:") + 1:] + [""]:
    if synopsis and not line.startswith("        "):
        places.setdefault(key(synopsis), {})["kelsit-cli --help"] = " ".join(synopsis)
        synopsis = []
    if not line:
        break
    if re.match(r"  \S", line) or (synopsis and line.startswith("        ")):
        synopsis += line.split()

options = {}  # command -> the options its own --help lists: long name -> short name or None
for command in list(places):
    text = run(*command.split(), "--help")
    usage = text.split("\n\n")[0]
    assert usage.startswith("Usage: kelsit-cli "), command
    synopsis = " ".join(usage[len("Usage: kelsit-cli "):].split())
    command = key(synopsis.split())
    places.setdefault(command, {})[command + " --help"] = synopsis
    listed = text.split("\nOptions:\n")[1].split("\n\n")[0]
    options[command] = {long: short or None for short, long in re.findall(r"^ +(?:(-[A-Za-z]), )?(--[a-z-]+)", listed, re.M)
                        if long not in ("--help", "--version")}

# The man page: the bold line after each .TP of COMMANDS, its font escapes and
# hyphens made plain.
man = open(man_path).read().split("\n")
in_commands = False
for before, line in zip(man, man[1:]):
    if line.startswith(".SH"):
        in_commands = line == ".SH COMMANDS"
    if in_commands and before == ".TP" and line.startswith(".B "):
        plain = re.sub(r"\\f[BIRP]", "", line[3:]).replace("\\-", "-")
        places.setdefault(key(plain.split()), {})["kelsit-cli.1"] = plain

# The README: the first line of a code block that begins with the command.
in_code = False
for line in open(readme_path).read().split("\n"):
    if line.startswith("```"):
        in_code = not in_code
        continue
    if in_code and line.startswith("kelsit-cli ") and not line.split()[1].startswith("-"):
        words = line.split()[1:]
        if words[0] == "COMMAND":
            continue
        places.setdefault(key(words), {}).setdefault("README.md", " ".join(words))

for command in sorted(places):
    found = places[command]
    for place in ["kelsit-cli --help", command + " --help", "kelsit-cli.1", "README.md"]:
        if place not in found:
            print(f"{command}: no synopsis in {place}")
    reference = tokens(found.get(command + " --help", ""))
    for place, synopsis in sorted(found.items()):
        if tokens(synopsis) != reference:
            print(f"{command}: {place} says '{synopsis}', its --help '{found.get(command + ' --help')}'")
        named = set(tokens(synopsis))
        taken = options.get(command, {})
        if "OPTION]..." not in synopsis:
            for long, short in sorted(taken.items()):
                if long not in named and short not in named:
                    print(f"{command}: {place} leaves out {long}")
        for option in sorted(o for o in named if o.startswith("-")):
            if option not in taken and option not in taken.values():
                print(f"{command}: {place} names {option}, which the command does not take")
print("commands", " ".join(sorted(places)))
PY
)
check "synopses agree" "" "$(grep -v '^commands ' <<<"$out")"
check "every command compared" \
    "commands calibrate check convert demo-drive demo-file export extract info list locate schedule show schedule write" \
    "$(grep '^commands ' <<<"$out")"

exit $((failures > 0))
