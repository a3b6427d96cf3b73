#!/usr/bin/env bash
# Runs the libFuzzer targets built in BUILD_DIR.
#   fuzz/run.sh ci BUILD_DIR     every target over its committed corpus and regression
#                                inputs, then a short run bounded by executions with a
#                                fixed seed: the same commit always does the same.
#   fuzz/run.sh soak BUILD_DIR   every target for FUZZ_SOAK_SECONDS (default 600) of open
#                                exploration; its corpus grows in BUILD_DIR/soak.
# FUZZ_TARGETS="json redaction" limits a run to the targets named. Crashes and failed
# properties leave their input in BUILD_DIR/artifacts; add it to
# fuzz/regression/<target>/ together with the fix.
set -u
mode=${1:?usage: fuzz/run.sh ci|soak BUILD_DIR}
build=${2:?usage: fuzz/run.sh ci|soak BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
seed=${FUZZ_SEED:-1}
soak_seconds=${FUZZ_SOAK_SECONDS:-600}
case "$mode" in ci | soak) ;; *) echo "usage: fuzz/run.sh ci|soak BUILD_DIR" >&2; exit 2 ;; esac

# target, longest input, executions of the bounded run (each about ten seconds here)
targets=(
  "hwpml_engines 65536 4000"
  "dochost_hwpml 65536 6000"
  "line_html 2048 40000"
  "inline_tokens 2048 40000"
  "json 2048 60000"
  "line_reply 2048 40000"
  "line_block 2048 40000"
  "rules_text 2048 40000"
  "redaction 2048 30000"
)

# The real documents join the engines' seeds, led by the byte that picks UTF-8.
samples_dir() {
  local dir="$build/samples"
  mkdir -p "$dir"
  for f in "$here"/../tests/fixtures/real/*.hml; do
    [ -f "$f" ] && { printf '\0'; cat "$f"; } > "$dir/sample-$(basename "$f")"
  done
  echo "$dir"
}

seed_dirs() {
  local name=$1
  local dirs=("$here/corpus/$name")
  [ -d "$here/regression/$name" ] && dirs+=("$here/regression/$name")
  [ "$name" = hwpml_engines ] && dirs+=("$(samples_dir)")
  [ "$name" = dochost_hwpml ] && dirs+=("$here/../tests/fixtures/real")
  echo "${dirs[@]}"
}

# libFuzzer files comparisons by code address, and the process layout follows its
# environment and arguments, so the fixed run goes without address-space
# randomization, with an empty environment and with paths relative to the build.
fixed=()
if setarch "$(uname -m)" -R true 2> /dev/null; then
  fixed=(setarch "$(uname -m)" -R)
else
  echo "warning: setarch -R unavailable; the seeded runs may differ between runs"
fi

failed=()
mkdir -p "$build/artifacts"
for entry in "${targets[@]}"; do
  read -r name max_len runs <<< "$entry"
  [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]] && continue
  binary="$build/${name}_fuzz"
  common=(-max_len="$max_len" -timeout=30 -reload=0 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-")
  if [ "$mode" = ci ]; then
    work="$build/ci/$name"
    seeds="$build/ci/$name-seeds"
    rm -rf "$work" "$seeds" && mkdir -p "$work" "$seeds"
    for dir in $(seed_dirs "$name"); do
      for f in "$dir"/*; do [ -f "$f" ] && cp "$f" "$seeds/$(basename "$dir")-$(basename "$f")"; done
    done
    echo "== $name: committed inputs, then $runs executions with seed $seed"
    log="$build/ci/$name.log"
    (cd "$build" && env -i PATH=/usr/bin:/bin "${fixed[@]}" "./${name}_fuzz" -max_len="$max_len" -timeout=30 \
      -reload=0 -print_final_stats=1 -artifact_prefix="artifacts/$name-" -seed="$seed" -runs="$runs" \
      "ci/$name" "ci/$name-seeds") > "$log" 2>&1
  else
    work="$build/soak/$name"
    mkdir -p "$work"
    echo "== $name: $soak_seconds seconds of exploration"
    # shellcheck disable=SC2046
    log="$build/soak/$name.log"
    nice -n 10 "$binary" "${common[@]}" -max_total_time="$soak_seconds" "$work" $(seed_dirs "$name") > "$log" 2>&1
  fi
  status=$?
  grep -E "^stat::(number_of_executed_units|new_units_added)|Done [0-9]+ runs|cov: [0-9]+ ft: [0-9]+" \
    "$log" | grep -E "stat::|Done" | sed 's/^/   /'
  grep -E "#[0-9]+.*(DONE|INITED)" "$log" | tail -1 | sed 's/^/   /'
  if [ $status -ne 0 ]; then
    failed+=("$name")
    echo "   FAILED (exit $status); log: $log"
    grep -E "ERROR|property failed|engines disagree|SUMMARY|artifact" "$log" | head -5 | sed 's/^/   /'
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets failed: ${failed[*]}"
  exit 1
fi
echo "fuzz targets passed"
