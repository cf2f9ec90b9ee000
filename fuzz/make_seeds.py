#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into OUT/<target>/.

Seeds come from the test fixtures, the language files, the installed fonts
and small inputs made here. Usage: make_seeds.py OUT"""

import io
import os
import shutil
import struct
import sys
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXTENSIONS = ['.ofx', '.qfx', '.ofc', '.qbo', '.aso', '.qif', '.qmtf', '']
QIF_SAMPLES = [
    b"!Type:Bank\nD1/31/2024\nT-1,234.56\nPGrocer\nMWeekly\nN101\nLFood:Groceries\n^\n"
    b"D2/1'24\nU500.00\nPSalary\nC*\n^\n",
    b"!Type:Cat\nNFood\nDGroceries\nE\nB100\n^\n!Type:Class\nNHome\n^\n",
    b"!Type:CCard\nD31.01.2024\nT(12.50)\nPCard\nSFood\nEpart\n$-10.00\nSGas\n$-2.50\n%20%\n^\n",
    b"!Account\nNChecking\nTBank\nB1000\n^\n!Type:Bank\nD2024-01-31\nT10 CR\n^\n",
    b"!Type:Invst\nD1/5/2024\nNBuy\nYACME\nI12.5\nQ10\nT125\nO1.00\n^\n",
    b"!Type:Memorized\nKC\nT-45.00\nPRent\n^\n!Type:Prices\n\"ACME\",12.5,\"1/31/24\"\n^\n",
    b"!Option:AutoSwitch\n!Account\nNSavings\n^\n!Clear:AutoSwitch\n!Type:Oth A\nDJan 5 2024\nT1\n^\n",
]
OFX_SAMPLES = [
    b"OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>USD"
    b"<BANKACCTFROM><BANKID>1<ACCTID>2<ACCTTYPE>CHECKING</BANKACCTFROM><BANKTRANLIST>"
    b"<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240131<TRNAMT>-5.00<FITID>1<NAME>Shop<MEMO>m</STMTTRN>"
    b"</BANKTRANLIST><LEDGERBAL><BALAMT>10<DTASOF>20240131</LEDGERBAL></STMTRS></STMTTRNRS>"
    b"</BANKMSGSRSV1></OFX>\n",
    b"<OFC><ACCTSTMT><STMTRS><STMTTRN><TRNTYPE>1<DTPOSTED>20240105<TRNAMT>12.00<CHKNUM>7"
    b"<NAME>x</STMTTRN></STMTRS></ACCTSTMT></OFC>\n",
    b"<OFX><INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVTRANLIST><BUYSTOCK><INVBUY><INVTRAN>"
    b"<FITID>9<DTTRADE>20240102<DTSETTLE>20240104</INVTRAN><SECID><UNIQUEID>123<UNIQUEIDTYPE>CUSIP"
    b"</SECID><UNITS>10<UNITPRICE>12.5<COMMISSION>1<FEES>0.5<TOTAL>-126.5</INVBUY></BUYSTOCK>"
    b"</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1><SECLISTMSGSRSV1><SECLIST>"
    b"<STOCKINFO><SECINFO><SECID><UNIQUEID>123<UNIQUEIDTYPE>CUSIP</SECID><SECNAME>ACME<TICKER>ACM"
    b"</SECINFO></STOCKINFO></SECLIST></SECLISTMSGSRSV1></OFX>\n",
]
DATE_AMOUNT_TEXTS = [
    "12/25/2017", "25.12.2017", "2017-12-25", "12/25'17", "20171225", "Dec 25, 2017",
    "25 décembre 2017", "Monday, December 25th 2017 12:30", "12/25", "2/29/2023",
    "paid on 12/25/2017", "1/1/2017 - 1/31/2017", "1/1/2017 TO 1/31/2017", "1/1/2017 au 31/1/2017",
    "1,234.56", "1.234,56", "1 234,56", "1'234.56", "$1,234", "1,5", "(123.45)", "123.45 DR",
    "123.45 CR", "123.45OD", "123.45-", "--100", "USD 100", "100 KT", "1.5E3", "-1000000000000",
    "\u00e2\u201a\u00ac 5", "100 units",
]
INI_SAMPLES = [
    b"[main]\nLanguage=de\nCurrencyFormatList=2\n; comment\n\n[main_CurrencyFormatList]\n0=$1\n1=\" x \"\n",
    b"\xef\xbb\xbf[Main]\r\nkey = value\r\n[other]\r\nk=\"quoted\"\r\n"
    b"\x00\x02main\x01Width\x01120\x00\x02main_List\x010\x01 a \x00\x00main\x01width\x01\x00\x01other\x01",
    b"\x00\x02main\x01[key\x01v\x00\x02main\x01;key\x01w\x00\x02main\x01\\[key\x01x",
    b"key=before any section\n[s]\r\nk=v\x00\x02s\x01k\x01line\nbreak",
]


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def checksum(data):
    data += b'\0' * (-len(data) % 4)
    return sum(struct.unpack('>%dI' % (len(data) // 4), data)) & 0xFFFFFFFF


def sfnt(tables):
    """A font file from a dict tag -> bytes, checksums right."""
    tags = sorted(tables)
    n = len(tags)
    entry_selector = max(n.bit_length() - 1, 0)
    search_range = 16 << entry_selector
    head = struct.pack('>IHHHH', 0x00010000, n, search_range, entry_selector, n * 16 - search_range)
    offset = 12 + 16 * n
    directory = b''
    body = b''
    for tag in tags:
        data = tables[tag]
        directory += struct.pack('>4sIII', tag.encode(), checksum(data), offset + len(body), len(data))
        body += data + b'\0' * (-len(data) % 4)
    font = bytearray(head + directory + body)
    # checkSumAdjustment of 'head'
    pos = 12 + 16 * n + sum(len(tables[t]) + (-len(tables[t]) % 4) for t in tags[:tags.index('head')])
    struct.pack_into('>I', font, pos + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    return bytes(font)


def small_font():
    """Four glyphs: .notdef, space, a triangle and a composite of two triangles."""
    square = struct.pack('>hhhhh', 1, 0, 0, 500, 700) + struct.pack('>HH', 3, 0) + bytes([1, 1, 1, 1]) \
        + struct.pack('>hhhh', 0, 0, 500, 0) + struct.pack('>hhhh', 0, 700, 0, -700)
    triangle = struct.pack('>hhhhh', 1, 0, 0, 600, 700) + struct.pack('>HH', 2, 0) + bytes([1, 1, 1]) \
        + struct.pack('>hhh', 0, 600, -300) + struct.pack('>hhh', 0, 0, 700)
    composite = struct.pack('>hhhhh', -1, 0, 0, 1200, 700) \
        + struct.pack('>HHbb', 0x0020 | 0x0002, 2, 0, 0) + struct.pack('>HHbb', 0x0002, 2, 100, 0)
    glyphs = [square, b'', triangle, composite]
    glyphs = [g + b'\0' * (len(g) % 2) for g in glyphs]
    glyf = b''.join(glyphs)
    loca = b''
    at = 0
    for g in glyphs:
        loca += struct.pack('>H', at // 2)
        at += len(g)
    loca += struct.pack('>H', at // 2)
    head = struct.pack('>IIIIHHqqhhhhHHhhh', 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, 1000,
                       0, 0, 0, 0, 1200, 700, 0, 8, 2, 0, 0)
    hhea = struct.pack('>IhhhHhhhhhhhhhhhH', 0x00010000, 800, -200, 0, 1200, 0, 0, 1200, 1, 0, 0,
                       0, 0, 0, 0, 0, 4)
    hmtx = struct.pack('>' + 'Hh' * 4, 500, 0, 250, 0, 600, 0, 1200, 100)
    maxp = struct.pack('>IHHHHHHHHHHHHHH', 0x00010000, 4, 4, 1, 3, 2, 2, 1, 0, 0, 0, 0, 0, 2, 1)
    # cmap format 4: ' ' -> 1, 'A' -> 2, 'B' -> 3
    segs = [(0x20, 0x20, 1 - 0x20), (0x41, 0x42, 2 - 0x41), (0xFFFF, 0xFFFF, 1)]
    seg2 = len(segs) * 2
    sub = struct.pack('>HHHHHHH', 4, 16 + 8 * len(segs), 0, seg2, 4, 1, seg2 - 4)
    sub += b''.join(struct.pack('>H', e) for _, e, _ in segs) + b'\0\0'
    sub += b''.join(struct.pack('>H', s) for s, _, _ in segs)
    sub += b''.join(struct.pack('>h', d if d < 0x8000 else d - 0x10000) for _, _, d in segs)
    sub += b'\0\0' * len(segs)
    cmap = struct.pack('>HHHHI', 0, 1, 3, 1, 12) + sub
    strings = [(1, 'Fuzz Sans'), (2, 'Regular'), (3, 'Fuzz Sans Regular'), (4, 'Fuzz Sans'), (6, 'FuzzSans')]
    name = struct.pack('>HHH', 0, len(strings), 6 + 12 * len(strings))
    data = b''
    for nid, text in strings:
        raw = text.encode('utf-16-be')
        name += struct.pack('>HHHHHH', 3, 1, 0x409, nid, len(raw), len(data))
        data += raw
    name += data
    post = struct.pack('>IIhhIIIII', 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)
    os2 = struct.pack('>HhHHHhhhhhhhhhhh', 1, 500, 400, 5, 0, 650, 600, 0, 75, 650, 600, 0, 350, 50, 250, 0)
    os2 += b'\0' * 10 + b'\0' * 16 + b'NONE' + struct.pack('>HHH', 0x40, 0x20, 0x42)
    os2 += struct.pack('>hhhHH', 800, -200, 0, 800, 200) + b'\0' * 8
    return sfnt({'cmap': cmap, 'glyf': glyf, 'head': head, 'hhea': hhea, 'hmtx': hmtx, 'loca': loca,
                 'maxp': maxp, 'name': name, 'post': post, 'OS/2': os2})


def collection(fonts):
    """A collection file holding the fonts, with their tables' offsets moved."""
    head = struct.pack('>4sII', b'ttcf', 0x00010000, len(fonts))
    offsets = []
    body = b''
    start = len(head) + 4 * len(fonts)
    for font in fonts:
        base = start + len(body)
        offsets.append(base)
        n = struct.unpack('>H', font[4:6])[0]
        patched = bytearray(font)
        for i in range(n):
            pos = 12 + 16 * i + 8
            struct.pack_into('>I', patched, pos, struct.unpack('>I', font[pos:pos + 4])[0] + base)
        body += bytes(patched)
    return head + b''.join(struct.pack('>I', o) for o in offsets) + body


def zip_bytes(entries, method=zipfile.ZIP_STORED, comment=b''):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', method) as z:
        for name, data in entries:
            z.writestr(name, data)
        z.comment = comment
    return buf.getvalue()


def main():
    out = sys.argv[1]
    shutil.rmtree(out, ignore_errors=True)

    reader = os.path.join(out, 'statement_reader')
    fixtures = os.path.join(ROOT, 'tests', 'data', 'ofx')
    for name in sorted(os.listdir(fixtures)):
        family = EXTENSIONS.index(os.path.splitext(name)[1].lower())
        with open(os.path.join(fixtures, name), 'rb') as f:
            write(reader, name, bytes([family, 0]) + f.read())
    for i, text in enumerate(OFX_SAMPLES):
        write(reader, 'ofx%d' % i, bytes([i % 5, 0]) + text)
    write(reader, 'no_extension', bytes([7, 0]) + OFX_SAMPLES[0])
    for i, text in enumerate(QIF_SAMPLES):
        for order in range(3):
            write(reader, 'qif%d_%d' % (i, order), bytes([5 + (i % 2), order]) + text)

    ziproot = os.path.join(out, 'zip')
    write(ziproot, 'stored', zip_bytes([('update.exe', b'MZ' + bytes(range(256)))]))
    write(ziproot, 'deflated', zip_bytes([('readme.txt', b'text ' * 50), ('update.exe', b'MZ' * 500)],
                                         zipfile.ZIP_DEFLATED))
    write(ziproot, 'folders', zip_bytes([('dir/', b''), ('dir\\UPDATE.EXE', b'x'), ('Update.exe', b'yz')],
                                        comment=b'c' * 300))

    fonts = os.path.join(out, 'truetype')
    small = small_font()
    write(fonts, 'small.ttf', small)
    write(fonts, 'small.ttc', collection([small, small]))
    for path in ['/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf',
                 '/usr/share/fonts/truetype/liberation2/LiberationMono-Bold.ttf']:
        if os.path.exists(path):
            shutil.copy(path, fonts)

    languages = os.path.join(ROOT, 'resources', 'languages')
    for name in sorted(os.listdir(languages)):
        if name.endswith('.lng'):
            with open(os.path.join(languages, name), 'rb') as f:
                write(os.path.join(out, 'language_file'), name, f.read())

    for i, data in enumerate(INI_SAMPLES):
        write(os.path.join(out, 'ini'), 'ini%d' % i, data)

    for i, text in enumerate(DATE_AMOUNT_TEXTS):
        for pick in (0x00, 0x05, 0x8A, 0x43):
            write(os.path.join(out, 'date_amount'), 'text%d_%02x' % (i, pick),
                  bytes([pick]) + text.encode('utf-8'))


if __name__ == '__main__':
    main()
