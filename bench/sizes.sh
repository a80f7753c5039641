#!/usr/bin/env bash
# What drawing the show larger costs: frames per second and processor time
# per frame of windows 1 to 9 at 800x600, 1600x1200 and 3200x2400 side by
# side (bench_sizes, headless, no vsync), then recording throughput at 800 x
# 600, 1080p and 2160p from demo time $3 (default 158000: 7.6 s, 456 frames
# at 60 fps, in window 10; 0 records the whole show, 9936 frames), with the
# processes --record picks. Figures are this machine's, with its core count.
#
#   bench/sizes.sh build/zyn [frames per window] [record from MS]
set -eu
zyn="$1"
frames=${2:-120}
bench=$(dirname "$zyn")/bench_sizes
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cores=$(nproc) # the processors this process may use (taskset)
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

for size in 800x600 1600x1200 3200x2400; do
  "$bench" "$size" "$frames" > "$work/$size.txt"
done
echo "frames per second and processor ms a frame, $frames frames a window  [cores $cores]"
printf '%-8s %20s %20s %20s\n' "" "1x 800x600" "2x 1600x1200" "4x 3200x2400"
for w in 1 2 3 4 5 6 7 8 9; do
  row=$(for size in 800x600 1600x1200 3200x2400; do
          grep "^window $w " "$work/$size.txt" | awk '{ printf "%8.1f fps %6.1f ms", $6, $8 }'; printf '  '
        done)
  printf 'window %d %s\n' "$w" "$row"
done

start=${3:-158000}
frames_recorded=$((9936 - (start * 60 + 999) / 1000))
for size in 800x600 1920x1080 3840x2160; do
  t0=$(date +%s.%N)
  "$zyn" --size "$size" --start "$start" --record "$work/show-$size.mp4" 2>"$work/err" ||
    { echo "record at $size failed: $(cat "$work/err")"; continue; }
  t1=$(date +%s.%N)
  awk -v s="$t0" -v e="$t1" -v z="$size" -v n="$frames_recorded" -v c="$cores" 'BEGIN {
    w = e - s
    printf "record %-9s %d frames in %6.1f s = %5.1f frames per second  [cores %d]\n", z, n, w, n / w, c }'
  rm -f "$work/show-$size.mp4"
done
