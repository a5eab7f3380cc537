#!/usr/bin/python3
"""Dumps a table with Debian's python3-dbfread, in xbdump's JSON lines.

usage: dbfread_dump.py FILE.dbf [ENCODING]

dbfread knows nothing of Visual FoxPro's _NullFlags field, of W (blob)
fields or of the binary flag on memo fields. This script adds them from the
field descriptors it reads itself: a null bit makes the value null, W and
binary memos come out as the raw bytes of their memo blocks.
"""
import base64
import datetime
import decimal
import json
import struct
import sys

import dbfread
from dbfread.field_parser import FieldParser


def descriptors(path):
    """(name, type, flags) of every field, in file order."""
    with open(path, 'rb') as f:
        head = f.read(32)
        header_length = struct.unpack('<H', head[8:10])[0]
        rest = f.read(header_length - 32)
    out = []
    for pos in range(0, len(rest), 32):
        d = rest[pos:pos + 32]
        if not d or d[0] == 0x0D or len(d) < 32:
            break
        name = d[:11].split(b'\0')[0].decode('ascii').upper()
        out.append((name, chr(d[11]), d[18]))
    return head[0], out


VERSION, FIELDS = descriptors(sys.argv[1])
VFP = VERSION in (0x30, 0x31, 0x32)
BINARY = {name for name, t, flags in FIELDS if VFP and flags & 0x04}


class Parser(FieldParser):
    def _raw_memo(self, field, data):
        memo = self.get_memo(self._parse_memo_index(data))
        return b'' if memo is None else bytes(memo)

    def parseW(self, field, data):
        return self._raw_memo(field, data)

    def parseM(self, field, data):
        if field.name.upper() in BINARY:
            return self._raw_memo(field, data)
        return FieldParser.parseM(self, field, data)


def null_bits():
    """Field name -> its null bit, as Visual FoxPro assigns them."""
    bits, n = {}, 0
    for name, t, flags in FIELDS:
        if t == '0':
            continue
        if t in 'VQ':
            n += 1
        if VFP and flags & 0x02:
            bits[name] = n
            n += 1
    return bits


def to_json(value):
    if value is None:
        return None
    if isinstance(value, bytes):
        return {'base64': base64.b64encode(value).decode('ascii')}
    if isinstance(value, datetime.datetime):
        return value.strftime('%Y-%m-%dT%H:%M:%S')
    if isinstance(value, datetime.date):
        return value.strftime('%Y-%m-%d')
    if isinstance(value, decimal.Decimal):
        return float(value)
    return value


def main():
    encoding = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] else None
    path = sys.argv[1]
    if path.lower().endswith('.dbc'):
        # dbfread looks for the memo file only as .fpt / .dbt: read a
        # database container through a renamed temporary copy.
        import os, shutil, tempfile
        tmp = tempfile.mkdtemp()
        shutil.copy(path, os.path.join(tmp, 't.dbf'))
        memo = path[:-4] + ('.dct' if path.endswith('.dbc') else '.DCT')
        if os.path.exists(memo):
            shutil.copy(memo, os.path.join(tmp, 't.fpt'))
        path = os.path.join(tmp, 't.dbf')
    table = dbfread.DBF(path, encoding=encoding, parserclass=Parser,
                        load=True, ignore_missing_memofile=False)
    bits = null_bits()
    names = [name for name, t, flags in FIELDS if t != '0']
    rows = [(r, False) for r in table.records] + [(r, True) for r in table.deleted]
    # dbfread separates live and deleted records; xbdump prints them in
    # record order, which dbfread keeps within each list. Rebuild the order
    # from the deletion marks in the file.
    with open(path, 'rb') as f:
        head = f.read(32)
        count = struct.unpack('<I', head[4:8])[0]
        header_length, record_length = struct.unpack('<HH', head[8:12])
        marks = []
        for i in range(count):
            f.seek(header_length + i * record_length)
            marks.append(f.read(1) == b'*')
    live = iter(table.records)
    dead = iter(table.deleted)
    for i, deleted in enumerate(marks):
        record = next(dead) if deleted else next(live)
        flags = record.get('_NULLFLAGS', record.get('_NullFlags', b''))
        fields = {}
        for name in names:
            value = record[name]
            bit = bits.get(name)
            if bit is not None and flags and flags[bit // 8] >> (bit % 8) & 1:
                value = None
            fields[name] = to_json(value)
        print(json.dumps({'recno': i + 1, 'deleted': deleted, 'fields': fields}))


if __name__ == '__main__':
    main()
