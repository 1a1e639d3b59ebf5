#!/usr/bin/env bash
# Removes what `make install` put down, as listed in the record it left (one
# path a line, the paths as they are, spaces and all), and says what it
# removed. The folders left empty go too, up to the prefix: the deepest folder
# that holds every listed file. The record goes last, so a second run finds
# nothing to do.
set -euo pipefail
record=$1
if [ ! -s "$record" ]; then
  echo "uninstall: nothing to remove: no install from this build folder ($record)"
  exit 0
fi
mapfile -t files <"$record"

prefix=$(dirname -- "${files[0]}")
for file in "${files[@]}"; do
  while [ "$prefix" != / ] && [[ $file != "$prefix"/* ]]; do prefix=$(dirname -- "$prefix"); done
done

for file in "${files[@]}"; do
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    echo "removed $file"
  else
    echo "already gone: $file"
  fi
done
for file in "${files[@]}"; do
  folder=$(dirname -- "$file")
  while [[ $folder == "$prefix" || $folder == "$prefix"/* ]] && [ "$folder" != / ] && rmdir -- "$folder" 2>/dev/null; do
    echo "removed $folder/"
    folder=$(dirname -- "$folder")
  done
done
rm -f -- "$record"
