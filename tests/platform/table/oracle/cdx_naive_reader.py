#!/usr/bin/env python3
"""Prints the keys of one tag of a compact index (.cdx), one per line as
"recno<TAB>key", in index order. Written from the documented leaf layout
only, as other readers do it: the previous key is rebuilt from its stored
bytes alone, without its trailing fill, so a duplicate count that reaches
into that fill cannot be decoded and is reported (exit status 3).

usage: cdx_naive_reader.py FILE.cdx TAG
"""
import struct
import sys

NODE = 512


def node(data, offset):
    return data[offset:offset + NODE]


def leaf_entries(block, key_length, fill):
    count = struct.unpack_from('<H', block, 2)[0]
    rec_bits, dup_bits, trail_bits, size = block[20], block[21], block[22], block[23]
    end = NODE
    prev_stored = b''
    out = []
    for i in range(count):
        v = int.from_bytes(block[24 + i * size:24 + (i + 1) * size], 'little')
        recno = v & ((1 << rec_bits) - 1)
        dup = (v >> rec_bits) & ((1 << dup_bits) - 1)
        trail = (v >> (rec_bits + dup_bits)) & ((1 << trail_bits) - 1)
        stored = key_length - dup - trail
        end -= stored
        if dup > len(prev_stored):
            sys.stderr.write('key %d shares %d bytes, the previous key keeps %d\n'
                             % (i, dup, len(prev_stored)))
            sys.exit(3)
        kept = prev_stored[:dup] + block[end:end + stored]
        out.append((recno, kept + fill * trail))
        prev_stored = kept
    return out, struct.unpack_from('<I', block, 8)[0]


def walk(data, header_offset, fill):
    root, = struct.unpack_from('<I', data, header_offset)
    key_length, = struct.unpack_from('<H', data, header_offset + 12)
    offset = root
    while True:  # down the first children to the leftmost leaf
        block = node(data, offset)
        if struct.unpack_from('<H', block, 0)[0] & 0x02:
            break
        offset = struct.unpack_from('>I', block, 12 + key_length + 4)[0]
    keys = []
    while offset not in (0, 0xFFFFFFFF):
        entries, offset = leaf_entries(node(data, offset), key_length, fill)
        keys.extend(entries)
    return keys


def main():
    data = open(sys.argv[1], 'rb').read()
    wanted = sys.argv[2].upper().encode('ascii')
    for offset, name in walk(data, 0, b' '):
        if name.rstrip(b' \0') == wanted:
            for recno, key in walk(data, offset, b' '):
                sys.stdout.write('%d\t%s\n' % (recno, key.decode('latin-1')))
            return
    sys.stderr.write('no tag %s\n' % sys.argv[2])
    sys.exit(2)


main()
