#!/usr/bin/env bash
# The move tool on a planted working copy: files go with git mv, every mention of a moved file
# follows (includes in the sources and tests, CMake paths, docs, a "dir/name.*" mention), files
# that stay and look-alike paths are left alone, a second run finds nothing, a run cut short after
# the moves mends the mentions when run again, and a layout sending two files to one place is refused.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../../.." && pwd)"
move="$repo/tools/layout/move.py"
tmp=$(mktemp -d)
trap '[ -n "${KEEP_TMP:-}" ] || rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
w="$tmp/w"
mkdir -p "$w/src/game/comps" "$w/src/game/util" "$w/tests/game/comps" "$w/docs" "$w/tools/layout"
cd "$w" && git init -q && git config user.email t@t && git config user.name t
printf '#pragma once\nint meter();\n' > src/game/comps/meter.h
printf '#include "game/comps/meter.h"\n#include "game/util/clock.h"\nint meter() { return 1; }\n' > src/game/comps/meter.cpp
printf '#pragma once\n' > src/game/util/clock.h
printf '#include "game/comps/meter.h"\n#include "game/comps/meter_fixture.h"\n' > tests/game/comps/meter_test.cpp
printf '#pragma once\n' > tests/game/comps/meter_fixture.h
printf 'set(x ${CMAKE_SOURCE_DIR}/src/game/comps/meter.cpp)\n' > CMakeLists.txt
printf 'The meter (`src/game/comps/meter.*`, `game/comps/meter.h`). Tests: tests/game/comps/meter.h.\n' > docs/meters.md
cat > layout.txt <<'TXT'
order: util
order: comps/meters
comps/meter.* -> comps/meters/
TXT
git add -A && git commit -qm planted

python3 "$move" --repo "$w" --layout layout.txt --dry-run > "$tmp/dry"
grep -q 'move src/game/comps/meter.h -> src/game/comps/meters/meter.h' "$tmp/dry" || fail "dry run: $(cat "$tmp/dry")"
[ -z "$(git status --porcelain)" ] || fail "the dry run changed the tree"

python3 "$move" --repo "$w" --layout layout.txt > "$tmp/run"
[ -f src/game/comps/meters/meter.h ] && [ -f src/game/comps/meters/meter.cpp ] || fail "not moved"
[ ! -e src/game/comps/meter.h ] || fail "the old file stayed"
git status --porcelain | grep -q '^R  src/game/comps/meter.h -> src/game/comps/meters/meter.h' || fail "not a git mv"
grep -q '"game/comps/meters/meter.h"' src/game/comps/meters/meter.cpp tests/game/comps/meter_test.cpp || fail "includes"
grep -q '"game/util/clock.h"' src/game/comps/meters/meter.cpp || fail "a file that stays was rewritten"
grep -q '"game/comps/meter_fixture.h"' tests/game/comps/meter_test.cpp || fail "a test's own header was rewritten"
grep -q 'src/game/comps/meters/meter.cpp' CMakeLists.txt || fail "CMake path"
grep -q 'src/game/comps/meters/meter\.\*' docs/meters.md || fail "the name.* mention"
grep -q '`game/comps/meters/meter.h`' docs/meters.md || fail "the doc's path"
grep -q 'tests/game/comps/meter.h' docs/meters.md || fail "a look-alike path under tests/ was rewritten"

out=$(python3 "$move" --repo "$w" --layout layout.txt | tail -1)
[ "$out" = "0 moves, 0 files rewritten" ] || fail "second run: $out"

# Cut short after the moves: the mentions are mended by the next run.
git checkout -q -- CMakeLists.txt
grep -q 'src/game/comps/meter.cpp' CMakeLists.txt || fail "setup of the cut-short run"
python3 "$move" --repo "$w" --layout layout.txt > /dev/null
grep -q 'src/game/comps/meters/meter.cpp' CMakeLists.txt || fail "a cut-short run was not mended"

# Two files to one place: refused before anything moves.
printf 'order: util\norder: comps\nutil/clock.h -> comps/meters/meter.h\n' > clash.txt
if python3 "$move" --repo "$w" --layout clash.txt > "$tmp/clash" 2>&1; then fail "a clash was carried out"; fi
grep -q 'goes to comps/meters/meter.h, where a file stays' "$tmp/clash" || fail "clash message: $(cat "$tmp/clash")"
[ -f src/game/util/clock.h ] || fail "the clash moved a file"
echo "move tool: checked"
