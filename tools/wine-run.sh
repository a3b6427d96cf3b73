#!/usr/bin/env bash
# Runs a 32-bit Windows program under Wine with the project's private prefix.
# The first call creates the prefix (wineboot, ~10 s); later calls reuse it.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${LUMORA_WINEPREFIX:-$here/build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.lumora-ready" ]; then
    wineboot -i >/dev/null 2>&1 || true
    # Without a window manager, managed windows get no caption and every close
    # waits for one; unmanaged, undecorated windows draw their own frames.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 || true
    wineserver -w
    touch "$WINEPREFIX/.lumora-ready"
  fi
  # Debian's Wine does not open its own font folder, so the caption buttons would
  # draw as letters; Marlett from fonts-wine goes where every Wine process looks.
  # Only Marlett: the other faces would change how the dialogs' text is drawn.
  fonts="$WINEPREFIX/drive_c/windows/Fonts"
  marlett=/usr/share/wine/fonts/marlett.ttf
  if [ ! -f "$fonts/marlett.ttf" ] && [ -f "$marlett" ]; then
    mkdir -p "$fonts" && cp "$marlett" "$fonts/marlett.ttf"
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
