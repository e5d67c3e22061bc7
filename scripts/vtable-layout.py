#!/usr/bin/env python3
"""The virtual table of a class as a library holds it, slot by slot.

Read from the library's own data: the table's symbol (_ZTV<class>) in the
symbol table, its words and the dynamic relocations that fill them, each
slot named by the function or object it points to (demangled by c++filt).
Works on any ELF library, 32- or 64-bit, either byte order, RELA or REL
relocations: the same text for the amd64 and the armhf plug-in.

  vtable-layout.py LIBRARY CLASS                  print the layout
  vtable-layout.py LIBRARY CLASS --check FILE     fail unless it is FILE's
  vtable-layout.py LIBRARY CLASS --write FILE     write it to FILE

The library must keep its symbol table (the build tree's, not the stripped
installed file).
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile

SHT_SYMTAB, SHT_RELA, SHT_DYNSYM, SHT_REL, SHT_NOBITS = 2, 4, 11, 9, 8


class Elf:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        if self.data[:4] != b"\x7fELF":
            raise ValueError(f"{path}: not an ELF file")
        self.is64 = self.data[4] == 2
        self.end = "<" if self.data[5] == 1 else ">"
        self.word = 8 if self.is64 else 4
        if self.is64:
            shoff, = struct.unpack_from(self.end + "Q", self.data, 0x28)
            shentsize, shnum, shstrndx = struct.unpack_from(self.end + "HHH", self.data, 0x3A)
        else:
            shoff, = struct.unpack_from(self.end + "I", self.data, 0x20)
            shentsize, shnum, shstrndx = struct.unpack_from(self.end + "HHH", self.data, 0x2E)
        fmt = self.end + ("IIQQQQIIQQ" if self.is64 else "IIIIIIIIII")
        self.sections = []
        for i in range(shnum):
            (name, typ, _flags, addr, offset, size, link, _info, _align,
             entsize) = struct.unpack_from(fmt, self.data, shoff + i * shentsize)
            self.sections.append(dict(name=name, type=typ, addr=addr, offset=offset,
                                      size=size, link=link, entsize=entsize))
        names = self.sections[shstrndx]
        for s in self.sections:
            s["name"] = self.cstr(names["offset"] + s["name"])

    def cstr(self, offset):
        return self.data[offset:self.data.index(b"\0", offset)].decode("ascii", "replace")

    def symbols(self, section):
        strtab = self.sections[section["link"]]
        out = []
        for off in range(section["offset"], section["offset"] + section["size"], section["entsize"]):
            if self.is64:
                name, info, _other, shndx, value, size = struct.unpack_from(self.end + "IBBHQQ",
                                                                            self.data, off)
            else:
                name, value, size, info, _other, shndx = struct.unpack_from(self.end + "IIIBBH",
                                                                            self.data, off)
            out.append(dict(name=self.cstr(strtab["offset"] + name), value=value, size=size,
                            type=info & 0xF, shndx=shndx))
        return out

    def word_at(self, addr):
        for s in self.sections:
            if s["type"] != SHT_NOBITS and s["addr"] and s["addr"] <= addr < s["addr"] + s["size"]:
                fmt = self.end + ("q" if self.is64 else "i")
                return struct.unpack_from(fmt, self.data, s["offset"] + addr - s["addr"])[0]
        raise ValueError(f"address {addr:#x} lies in no section with data")

    def relocations(self):
        """Address -> (symbol name or None, addend or None) of every dynamic relocation."""
        out = {}
        for s in self.sections:
            if s["type"] not in (SHT_RELA, SHT_REL) or self.sections[s["link"]]["type"] != SHT_DYNSYM:
                continue
            syms = self.symbols(self.sections[s["link"]])
            rela = s["type"] == SHT_RELA
            if self.is64:
                fmt, shift = self.end + ("QQq" if rela else "QQ"), 32
            else:
                fmt, shift = self.end + ("IIi" if rela else "II"), 8
            for off in range(s["offset"], s["offset"] + s["size"], s["entsize"]):
                fields = struct.unpack_from(fmt, self.data, off)
                index = fields[1] >> shift
                out[fields[0]] = (syms[index]["name"] if index else None,
                                  fields[2] if rela else None)
        return out


def demangle(names):
    if not names:
        return []
    result = subprocess.run(["c++filt"], input="\n".join(names) + "\n", capture_output=True,
                            text=True, check=True)
    return result.stdout.splitlines()


def layout(path, cls):
    elf = Elf(path)
    symtab = next((s for s in elf.sections if s["type"] == SHT_SYMTAB), None)
    if symtab is None:
        raise ValueError(f"{path} has no symbol table (a stripped file?)")
    syms = elf.symbols(symtab)
    mangled = f"_ZTV{len(cls)}{cls}"
    table = next((s for s in syms if s["name"] == mangled and s["shndx"]), None)
    if table is None:
        raise ValueError(f"{path} defines no virtual table of {cls} ({mangled})")
    by_address = {}
    for s in syms:
        if s["name"] and s["shndx"] and s["type"] in (1, 2):  # object, function
            by_address.setdefault(s["value"], []).append(s["name"])
    relocs = elf.relocations()
    slots = []
    for i in range(table["size"] // elf.word):
        addr = table["value"] + i * elf.word
        if addr in relocs:
            name, addend = relocs[addr]
            if name is None:  # relative: the target is the addend or the word in place
                target = addend if addend is not None else elf.word_at(addr) & ((1 << (8 * elf.word)) - 1)
                candidates = sorted(by_address.get(target, []))
                slots.append(candidates[0] if candidates else f"<address {target:#x}>")
            else:
                slots.append(name)
        else:
            slots.append(f"<{elf.word_at(addr)}>")  # offset to top, or a null pointer
    # A sanitizer's redzone after the table counts in the symbol's size: zero
    # words that nothing relocates end no real table.
    while slots and slots[-1] == "<0>":
        slots.pop()
    names = demangle([s for s in slots if not s.startswith("<")])
    readable = iter(names)
    # Offsets to top are counted in words, so that both word sizes read alike.
    out = []
    for i, s in enumerate(slots):
        if s.startswith("<address"):
            text = s
        elif s.startswith("<"):
            value = int(s[1:-1])
            text = f"offset {value // elf.word}" if value % elf.word == 0 else f"value {value}"
        else:
            text = next(readable)
        out.append(f"{i:3d} {text}")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("library")
    parser.add_argument("cls", metavar="CLASS")
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--check", metavar="FILE")
    group.add_argument("--write", metavar="FILE")
    args = parser.parse_args()
    try:
        lines = layout(args.library, args.cls)
    except (OSError, ValueError, subprocess.CalledProcessError) as e:
        print(f"FAIL: {e}", file=sys.stderr)
        return 2
    text = "".join(line + "\n" for line in lines)
    if args.write:
        directory = os.path.dirname(os.path.abspath(args.write))
        with tempfile.NamedTemporaryFile("w", dir=directory, delete=False) as f:
            f.write(text)
        os.chmod(f.name, 0o644)
        os.replace(f.name, args.write)
        print(f"virtual table of {args.cls}: {len(lines)} slots written to {args.write}")
        return 0
    if not args.check:
        sys.stdout.write(text)
        return 0
    with open(args.check, encoding="utf-8") as f:
        baseline = f.read().splitlines()
    if baseline == lines:
        print(f"virtual table of {args.cls}: {len(lines)} slots as in {args.check}")
        return 0
    print(f"FAIL: the virtual table of {args.cls} differs from {args.check} (- baseline, + now):")
    for i in range(max(len(baseline), len(lines))):
        old = baseline[i] if i < len(baseline) else None
        new = lines[i] if i < len(lines) else None
        if old != new:
            if old is not None:
                print(f"- {old}")
            if new is not None:
                print(f"+ {new}")
    return 1


if __name__ == "__main__":
    sys.exit(main())
