#!/usr/bin/env bash
# Makes the sample files the decoding tests read, into the folder given as $1:
# short signals in every container and codec the program reads, plus broken files.
# Stereo signals: left a 440 Hz sine at 0.5, right a 660 Hz sine at 0.25.
# The six-channel file adds four louder channels (0.9) that must be dropped.
set -euo pipefail
out=${1:?usage: make_sample_files.sh FOLDER}
rm -rf "$out"
mkdir -p "$out"
cd "$out"

stereo='aevalsrc=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*660*t):s=44100:d=0.25'
six='aevalsrc=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*660*t)|0.9*sin(2*PI*220*t)|0.9*sin(2*PI*330*t)|0.9*sin(2*PI*550*t)|0.9*sin(2*PI*770*t):s=48000:d=0.25'
mono='aevalsrc=0.5*sin(2*PI*440*t):s=44100:d=1'
hi='aevalsrc=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*660*t):s=96000:d=0.25'
video='testsrc=size=32x32:rate=5:duration=0.4'

ffmpeg -nostdin -hide_banner -loglevel error -y \
  -f lavfi -i "$stereo" -f lavfi -i "$six" -f lavfi -i "$mono" -f lavfi -i "$hi" -f lavfi -i "$video" \
  -map 0:a -c:a pcm_s16le pcm16.wav \
  -map 0:a -c:a pcm_s24le pcm24.wav \
  -map 0:a -c:a pcm_s32le pcm32.wav \
  -map 0:a -c:a pcm_f32le float.wav \
  -map 0:a -c:a pcm_s16be stereo.aiff \
  -map 0:a -c:a flac stereo.flac \
  -map 0:a -c:a libmp3lame -b:a 128k stereo.mp3 \
  -map 0:a -c:a libvorbis -q:a 3 stereo.ogg \
  -map 0:a -c:a aac -b:a 128k stereo.m4a \
  -map 0:a -c:a alac stereo.caf \
  -map 0:a -c:a adpcm_ima_wav adpcm.wav \
  -map 0:a -c:a mp2 mp2.mkv \
  -map 0:a -c:a pcm_s16be stereo.au \
  -map 1:a -c:a flac six.mkv \
  -map 2:a -ac 1 -c:a pcm_s16le mono.wav \
  -map 2:a -ac 1 -c:a pcm_s16be mono.aiff \
  -map 3:a -c:a pcm_s24le rate96k.wav \
  -map 4:v -c:v mpeg4 video.mkv

# A file cut short in the middle of its audio.
head -c 20000 pcm16.wav > truncated.wav
head -c 30000 stereo.flac > truncated.flac
printf 'This is a note about a kick drum, not audio.\n' > text.wav
: > empty.wav
