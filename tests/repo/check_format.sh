#!/usr/bin/env bash
# Every C++ file is formatted with the repository's .clang-format.
set -u
clang_format="$1"
root="$2"
cd "$root" || exit 1
files=$(git ls-files '*.h' '*.cpp' 2>/dev/null || find . -name '*.h' -o -name '*.cpp' | grep -v '^./build/')
[ -z "$files" ] && { echo "no files"; exit 0; }
# shellcheck disable=SC2086
if ! "$clang_format" --dry-run -Werror $files; then
    echo "run: clang-format -i on the files above"
    exit 1
fi
echo "format ok"
