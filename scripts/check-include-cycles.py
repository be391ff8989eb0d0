#!/usr/bin/env python3
"""Fails when a folder of the analysis library includes a folder that includes it back.

Reads every `#include "folder/..."` line of the sources under analysis/ and draws an edge from
the including file's folder to the included file's folder (each relative to analysis/, e.g.
formats/images -> formats/raw). Any cycle among the folders is named, with a file for each edge.
   scripts/check-include-cycles.py [ROOT]   (ROOT: the analysis/ folder, by default this tree's)
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_edges(root):
    """{from folder: {to folder: an including file}} for includes that name a file under root."""
    edges = {}
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        source = path.relative_to(root).parent.as_posix()
        for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
            match = INCLUDE.match(line)
            if not match or not (root / match.group(1)).is_file():
                continue
            target = pathlib.PurePosixPath(match.group(1)).parent.as_posix()
            if target != source:
                edges.setdefault(source, {}).setdefault(target, path.relative_to(root).as_posix())
    return edges


def find_cycle(edges):
    """One cycle of folders as a list (first folder repeated at the end), or None."""
    state = {}  # 1: on the current path, 2: done
    path = []

    def visit(folder):
        state[folder] = 1
        path.append(folder)
        for target in sorted(edges.get(folder, {})):
            if state.get(target) == 1:
                return path[path.index(target):] + [target]
            if state.get(target) is None:
                found = visit(target)
                if found:
                    return found
        path.pop()
        state[folder] = 2
        return None

    for folder in sorted(edges):
        if state.get(folder) is None:
            found = visit(folder)
            if found:
                return found
    return None


def main():
    here = pathlib.Path(__file__).resolve().parent.parent / "analysis"
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else here
    edges = folder_edges(root)
    cycles = 0
    # Each cycle found is reported and its closing edge set aside, so that every cycle is named.
    while (cycle := find_cycle(edges)) is not None:
        cycles += 1
        print("Include cycle: " + " -> ".join(cycle))
        for source, target in zip(cycle, cycle[1:]):
            print(f"  {source} -> {target}: {edges[source][target]}")
        del edges[cycle[-2]][cycle[-1]]
    if cycles:
        sys.exit(1)
    print("== No folder of analysis/ includes a folder that includes it back.")


if __name__ == "__main__":
    main()
