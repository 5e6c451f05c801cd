#!/usr/bin/python3
"""GLib as the oracle for the Linux launcher's desktop entries.

GLib (Gio.DesktopAppInfo) reads and starts desktop entries for GNOME's desktops; nobody here
wrote it. Two tables go through both:

1. Hostile install paths: the real launcher installs itself below an XDG_DATA_HOME holding the
   path; the menu entry it writes must load in GLib, and GLib must start the installed copy
   (there replaced by the recording stand-in) with no argument of its own.
2. Browser entries (Debian's own, Flatpak and Snap forms, hostile ones): the launcher, asked for
   the app window, starts a program with its words; GLib, launching the same id with no address,
   starts a program with its words. Both must agree, but for the launcher's app-window switches
   after them and Flatpak's "@@u" and "@@" markers, which flatpak itself drops when no file
   stands between them. Where freedesktop.org's rules say GLib is wrong, the table names it and
   checks the launcher's side:
   - a relative folder in XDG_DATA_DIRS: the XDG Base Directory rules say such paths are
     invalid and to be ignored; GLib looks in it, relative to the current folder;
   - a relative program in Exec: the Desktop Entry rules allow a full path or a name
     looked up on PATH; GLib runs "bin/x" relative to the current folder.

Every file goes to a scratch folder of this test's own; HOME and every XDG folder point into it.
GLib runs in a Python of its own per question (it reads the variables once), with
DBUS_SESSION_BUS_ADDRESS naming a socket that does not exist: no session bus can be reached, so
no D-Bus activation can happen, and every start GLib makes is a spawn the stand-in records.

Usage: glib_vergleich.py LAUNCHER STAND_IN SCRATCH_PARENT
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

PYTHON = "/usr/bin/python3"
# The app window's switches the launcher puts after the browser's own words, without a pin.
APP_SCHALTER = 7
# Debian's chromium package, which scripts/setup.sh installs.
DEBIAN_CHROMIUM = "/usr/share/applications/chromium.desktop"


# ---- the GLib side, run in a fresh Python inside the scratch environment --------------------

def glib_frage(auftrag, wert):
    import gi

    gi.require_version("Gio", "2.0")
    from gi.repository import Gio

    def laden(erzeugen):
        try:
            return erzeugen()
        except TypeError:  # the constructor returned NULL
            return None

    if auftrag == "datei":
        info = laden(lambda: Gio.DesktopAppInfo.new_from_filename(wert))
        return {"geladen": info is not None}
    if auftrag == "id":
        info = laden(lambda: Gio.DesktopAppInfo.new(wert))
        if info is None:
            return {"datei": None}
        return {"datei": info.get_filename()}
    if auftrag == "starten":
        info = laden(lambda: Gio.DesktopAppInfo.new_from_filename(wert))
        return {"gestartet": info is not None and info.launch_uris([], None)}
    if auftrag == "gvariant":
        from gi.repository import GLib

        typen, texte = wert
        return {"werte": [GLib.Variant.parse(GLib.VariantType.new(t), s, None, None).unpack()
                          for t, s in zip(typen, texte)]}
    raise ValueError(auftrag)


# ---- the scratch folders ------------------------------------------------------------------

class Kiste:
    """One case's folder: home, XDG folders, PATH, the record of the stand-ins."""

    def __init__(self, eltern, standin):
        self.ordner = tempfile.mkdtemp(prefix="glib-", dir=eltern)
        self.standin = standin
        for unter in ("bin", "home", "data", "config", "share", "etc", "cache", "run", "work"):
            os.makedirs(self.pfad(unter))
        os.chmod(self.pfad("run"), 0o700)
        self.aufzeichnung = self.pfad("record.jsonl")
        open(self.aufzeichnung, "w").close()
        self.extra = {}

    def pfad(self, relativ):
        return os.path.join(self.ordner, relativ)

    def umgebung(self):
        u = {
            "PATH": self.pfad("bin"),
            "HOME": self.pfad("home"),
            "XDG_DATA_HOME": self.pfad("data"),
            "XDG_CONFIG_HOME": self.pfad("config"),
            "XDG_DATA_DIRS": self.pfad("share"),
            "XDG_CONFIG_DIRS": self.pfad("etc"),
            "XDG_CACHE_HOME": self.pfad("cache"),
            "XDG_STATE_HOME": self.pfad("cache"),
            "XDG_RUNTIME_DIR": self.pfad("run"),
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + self.pfad("no-bus"),
            "GIO_USE_VFS": "local",
            "GSETTINGS_BACKEND": "memory",
            "LC_ALL": "C.UTF-8",
            "QUENDREL_RECORD_FILE": self.aufzeichnung,
        }
        u.update(self.extra)
        return u

    def schreiben(self, relativ, inhalt, modus=0o644):
        ziel = self.pfad(relativ)
        os.makedirs(os.path.dirname(ziel), exist_ok=True)
        with open(ziel, "wb") as f:
            f.write(inhalt.encode() if isinstance(inhalt, str) else inhalt)
        os.chmod(ziel, modus)
        return ziel

    def stand_in(self, relativ, ausgabe=None):
        """The recording stand-in at this path (relative to the case, or a name in bin/)."""
        ziel = self.pfad(relativ if "/" in relativ else "bin/" + relativ)
        os.makedirs(os.path.dirname(ziel), exist_ok=True)
        shutil.copyfile(self.standin, ziel)
        os.chmod(ziel, 0o755)
        if ausgabe is not None:
            self.schreiben(ziel + ".ausgabe", ausgabe)
        return ziel

    def starts(self):
        with open(self.aufzeichnung, encoding="utf-8") as f:
            zeilen = [json.loads(z) for z in f if z.strip()]
        return [z for z in zeilen if z.get("art") == "start"]

    def warten_auf_starts(self, anzahl):
        frist = time.monotonic() + 10
        while len(self.starts()) < anzahl and time.monotonic() < frist:
            time.sleep(0.02)
        return self.starts()

    def glib(self, auftrag, wert):
        ergebnis = subprocess.run(
            [PYTHON, os.path.abspath(__file__), "--glib", auftrag, json.dumps(wert)],
            env=self.umgebung(), cwd=self.pfad("work"), capture_output=True, timeout=30)
        if ergebnis.returncode != 0:
            raise RuntimeError("GLib question failed: " + ergebnis.stderr.decode(errors="replace"))
        return json.loads(ergebnis.stdout)

    def launcher(self, programm):
        return subprocess.run([programm], env=self.umgebung(), cwd=self.pfad("work"),
                              input=b"", capture_output=True, timeout=30)


def end_block(url):
    return ("\n#QAVR-ZIEL#" + json.dumps({"url": url}) + "#QAVR-ENDE#\n").encode()


# ---- the checks ---------------------------------------------------------------------------

class Pruefung:
    def __init__(self):
        self.fehler = []

    def gleich(self, name, ist, soll):
        if ist != soll:
            self.fehler.append(f"{name}: got {ist!r}, expected {soll!r}")

    def wahr(self, name, bedingung, zusatz=""):
        if not bedingung:
            self.fehler.append(f"{name}: {zusatz}")


# Each component of XDG_DATA_HOME below the scratch folder; the installed copy lies two levels
# further down, the entry in applications/.
HOSTILE_PFADE = [
    ("plain", "quendrel-daten"),
    ("space", "Ana Maria"),
    ("double quote", 'a"b'),
    ("single quote", "a'b"),
    ("dollar", "$HOME x"),
    ("backtick", "`id`"),
    ("backslash", "a\\b"),
    ("two backslashes", "a\\\\b"),
    ("trailing backslash", "x\\"),
    ("percent", "100%"),
    ("field code", "%U"),
    ("two percents", "%%"),
    ("equals", "a=b"),
    ("percent and equals", "a=b 50%"),
    ("equals and percent first", "%=x"),
    ("line feed", "a\nb"),
    ("carriage return", "a\rb"),
    ("tab", "a\tb"),
    ("shell characters", ";|&<>*?()#~"),
    ("brackets and equals", "[Desktop Entry]=x"),
    ("Flatpak markers", "@@u @@"),
    ("umlauts", "Jürgen ÄÖÜ ß"),
    ("emoji", "🎧 chat"),
    ("leading dash", "-x --y"),
]


def hostile_pfade(launcher, standin, eltern, p):
    with open(launcher, "rb") as f:
        bytes_ = f.read() + end_block("https://q.example")
    for name, teil in HOSTILE_PFADE:
        k = Kiste(eltern, standin)
        daten = os.path.join(k.pfad("d"), teil, "share")
        k.extra["XDG_DATA_HOME"] = daten
        download = k.schreiben("home/Downloads/quendrel", bytes_, 0o755)
        lauf = k.launcher(download)
        eintrag = os.path.join(daten, "applications", "quendrel.desktop")
        kopie = os.path.join(daten, "quendrel", "quendrel")
        if not os.path.exists(eintrag):
            p.fehler.append(f"{name}: no menu entry ({lauf.stderr!r})")
            continue
        p.wahr(f"{name}: GLib loads the entry", k.glib("datei", eintrag)["geladen"],
               open(eintrag, encoding="utf-8").read())
        vorher = len(k.starts())
        os.replace(k.stand_in("copy-stand-in"), kopie)
        p.wahr(f"{name}: GLib starts it", k.glib("starten", eintrag)["gestartet"])
        neu = k.warten_auf_starts(vorher + 1)[vorher:]
        p.gleich(f"{name}: GLib's start", [(s["programm"], s["argv"][1:]) for s in neu],
                 [(kopie, [])])


# One entry per row: the id xdg-settings names, the entries (folder relative to the case, Exec
# with @ROOT@ for the case's folder), the stand-ins the Exec lines run, and what to expect:
# "gleich" (both start the same), "verborgen" (the hidden entry hides the id: GLib finds no entry,
# and the launcher, finding none on PATH either, hands the address to xdg-open), or a named
# difference.
BROWSER = [
    # Debian's own entries and the makers' packages, their programs moved into the case; the
    # first is the machine's own file, with its translations and actions, as the package
    # installed it (None: that file).
    ("Debian chromium, the installed file", "chromium.desktop",
     [("share", None)], ["usr/bin/chromium"], "gleich"),
    ("Debian chromium", "chromium.desktop",
     [("share", "@ROOT@/usr/bin/chromium %U")], ["usr/bin/chromium"], "gleich"),
    ("Google Chrome", "google-chrome.desktop",
     [("share", "@ROOT@/usr/bin/google-chrome-stable %U")], ["usr/bin/google-chrome-stable"],
     "gleich"),
    ("Microsoft Edge", "microsoft-edge.desktop",
     [("share", "@ROOT@/usr/bin/microsoft-edge-stable %U")], ["usr/bin/microsoft-edge-stable"],
     "gleich"),
    ("Brave", "brave-browser.desktop",
     [("share", "@ROOT@/usr/bin/brave-browser-stable %U")], ["usr/bin/brave-browser-stable"],
     "gleich"),
    ("Vivaldi", "vivaldi-stable.desktop",
     [("share", "@ROOT@/usr/bin/vivaldi-stable %U")], ["usr/bin/vivaldi-stable"], "gleich"),
    ("a name on PATH", "chromium.desktop", [("share", "chromium %U")], ["chromium"], "gleich"),
    # Flatpak and Snap as their exports write them.
    ("Flatpak Chromium", "org.chromium.Chromium.desktop",
     [("share", "@ROOT@/usr/bin/flatpak run --branch=stable --arch=x86_64 "
                "--command=/app/bin/chromium --file-forwarding org.chromium.Chromium @@u %U @@")],
     ["usr/bin/flatpak"], "gleich"),
    ("Flatpak Chrome", "com.google.Chrome.desktop",
     [("share", "@ROOT@/usr/bin/flatpak run --branch=stable --arch=x86_64 "
                "--command=/app/bin/chrome --file-forwarding com.google.Chrome @@u %U @@")],
     ["usr/bin/flatpak"], "gleich"),
    ("Flatpak Edge", "com.microsoft.Edge.desktop",
     [("share", "@ROOT@/usr/bin/flatpak run --branch=stable --arch=x86_64 "
                "--command=/app/bin/edge --file-forwarding com.microsoft.Edge @@u %U @@")],
     ["usr/bin/flatpak"], "gleich"),
    ("Snap Chromium", "chromium_chromium.desktop",
     [("share", "env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/"
                "chromium_chromium.desktop /snap/bin/chromium %U")],
     ["env"], "gleich"),
    # Hostile and unusual ones.
    ("switches after the address", "chromium.desktop",
     [("share", '"@ROOT@/opt/Mein Browser/chrome" --a %U --incognito "--b=c d"')],
     ["opt/Mein Browser/chrome"], "gleich"),
    ("quoting and escapes", "chromium.desktop",
     [("share", r'"@ROOT@/opt/a\\\\b \\$x \\`y\\`/chromium" "--q=\\"z\\"" %U')],
     ["opt/a\\b $x `y`/chromium"], "gleich"),
    ("string escapes between words", "chromium.desktop",
     [("share", r"@ROOT@/usr/bin/chromium\s--a\t--b %U")], ["usr/bin/chromium"], "gleich"),
    ("percent signs and deprecated codes", "chromium.desktop",
     [("share", "@ROOT@/usr/bin/chromium --x=100%% %d %D %n %N %v %m %U")],
     ["usr/bin/chromium"], "gleich"),
    ("an env prefix", "chromium.desktop",
     [("share", "env GDK_BACKEND=x11 @ROOT@/usr/bin/chromium --enable-features=X %U")],
     ["env"], "gleich"),
    # Where the entry is found.
    ("the data home first", "chromium.desktop",
     [("data", "@ROOT@/opt/home-chromium %U"), ("share", "@ROOT@/usr/bin/chromium %U")],
     ["opt/home-chromium", "usr/bin/chromium"], "gleich"),
    ("an id naming a subfolder", "vendor-chromium.desktop",
     [("share/vendor", "@ROOT@/usr/bin/chromium %U")], ["usr/bin/chromium"], "gleich"),
    ("Hidden in the data home hides the system's", "chromium.desktop",
     [("data", "@ROOT@/opt/home-chromium %U\nHidden=true"), ("share", "@ROOT@/usr/bin/chromium %U")],
     ["opt/home-chromium", "usr/bin/chromium"], "verborgen"),
    # Where freedesktop.org's rules say GLib is wrong.
    ("a relative folder in XDG_DATA_DIRS", "chromium.desktop",
     [("work/relative-share", "@ROOT@/opt/relative-chromium %U"),
      ("share", "@ROOT@/usr/bin/chromium %U")],
     ["opt/relative-chromium", "usr/bin/chromium"], "relativer Datenordner"),
    ("a relative program", "chromium.desktop",
     [("share", "bin/chromium %U")], ["work/bin/chromium"], "relatives Programm"),
]


def eintrag_text(exec_zeilen):
    return ("[Desktop Entry]\nType=Application\nName=Browser\nExec=" + exec_zeilen +
            "\nCategories=Network;WebBrowser;\n")


def browser(launcher, standin, eltern, p):
    with open(launcher, "rb") as f:
        bytes_ = f.read() + end_block("https://q.example")
    for name, id_, eintraege, programme, erwartung in BROWSER:
        k = Kiste(eltern, standin)
        wurzel = k.ordner
        if erwartung == "relativer Datenordner":
            k.extra["XDG_DATA_DIRS"] = "relative-share:" + k.pfad("share")
        for ordner, exec_ in eintraege:
            if exec_ is None:
                with open(DEBIAN_CHROMIUM, encoding="utf-8") as f:
                    text = f.read().replace("/usr/bin/", wurzel + "/usr/bin/")
            else:
                text = eintrag_text(exec_.replace("@ROOT@", wurzel))
            k.schreiben(_eintrag_ort(ordner, id_), text)
        for programm in programme:
            k.stand_in(programm)
        k.stand_in("xdg-settings", id_ + "\n")
        k.stand_in("xdg-open")
        # At its installed place, so that only the app window's start happens.
        kopie = k.schreiben("data/quendrel/quendrel", bytes_, 0o755)
        lauf = k.launcher(kopie)
        # The browser runs on detached; its record may come after the launcher's end.
        starts = [s for s in k.warten_auf_starts(2)
                  if os.path.basename(s["programm"]) != "xdg-settings"]
        p.wahr(f"{name}: the launcher started one program", len(starts) == 1,
               f"{starts!r} {lauf.stderr!r}")
        if len(starts) != 1:
            continue
        launcher_start = (starts[0]["programm"], starts[0]["argv"][1:])

        gefunden = k.glib("id", id_)
        if erwartung == "verborgen":
            p.gleich(f"{name}: GLib finds no entry", gefunden["datei"], None)
            p.gleich(f"{name}: the launcher's start", os.path.basename(launcher_start[0]),
                     "xdg-open")
            continue
        p.wahr(f"{name}: GLib finds the id", gefunden["datei"] is not None, repr(gefunden))
        if gefunden["datei"] is None:
            continue
        vorher = len(k.starts())
        p.wahr(f"{name}: GLib starts it", k.glib("starten", gefunden["datei"])["gestartet"])
        neu = k.warten_auf_starts(vorher + 1)[vorher:]
        if len(neu) != 1:
            p.fehler.append(f"{name}: GLib's starts {neu!r}")
            continue
        glib_start = (neu[0]["programm"],
                      [a for a in neu[0]["argv"][1:] if a not in ("@@u", "@@")])

        eigene = launcher_start[1][:-APP_SCHALTER] if len(launcher_start[1]) >= APP_SCHALTER \
            else None
        schalter = launcher_start[1][-APP_SCHALTER:]
        if erwartung == "gleich":
            p.wahr(f"{name}: the app-window switches last", schalter and
                   schalter[0] == "--app=https://q.example/app", repr(launcher_start))
            p.gleich(f"{name}: program and words", (launcher_start[0], eigene), glib_start)
        elif erwartung == "relativer Datenordner":
            # GLib reads work/relative-share; the launcher passes over the relative folder.
            p.gleich(f"{name}: GLib's program", glib_start[0], k.pfad("opt/relative-chromium"))
            p.gleich(f"{name}: the launcher's program", launcher_start[0],
                     k.pfad("usr/bin/chromium"))
        elif erwartung == "relatives Programm":
            # GLib runs work/bin/chromium; the launcher runs nothing relative to its folder.
            p.gleich(f"{name}: GLib's program", glib_start[0], k.pfad("work/bin/chromium"))
            p.gleich(f"{name}: the launcher's start", os.path.basename(launcher_start[0]),
                     "xdg-open")


def _eintrag_ort(ordner, id_):
    """The entry's file: `ordner` is data, share or work/relative-share, with a vendor
    subfolder after it where the id names one."""
    basis, _, unter = ordner.partition("/")
    if basis == "work":
        basis, unter = ordner, ""
    datei = id_.split("-", 1)[1] if unter else id_
    return os.path.join(basis, "applications", unter, datei)


def benachrichtigung(launcher, standin, eltern, p):
    """The texts the launcher hands gdbus parse, by GLib's own GVariant parser, as the values
    the notification interface's Notify takes."""
    k = Kiste(eltern, standin)
    k.extra["WAYLAND_DISPLAY"] = "wayland-0"
    k.stand_in("gdbus")
    k.schreiben("home/Downloads/quendrel", open(launcher, "rb").read(), 0o755)
    k.launcher(k.pfad("home/Downloads/quendrel"))
    starts = k.starts()
    p.gleich("gdbus started once", len(starts), 1)
    if len(starts) != 1:
        return
    argumente = starts[0]["argv"][9:]
    typen = ["s", "u", "s", "s", "s", "as", "a{sv}", "i"]
    werte = k.glib("gvariant", [typen, argumente])["werte"]
    p.gleich("Notify's values", werte,
             ["Quendrel", 0, "quendrel", "Quendrel",
              "Diese Datei enthält keine Serveradresse.\n\n"
              "Bitte die App erneut von der Quendrel-Seite herunterladen.", [], {"desktop-entry": "quendrel"}, -1])


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--glib":
        print(json.dumps(glib_frage(sys.argv[2], json.loads(sys.argv[3]))))
        return 0
    launcher, standin, eltern = sys.argv[1:4]
    os.makedirs(eltern, exist_ok=True)
    ordner = tempfile.mkdtemp(prefix="run-", dir=eltern)
    p = Pruefung()
    try:
        hostile_pfade(launcher, standin, ordner, p)
        browser(launcher, standin, ordner, p)
        benachrichtigung(launcher, standin, ordner, p)
    finally:
        if os.environ.get("QUENDREL_E2E_KEEP") != "1":
            shutil.rmtree(ordner)
    for f in p.fehler:
        print("glib-peer: " + f)
    print(f"glib-peer: {len(HOSTILE_PFADE)} install paths, {len(BROWSER)} browser entries, "
          f"{len(p.fehler)} failures")
    return 1 if p.fehler else 0


if __name__ == "__main__":
    sys.exit(main())
