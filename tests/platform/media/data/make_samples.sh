#!/usr/bin/env bash
# Makes the small media files the media tests play. Needs ffmpeg; the files are
# committed, so the tests do not need it. Each file stays under 200 KB.
set -euo pipefail
cd "$(dirname "$0")"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

tone="sine=frequency=440:sample_rate=22050:duration=1"
# A moving test picture, 160x120, 3 s at 10 fps, with a tone.
pic="testsrc2=size=160x120:rate=10:duration=3"
tone3="sine=frequency=660:sample_rate=22050:duration=3"

ff -f lavfi -i "$tone" -ac 1 -c:a pcm_s16le tone.wav
ff -f lavfi -i "$tone" -ac 1 -c:a libmp3lame -b:a 32k tone.mp3
ff -f lavfi -i "$tone" -ac 1 -c:a wmav2 -b:a 32k tone.wma

ff -f lavfi -i "$pic" -f lavfi -i "$tone3" -ac 1 -c:v cinepak -c:a pcm_u8 -ar 11025 cinepak.avi
ff -f lavfi -i "$pic" -c:v mjpeg -q:v 12 mjpeg.avi
ff -f lavfi -i "$pic" -f lavfi -i "$tone3" -ac 1 -c:v mpeg4 -q:v 8 -vtag XVID -c:a libmp3lame -b:a 32k mpeg4.avi
# DivX 3 (MS MPEG-4 v3), common in AVIs of the era; 1 s.
ff -f lavfi -i "testsrc2=size=160x120:rate=10:duration=1" -c:v msmpeg4 -q:v 10 -vtag DIV3 divx3.avi
ff -f lavfi -i "$pic" -f lavfi -i "$tone3" -ac 1 -c:v wmv2 -q:v 8 -c:a wmav2 -b:a 32k video.wmv
ff -f lavfi -i "$pic" -f lavfi -i "$tone3" -ac 1 -r 25 -c:v mpeg1video -q:v 8 -c:a mp2 -b:a 32k -f mpeg mpeg1.mpg
ff -f lavfi -i "$pic" -f lavfi -i "$tone3" -ac 1 -r 25 -c:v mpeg2video -q:v 8 -c:a mp2 -b:a 32k -f vob mpeg2.mpg
ff -f lavfi -i "$pic" -f lavfi -i "$tone3" -ac 1 -c:v mpeg4 -q:v 8 -c:a aac -b:a 32k video.mov
ff -f lavfi -i "$pic" -f lavfi -i "$tone3" -ac 1 -c:v libx264 -preset veryfast -crf 35 -pix_fmt yuv420p -c:a aac -b:a 32k video.mp4

# 63.5 s without sound: 127 frames at 2 fps of a still picture, mostly empty P frames.
ff -f lavfi -i "color=c=navy:size=64x48:rate=2" -frames:v 127 -c:v mpeg4 -g 300 -q:v 20 long.avi

# A standard MIDI file (format 0, 96 ticks a quarter, 120 bpm): two notes, 1 s.
printf 'MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60' > tune.mid
printf 'MTrk\x00\x00\x00\x17' >> tune.mid
printf '\x00\xc0\x00\x00\x90\x3c\x64\x60\x80\x3c\x40\x00\x90\x40\x64\x60\x80\x40\x40\x00\xff\x2f\x00' >> tune.mid

# Not a media file at all.
printf 'This is not a sound or a video, only text with a media name.\n' > garbage.avi
