#!/usr/bin/env bash
# The demo behind `make run`: starts the reference translation service on a free
# loopback port, signs in to its demo account with the lumora tool, translates
# samples/demo.hml and shows the lines before and after, then translates
# samples/formatted.hml keeping its formatting ("Translate2 (Lumora)") and shows
# it before and after with the formatting as markup. Everything it writes
# (settings, tokens, the result) stays under BUILD/demo; the service is stopped
# on every exit path.
#
#   tools/run-demo.sh [BUILD_DIR]     (BUILD_DIR holds bin/lumora; default build/native)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${1:-$ROOT/build/native}
LUMORA=$BUILD_DIR/bin/lumora
SERVICE=$ROOT/tools/reference-service/reference_service.py
INPUT=$ROOT/samples/demo.hml
FORMATTED=$ROOT/samples/formatted.hml
SHOW_FORMATTING=$ROOT/tools/show-formatting.py
DEMO_DIR=$BUILD_DIR/demo
OUTPUT=$DEMO_DIR/demo.translated.hml
FORMATTED_OUTPUT=$DEMO_DIR/formatted.translated.hml
DEMO_EMAIL=user@example.com
DEMO_PASSWORD=correct-horse-battery

[[ -x $LUMORA ]] || { echo "run-demo: $LUMORA is missing; build it first (make run)" >&2; exit 1; }

rm -rf "$DEMO_DIR"
mkdir -p "$DEMO_DIR"
# A private settings store, so the demo never touches the user's own account.
export LUMORA_CONFIG_DIR=$DEMO_DIR/config
export LUMORA_STATE_DIR=$DEMO_DIR/state
unset LUMORA_FAKE_TRANSLATION LUMORA_FAKE_PREFIX

INFO=$DEMO_DIR/service.json
stop_service() { [[ -f $INFO ]] && python3 "$SERVICE" --stop "$INFO" >/dev/null 2>&1 || true; }
trap stop_service EXIT
python3 "$SERVICE" --port 0 --background --info-file "$INFO" >/dev/null
PORT=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["http"])' "$INFO")
export LUMORA_API_BASE_URL=http://127.0.0.1:$PORT
echo "== reference service on $LUMORA_API_BASE_URL"

echo "== lumora login --email $DEMO_EMAIL"
printf '%s\n' "$DEMO_PASSWORD" | "$LUMORA" login --email "$DEMO_EMAIL" --password-stdin

echo "== lumora translate samples/demo.hml -o ${OUTPUT#$ROOT/}"
"$LUMORA" translate "$INPUT" -o "$OUTPUT"

"$LUMORA" lines "$INPUT" >"$DEMO_DIR/before.txt"
"$LUMORA" lines "$OUTPUT" >"$DEMO_DIR/after.txt"
echo "== before -> after"
python3 - "$DEMO_DIR/before.txt" "$DEMO_DIR/after.txt" <<'PY'
import sys
before = [l.rstrip("\n") for l in open(sys.argv[1], encoding="utf-8")]
after = [l.rstrip("\n") for l in open(sys.argv[2], encoding="utf-8")]
for old, new in zip(before, after):
    if old == new:
        print(f"  {old}")
    else:
        print(f"  {old}\n    -> {new.split(': ', 1)[-1]}")
PY
echo "== result: ${OUTPUT#$ROOT/}"

echo "== lumora translate2 samples/formatted.hml -o ${FORMATTED_OUTPUT#$ROOT/}"
"$LUMORA" translate2 "$FORMATTED" -o "$FORMATTED_OUTPUT"
echo "== before (**bold**, {#colour:...}, [link](target), ^{superscript})"
python3 "$SHOW_FORMATTING" "$FORMATTED"
echo "== after"
python3 "$SHOW_FORMATTING" "$FORMATTED_OUTPUT"
echo "== result: ${FORMATTED_OUTPUT#$ROOT/}"
