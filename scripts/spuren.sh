#!/usr/bin/env bash
# Runs a command (make test runs its layers so) and fails when it left anything behind in the real
# home or in the temporary folder:
#   scripts/spuren.sh COMMAND [ARGS...]
# The home is looked at by name: what the launcher installs, Wine's and the browser's folders,
# D-Bus's autolaunch address, Mesa's shader cache. As root, the command gets a /tmp of its own (a
# private mount of a fresh folder), so whatever is in it at the end is the run's, whoever else
# uses the machine, and the real /tmp sees nothing of it. Otherwise, where no mount namespace can
# be had, or when the checkout itself lies in /tmp, /tmp is looked at by the names Wine, the browser, PulseAudio, D-Bus, Xvfb and the
# tests give their entries, counting those of the caller or the tests' own account that were not
# there before and that no process still uses (its current folder, an open file or a listening
# socket below it), so a run of the tests beside this one is not counted before it has ended.
# Exit status: the command's when it failed, else 1 for anything left.
set -eu
[ $# -gt 0 ] || { echo "spuren: usage: scripts/spuren.sh COMMAND [ARGS...]" >&2; exit 2; }
wurzel=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$wurzel/build"
vorher=$(mktemp "$wurzel/build/spuren.XXXXXX")
eigenes_tmp=""
aufraeumen() {
  rm -f "$vorher"
  [ -z "$eigenes_tmp" ] || rm -rf "$eigenes_tmp"
}
trap aufraeumen EXIT
trap "exit 130" INT TERM

spuren() {
  /usr/bin/python3 - "$@" <<'PRUEFUNG'
import glob, json, os, pwd, sys, time

HOME_ARTEN = [
    ".dbus", ".dbus/session-bus/*", ".cache/mesa_shader_cache", ".cache/quendrel", ".cache/wine",
    ".config/quendrel", ".config/pulse", ".local/share/quendrel", ".local/share/applications/*",
    ".local/share/icons/hicolor/*/apps/quendrel.*", "Desktop/*", ".wine",
]
TMP_ARTEN = [
    "quendrel-*", "wine-*", ".wine-*", "org.chromium.Chromium.*", ".org.chromium.Chromium.*",
    "pulse-*", "dbus-*", ".X*-lock", ".X11-unix/X*",
]

def im_heim():
    heim = os.path.expanduser("~")
    return {p for art in HOME_ARTEN for p in glob.glob(os.path.join(heim, art))}

def in_tmp():
    uids = {os.getuid()}
    try:
        uids.add(pwd.getpwnam("quendrel-test").pw_uid)
    except KeyError:
        pass
    gefunden = set()
    for tmp in {"/tmp", os.environ.get("TMPDIR") or "/tmp"}:
        for p in (p for art in TMP_ARTEN for p in glob.glob(os.path.join(tmp, art))):
            try:
                if os.lstat(p).st_uid in uids:
                    gefunden.add(p)
            except OSError:
                pass
    return gefunden

def im_eigenen_tmp(ordner):
    """Everything in the run's own /tmp, shown as it was named there; X's empty socket folder aside."""
    reste = set()
    for name in os.listdir(ordner):
        pfad = os.path.join(ordner, name)
        if name == ".X11-unix" and os.path.isdir(pfad) and not os.path.islink(pfad):
            reste |= {"/tmp/.X11-unix/" + n for n in os.listdir(pfad)}
        else:
            reste.add("/tmp/" + name)
    return reste

def benutzt():
    """Paths live processes hold: current folders, open files, listening sockets."""
    pfade = set()
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            fds = ["fd/" + fd for fd in os.listdir(f"/proc/{pid}/fd")]
        except OSError:
            fds = []
        for name in ["cwd"] + fds:
            try:
                pfade.add(os.readlink(f"/proc/{pid}/{name}"))
            except OSError:
                pass
    try:
        for zeile in open("/proc/net/unix").read().splitlines()[1:]:
            teile = zeile.split()
            if len(teile) >= 8 and teile[7].startswith("/"):
                pfade.add(teile[7])
    except OSError:
        pass
    return pfade

def aeusserste(pfade):
    """A folder that was left stands for everything in it."""
    return sorted(p for p in pfade if not any(p.startswith(a + "/") for a in pfade))

def uebrig(vorher, eigenes_tmp):
    if eigenes_tmp:
        return aeusserste((im_heim() - vorher) | im_eigenen_tmp(eigenes_tmp))
    neu = (im_heim() | in_tmp()) - vorher
    if not neu:
        return []
    gehalten = benutzt()
    return aeusserste({p for p in neu if not any(h == p or h.startswith(p + "/") for h in gehalten)})

art, datei = sys.argv[1], sys.argv[2]
eigenes_tmp = sys.argv[3] if len(sys.argv) > 3 else ""
if art == "vorher":
    json.dump(sorted(im_heim() | (set() if eigenes_tmp else in_tmp())), open(datei, "w"))
    sys.exit(0)
vorher = set(json.load(open(datei)))
reste = uebrig(vorher, eigenes_tmp)
if reste:
    time.sleep(3)  # a process that was still ending
    reste = uebrig(vorher, eigenes_tmp)
for p in reste:
    print(f"spuren: left behind: {p}", file=sys.stderr)
sys.exit(1 if reste else 0)
PRUEFUNG
}

befehl=("$@")
# A checkout that lies in /tmp itself (a clone into `mktemp -d`) would vanish under a /tmp of the
# run's own: there the names decide, as without root.
case "$(cd "$wurzel" && pwd -P)/" in
  /tmp/*) unter_tmp=1 ;;
  *) unter_tmp=0 ;;
esac
if [ "$(id -u)" -eq 0 ] && [ "$unter_tmp" -eq 0 ]; then
  eigenes_tmp=$(mktemp -d /tmp/quendrel-spuren.XXXXXX)
  chmod 1777 "$eigenes_tmp"
  # A container may refuse the mount; then the names decide, as without root.
  if unshare --mount --propagation private mount --bind "$eigenes_tmp" /tmp 2>/dev/null; then
    befehl=(unshare --mount --propagation private sh -c 'mount --bind "$0" /tmp && exec "$@"'
            "$eigenes_tmp" "$@")
  else
    rm -rf "$eigenes_tmp"
    eigenes_tmp=""
  fi
fi
spuren vorher "$vorher" $eigenes_tmp
status=0
"${befehl[@]}" || status=$?
[ "$status" -eq 0 ] || exit "$status"
spuren nachher "$vorher" $eigenes_tmp ||
  { echo "spuren: FAILED: the run left the entries above" >&2; exit 1; }
echo "spuren: ok: nothing left in the home or in /tmp"
