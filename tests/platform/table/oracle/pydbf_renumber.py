#!/usr/bin/python3
"""Changes a frames table as another program would, without its index:
every frame of `idshow` numbered from `frame` on moves one up, and a new
frame takes the number `frame`, appended at the end. python3-dbf writes the
table and leaves the ".cdx" beside it as it was.

usage: pydbf_renumber.py FILE.dbf IDSHOW FRAME NAME
"""
import sys

import dbf


def main():
    path, idshow, frame, name = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    table = dbf.Table(path)
    table.open(mode=dbf.READ_WRITE)
    for record in table:
        if record.idshow == idshow and record.frame >= frame:
            with record:
                record.frame = record.frame + 1
    table.append({'idshow': idshow, 'frame': frame, 'xname': name})
    table.close()


if __name__ == '__main__':
    main()
