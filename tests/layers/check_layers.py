#!/usr/bin/env python3
"""Include graph of the tree: every quoted #include resolved to a file of the tree, checked against the
folder layers (a file includes only its own folder's layer or lower ones) and for cycles between
components (a header with its source).
Usage: check_layers.py ROOT [--dot FILE]"""
import os, re, sys
from collections import defaultdict

LAYERS = [
    ["engine/core"],
    ["engine/fs"],
    ["engine/db", "engine/xlsx", "engine/soap", "engine/ui"],
    ["engine/report"],
    ["engine/grid"],
    ["data", "hostdb", "services"],
    ["forms"],
    ["lookup", "errors", "reports"],
    ["module"],
    ["host"],
]
SKIP = ("build", ".git", "tests", "bench", "examples", "docs")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

def folder_of(rel):
    for level, folders in enumerate(LAYERS):
        for f in folders:
            if rel == f or rel.startswith(f + "/"):
                return f, level
    return None, None

def main():
    root = os.path.abspath(sys.argv[1])
    files = {}
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        # Build folders (build/, build-asan/, any folder CMake configured) hold generated files, not layers.
        dirnames[:] = [d for d in dirnames
                       if not (rel_dir == "." and (d in SKIP or d.startswith("build"))) and not d.startswith(".")
                       and not os.path.exists(os.path.join(dirpath, d, "CMakeCache.txt"))]
        for name in filenames:
            if name.endswith((".h", ".cpp")):
                rel = os.path.normpath(os.path.join(rel_dir, name))
                files[rel] = os.path.join(dirpath, name)
    by_base = defaultdict(list)
    for rel in files:
        by_base[os.path.basename(rel)].append(rel)
    edges = defaultdict(set)
    faults = []
    for rel, path in sorted(files.items()):
        src_folder, src_level = folder_of(rel)
        if src_folder is None:
            continue
        with open(path, encoding="utf-8", errors="replace") as fh:
            text = fh.read()
        for inc in INCLUDE.findall(text):
            candidates = [c for c in by_base.get(os.path.basename(inc), []) if c.endswith(inc)]
            if not candidates:
                continue  # generated (ui_*.h, moc) or system
            same = [c for c in candidates if os.path.dirname(c) == os.path.dirname(rel)]
            target = (same or candidates)[0]
            edges[rel].add(target)
            dst_folder, dst_level = folder_of(target)
            if dst_folder is None:
                faults.append(f"{rel} includes {target}, which is outside the layers")
            elif dst_level > src_level or (dst_level == src_level and dst_folder != src_folder):
                faults.append(f"{rel} ({src_folder}) includes {target} ({dst_folder}), not below it")
    # Cycles between components: a header and its source are one node.
    units = defaultdict(set)
    for a, targets in edges.items():
        for b in targets:
            ua, ub = os.path.splitext(a)[0], os.path.splitext(b)[0]
            if ua != ub:
                units[ua].add(ub)
    state = {}
    stack = []
    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in sorted(units.get(node, ())):
            if state.get(nxt) == 1:
                cycle = stack[stack.index(nxt):] + [nxt]
                faults.append("include cycle: " + " -> ".join(cycle))
            elif nxt not in state:
                visit(nxt)
        stack.pop()
        state[node] = 2
    for node in sorted(units):
        if node not in state:
            visit(node)
    if "--dot" in sys.argv:
        with open(sys.argv[sys.argv.index("--dot") + 1], "w") as out:
            out.write("digraph includes {\n")
            pairs = set()
            for a, targets in edges.items():
                for b in targets:
                    fa, fb = folder_of(a)[0], folder_of(b)[0]
                    if fa != fb:
                        pairs.add((fa, fb))
            for fa, fb in sorted(pairs):
                out.write(f'  "{fa}" -> "{fb}";\n')
            out.write("}\n")
    for f in faults:
        print(f)
    print(f"{len(files)} files, {sum(len(v) for v in edges.values())} includes, {len(faults)} faults")
    return 1 if faults else 0

if __name__ == "__main__":
    sys.exit(main())
