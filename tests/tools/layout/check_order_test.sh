#!/usr/bin/env bash
# The game's folder order in scripts/check-layers: a planted tree of two folders fails with one
# include that climbs, names the file, the line and both folders, and passes once the climb goes.
# Until its order says enforce, the same climb only counts.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../../.." && pwd)"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/src/game/rules" "$tmp/src/game/scenes" "$tmp/tools/layout"
cat > "$tmp/tools/layout/layout.txt" <<'TXT'
enforce: yes
order: rules
order: scenes
TXT
printf '#pragma once\n#include "game/rules/table.h"\n' > "$tmp/src/game/scenes/scene.h"
printf '#pragma once\nint table();\n' > "$tmp/src/game/rules/table.h"
printf '#include "game/rules/table.h"\n#include "game/scenes/scene.h"\nint table() { return 1; }\n' \
  > "$tmp/src/game/rules/table.cpp"
fail() { echo "FAIL: $*" >&2; exit 1; }

if out=$("$repo/scripts/check-layers" "$tmp" 2>&1); then fail "a climbing include passed: $out"; fi
grep -q 'src/game/rules/table.cpp:2: folder rules includes game/scenes/scene.h of folder scenes' <<<"$out" \
  || fail "the climb is not named with its file, line and folders: $out"

sed -i '/scenes\/scene.h/d' "$tmp/src/game/rules/table.cpp"
out=$("$repo/scripts/check-layers" "$tmp" 2>&1) || fail "a tree without climbs failed: $out"
grep -q 'layering: clean' <<<"$out" || fail "no clean verdict: $out"

# A folder the order does not place fails too: every new folder takes its level.
mkdir -p "$tmp/src/game/extra" && printf 'int x;\n' > "$tmp/src/game/extra/x.cpp"
if out=$("$repo/scripts/check-layers" "$tmp" 2>&1); then fail "an unplaced folder passed: $out"; fi
grep -q 'folder extra of src/game has no place' <<<"$out" || fail "the unplaced folder is not named: $out"
rm -r "$tmp/src/game/extra"

# Not enforced yet: the climb is counted, not failed.
printf '#include "game/scenes/scene.h"\n' >> "$tmp/src/game/rules/table.cpp"
sed -i 's/^enforce: yes/enforce: no/' "$tmp/tools/layout/layout.txt"
out=$("$repo/scripts/check-layers" "$tmp" 2>&1) || fail "an order not enforced failed: $out"
grep -q 'not enforced yet (1 includes climb it)' <<<"$out" || fail "the climb is not counted: $out"
echo "check-layers: game folder order checked"
