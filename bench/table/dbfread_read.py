#!/usr/bin/python3
"""Reads every record of a table with python3-dbfread, memos included, and
prints the seconds it took (interpreter start-up not counted)."""
import sys
import time

import dbfread

start = time.perf_counter()
table = dbfread.DBF(sys.argv[1], encoding='cp1252', load=False)
n = 0
for record in table:
    for value in record.values():
        n += 1
print('%.6f %d' % (time.perf_counter() - start, n))
