#!/usr/bin/env bash
# The game and the engine never include a library header: they reach every library through
# platform/ interfaces, and only backends/ and apps/ see the libraries themselves.
set -u
root="$1"
pattern='#include *[<"](SDL|GL/|epoxy|bullet/|Bullet|bt[A-Z]|Recast|Detour|DetourCrowd|AL/|sqlite3|stb)'
hits=$(grep -rnE "$pattern" "$root/game" "$root/engine" "$root/platform" 2>/dev/null)
if [ -n "$hits" ]; then
    echo "library headers included outside backends/ and apps/:"
    echo "$hits"
    exit 1
fi
hits=$(grep -rnE '#include *"(backends|apps)/' "$root/game" "$root/engine" "$root/platform" 2>/dev/null)
if [ -n "$hits" ]; then
    echo "game/, engine/ and platform/ must not include backends/ or apps/:"
    echo "$hits"
    exit 1
fi
echo "layering ok"
