#!/usr/bin/python3
"""Writes a Visual FoxPro table with Debian's python3-dbf.

usage: pydbf_write.py FILE.dbf

The values are fixed here; the test reads the table with our engine and
compares with what python3-dbf itself reads back.
"""
import datetime
import sys

import dbf


def main():
    table = dbf.Table(sys.argv[1],
                      'name C(12); qty N(8,2); whole N(5,0); ok L; born D; notes M; '
                      'cnt I; stamp T; price Y; dbl B',
                      dbf_type='vfp', codepage='cp1252')
    table.open(mode=dbf.READ_WRITE)
    table.append(('Ann Smith', 12.5, 42, True, datetime.date(1901, 2, 3),
                  'Born in the old house.\r\nMoved away in 1920.', 7,
                  datetime.datetime(2001, 2, 3, 4, 5, 6), 12.5, 2.25))
    table.append(('Jos\u00e9 M\u00fcller', -3.75, -1, False, datetime.date(1999, 12, 31),
                  'x' * 5000, -5, datetime.datetime(1970, 1, 1, 0, 0, 0), -1.25, -1e10))
    table.append(('', None, None, None, None, '', 0, None, 0, 0))
    dbf.delete(table[1])
    table.close()


if __name__ == '__main__':
    main()
