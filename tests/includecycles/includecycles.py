#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a source folder includes, directly or through other folders, a
folder that includes it back.

Each `#include "..."` of the programs' sources (common/, dravelon/, skerrow/)
is resolved as the compiler would: next to the including file first, then
under common/ and the project root. An include that resolves to no file of the
tree (a generated header, a system header in quotes) is skipped. Every folder
is a node; a folder's includes of its own files are not edges. A cycle is a
strongly connected group of more than one folder; each is printed with the
includes that close it.

Usage: includecycles.py PROJECT_ROOT
"""
import os
import re
import sys

SOURCE_FOLDERS = ("common", "dravelon", "skerrow")
SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def source_files(root):
    for top in SOURCE_FOLDERS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith(SUFFIXES):
                    yield os.path.join(folder, name)


def resolve(root, including, target):
    for base in (os.path.dirname(including), os.path.join(root, "common"), root):
        candidate = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(candidate):
            return candidate
    return None


def folder_graph(root):
    """{folder: {included folder: [(file, include), ...]}}, folders relative to root."""
    graph = {}
    for path in source_files(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        here = os.path.relpath(os.path.dirname(path), root)
        edges = graph.setdefault(here, {})
        for target in INCLUDE.findall(text):
            resolved = resolve(root, path, target)
            if resolved is None:
                continue
            there = os.path.relpath(os.path.dirname(resolved), root)
            if there != here:
                edges.setdefault(there, []).append((os.path.relpath(path, root), target))
    return graph


def strongly_connected(graph):
    """Tarjan's algorithm, without recursion."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, {}))))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, successors = work[-1]
            advanced = False
            for succ in successors:
                if succ not in index:
                    index[succ] = low[succ] = counter
                    counter += 1
                    stack.append(succ)
                    on_stack.add(succ)
                    work.append((succ, iter(sorted(graph.get(succ, {})))))
                    advanced = True
                    break
                if succ in on_stack:
                    low[node] = min(low[node], index[succ])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == node:
                        break
                groups.append(sorted(group))
    return groups


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.abspath(sys.argv[1])
    graph = folder_graph(root)
    cycles = [group for group in strongly_connected(graph) if len(group) > 1]
    for group in cycles:
        print("folders that include each other: " + ", ".join(group))
        members = set(group)
        for folder in group:
            for there, sites in sorted(graph.get(folder, {}).items()):
                if there in members:
                    path, target = sites[0]
                    more = f" (and {len(sites) - 1} more)" if len(sites) > 1 else ""
                    print(f"  {folder} -> {there}: {path} includes \"{target}\"{more}")
    if not cycles:
        print(f"{len(graph)} folders, no include cycles")
    return 1 if cycles else 0


if __name__ == "__main__":
    sys.exit(main())
