#!/usr/bin/env bash
# swarm-batch --image at scales and --record: a 60-step film at --every 1 has 60
# frames, the first and last exactly the pictures at those steps; recording
# changes no result; --every and --fps belong to the option they follow; a film
# without ffmpeg still keeps every frame; bad values stop the run naming the option.
#   usage: tests/batch_record_test.sh PATH/TO/swarm-batch
set -euo pipefail

batch="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The pixels of one picture, or of frame N of a film, as raw RGB.
pixels() { ffmpeg -v error -i "$1" ${2:+-vf "select=eq(n\,$2)"} -frames:v 1 -f rawvideo -pix_fmt rgb24 - | sha1sum; }

run=(--seed 5 --world 320x240 --control TrackBarPopulation=300)

# A lossless film (FFV1 in Matroska): 60 frames, the first and last the pictures at those steps.
"$batch" "${run[@]}" --record "$tmp/run.mkv" --every 1 --steps 1 --image "$tmp/first.png" --steps 59 \
  --image "$tmp/last.png" --dump "$tmp/recorded.dump"
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$tmp/run.mkv")
[ "$frames" = 60 ] || fail "run.mkv has $frames frames, wanted 60"
[ "$(pixels "$tmp/run.mkv" 0)" = "$(pixels "$tmp/first.png")" ] || fail "the first frame is not the picture at step 1"
[ "$(pixels "$tmp/run.mkv" 59)" = "$(pixels "$tmp/last.png")" ] || fail "the last frame is not the picture at step 60"
[ ! -e "$tmp/run.mkv.partial" ] || fail "the partial film stayed"

# Recording changes nothing.
"$batch" "${run[@]}" --steps 60 --dump "$tmp/plain.dump"
cmp -s "$tmp/plain.dump" "$tmp/recorded.dump" || fail "recording changed the run"

# --every after --record is the film's, a later one the measure's; a PNG folder takes
# one frame per 10 steps, exactly the pictures at those steps.
"$batch" "${run[@]}" --measure "$tmp/m.csv" --record "$tmp/seq" --every 10 --fps 12 --steps 20 \
  --image "$tmp/step20.png" --steps 10 --every 15
[ "$(ls "$tmp/seq" | wc -l)" = 3 ] || fail "the folder has $(ls "$tmp/seq" | wc -l) frames, wanted 3"
[ "$(pixels "$tmp/seq/frame-000002.png")" = "$(pixels "$tmp/step20.png")" ] || fail "frame 2 is not step 20"
rows=$(($(grep -vc "^#" "$tmp/m.csv") - 1))
[ "$rows" = 3 ] || fail "the measure took $rows rows, wanted 3 (the state before the first step, steps 15 and 30)"

# The common films are made and playable.
for ext in mp4 webm; do
  "$batch" "${run[@]}" --record "$tmp/f.$ext" --fps 25 --steps 8
  got=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames,r_frame_rate -of csv=p=0 "$tmp/f.$ext")
  [ "$got" = "25/1,8" ] || fail "f.$ext: rate and frames $got, wanted 25/1,8"
done

# Without ffmpeg the run says so, fails, and every frame is in the folder beside the name.
if PATH="$tmp/none" "$batch" "${run[@]}" --record "$tmp/lost.mp4" --steps 4 2>"$tmp/err"; then
  fail "a film without ffmpeg was reported as made"
fi
grep -q "ffmpeg" "$tmp/err" && grep -q "lost.mp4.frames" "$tmp/err" || fail "the error does not say why and where: $(cat "$tmp/err")"
[ "$(grep -c "ffmpeg is not installed" "$tmp/err")" = 1 ] || fail "the missing ffmpeg is told more than once: $(cat "$tmp/err")"
[ ! -e "$tmp/lost.mp4.partial" ] || fail "an empty partial film was left without ffmpeg"
[ "$(ls "$tmp/lost.mp4.frames" | wc -l)" = 4 ] || fail "the fallback folder lacks frames"

# A run that takes no frame leaves an older film of that name as it was.
cp "$tmp/run.mkv" "$tmp/old.mkv"
cp "$tmp/run.mkv" "$tmp/kept.mkv"
"$batch" "${run[@]}" --record "$tmp/kept.mkv" --steps 0
cmp -s "$tmp/kept.mkv" "$tmp/old.mkv" || fail "a film without a frame replaced the older one"
[ ! -e "$tmp/kept.mkv.partial" ] || fail "a film without a frame left its partial file"

# A frames folder holding a longer, older sequence: the new one starts fresh.
mkdir "$tmp/again"
for k in $(seq 1 20); do printf 'old' >"$tmp/again/$(printf 'frame-%06d.png' "$k")"; done
printf 'mine' >"$tmp/again/notes.txt"
# What killed recordings left: hidden temporaries of frames the new sequence never reaches.
printf 'cut' >"$tmp/again/.frame-000017.png.AbC123"
printf 'cut' >"$tmp/again/.frame-000005.png.XyZ789"
printf 'mine' >"$tmp/again/.frame-000017.png.notes"
"$batch" "${run[@]}" --record "$tmp/again" --steps 5
[ "$(ls "$tmp/again" | grep -c '^frame-')" = 5 ] || fail "older frames stayed after the new sequence"
[ -e "$tmp/again/notes.txt" ] || fail "a file that is not a frame was removed"
[ "$(ls -A "$tmp/again" | grep -c '^\.frame-.*png\.[A-Za-z0-9]\{6\}$')" = 0 ] ||
  fail "a killed recording's temporaries stayed: $(ls -A "$tmp/again")"
[ -e "$tmp/again/.frame-000017.png.notes" ] || fail "a file that is not a frame's temporary was removed"

# A film the folder cannot take is refused before the first step.
if "$batch" "${run[@]}" --record "$tmp/no/such/dir/f.mp4" --steps 3000 --dump "$tmp/after.dump" 2>"$tmp/err"; then
  fail "a film into a missing folder was accepted"
fi
grep -q -- "--record.*f.mp4.partial: No such file or directory" "$tmp/err" || fail "no reason in: $(cat "$tmp/err")"
[ ! -e "$tmp/after.dump" ] || fail "the run went on after the refused film"

# Pictures: 1x PNG is the BMP; a 3x PNG is three times the size; SVG is made.
"$batch" "${run[@]}" --steps 3 --image "$tmp/p.bmp" --image "$tmp/p.png" --image "$tmp/p3.png" --scale 3 \
  --image "$tmp/p.svg" --scale 2
[ "$(pixels "$tmp/p.bmp")" = "$(pixels "$tmp/p.png")" ] || fail "the 1x PNG differs from the BMP"
size=$(ffprobe -v error -show_entries stream=width,height -of csv=p=0 "$tmp/p3.png")
[ "$size" = "960,720" ] || fail "the 3x PNG is $size"
grep -q "<svg" "$tmp/p.svg" || fail "p.svg is not SVG"

# Bad values name the option and leave no file.
expect_refused() {
  local says="$1"
  shift
  if "$batch" "${run[@]}" "$@" 2>"$tmp/err"; then fail "accepted: $*"; fi
  grep -q -- "$says" "$tmp/err" || fail "$*: the error does not name $says: $(cat "$tmp/err")"
}
expect_refused "--scale" --image "$tmp/x.png" --scale 5
expect_refused "--scale" --image "$tmp/x.png" --scale
expect_refused "--scale" --steps 1 --scale 2
expect_refused "--fps" --record "$tmp/y.mkv" --fps 0
expect_refused "--fps" --measure "$tmp/m2.csv" --fps 10
expect_refused "--record" --record "$tmp/y.mkv" --record "$tmp/z.mkv"
[ ! -e "$tmp/x.png" ] || fail "a refused picture was written"
echo "batch_record: all passed"
