#!/usr/bin/env python3
"""Reads a MetaStock folder by the published layouts (MASTER, EMASTER, F<n>.DAT) and prints one
JSON object: the series of the directory with their bars. Knows nothing of the writer."""
import json
import os
import struct
import sys


def mbf(raw):
    u = struct.unpack('<I', raw)[0]
    exponent = u >> 24
    if exponent == 0:
        return 0.0
    sign = -1.0 if (u >> 23) & 1 else 1.0
    return sign * (1.0 + (u & 0x7FFFFF) / float(1 << 23)) * 2.0 ** (exponent - 129)


def main(folder):
    master = open(os.path.join(folder, 'MASTER'), 'rb').read()
    emaster = open(os.path.join(folder, 'EMASTER'), 'rb').read()
    count, last = struct.unpack_from('<HH', master, 0)
    ecount, elast = struct.unpack_from('<HH', emaster, 0)
    out = {'count': count, 'last': last, 'ecount': ecount, 'elast': elast, 'series': []}
    for i in range(count):
        r = master[53 + 53 * i: 106 + 53 * i]
        e = emaster[192 + 192 * i: 384 + 192 * i]
        number, reclen, fields = r[0], r[3], r[4]
        name = r[36:52].decode('cp1252').rstrip(' ')
        ename = e[32:48].split(b'\0')[0].decode('cp1252')
        data = open(os.path.join(folder, 'F%d.DAT' % number), 'rb').read()
        nrec = struct.unpack_from('<H', data, 2)[0] - 1
        bars = []
        for k in range(nrec):
            rec = data[reclen * (k + 1): reclen * (k + 2)]
            bars.append([mbf(rec[j:j + 4]) for j in range(0, fields * 4, 4)])
        out['series'].append({
            'number': number, 'name': name, 'ename': ename, 'enumber': e[2], 'fields': fields,
            'reclen': reclen, 'letter': chr(r[33]), 'interval': r[34],
            'first': mbf(r[25:29]), 'last': mbf(r[29:33]),
            'efirst': mbf(e[64:68]), 'elast': mbf(e[72:76]), 'bars': bars,
            'datasize': len(data)})
    print(json.dumps(out))


if __name__ == '__main__':
    main(sys.argv[1])
