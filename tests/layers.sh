#!/usr/bin/env bash
# Each library of src/ includes only from the libraries below it (see docs/ARCHITECTURE.md).
# Usage: layers.sh SRC_DIR
set -u
src=${1:?usage: layers.sh SRC_DIR}
declare -A allowed=(
    [core]="core"
    [link]="core link"
    [schoolserver]="core link schoolserver"
    [day]="core link day"
    [sound]="core sound"
    [browser]="browser"
    [ui]="core link day sound browser ui"
    [app]="core link day sound browser ui app"
)
bad=0
for folder in "${!allowed[@]}"; do
    [ -d "$src/$folder" ] || continue
    while IFS=: read -r file line; do
        target=$(sed -n 's/^#include "\([a-z]*\)\/.*/\1/p' <<<"$line")
        [ -n "$target" ] || continue
        if ! grep -qw "$target" <<<"${allowed[$folder]}"; then
            echo "layers: ${file#"$src"/} includes $target/ from the lower layer $folder/: $line" >&2
            bad=1
        fi
    done < <(grep -rH '^#include "' "$src/$folder" --include='*.h' --include='*.cpp')
done
# Inside the widget layer no window knows another: a window's folder includes only itself and
# what the windows share (common); program, which wires them, includes any.
windows="about announce settings sidepanel strip viewer"
for window in $windows; do
    [ -d "$src/ui/$window" ] || continue
    while IFS=: read -r file line; do
        other=$(sed -n 's/^#include "ui\/\([a-z]*\)\/.*/\1/p' <<<"$line")
        [ -n "$other" ] || continue
        if [ "$other" != "$window" ] && grep -qw "$other" <<<"$windows program"; then
            echo "layers: ${file#"$src"/} includes the window folder ui/$other/ from ui/$window/: $line" >&2
            bad=1
        fi
    done < <(grep -rH '^#include "ui/' "$src/ui/$window" --include='*.h' --include='*.cpp')
done
[ $bad -eq 0 ] && echo "layers: every include runs downwards, and no window includes another"
exit $bad
