#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  lld  # a faster linker for the test programs
  libgtest-dev libgmock-dev libbenchmark-dev
  libfmt-dev
  libpng-dev  # PNG pictures of the device screen in tests (and screenshots)
  libavformat-dev libavcodec-dev libavutil-dev
  ffmpeg
  librtaudio-dev librtmidi-dev  # audio devices and MIDI ports
  libasound2-dev  # ALSA's messages are held while the audio system is looked for
  libpulse-dev  # the program's own PulseAudio client: the server's devices and the streams on it
  jackd2 libjack-jackd2-dev  # the tests' sound server (dummy driver, no sound card needed)
  procps  # pgrep: the JACK server script asks whether any server runs
  pulseaudio pulseaudio-utils  # a second sound server beside JACK in the server-restart test (null sink; pactl)
  espeak-ng  # speaks the words of the LPC word banks; only their generator uses it
  libsdl2-dev libimgui-dev libgl-dev libx11-dev  # the window: SDL2, Dear ImGui 1.86, OpenGL, X11 size hints
  libxcb1-dev  # the display's name parsed as the X library parses it, to ask the display beside the window
  libgl1-mesa-dri libglx-mesa0  # Mesa's OpenGL, software rendering where there is no GPU
  fonts-dejavu-core  # the toolkit's default fonts
  xvfb xauth  # the tests' display (no screen needed)
  libxtst-dev  # the tests drive the display's own pointer, as another program's input would
  zenity xdg-utils  # file dialogs; opening the help page in the browser
  webp  # cwebp: the tutorial pictures (tools/tutorial_pictures.sh)
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
