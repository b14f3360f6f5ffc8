#!/bin/sh
# Link launcher for qvx: runs the link command it is given with every
# library built in. The shared zlib named on the command line is replaced by
# ZLIB_ARCHIVE (the first argument).
z=$1
shift
for a; do
  shift
  case $a in
    */libz.so | */libz.so.*) set -- "$@" "$z" ;;
    *) set -- "$@" "$a" ;;
  esac
done
exec "$@" -static
