#!/usr/bin/python3
"""Writes a small dBASE III table with a ".dbt" memo file, byte by byte from
the published layout (no library), for the reader tests.

usage: make_dbase3.py FILE.dbf
"""
import struct
import sys


def main():
    path = sys.argv[1]
    fields = [('NAME', 'C', 10, 0), ('AGE', 'N', 3, 0), ('WEIGHT', 'N', 6, 2),
              ('BORN', 'D', 8, 0), ('ALIVE', 'L', 1, 0), ('NOTES', 'M', 10, 0)]
    memos = [b'Short note.', b'A longer note ' * 60, b'Line one\r\nLine two']
    # Memo blocks of 512 bytes from block 1; each value ends with 0x1A 0x1A.
    dbt = bytearray(512)
    pointers = []
    for memo in memos:
        block = len(dbt) // 512
        pointers.append(block)
        data = memo + b'\x1a\x1a'
        data += b'\0' * (-len(data) % 512)
        dbt += data
    struct.pack_into('<I', dbt, 0, len(dbt) // 512)
    records = [
        (b' ', b'Anna', b' 87', b' 61.50', b'19010203', b'F', pointers[0]),
        (b'*', b'Bert', b'  5', b'  2.25', b'20190630', b'T', pointers[1]),
        (b' ', b'Caro\x82', b'   ', b'      ', b'        ', b'?', 0),   # 0x82: e acute in cp437/cp850
        (b' ', b'Dirk', b' 40', b' 80.00', b'19840101', b'Y', pointers[2]),
    ]
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    out = bytearray(struct.pack('<BBBBIHH', 0x83, 99, 12, 31, len(records), header_length,
                                record_length))
    out += b'\0' * 17 + b'\x01' + b'\0' * 2   # byte 29: code-page mark 0x01 (cp437)
    for name, ftype, width, dec in fields:
        out += name.encode().ljust(11, b'\0') + ftype.encode() + b'\0' * 4 + bytes([width, dec])
        out += b'\0' * 14
    out += b'\r'
    for mark, name, age, weight, born, alive, memo in records:
        pointer = (b'%10d' % memo) if memo else b' ' * 10
        out += mark + name.ljust(10) + age + weight + born + alive + pointer
    out += b'\x1a'
    assert len(out) == header_length + len(records) * record_length + 1
    with open(path, 'wb') as f:
        f.write(out)
    with open(path[:-4] + '.dbt', 'wb') as f:
        f.write(dbt)


if __name__ == '__main__':
    main()
