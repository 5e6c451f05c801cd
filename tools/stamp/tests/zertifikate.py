#!/usr/bin/env python3
"""The certificate table of a signed Windows program, read by code of its own, not the tool's.

  zertifikate.py streng FILE             exit 0 when the table passes the strict check that Windows
                                         makes where EnableCertPaddingCheck is set, else 1 and why
  zertifikate.py blob FILE               the last entry's PKCS#7 blob on standard output
  zertifikate.py ohne-block FILE         the same with the block's attribute taken out again (and
                                         an unsignedAttrs left empty by that), lengths in DER
  zertifikate.py alter-ort FILE BLOCK OUT  OUT: FILE with BLOCK as padding behind the last blob,
                                         where the tool put it before it put it into the signature
  zertifikate.py oid                     the block's attribute's identifier, dotted
"""
import struct
import sys

UNSERES = "1.2.840.113556.1.8000.2554.23915.13316.41342.18709.38195.13100992.10130292"


def tabelle(bild):
    pe = struct.unpack_from("<I", bild, 0x3C)[0]
    optional = pe + 24
    verzeichnisse = 96 if struct.unpack_from("<H", bild, optional)[0] == 0x10B else 112
    verzeichnis = optional + verzeichnisse + 4 * 8
    anfang, groesse = struct.unpack_from("<II", bild, verzeichnis)
    return verzeichnis, anfang, groesse


def kopf(bytes_, stelle):
    """tag, header length, content length of the element at `stelle`"""
    erstes = bytes_[stelle + 1]
    if erstes < 0x80:
        return bytes_[stelle], 2, erstes
    stellen = erstes & 0x7F
    if stellen == 0:
        raise ValueError("indefinite length at %d" % stelle)
    return bytes_[stelle], 2 + stellen, int.from_bytes(bytes_[stelle + 2:stelle + 2 + stellen], "big")


def element(tag, inhalt):
    laenge = len(inhalt).to_bytes(8, "big").lstrip(b"\0")
    laenge = bytes([len(inhalt)]) if len(inhalt) < 0x80 else bytes([0x80 | len(laenge)]) + laenge
    return bytes([tag]) + laenge + inhalt


def kinder(bytes_, inhalt):
    """the elements that make up `inhalt`, as (tag, whole element)"""
    stelle, liste = 0, []
    while stelle < len(inhalt):
        tag, k, n = kopf(inhalt, stelle)
        liste.append((tag, inhalt[stelle:stelle + k + n]))
        stelle += k + n
    return liste


def inhalt_von(el):
    _, k, n = kopf(el, 0)
    return el[k:k + n]


def oid_text(inhalt):
    zahlen, zahl = [], 0
    for byte in inhalt:
        zahl = zahl << 7 | byte & 0x7F
        if not byte & 0x80:
            zahlen.append(zahl)
            zahl = 0
    erste = min(zahlen[0] // 40, 2)
    return ".".join(str(z) for z in [erste, zahlen[0] - 40 * erste] + zahlen[1:])


def ohne_block(el, tiefe):
    """`el` rebuilt along the last elements down to the SignerInfo's unsignedAttrs, ours left out"""
    tag = el[0]
    teile = kinder(el, inhalt_von(el))
    if tiefe == 4:  # the SignerInfo
        if teile and teile[-1][0] == 0xA1:
            attribute = [a for t, a in kinder(teile[-1][1], inhalt_von(teile[-1][1]))
                         if oid_text(inhalt_von(kinder(a, inhalt_von(a))[0][1])) != UNSERES]
            teile = teile[:-1] + ([(0xA1, element(0xA1, b"".join(attribute)))] if attribute else [])
        return element(tag, b"".join(t for _, t in teile))
    letztes = ohne_block(teile[-1][1], tiefe + 1)
    return element(tag, b"".join(t for _, t in teile[:-1]) + letztes)


def eintraege(bild):
    _, anfang, groesse = tabelle(bild)
    stelle, liste = anfang, []
    while stelle < anfang + groesse:
        laenge = struct.unpack_from("<I", bild, stelle)[0]
        liste.append((stelle, laenge))
        stelle += (laenge + 7) // 8 * 8
    return liste


def blob(bild):
    stelle, _ = eintraege(bild)[-1]
    _, k, n = kopf(bild, stelle + 8)
    return bild[stelle + 8:stelle + 8 + k + n]


def streng(bild):
    _, anfang, groesse = tabelle(bild)
    if anfang == 0 or anfang + groesse != len(bild):
        return "the table is not at the end of the file"
    stelle = anfang
    while stelle < anfang + groesse:
        laenge = struct.unpack_from("<I", bild, stelle)[0]
        naechste = stelle + (laenge + 7) // 8 * 8
        if laenge < 8 or naechste > anfang + groesse:
            return "the entry at %d runs out of the table" % stelle
        tag, k, n = kopf(bild, stelle + 8)
        ende = stelle + 8 + k + n
        if tag != 0x30 or ende > naechste:
            return "the entry at %d holds no DER SEQUENCE" % stelle
        rest = bild[ende:naechste]
        if len(rest) > 7 or rest.strip(b"\0"):
            return "the entry at %d has %d bytes behind its blob: %r" % (stelle, len(rest), rest[:40])
        stelle = naechste
    return ""


def main():
    if sys.argv[1:] == ["oid"]:
        print(UNSERES)
        return
    befehl, datei = sys.argv[1], sys.argv[2]
    bild = open(datei, "rb").read()
    if befehl == "streng":
        grund = streng(bild)
        print(grund or "passes")
        sys.exit(1 if grund else 0)
    if befehl == "blob":
        sys.stdout.buffer.write(blob(bild))
    elif befehl == "ohne-block":
        sys.stdout.buffer.write(ohne_block(blob(bild), 0))
    elif befehl == "alter-ort":
        block, aus = sys.argv[3].encode(), sys.argv[4]
        verzeichnis, anfang, _ = tabelle(bild)
        stelle, _ = eintraege(bild)[-1]
        eintrag = bild[stelle:stelle + 8] + blob(bild)
        eintrag += b"\0" * (-(len(eintrag) + len(block)) % 8) + block
        neu = bytearray(bild[:stelle] + eintrag)
        struct.pack_into("<I", neu, stelle, len(eintrag))
        struct.pack_into("<I", neu, verzeichnis + 4, len(neu) - anfang)
        open(aus, "wb").write(neu)
    else:
        sys.exit("unknown command " + befehl)


main()
