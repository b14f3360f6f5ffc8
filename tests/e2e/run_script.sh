#!/usr/bin/env bash
# Runs one e2e script on a fresh copy of the device folder:
#   run_script.sh PROGRAM DEVICE_DIR SCRIPT SHOTS_DIR
# The script's screenshots land in SHOTS_DIR; it must run to its end.
set -euo pipefail
program=$1 device=$2 script=$3 shots=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$device" "$work/device"
mkdir -p "$shots"
cd "$shots"
"$program" --device "$work/device" --headless --script "$script"
