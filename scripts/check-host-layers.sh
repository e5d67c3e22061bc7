#!/usr/bin/env bash
# Checks that the host's libraries include downward only: a source of a host
# folder (its tests aside) may include its own folder's headers and those of
# the folders below it, never one above. The order, bottom to top, is the one in
# which host/CMakeLists.txt adds the folders (its `foreach(layer ...)` line);
# the programs hmi-ctl/ and hmi-quicktest/ sit on top beside app/. Includes
# that are no host folder's (Qt, the simulator, the plug-in) are not looked at.
# Prints each upward include as FILE:LINE and fails.
#
#   scripts/check-host-layers.sh [ROOT]     ROOT: the checkout (default: this one)
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
HOST="$ROOT/host"

order=$(sed -nE 's/^foreach\(layer ([a-z ]+)\)$/\1/p' "$HOST/CMakeLists.txt")
if [ -z "$order" ]; then
    echo "check-host-layers: no 'foreach(layer ...)' line in $HOST/CMakeLists.txt" >&2
    exit 2
fi
read -ra layers <<< "$order"
declare -A rank=()
for i in "${!layers[@]}"; do
    rank[${layers[$i]}]=$i
done
top=$((${#layers[@]} - 1))
for program in hmi-ctl hmi-quicktest; do
    rank[$program]=$top
done

# A bare "name.h" is a host folder's when exactly one folder has that header
# (time/ is included that way, through its own include folder).
declare -A bare=()
for header in "$HOST"/*/*.h; do
    name=$(basename "$header")
    folder=$(basename "$(dirname "$header")")
    if [ -n "${bare[$name]+set}" ] && [ "${bare[$name]}" != "$folder" ]; then
        bare[$name]="" # in two folders: not to be told apart by name
    else
        bare[$name]=$folder
    fi
done

found=0
checked=0
while IFS= read -r rel; do
    file=$HOST/$rel
    folder=${rel%%/*}
    [ -n "${rank[$folder]+set}" ] || continue
    checked=$((checked + 1))
    while IFS=: read -r line name; do
        if [[ $name == */* ]]; then
            target=${name%%/*}
        elif [ -e "$HOST/$folder/$name" ]; then
            target=$folder
        else
            target=${bare[$name]:-}
        fi
        [ -n "$target" ] && [ -n "${rank[$target]+set}" ] || continue
        if [ "${rank[$target]}" -gt "${rank[$folder]}" ]; then
            echo "host/$rel:$line: includes \"$name\": $folder/ (layer ${rank[$folder]}) is below $target/ (layer ${rank[$target]})"
            found=$((found + 1))
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" |
             sed -E 's/^([0-9]+):[^"]*"([^"]+)".*/\1:\2/' || true)
done < <(cd "$HOST" && find . -mindepth 2 \( -name '*.cpp' -o -name '*.h' \) -not -path '*/tests/*' |
         sed 's|^\./||' | sort)

if [ "$found" -gt 0 ]; then
    echo "check-host-layers: $found upward include(s); the order is: ${layers[*]} (bottom to top)"
    exit 1
fi
echo "check-host-layers: $checked files, every include downward (${layers[*]})"
