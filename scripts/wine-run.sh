#!/bin/sh
# Runs a Windows program under Wine with the settings the tests expect:
# UTF-8 text, no debug chatter, and the Wine prefix kept between runs.
# Its output goes through a file: helpers Wine starts on the way (the
# desktop process, the services) inherit the program's output and may
# outlive it by half a minute, and a reader of a pipe (ctest) would wait
# for them.
export WINEPREFIX="${WINEPREFIX:-${HOME:-/root}/.cache/vinegrid-wine}" WINEDEBUG=-all LANG=C.UTF-8
output=$(mktemp) || exit 1
wine "$@" > "$output" 2>&1
status=$?
cat "$output"
rm -f "$output"
exit "$status"
