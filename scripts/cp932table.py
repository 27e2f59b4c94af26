#!/usr/bin/env python3
"""Writes platform/Cp932Table.h, the tables by which page files in code page 932 are read and
written, from the CP932 converter of the C library's iconv (glibc's follows Windows: Shift-JIS
with the NEC row 13 and the IBM extensions, the user-defined area as private-use characters):
  - decode: for every lead byte and second byte, the character the pair stands for, 0 where it
    stands for none; the single bytes are ASCII and the half-width katakana, in the code;
  - encode: for every character some pair or byte decodes to, the bytes the converter writes for
    it, so a character that two forms stand for (the NEC and the IBM form of one sign) takes the
    form Windows writes; only forms that read back as the same character are taken, so nothing
    is ever written that reads back as another character.
Run it from the repository's root: python3 scripts/cp932table.py > platform/Cp932Table.h"""
import ctypes
import ctypes.util
import sys

libc = ctypes.CDLL(ctypes.util.find_library('c'), use_errno=True)
libc.iconv_open.restype = ctypes.c_void_p
libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
libc.iconv.restype = ctypes.c_size_t
libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                       ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
libc.iconv_close.argtypes = [ctypes.c_void_p]
FAILED = ctypes.c_size_t(-1).value

def converter(to, frm):
    cd = libc.iconv_open(to.encode(), frm.encode())
    if cd == ctypes.c_void_p(-1).value or cd is None:
        sys.exit('iconv has no ' + frm + ' to ' + to)
    def convert(data):
        libc.iconv(cd, None, None, None, None)
        inbuf = ctypes.create_string_buffer(data, len(data))
        inptr = ctypes.c_char_p(ctypes.addressof(inbuf))
        inleft = ctypes.c_size_t(len(data))
        out = ctypes.create_string_buffer(64)
        outptr = ctypes.c_char_p(ctypes.addressof(out))
        outleft = ctypes.c_size_t(64)
        if libc.iconv(cd, ctypes.byref(inptr), ctypes.byref(inleft), ctypes.byref(outptr), ctypes.byref(outleft)) == FAILED:
            return None
        if libc.iconv(cd, None, None, ctypes.byref(outptr), ctypes.byref(outleft)) == FAILED:
            return None
        return out.raw[:64 - outleft.value]
    return convert

decode = converter('UTF-32LE', 'CP932')
encode = converter('CP932', 'UTF-32LE')

LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))

def char_of(data):
    out = decode(data)
    if out is None or len(out) != 4:
        return 0
    return int.from_bytes(out, 'little')

# The single bytes must be what the code takes them for.
for b in range(0x80):
    assert char_of(bytes([b])) == b, hex(b)
for b in range(0xA1, 0xE0):
    assert char_of(bytes([b])) == 0xFF61 + b - 0xA1, hex(b)
for b in (0x80, 0xA0, 0xFD, 0xFE, 0xFF):
    assert char_of(bytes([b])) == 0, hex(b)

table = {}
for lead in LEADS:
    for trail in range(0x100):
        c = char_of(bytes([lead, trail]))
        if c:
            # The byte rules of the page file hold only while no second byte is a line end,
            # a NUL or the separator byte.
            assert trail >= 0x40, (hex(lead), hex(trail))
            assert c < 0x10000 and c >= 0x80
            table[(lead, trail)] = c

chars = sorted(set(table.values()))
pairs = []
for c in chars:
    out = encode(c.to_bytes(4, 'little'))
    assert out is not None and len(out) == 2, hex(c)
    assert table.get((out[0], out[1])) == c, hex(c)
    pairs.append((c, out[0] << 8 | out[1]))

w = sys.stdout.write
w('// Made by scripts/cp932table.py from the C library\'s CP932 converter; do not edit.\n')
w('#pragma once\n\n#include <cstdint>\n\n// clang-format off\nnamespace cp932 {\n\n')
w('// The lead bytes, in order: 0x81 to 0x9F, then 0xE0 to 0xFC.\n')
w('inline constexpr int LeadCount = %d;\n\n' % len(LEADS))
w('// Per lead byte (in the order above) and second byte, the character; 0 for none.\n')
w('inline constexpr char16_t Decode[LeadCount][256] = {\n')
for lead in LEADS:
    row = [table.get((lead, t), 0) for t in range(0x100)]
    w('    { // 0x%02X\n' % lead)
    for i in range(0, 256, 12):
        w('        ' + ' '.join('0x%04X,' % v for v in row[i:i + 12]) + '\n')
    w('    },\n')
w('};\n\n')
w('struct TForm {\n    char16_t Char;\n    uint16_t Bytes;\n};\n\n')
w('// Every character a pair stands for, in order, with the pair written for it.\n')
w('inline constexpr TForm Encode[] = {\n')
for i in range(0, len(pairs), 6):
    w('    ' + ' '.join('{0x%04X, 0x%04X},' % p for p in pairs[i:i + 6]) + '\n')
w('};\n\n} // namespace cp932\n// clang-format on\n')
