#!/usr/bin/env python3
"""Writes tests/contract/signatur_vektoren.inc: signatures made by OpenSSL with two P-256 keys made
for this run alone (their private halves are dropped at the end), and the cases every signature
check must agree on. Run once; the vectors are committed, the keys never are.

    scripts/signatur_vektoren.py > tests/contract/signatur_vektoren.inc
"""
import os
import struct
import subprocess
import sys
import tempfile

N = 0xFFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551  # P-256's group order


def nachricht(url, pin):
    b = lambda t: struct.pack("<I", len(t.encode())) + t.encode()
    return b"QUENDREL-ZIEL-1\0" + b(url) + b(pin)


def openssl(*args, eingabe=None):
    return subprocess.run(["openssl", *args], input=eingabe, check=True, capture_output=True).stdout


def der_zahlen(der):
    """r and s from an ECDSA-Sig-Value: SEQUENCE { INTEGER r, INTEGER s }."""
    assert der[0] == 0x30
    i = 2
    zahlen = []
    for _ in range(2):
        assert der[i] == 0x02
        laenge = der[i + 1]
        zahlen.append(int.from_bytes(der[i + 2 : i + 2 + laenge], "big"))
        i += 2 + laenge
    return zahlen


def roh(r, s):
    return r.to_bytes(32, "big") + s.to_bytes(32, "big")


def main():
    with tempfile.TemporaryDirectory() as ordner:
        schluessel = {}
        for name in ("a", "b"):
            pem = os.path.join(ordner, name + ".pem")
            openssl("genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out", pem)
            spki = openssl("pkey", "-in", pem, "-pubout", "-outform", "DER")
            assert len(spki) == 91
            schluessel[name] = (pem, spki[26:])

        def signieren(name, daten):
            while True:
                r, s = der_zahlen(openssl("dgst", "-sha256", "-sign", schluessel[name][0], eingabe=daten))
                if s < N // 2:  # the low form, so that the high form below is the other one
                    return r, s

        m1 = nachricht("https://chat.example.org:8443", "sha256/AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=")
        m2 = nachricht("https://q.example", "")
        r1, s1 = signieren("a", m1)
        r2, s2 = signieren("b", m2)
        gut = roh(r1, s1)
        gekippt = bytearray(gut)
        gekippt[40] ^= 0x01
        fremd_nachricht = bytearray(m1)
        fremd_nachricht[-1] ^= 0x01
        kein_punkt = bytearray(schluessel["a"][1])
        kein_punkt[64] ^= 0x01  # Y changed: no point of the curve

        faelle = [
            ("gut", "a", m1, gut, True),
            ("zweiter Schluessel, leerer Pin", "b", m2, roh(r2, s2), True),
            ("hohes s derselben Signatur", "a", m1, roh(r1, N - s1), True),
            ("ein Bit der Signatur gekippt", "a", m1, bytes(gekippt), False),
            ("ein Bit der Nachricht gekippt", "a", bytes(fremd_nachricht), gut, False),
            ("anderer Schluessel", "b", m1, gut, False),
            ("kein Punkt der Kurve", None, m1, gut, False),
            ("r null", "a", m1, roh(0, s1), False),
            ("s null", "a", m1, roh(r1, 0), False),
            ("r gleich n", "a", m1, roh(N, s1), False),
            ("r plus n", "a", m1, roh(r1 + N, s1), False) if r1 + N < 2**256 else None,
            ("s gleich n", "a", m1, roh(r1, N), False),
            ("r lauter Einsen", "a", m1, roh(2**256 - 1, s1), False),
            ("Nachricht leer", "a", b"", gut, False),
        ]

    hexbytes = lambda b: ", ".join("0x%02x" % x for x in b)
    print("// clang-format off")
    print("// Made by scripts/signatur_vektoren.py with OpenSSL " +
          openssl("version").decode().split()[1] + ": { case, key, message, signature, verifies }.")
    for fall in faelle:
        if fall is None:
            continue
        name, wer, daten, sig, gilt = fall
        punkt = bytes(kein_punkt) if wer is None else schluessel[wer][1]
        print("{")
        print('    "%s",' % name)
        print("    {%s}," % hexbytes(punkt))
        print('    std::string("%s", %d),' % ("".join("\\x%02x" % x for x in daten), len(daten)))
        print("    {%s}," % hexbytes(sig))
        print("    %s," % ("true" if gilt else "false"))
        print("},")


if __name__ == "__main__":
    sys.exit(main())
