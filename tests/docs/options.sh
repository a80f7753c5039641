#!/usr/bin/env bash
# The options are written once, in the option table (src/show/options.cpp),
# which gives `zyn --help` its lines. Each text that lists them for a reader
# keeps its own prose, and this check holds their names and arguments to
# the table:
#
#   dist/zyn.6.in            every option under OPTIONS with --help's
#                            arguments, and in the SYNOPSIS
#   dist/windows/README.txt  every option under "Options" with --help's
#                            arguments
#   docs/command-line.md     every option defined as `--name ARGS`: (or
#                            followed by " (" or " /"), and in its synopsis
#   README.md                every option in its synopsis
#   docs/web.md              the page's options (web/page.js's), in its table
#                            of the page's address
#
# and none of them names an option the table does not have. Cheap: one
# `zyn --help` and a few greps.
#   options.sh SOURCE_DIR ZYN
set -euo pipefail
source_dir=$1
zyn=$2
source "$(dirname "$0")/../support/scripts.sh"

# "--name ARGS" of each entry of a --help-shaped list: a line that starts
# with two spaces and the option, its text two spaces after the arguments.
entries() { tr -d '\r' | grep -E '^  -' | sed -E 's/^  //; s/  .*$//'; }
# The option names a text mentions (-bmark and every --name).
names() { grep -oE -- '(^|[^A-Za-z0-9\\-])(-bmark|--[a-z][a-z-]*[a-z])' | grep -oE -- '-bmark|--[a-z-]+' | sort -u; }
# The lines of a manual page's section, its escapes undone.
man_section() { sed -n "/^\.SH $1\$/,/^\.SH /p" "$manual" | sed -e '1d;$d' -e 's/\\-/-/g'; }
# The indented block that starts with "    zyn [" in a Markdown file.
synopsis() { awk '/^    zyn \[/ { on = 1 } on && !/^    / { exit } on' "$1"; }

table=$("$zyn" --help | entries)
[ -n "$table" ] || abort "zyn --help lists no options"
table_names=$(awk '{ print $1 }' <<<"$table" | sort -u)

manual=$source_dir/dist/zyn.6.in
# An entry of OPTIONS is the line after .TP: .B --name or .BI --name " ARGS".
man_entries=$(man_section OPTIONS | awk 'prev == ".TP" { print } { prev = $0 }' |
  sed -E 's/^\.BI? //; s/"//g; s/ +/ /g; s/ $//')
windows_entries=$(sed -n '/^Options$/,/^[A-Z][a-z]/p' "$source_dir/dist/windows/README.txt" | entries)
command_line=$source_dir/docs/command-line.md

while IFS= read -r entry; do
  name=${entry%% *}
  grep -qxF -e "$entry" <<<"$man_entries" || fail "zyn.6.in's OPTIONS has no entry '$entry' (as --help writes it)"
  man_section SYNOPSIS | names | grep -qxF -e "$name" || fail "zyn.6.in's SYNOPSIS lacks $name"
  grep -qxF -e "$entry" <<<"$windows_entries" || fail "README.txt's Options has no line '$entry' (as --help writes it)"
  grep -qE -e "\`$(sed 's/[.]/[.]/g' <<<"$entry")\`(:| \(| /)" "$command_line" ||
    fail "docs/command-line.md defines no \`$entry\` (the option, its arguments, then a colon)"
  synopsis "$command_line" | names | grep -qxF -e "$name" || fail "docs/command-line.md's synopsis lacks $name"
  synopsis "$source_dir/README.md" | names | grep -qxF -e "$name" || fail "README.md's synopsis lacks $name"
done <<<"$table"

# Nothing names an option that is not in the table (one renamed or removed).
for text in "$manual" "$source_dir/dist/windows/README.txt" "$command_line"; do
  for name in $(sed 's/\\-/-/g' "$text" | names); do
    grep -qxF -e "$name" <<<"$table_names" || fail "${text#"$source_dir"/} names $name, which zyn --help does not list"
  done
done
for name in $(synopsis "$source_dir/README.md" | names); do
  grep -qxF -e "$name" <<<"$table_names" || fail "README.md's synopsis names $name, which zyn --help does not list"
done

# The page's options: those web/page.js takes (its option switch's cases)
# and those docs/web.md's table of the page's address gives.
page_options=$(sed -n 's/^ *case "\([a-z]*\)":.*/\1/p' "$source_dir/web/page.js" | sort -u)
web_md_options=$(grep -oE '^\| `\?[a-z]+' "$source_dir/docs/web.md" | sed 's/^| `?//' | sort -u)
[ -n "$page_options" ] || fail "web/page.js takes no option (its switch is not where this check looks)"
[ "$page_options" = "$web_md_options" ] ||
  fail "the page takes ?$(echo $page_options | sed 's/ /, ?/g'), docs/web.md's table gives ?$(echo $web_md_options | sed 's/ /, ?/g')"

finish "options: $(wc -l <<<"$table") options of --help in the manual, README.txt, README.md and docs/command-line.md; the page's $(wc -w <<<"$page_options") in docs/web.md"
