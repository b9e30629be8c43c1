#!/usr/bin/env bash
# The manual pages and the README against the tables the programs parse with: the options that
# `bellfire --help` and `bellfire-sim --help` list (made from their option tables) and the
# settings that `bellfire --print-settings` writes (made from the settings file's table).
#   - OPTIONS: every option of the program in exactly one .TP entry's tag, no option the program
#     lacks, and no option starting a line of an entry's text (a .TP left out runs two entries
#     together);
#   - SYNOPSIS: every option, none the program lacks, none twice in one form of the command;
#   - SETTINGS (bellfire): every section as an entry, every setting named in its section's entry,
#     no entry or setting the program lacks;
#   - the README's short forms of both commands and its settings file, the same way.
#   manual.sh PROGRAM_FOLDER SOURCE_FOLDER
set -euo pipefail
bin=$1
src=$2
status=0
problem() {
  echo "$*"
  status=1
}

# The options of a program, one a line, from its --help ("  --name [VALUE]  what it does").
options_of() { "$1" --help | sed -n 's/^  \(--[a-z][a-z-]*\).*/\1/p' | sort -u; }
# Plain text from troff: \- is -, font changes and quotes go.
plain() { sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/"//g'; }
# The lines of section NAME of a man page.
section() { awk -v name="$2" '/^\.SH /{on = ($0 == ".SH " name); next} on' "$1"; }
# The options named in text, one a line.
named() { grep -o -- '--[a-z][a-z-]*' || true; }

# check_options PAGE PROGRAM KNOWN: the OPTIONS and SYNOPSIS of PAGE against PROGRAM's options.
check_options() {
  local page=$1 program=$2 known=$3 name
  local what=${page##*/}
  # OPTIONS: the tag of each entry (the line after .TP), and lines of text that start with an
  # option.
  local tags runs
  tags=$(section "$page" OPTIONS | awk 'tag {print; tag = 0; next} /^\.TP/ {tag = 1}')
  # An option that begins a line of text after the end of a sentence and is followed by a
  # sentence of its own is an entry whose .TP was left out.
  runs=$(section "$page" OPTIONS | awk '
    /^\.TP/ {tag = 1; next}
    tag {tag = 0; previous = ""; next}
    held != "" {if ($0 ~ /^[A-Z]/) print held; held = ""}
    /^\.(B|BR|BI)[ \t]+\\-\\-/ && previous ~ /\.$/ {held = $0}
    {previous = $0}')
  while IFS= read -r line; do
    [ -n "$line" ] && problem "$what OPTIONS: an entry without its .TP, run into the one before: $line"
  done <<<"$runs"
  for name in $known; do
    local count
    count=$(plain <<<"$tags" | named | grep -cxF -- "$name" || true)
    [ "$count" -eq 1 ] || problem "$what OPTIONS: $name is the tag of $count entries, not one"
  done
  for name in $(plain <<<"$tags" | named | sort -u); do
    grep -qxF -- "$name" <<<"$known" || problem "$what OPTIONS: $name, which $program does not have"
  done
  # SYNOPSIS: the forms of the command are separated by .br.
  local synopsis
  synopsis=$(section "$page" SYNOPSIS | plain | awk '/^\.br/ {print "---"; next} {print}' | named_forms)
  check_forms "$what SYNOPSIS" "$known" "$synopsis"
}

# The options of each form, a form a line ("---" lines separate the forms of the input).
named_forms() {
  local form=""
  while IFS= read -r line; do
    if [ "$line" = "---" ]; then
      echo "$form"
      form=""
    else
      form="$form $(named <<<"$line" | tr '\n' ' ')"
    fi
  done
  echo "$form"
}

# check_forms WHERE KNOWN FORMS: every known option in some form, no unknown one, none twice in a
# form.
check_forms() {
  local where=$1 known=$2 forms=$3 name
  for name in $known; do
    tr ' ' '\n' <<<"$forms" | grep -qxF -- "$name" || problem "$where: no $name"
  done
  while IFS= read -r form; do
    for name in $(tr ' ' '\n' <<<"$form" | sed '/^$/d' | sort | uniq -d); do
      problem "$where: $name twice in one form of the command"
    done
    for name in $(tr ' ' '\n' <<<"$form" | sed '/^$/d' | sort -u); do
      grep -qxF -- "$name" <<<"$known" || problem "$where: $name, which the program does not have"
    done
  done <<<"$forms"
}

# The settings the program knows, "section name" a line.
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
settings=$(XDG_CONFIG_HOME=$empty "$bin/bellfire" --print-settings |
  awk '/^\[/ {gsub(/[][]/, ""); section = $0; next} /^[^#].* = / {print section, $1}')
[ -n "$settings" ] || problem "bellfire --print-settings gives no setting"

# SETTINGS of bellfire.6: an entry per section (tag ".B [section]"), naming each of its settings.
check_settings() {
  local page=$1 what=${1##*/}
  local entries
  # "section<TAB>text of the entry" a line.
  entries=$(section "$page" SETTINGS | plain | awk '
    /^\.TP/ {tag = 1; next}
    tag && /^\.B \[/ {if (name != "") print name "\t" body; name = $2; gsub(/[][]/, "", name); body = ""; tag = 0; next}
    {tag = 0}
    /^\.(PP|SH|TP)/ {if (name != "") print name "\t" body; name = ""; next}
    name != "" {sub(/^\.[A-Z]+[ \t]*/, ""); body = body " " $0}
    END {if (name != "") print name "\t" body}')
  local section name body
  for section in $(awk '{print $1}' <<<"$settings" | sort -u); do
    body=$(awk -F'\t' -v s="$section" '$1 == s {print $2}' <<<"$entries")
    [ -n "$body" ] || { problem "$what SETTINGS: no entry [$section]"; continue; }
    for name in $(awk -v s="$section" '$1 == s {print $2}' <<<"$settings"); do
      grep -qwF -- "$name" <<<"$body" || problem "$what SETTINGS: [$section] does not name $name"
    done
  done
  for section in $(awk -F'\t' '{print $1}' <<<"$entries"); do
    awk -v s="$section" '$1 == s {found = 1} END {exit !found}' <<<"$settings" ||
      problem "$what SETTINGS: an entry [$section], a section the program does not have"
  done
  # A setting described as ".BR name " (default ..." must be one of its section's.
  local described
  described=$(section "$page" SETTINGS | awk '
    /^\.B \[/ {section = $2; gsub(/[][]/, "", section)}
    /^\.BR [a-z\\-]+ " \(/ {name = $2; gsub(/\\/, "", name); print section, name}')
  while read -r section name; do
    [ -n "$name" ] || continue
    grep -qxF -- "$section $name" <<<"$settings" ||
      problem "$what SETTINGS: [$section] describes $name, a setting the program does not have"
  done <<<"$described"
}

# The README's short forms of a command: the indented lines from "    PROGRAM [" to a blank line.
readme_forms() {
  awk -v p="$1" '
    $0 ~ "^ +" p " " && !on {on = 1}
    on && /^[ \t]*$/ {exit}
    on {print}' "$src/README.md" | awk -v p="$1" '$1 == p && NR > 1 {print "---"} {print}' | named_forms
}

# The README's settings file: the sections of the game's own settings have exactly the program's
# settings; the keys and controller lines are examples, but each names a key the program has.
check_readme_settings() {
  local readme
  readme=$(awk '/^    \[window\]/ {on = 1} on && /^[ \t]*$/ {exit} on {print}' "$src/README.md" |
    awk '/^ *\[/ {gsub(/[][ ]/, ""); section = $0; next} / = / {print section, $1}')
  [ -n "$readme" ] || { problem "README.md: no settings file beginning with [window]"; return; }
  local line
  while IFS= read -r line; do
    grep -qxF -- "$line" <<<"$settings" || problem "README.md settings: [${line% *}] ${line#* }, a setting the program does not have"
  done <<<"$readme"
  while IFS= read -r line; do
    case ${line% *} in keys | controller) continue ;; esac
    grep -qxF -- "$line" <<<"$readme" || problem "README.md settings: no [${line% *}] ${line#* }"
  done <<<"$settings"
}

game_options=$(options_of "$bin/bellfire")
sim_options=$(options_of "$bin/bellfire-sim")
[ -n "$game_options" ] || problem "bellfire --help lists no option"
[ -n "$sim_options" ] || problem "bellfire-sim --help lists no option"
check_options "$src/packaging/bellfire.6.in" bellfire "$game_options"
check_options "$src/packaging/bellfire-sim.6.in" bellfire-sim "$sim_options"
check_settings "$src/packaging/bellfire.6.in"
check_forms "README.md bellfire" "$game_options" "$(readme_forms bellfire)"
check_forms "README.md bellfire-sim" "$sim_options" "$(readme_forms bellfire-sim)"
check_readme_settings
[ "$status" -eq 0 ] && echo "the manual pages and the README name every option and setting once"
exit "$status"
