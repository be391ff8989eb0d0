#!/usr/bin/env bash
# Formats every tracked C++ source with the tree's .clang-format, or with --check reports each file
# that differs and fails.
#   scripts/format.sh [--check]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
  clang-format --dry-run -Werror "${sources[@]}"
  echo "== All ${#sources[@]} C++ sources are formatted."
else
  clang-format -i "${sources[@]}"
fi
