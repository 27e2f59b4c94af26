#!/bin/sh
# Runs a Windows program under Wine in the test run's own prefix (WINEPREFIX, which
# scripts/test-windows.sh sets up), quietly and without the Mono or Gecko prompts.
: "${WINEPREFIX:?WINEPREFIX names the test run's Wine prefix}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
for wine in wine64 /usr/lib/wine/wine64 wine; do
  if command -v "$wine" >/dev/null 2>&1; then
    exec "$wine" "$@"
  fi
done
echo "wine-run.sh: no wine64 found" >&2
exit 127
