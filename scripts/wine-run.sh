#!/bin/sh
# Runs a Windows program under Wine with the settings the tests expect:
# UTF-8 text, no debug chatter, and the Wine prefix kept between runs.
export WINEPREFIX="${WINEPREFIX:-${HOME:-/root}/.cache/vinegrid-wine}" WINEDEBUG=-all LANG=C.UTF-8
exec wine "$@"
