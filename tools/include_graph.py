#!/usr/bin/env python3
"""Prints which folder of the game includes which, and fails when an include runs the wrong way.

The game's folders are layers, each built only on the ones below it:

    engine < settings < bridge < shell < promo < screens < scenes < app < web

An include from a folder to one above it, or a cycle between folders, ends the run with status 1
and names every include that makes it. tools/, tests/, bench/ and fuzz/ stand above the game and
may include any of it; nothing of the game may include them.

Usage: tools/include_graph.py [ROOT]   (ROOT defaults to the tree this script lies in)
"""

import re
import sys
from collections import defaultdict
from pathlib import Path

LAYERS = ["engine", "settings", "bridge", "shell", "promo", "screens", "scenes", "app", "web"]
ABOVE_THE_GAME = ["tools", "tests", "bench", "fuzz"]
# Headers written <eng/...> or "eng/..." are the engine's public ones.
ALIASES = {"eng": "engine"}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SOURCES = {".h", ".hpp", ".cpp", ".cc", ".mm"}


def folder_of_include(name, includer, root):
    """The top folder an include names, or None for a system or third-party header."""
    first = name.split("/", 1)[0]
    first = ALIASES.get(first, first)
    if first in LAYERS or first in ABOVE_THE_GAME:
        if "/" in name:
            return first
    # A bare name is a header beside the includer, or of the app (the web host includes the
    # desktop host's headers by their bare names).
    for folder in (includer.parent, root / "app"):
        if (folder / name).is_file():
            return (folder / name).relative_to(root).parts[0]
    return None


def collect_edges(root):
    edges = defaultdict(list)
    for top in LAYERS + ABOVE_THE_GAME:
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = folder_of_include(match.group(1), path, root)
                if target is not None and target != top:
                    edges[(top, target)].append(f"{path.relative_to(root)}:{number}")
    return edges


def rank(folder):
    if folder in LAYERS:
        return LAYERS.index(folder)
    return len(LAYERS)


def find_cycle(edges):
    graph = defaultdict(set)
    for source, target in edges:
        graph[source].add(target)
    state = {}
    path = []

    def visit(node):
        state[node] = "open"
        path.append(node)
        for nxt in sorted(graph[node]):
            if state.get(nxt) == "open":
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                cycle = visit(nxt)
                if cycle:
                    return cycle
        path.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def main():
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    edges = collect_edges(root)
    faults = []
    for (source, target), places in sorted(edges.items(), key=lambda e: (rank(e[0][0]), e[0][1])):
        upward = rank(target) > rank(source) or target in ABOVE_THE_GAME
        mark = "  <-- includes a higher layer" if upward else ""
        print(f"{source} -> {target} ({len(places)} includes){mark}")
        if upward:
            faults += [f"{place}: {source} includes {target}, a higher layer" for place in places]
    cycle = find_cycle(edges)
    if cycle:
        faults.append("cycle: " + " -> ".join(cycle))
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
