"""Reads layout.txt: the game's folder order and where each file goes."""
import re


def glob_re(pat):
    """A glob whose '*' and '?' stay inside one path part."""
    out = ""
    for c in pat:
        out += "[^/]*" if c == "*" else "[^/]" if c == "?" else re.escape(c)
    return re.compile(out + r"\Z")


class Layout:
    def __init__(self):
        self.order = []       # levels bottom to top; a level is a list of folders side by side
        self.enforce = False
        self.rules = []       # (old glob, new path or folder ending in '/'), first match wins

    def map_one(self, old):
        for pat, new in self.rules:
            if pat.endswith("/**"):
                if old.startswith(pat[:-2]):
                    return new.rstrip("/") + "/" + old[len(pat) - 2:]
            elif any(c in pat for c in "*?"):
                if glob_re(pat).match(old):
                    return new + old.rsplit("/", 1)[-1] if new.endswith("/") else new
            elif pat == old:
                return new
        return old

    def map_all(self, files):
        return {f: self.map_one(f) for f in files}

    def folders(self):
        return [f for level in self.order for f in level]

    def folder_of(self, path):
        """The longest folder of the order that holds path; else its first-level folder ('.' for
        a top-level file), which the order may not know."""
        best = None
        for f in self.folders():
            if f != "." and path.startswith(f + "/") and (best is None or len(f) > len(best)):
                best = f
        if best:
            return best
        return path.split("/", 1)[0] if "/" in path else "."


def ranks(order):
    """Folder -> level. Accepts a Layout order (levels) or a flat list."""
    out = {}
    for i, level in enumerate(order):
        for f in (level if isinstance(level, list) else [level]):
            out[f] = i
    return out


def read(path):
    """layout.txt: '#' comments; 'order:' lines list a level's folders bottom to top
    ('order: util/pure' then 'order: data' ...); 'enforce: yes|no'; other lines are
    'OLD -> NEW' (OLD a path, a glob, or 'folder/**' for everything under it)."""
    lt = Layout()
    with open(path, encoding="utf-8") as fh:
        for n, raw in enumerate(fh, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("order:"):
                lt.order.append(line[len("order:"):].split())
            elif line.startswith("enforce:"):
                lt.enforce = line.split(":", 1)[1].strip() == "yes"
            elif "->" in line:
                old, new = (s.strip() for s in line.split("->", 1))
                lt.rules.append((old, new))
            else:
                raise SystemExit(f"{path}:{n}: not a layout line: {raw.rstrip()}")
    return lt
