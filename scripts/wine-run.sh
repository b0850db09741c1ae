#!/bin/sh
# Runs a Windows program under Wine with the settings the tests expect:
# UTF-8 text, and the Wine prefix kept between runs. The program's output
# goes through a file: helpers Wine starts on the way (the desktop process,
# the services) inherit the program's output and may outlive it by half a
# minute, and a reader of a pipe (ctest) would wait for them.
#
# Wine's own error messages (its "err:" lines, no fixmes) are kept in a
# file of their own and shown on standard error after the program's
# output: they tell why a program did not start, which its own output
# never can. A program that ends in failure without printing anything is
# said to be one that Wine did not start.
export WINEPREFIX="${WINEPREFIX:-${HOME:-/root}/.cache/vinegrid-wine}" WINEDEBUG=fixme-all LANG=C.UTF-8
output=$(mktemp) || exit 1
messages=$(mktemp) || exit 1
wine "$@" > "$output" 2> "$messages"
status=$?
cat "$output"
cat "$messages" >&2
if [ "$status" -ne 0 ] && [ ! -s "$output" ]; then
  echo "wine-run.sh: $1 ended with status $status without printing anything: Wine did not start it" \
    "(its messages, if any, are above; prefix $WINEPREFIX)" >&2
fi
rm -f "$output" "$messages"
exit "$status"
