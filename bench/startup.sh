#!/usr/bin/env bash
# Start-up of the built program under a private Xvfb: the time from starting the executable to its
# window being mapped, and the process's peak resident memory (VmHWM) once the window is up.
# Prints every run and the medians, and, run by run in turn, the same for the floor: a bare Qt
# Widgets window built the same way (bench/floor_window), with the ratios between the two.
# The closest floor is the program's own layout set up by uic alone (bench/floor_layout_window):
# the goal is at most 1.10 times its time and 1.05 times its memory.
# Not part of the tests: the figures depend on the machine.
#
# Usage: bench/startup.sh [path/to/rechenfest] [runs] [path/to/floor_window]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$here/build/rechenfest}
runs=${2:-9}
floor=${3:-$(dirname "$exe")/bench/floor_window}
[ -x "$floor" ] || floor=""
layout_floor=$(dirname "$exe")/bench/floor_layout_window
[ -x "$layout_floor" ] || layout_floor=""
title="Trainiere das Rechenfest"

for tool in Xvfb xwininfo; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
[ -x "$exe" ] || { echo "startup.sh: no executable at $exe" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A copy of its own, so that nothing it writes lands beside the build.
mkdir -p "$work/app" "$work/runtime"
chmod 700 "$work/runtime"
cp "$exe" "$work/app/rechenfest"
[ -f "$(dirname "$exe")/yippee.mp3" ] && cp "$(dirname "$exe")/yippee.mp3" "$work/app/"
[ -f "$(dirname "$exe")/librechenfest_sound.so" ] && cp "$(dirname "$exe")/librechenfest_sound.so" "$work/app/"

# -noreset: without it the server resets whenever a run ends and refuses the next one meanwhile.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "startup.sh: Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$work/display")"

mapped() {
  xwininfo -display "$display" -name "$title" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# One start of a program: prints the milliseconds until its window is mapped and its peak memory.
measure() {
  local start end peak
  start=$(date +%s%N)
  DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config \
    "$@" >"$work/output" 2>&1 &
  app_pid=$!
  until mapped; do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      echo "startup.sh: $1 ended before its window showed:" >&2
      cat "$work/output" >&2
      exit 1
    fi
  done
  end=$(date +%s%N)
  sleep 1 # whatever it does right after showing counts too
  peak=$(awk '/^VmHWM:/ {print $2}' "/proc/$app_pid/status")
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  while mapped; do sleep 0.01; done
  echo "$(( (end - start) / 1000000 )) $peak"
}

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

millis=(); peaks=(); floor_millis=(); floor_peaks=(); text_millis=(); text_peaks=()
layout_millis=(); layout_peaks=()
for run in $(seq "$runs"); do
  # Interleaved, so that a busy moment of the machine falls on both alike.
  read -r ms peak < <(measure "$work/app/rechenfest")
  millis+=("$ms"); peaks+=("$peak")
  printf 'run %2d: rechenfest   mapped after %4d ms, peak memory %6d KiB\n' "$run" "$ms" "$peak"
  if [ -n "$floor" ]; then
    read -r ms peak < <(measure "$floor")
    floor_millis+=("$ms"); floor_peaks+=("$peak")
    printf 'run %2d: floor window mapped after %4d ms, peak memory %6d KiB\n' "$run" "$ms" "$peak"
    read -r ms peak < <(measure "$floor" --text)
    text_millis+=("$ms"); text_peaks+=("$peak")
    printf 'run %2d: floor + text mapped after %4d ms, peak memory %6d KiB\n' "$run" "$ms" "$peak"
  fi
  if [ -n "$layout_floor" ]; then
    read -r ms peak < <(measure "$layout_floor")
    layout_millis+=("$ms"); layout_peaks+=("$peak")
    printf 'run %2d: layout only  mapped after %4d ms, peak memory %6d KiB\n' "$run" "$ms" "$peak"
  fi
done

ms_median=$(median "${millis[@]}")
peak_median=$(median "${peaks[@]}")
printf 'median of %d runs: window mapped after %d ms, peak memory %d KiB (%s MiB)\n' \
  "$runs" "$ms_median" "$peak_median" "$(awk -v k="$peak_median" 'BEGIN {printf "%.1f", k / 1024}')"
# A floor's medians and the program's ratio to them: label, its times, its peaks (counts first).
against() {
  local label=$1 count=$2
  shift 2
  local ms peak
  ms=$(median "${@:1:count}")
  peak=$(median "${@:count+1}")
  printf '%-19s window mapped after %d ms, peak memory %d KiB\n' "$label:" "$ms" "$peak"
  awk -v a="$ms_median" -v b="$ms" -v c="$peak_median" -v d="$peak" -v l="$label" \
    'BEGIN {printf "against %s: time %.2fx, peak memory %.2fx\n", l, a / b, c / d}'
}
if [ -n "$floor" ]; then
  against "floor window" "$runs" "${floor_millis[@]}" "${floor_peaks[@]}"
  against "floor with text" "$runs" "${text_millis[@]}" "${text_peaks[@]}"
fi
if [ -n "$layout_floor" ]; then
  against "layout only (uic)" "$runs" "${layout_millis[@]}" "${layout_peaks[@]}"
  echo "goal against the layout alone: time at most 1.10x, peak memory at most 1.05x"
fi
