# Writes the outline table of the extruded text font (the arrays and entries of
# src/math/shapes/ExtrudedTextFont.cpp) from the cell drawings in glyphs.py:
#   /usr/bin/python3 scripts/text-font/generate.py /tmp/table.inc
# and paste the result between the struct definitions and the Font class of that file.
import sys
sys.path.insert(0, __import__('os').path.dirname(__file__))
from glyphs import CAPS, LOWER, WIDTHS

def cells_of(rows, top):
    cells = set()
    for r, row in enumerate(rows):
        y = top - r
        for x, ch in enumerate(row):
            if ch == '#':
                cells.add((x, y))
    return cells

def fix_diagonals(cells):
    changed = True
    while changed:
        changed = False
        for (x, y) in sorted(cells):
            for dx in (-1, 1):
                for dy in (-1, 1):
                    if (x + dx, y + dy) in cells and (x + dx, y) not in cells and (x, y + dy) not in cells:
                        # join through the lower of the two side cells
                        cells.add((x, y + dy) if dy < 0 else (x + dx, y))
                        changed = True
    return cells

def trace(cells):
    edges = {}
    def add(a, b):
        assert a not in edges, ('branch', a)
        edges[a] = b
    for (x, y) in cells:
        x0, y0, x1, y1 = 2 * x, 2 * y, 2 * x + 2, 2 * y + 2
        if (x, y - 1) not in cells: add((x0, y0), (x1, y0))
        if (x + 1, y) not in cells: add((x1, y0), (x1, y1))
        if (x, y + 1) not in cells: add((x1, y1), (x0, y1))
        if (x - 1, y) not in cells: add((x0, y1), (x0, y0))
    loops = []
    while edges:
        start = min(edges)
        loop = [start]
        p = edges.pop(start)
        while p != start:
            loop.append(p)
            p = edges.pop(p)
        loops.append(simplify(loop))
    return loops

def simplify(loop):
    out = []
    n = len(loop)
    for i in range(n):
        a, b, c = loop[i - 1], loop[i], loop[(i + 1) % n]
        if (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]) != 0:
            out.append(b)
    return out

def area(loop):
    return sum(loop[i - 1][0] * loop[i][1] - loop[i][0] * loop[i - 1][1] for i in range(len(loop))) / 2

def bridge(loops):
    outer = [l for l in loops if area(l) > 0]
    holes = [l for l in loops if area(l) < 0]
    assert len(outer) == 1, ('parts', len(outer))
    ring = outer[0]
    holes.sort(key=lambda h: min(h))
    for hole in holes:
        hi = hole.index(min(hole))  # leftmost, then lowest
        hx, hy = hole[hi]
        best = None
        n = len(ring)
        for i in range(n):
            a, b = ring[i], ring[(i + 1) % n]
            if a[0] == b[0] and a[0] < hx and min(a[1], b[1]) <= hy <= max(a[1], b[1]) and a[1] > b[1]:
                # a downward edge (filled side to its left, towards -x... edges going down have filled on +x)
                if best is None or a[0] > best[1]:
                    best = (i, a[0])
        assert best is not None
        i, bx = best
        p = (bx, hy)
        h = hole[hi:] + hole[:hi]
        insert = ([p] if p != ring[i] else []) + h + [h[0]] + [p]
        if p == ring[(i + 1) % n]:
            pass
        ring = ring[:i + 1] + insert + ring[i + 1:]
        # remove a duplicate p next to the original corner
        dedup = []
        for q in ring:
            if not dedup or dedup[-1] != q:
                dedup.append(q)
        ring = dedup
    # start at the lowest-left outer point
    return ring

def flat(ring):
    pts = ring + [ring[0]]
    return [c for p in pts for c in p]

glyphs = {}
glyphs['I'] = [0,0,2,0,2,20,0,20,0,0]
glyphs['-'] = [0,7,10,7,10,9,0,9,0,7]
glyphs['.'] = [0,0,2,0,2,3,0,3,0,0]
glyphs['1'] = [4,0,6,0,6,20,4,20,0,16,0,13,4,17,4,0]
glyphs['A'] = [0,0,2,0,4,5,7,5,7,7,4,7,7,16,10,7,7,7,7,5,10,5,12,0,14,0,8,20,6,20,0,0]
glyphs['i'] = [0,0,2,0,2,14,0,14,0,0]
glyphs['i1'] = [0,17,2,17,2,20,0,20,0,17]
glyphs['='] = [0,4,10,4,10,6,0,6,0,4]
glyphs['=1'] = [0,10,10,10,10,12,0,12,0,10]
def box(x0, y0, x1, y1):
    return [x0, y0, x1, y0, x1, y1, x0, y1, x0, y0]
for name, rows in CAPS.items():
    glyphs[name] = flat(bridge(trace(fix_diagonals(cells_of(rows, 9)))))
for name, rows in LOWER.items():
    glyphs[name] = flat(bridge(trace(fix_diagonals(cells_of(rows, 9)))))
glyphs['j1'] = box(4, 17, 6, 20)
capital_dots = (box(3, 21, 5, 24), box(9, 21, 11, 24))
wide_dots = (box(3, 21, 5, 24), box(7, 21, 9, 24))
small_dots = (box(2, 21, 4, 24), box(6, 21, 8, 24))
shared = {'Ä': ('A', capital_dots), 'Ö': ('O', wide_dots), 'Ü': ('U', wide_dots),
          'ä': ('a', small_dots), 'ö': ('o', small_dots), 'ü': ('u', small_dots)}
blanks = ' !"$%&:;?@'
widths = {}
for w, chars in WIDTHS.items():
    for c in chars:
        widths[c] = w
assert len(widths) == 102, len(widths)
for c in widths:
    assert c in glyphs or c in shared or c in blanks, c

def cpp_char(c):
    if c in '\\"':
        return '\\' + c
    return c

def numbers(values):
    return ', '.join(str(v) for v in values)

out = []
out.append('// Generated by scripts/text-font/generate.py from 2x2-unit cell drawings; the letters whose outlines are')
out.append('// fixed by the rules are written out as given.')
out.append('// clang-format off')
arrays = {}
for name, pts in glyphs.items():
    arrays[name] = pts
for (base, dots) in shared.values():
    pass
# outline arrays
names = {}
def ident(key):
    return 'k' + ''.join('%04X' % ord(ch) for ch in key)
for key, pts in glyphs.items():
    out.append('constexpr double %s[] = {%s};' % (ident(key), numbers(pts)))
for i, d in enumerate(capital_dots): out.append('constexpr double kCapitalDot%d[] = {%s};' % (i + 1, numbers(d)))
for i, d in enumerate(wide_dots): out.append('constexpr double kWideDot%d[] = {%s};' % (i + 1, numbers(d)))
for i, d in enumerate(small_dots): out.append('constexpr double kSmallDot%d[] = {%s};' % (i + 1, numbers(d)))
out.append('')
out.append('const GlyphEntry kGlyphEntries[] = {')
for c, w in widths.items():
    if c in blanks:
        out.append('    {"%s", %s, {{"%s", {}}}},' % (cpp_char(c), w, cpp_char(c)))
    elif c in shared:
        base, dots = shared[c]
        dotname = {id(capital_dots): 'Capital', id(wide_dots): 'Wide', id(small_dots): 'Small'}[id(dots)]
        out.append('    {"%s", %s, {{"%s", %s}, {"%s1", kDot%s1}, {"%s2", kDot%s2}}},' % (
            c, w, c, ident(base), c, dotname, c, dotname))
    else:
        parts = ['{"%s", %s}' % (cpp_char(c), ident(c))]
        if c + '1' in glyphs:
            parts.append('{"%s1", %s}' % (cpp_char(c), ident(c + '1')))
        out.append('    {"%s", %s, {%s}},' % (cpp_char(c), w, ', '.join(parts)))
out.append('};')
out.append('// clang-format on')
text = '\n'.join(out)
text = text.replace('kDotCapital', 'kCapitalDot').replace('kDotWide', 'kWideDot').replace('kDotSmall', 'kSmallDot')
open(sys.argv[1] if len(sys.argv) > 1 else 'table.inc', 'w').write(text + '\n')
for key, pts in glyphs.items():
    ring = [(pts[i], pts[i+1]) for i in range(0, len(pts) - 2, 2)]
    a = area(ring)
    assert a > 0, (key, a)
print('glyphs', len(glyphs), 'ok')
