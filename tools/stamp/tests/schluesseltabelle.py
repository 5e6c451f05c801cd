#!/usr/bin/env python3
"""A launcher's key table, read by code of its own, not the tool's: to write what a tool that does
not look at the keys (an older quendrel-stamp, or one by hand) makes of a keyed launcher.

  schluesseltabelle.py leeren IN OUT         OUT: IN with the slots of its key table zeroed
  schluesseltabelle.py zurueck VON IN OUT    OUT: IN with VON's slots put back in place and, for a
                                             Windows image, its checksum made anew over the result
"""
import array
import struct
import sys

MARKE = b"#QAVR-SCHLUESSEL-1#\0"
PLAETZE = 2 * 65


def plaetze(bild):
    """the offset of the slots behind the one marker"""
    anzahl = bild.count(MARKE)
    if anzahl != 1:
        sys.exit("schluesseltabelle: %d markers, not one" % anzahl)
    return bild.index(MARKE) + len(MARKE)


def pruefsumme(bild):
    """the PE checksum: the 16-bit little-endian words with their carries folded in, the field
    itself taken as zero, plus the file's length"""
    feld = struct.unpack_from("<I", bild, 0x3C)[0] + 24 + 64
    ohne = bytearray(bild)
    ohne[feld:feld + 4] = bytes(4)
    if len(ohne) % 2:
        ohne.append(0)
    summe = sum(array.array("H", bytes(ohne)))
    while summe >> 16:
        summe = (summe & 0xFFFF) + (summe >> 16)
    return feld, summe + len(bild)


def main():
    befehl = sys.argv[1]
    if befehl == "leeren":
        bild = bytearray(open(sys.argv[2], "rb").read())
        stelle = plaetze(bild)
        bild[stelle:stelle + PLAETZE] = bytes(PLAETZE)
        open(sys.argv[3], "wb").write(bild)
    elif befehl == "zurueck":
        von = open(sys.argv[2], "rb").read()
        bild = bytearray(open(sys.argv[3], "rb").read())
        quelle, stelle = plaetze(von), plaetze(bild)
        bild[stelle:stelle + PLAETZE] = von[quelle:quelle + PLAETZE]
        if bild.startswith(b"MZ"):
            feld, summe = pruefsumme(bild)
            struct.pack_into("<I", bild, feld, summe)
        open(sys.argv[4], "wb").write(bild)
    else:
        sys.exit("unknown command " + befehl)


main()
