#!/usr/bin/python3
"""Dumps a table with Debian's python3-dbf, in xbdump's JSON lines.

usage: pydbf_dump.py FILE.dbf

Only for the types that old python3-dbf reads (C N F L D M I T Y B) and
tables without null values.
"""
import datetime
import decimal
import json
import sys

import dbf


def to_json(value):
    if value is None:
        return None
    if isinstance(value, datetime.datetime):
        return value.strftime('%Y-%m-%dT%H:%M:%S')
    if isinstance(value, datetime.date):
        return value.strftime('%Y-%m-%d')
    if isinstance(value, decimal.Decimal):
        return float(value)
    if isinstance(value, bytes):
        return value.decode('latin-1')
    return value


def main():
    table = dbf.Table(sys.argv[1])
    table.open(mode=dbf.READ_ONLY)
    names = [n.upper() for n in table.field_names]
    for i, record in enumerate(table):
        fields = {}
        for name, value in zip(names, list(record)):
            if name == '_NULLFLAGS':
                continue
            if isinstance(value, bool) or value is None:
                fields[name] = value
            else:
                fields[name] = to_json(value)
        print(json.dumps({'recno': i + 1, 'deleted': dbf.is_deleted(record), 'fields': fields}))
    table.close()


if __name__ == '__main__':
    main()
