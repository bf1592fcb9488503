#!/usr/bin/env python3
"""The program's functions that can never stand on the stack when it gives the
browser its turn, for Asyncify's list of those it leaves alone:
    asyncify_rest.py PROGRAM.wasm ASYNC_IMPORT... > never-at-a-turn.txt

Asyncify makes every function that may be on the stack at a turn able to stop
and carry on, at a cost in code and time. Left to itself it takes every call
through a function pointer as one that may lead to a turn, and so changes most
of the library's drawing code and the program's. Here a call through a pointer
leads only to the functions of the program's table whose signature it has (the
only ones WebAssembly lets it call): a function is at a turn's stack when it
calls an import that gives the turn (the ASYNC_IMPORT names, the EM_ASYNC_JS
functions, and the runtime's invoke_* calls back into the table) or such a function, directly or through a
pointer of such a function's signature. Every other function of PROGRAM.wasm
(linked with its names, --profiling-funcs) is written out, one a line, for
-sASYNCIFY_REMOVE=@FILE. Names with a '*' are left out: Asyncify would read them
as patterns. Functions Asyncify meets that are not in the list (say, made by
its optimiser) it judges as before."""
import sys

VALTYPES = {0x7F, 0x7E, 0x7D, 0x7C, 0x7B, 0x70, 0x6F}


def leb(data, at):
    result = shift = 0
    while True:
        byte = data[at]
        at += 1
        result |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return result, at


def skip_leb(data, at):
    while data[at] & 0x80:
        at += 1
    return at + 1


def calls_of(data, at, end):
    """The direct callees and the signatures called through a pointer, of the
    function body data[at:end]."""
    direct, indirect = set(), set()
    count, at = leb(data, at)
    for _ in range(count):   # the locals
        _, at = leb(data, at)
        at += 1
    while at < end:
        op = data[at]
        at += 1
        if op in (0x02, 0x03, 0x04):   # block, loop, if: a block type
            if data[at] == 0x40 or data[at] in VALTYPES:
                at += 1
            else:
                at = skip_leb(data, at)
        elif op in (0x0C, 0x0D, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0xD2, 0x08, 0x09, 0x18, 0x07):
            at = skip_leb(data, at)
        elif op == 0x0E:   # br_table
            n, at = leb(data, at)
            for _ in range(n + 1):
                at = skip_leb(data, at)
        elif op in (0x10, 0x12):   # call, return_call
            target, at = leb(data, at)
            direct.add(target)
        elif op in (0x11, 0x13):   # call_indirect, return_call_indirect
            sig, at = leb(data, at)
            at = skip_leb(data, at)
            indirect.add(sig)
        elif op == 0x1C:   # select with types
            n, at = leb(data, at)
            at += n
        elif 0x28 <= op <= 0x3E:   # loads and stores: alignment, offset
            at = skip_leb(data, skip_leb(data, at))
        elif op in (0x3F, 0x40, 0xD0):
            at += 1
        elif op in (0x41, 0x42):
            at = skip_leb(data, at)
        elif op == 0x43:
            at += 4
        elif op == 0x44:
            at += 8
        elif op == 0xFC:
            sub, at = leb(data, at)
            if sub == 8:
                at = skip_leb(data, at) + 1
            elif sub in (9, 13, 15, 16, 17):
                at = skip_leb(data, at)
            elif sub == 10:
                at += 2
            elif sub == 11:
                at += 1
            elif sub in (12, 14):
                at = skip_leb(data, skip_leb(data, at))
            elif sub > 17:
                raise SystemExit(f"unknown instruction 0xFC {sub}")
        elif op == 0xFD:
            raise SystemExit("vector instructions: not read here")
        elif op in (0x05, 0x06, 0x19) or op < 0x02 or 0x0B <= op <= 0x0F or op in (0x1A, 0x1B, 0xD1) \
                or 0x45 <= op <= 0xC4:
            pass
        else:
            raise SystemExit(f"unknown instruction 0x{op:02X}")
    return direct, indirect


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    data = open(sys.argv[1], "rb").read()
    async_imports = set(sys.argv[2:])
    types, imported, func_types, table, names, bodies = [], [], [], set(), {}, []
    at = 8
    while at < len(data):
        section = data[at]
        size, at = leb(data, at + 1)
        start, end = at, at + size
        if section == 1:
            n, at = leb(data, at)
            for _ in range(n):
                assert data[at] == 0x60
                params, at = leb(data, at + 1)
                p = tuple(data[at:at + params])
                at += params
                results, at = leb(data, at)
                types.append((p, tuple(data[at:at + results])))
                at += results
        elif section == 2:
            n, at = leb(data, at)
            for _ in range(n):
                length, at = leb(data, at)
                at += length
                length, at = leb(data, at)
                field = data[at:at + length].decode()
                at += length
                kind = data[at]
                at += 1
                if kind == 0:
                    sig, at = leb(data, at)
                    imported.append(field)
                    func_types.append(sig)
                elif kind == 1:
                    at += 1
                    flags, at = leb(data, at)
                    at = skip_leb(data, at)
                    if flags & 1:
                        at = skip_leb(data, at)
                elif kind == 2:
                    flags, at = leb(data, at)
                    at = skip_leb(data, at)
                    if flags & 1:
                        at = skip_leb(data, at)
                else:
                    at += 2
        elif section == 3:
            n, at = leb(data, at)
            for _ in range(n):
                sig, at = leb(data, at)
                func_types.append(sig)
        elif section == 9:
            n, at = leb(data, at)
            for _ in range(n):
                flags, at = leb(data, at)
                if flags not in (0, 1, 2, 3):
                    raise SystemExit(f"element segment of kind {flags}: not read here")
                if flags == 2:
                    at = skip_leb(data, at)
                if flags in (0, 2):
                    while data[at] != 0x0B:   # the offset: a constant expression
                        at += 1
                    at += 1
                if flags != 0:
                    at += 1   # the element kind
                count, at = leb(data, at)
                for _ in range(count):
                    index, at = leb(data, at)
                    table.add(index)
        elif section == 10:
            n, at = leb(data, at)
            for _ in range(n):
                length, at = leb(data, at)
                bodies.append((at, at + length))
                at += length
        elif section == 0:
            length, at = leb(data, at)
            if data[at:at + length] == b"name":
                at += length
                while at < end:
                    sub = data[at]
                    sub_size, at = leb(data, at + 1)
                    if sub == 1:
                        n, here = leb(data, at)
                        for _ in range(n):
                            index, here = leb(data, here)
                            length, here = leb(data, here)
                            names[index] = data[here:here + length].decode(errors="replace")
                            here += length
                    at += sub_size
        at = end
    first = len(imported)
    signature = [types[t] for t in func_types]
    calls = [calls_of(data, s, e) for s, e in bodies]
    reaching = {i for i, name in enumerate(imported)
                if name in async_imports or name.startswith(("invoke_", "__asyncjs__"))}
    missing = async_imports - set(imported)
    if missing:
        raise SystemExit(f"no import named {', '.join(sorted(missing))}")
    anything_through_table = any(name.startswith("invoke_") for name in imported)
    changed = True
    while changed:
        changed = False
        reaching_sigs = {signature[f] for f in table if f in reaching}
        for i, (direct, indirect) in enumerate(calls):
            f = first + i
            if f in reaching:
                continue
            if direct & reaching or any(types[s] in reaching_sigs for s in indirect) \
                    or (anything_through_table and reaching_sigs and any(imported[d].startswith("invoke_")
                                                                         for d in direct if d < first)):
                reaching.add(f)
                changed = True
    if not names:
        raise SystemExit("the program has no names: link it with --profiling-funcs")
    rest = sorted({names[f] for f in range(first, first + len(bodies))
                   if f not in reaching and f in names and "*" not in names[f]
                   and "," not in names[f]})
    kept = len(bodies) - len(rest)
    print(f"{len(bodies)} functions, {kept} may stand at a turn", file=sys.stderr)
    for name in rest:
        print(name)


if __name__ == "__main__":
    main()
