#!/usr/bin/env bash
# The peers, side by side on this machine: the boxes scene drawn by Hoofbeat, by the least an
# SDL2 + GL 3.3 program can do (the floor, built here from floor.cpp) and by Godot 3's GLES2
# runner when `godot3-runner` is installed (skipped otherwise; this script installs nothing).
# Runs are interleaved; the ratios of the medians are printed, then Hoofbeat's own goals: the
# busiest levels, the start, the memory and the component walk.
#
#   bash bench/peers/run.sh [BUILD_DIR]          # default build/rel (a Release build)
#   RUNS=5 FRAMES=600 CPUS=0,1 bash bench/peers/run.sh
#   CPUS=6,7 RUNS=3 LEVELS="" bash bench/peers/run.sh   # the boxes scene (and the start) only
#
# Without a display it runs everything under xvfb-run at 1280x720.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build/rel}"
runs="${RUNS:-5}"
frames="${FRAMES:-600}"
levels="${LEVELS-5 6 8 13}"  # LEVELS="" skips the levels
game="$build/hoofbeat"
work="$(mktemp -d "${TMPDIR:-/tmp}/hoofbeat-peers.XXXXXX")"
trap 'rm -rf "$work"' EXIT

if [[ ! -x "$game" ]]; then
  echo "peers: no $game; build it first: cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOOFBEAT_BENCH=ON && cmake --build build/rel" >&2
  exit 1
fi
pin=()
[[ -n "${CPUS:-}" ]] && pin=(taskset -c "$CPUS")
display=()
if [[ -z "${DISPLAY:-}" ]]; then display=(xvfb-run -a -s "-screen 0 1280x720x24"); fi

# The floor.
g++ -O2 -std=c++20 "$here/floor.cpp" -o "$work/floor" $(pkg-config --cflags --libs sdl2 epoxy)

# Godot's project: a few text files written here.
godot=""
if command -v godot3-runner > /dev/null; then
  godot="$(command -v godot3-runner)"
  mkdir -p "$work/godot"
  cp "$here/godot_boxes.gd" "$work/godot/boxes.gd"
  cat > "$work/godot/project.godot" <<'PROJECT'
config_version=4

[application]
run/main_scene="res://boxes.tscn"
run/frame_delay_msec=0

[display]
window/size/width=1280
window/size/height=720
window/vsync/use_vsync=false

[rendering]
quality/driver/driver_name="GLES2"
quality/driver/fallback_to_gles2=true
PROJECT
  cat > "$work/godot/boxes.tscn" <<'SCENE'
[gd_scene load_steps=2 format=2]

[ext_resource path="res://boxes.gd" type="Script" id=1]

[node name="Boxes" type="Spatial"]
script = ExtResource( 1 )
SCENE
else
  echo "peers: godot3-runner is not installed; Godot is skipped"
fi

# median_of FILE NAME: the median of the medians of the summary lines of NAME.
median_of() {
  grep "^summary: $2" "$1" | sed -E 's/.* median ([0-9.]+) ms.*/\1/' | sort -n | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print 0}'
}
field_of() {  # field_of FILE PATTERN REGEX: the median of a number captured from matching lines
  grep "$2" "$1" | sed -E "s/$3/\\1/" | sort -n | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print 0}'
}

log="$work/log"
: > "$log"
echo "boxes scene, $runs interleaved runs of $frames frames${CPUS:+ on CPUs $CPUS}"
for ((i = 1; i <= runs; i++)); do
  "${pin[@]}" "${display[@]}" "$work/floor" "$frames" >> "$log" 2>/dev/null || echo "peers: the floor failed" >&2
  "${pin[@]}" "${display[@]}" "$game" --bench --scene boxes --frames "$frames" 2>/dev/null | grep '^summary' >> "$log" || echo "peers: hoofbeat failed" >&2
  if [[ -n "$godot" ]]; then
    "${pin[@]}" "${display[@]}" "$godot" --path "$work/godot" -- "$frames" 2>/dev/null | grep '^summary' >> "$log" || echo "peers: godot failed" >&2
  fi
done
hb=$(median_of "$log" boxes)
fl=$(median_of "$log" floor)
printf "  hoofbeat %6.2f ms  %7.1f fps\n" "$hb" "$(echo "1000 / $hb" | bc -l)"
printf "  floor    %6.2f ms  %7.1f fps   hoofbeat / floor %.2fx (goal 0.95x)\n" "$fl" "$(echo "1000 / $fl" | bc -l)" "$(echo "$fl / $hb" | bc -l)"
if [[ -n "$godot" ]]; then
  gd=$(median_of "$log" godot3)
  printf "  godot 3  %6.2f ms  %7.1f fps   hoofbeat / godot %.2fx (goal 3x)\n" "$gd" "$(echo "1000 / $gd" | bc -l)" "$(echo "$gd / $hb" | bc -l)"
fi

[[ -n "$levels" ]] && echo "levels in the window, ridden ($frames frames each; goal on 2 cores 12 / 16.7 ms, on 15 8.3 / 12.5 ms; logic p99 0.25 ms)"
for l in $levels; do
  : > "$work/level"
  for ((i = 1; i <= runs; i++)); do
    "${pin[@]}" "${display[@]}" "$game" --bench --level "$l" --frames "$frames" 2>/dev/null | grep '^summary' >> "$work/level" || true
  done
  printf "  level %-2s median %6.2f ms  p99 %6.2f ms  logic p99 %.3f ms  peak RSS %s MiB\n" "$l" "$(median_of "$work/level" level)" \
    "$(field_of "$work/level" '^summary' '.* p99 ([0-9.]+) ms max.*')" "$(field_of "$work/level" '^summary' '.* logic p99 ([0-9.]+) ms.*')" \
    "$(field_of "$work/level" '^summary' '.* rss ([0-9]+) MiB.*')"
done

echo "start and memory (goal: first frame 150 ms; peak RSS window / offscreen 100 / 150 MiB)"
: > "$work/menu"
: > "$work/off"
for ((i = 1; i <= runs; i++)); do
  "${pin[@]}" "${display[@]}" "$game" --bench --scene menu --frames 120 2>/dev/null | grep '^summary' >> "$work/menu" || true
  "${pin[@]}" "$game" --bench --scene menu --offscreen --frames 120 2>/dev/null | grep '^summary' >> "$work/off" || true
done
printf "  first drawn frame %s ms; peak RSS in the window %s MiB, offscreen %s MiB\n" \
  "$(field_of "$work/menu" '^summary' '.* first ([0-9]+) ms.*')" "$(field_of "$work/menu" '^summary' '.* rss ([0-9]+) MiB.*')" \
  "$(field_of "$work/off" '^summary' '.* rss ([0-9]+) MiB.*')"

if [[ -x "$build/bench/bench_components" ]]; then
  echo "2000 per-frame components (Godot's 2000 scripts: 94.5 / 2.1 us; goal 18.9 / 2 us)"
  "${pin[@]}" "$build/bench/bench_components" --benchmark_filter='BM_ComponentFrame/' 2>/dev/null | grep '^BM_' | awk '{printf "  %-45s %8s %s\n", $1, $2, $3}'
fi
