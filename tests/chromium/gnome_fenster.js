// Which app GNOME Shell tracks each window as, asked of the shell itself:
//   gjs gnome_fenster.js FILE SECONDS
// Owns a bus name on the allow-list of the shell's org.gnome.Shell.Introspect (the desktop
// portal's, which nothing else on the run's own session bus has), then asks GetWindows every
// 50 ms for SECONDS and appends the answer to FILE each time it differs: one line per window,
// "MS ID TYPE CLASS APP" (MS the wall-clock time in milliseconds, TYPE 0 Wayland and 1 X11, CLASS
// the window's app id or X11 class, APP the shell's app id, "window:N" for a window no entry
// matches), or "MS - - - -" when there is none. Exit status 0 after SECONDS, 1 when the name or
// the call cannot be had.
const { Gio, GLib } = imports.gi;

const [datei, sekunden] = ARGV;
const schleife = new GLib.MainLoop(null, false);
let status = 0;
const anfang = GLib.get_monotonic_time();
const ende = anfang + Number(sekunden) * 1e6;

function fehler(text) {
    printerr(`gnome_fenster: ${text}`);
    status = 1;
    schleife.quit();
}

const ausgabe = Gio.File.new_for_path(datei)
    .append_to(Gio.FileCreateFlags.NONE, null);
let zuletzt = null;

function zeilen(fenster) {
    const jetzt = Math.floor(GLib.get_real_time() / 1000);
    const liste = Object.entries(fenster).map(([id, eigenschaften]) => {
        const e = {};
        for (const [schluessel, wert] of Object.entries(eigenschaften))
            e[schluessel] = wert.deepUnpack();
        return [id, e['client-type'], e['wm-class'] ?? '-', e['app-id']].join(' ');
    }).sort();
    const text = liste.length ? liste : ['- - - -'];
    return [text.join('\n'), text.map(z => `${jetzt} ${z}\n`).join('')];
}

function fragen(verbindung) {
    verbindung.call('org.gnome.Shell.Introspect', '/org/gnome/Shell/Introspect',
        'org.gnome.Shell.Introspect', 'GetWindows', null,
        new GLib.VariantType('(a{ta{sv}})'), Gio.DBusCallFlags.NONE, 2000, null,
        (_v, ergebnis) => {
            let fenster;
            try {
                [fenster] = verbindung.call_finish(ergebnis).deepUnpack();
            } catch (e) {
                // The shell learns of the name's owner a moment after the bus does.
                if (e.matches(Gio.DBusError, Gio.DBusError.ACCESS_DENIED) &&
                    GLib.get_monotonic_time() < anfang + 5e6) {
                    nochmal(verbindung);
                    return;
                }
                fehler(`GetWindows: ${e.message}`);
                return;
            }
            const [schluessel, text] = zeilen(fenster);
            if (schluessel !== zuletzt) {
                ausgabe.write_all(new TextEncoder().encode(text), null);
                ausgabe.flush(null);
                zuletzt = schluessel;
            }
            if (GLib.get_monotonic_time() >= ende)
                schleife.quit();
            else
                nochmal(verbindung);
        });
}

function nochmal(verbindung) {
    GLib.timeout_add(GLib.PRIORITY_DEFAULT, 50, () => {
        fragen(verbindung);
        return GLib.SOURCE_REMOVE;
    });
}

Gio.bus_own_name(Gio.BusType.SESSION, 'org.freedesktop.impl.portal.desktop.gtk',
    Gio.BusNameOwnerFlags.DO_NOT_QUEUE, null,
    verbindung => fragen(verbindung),
    () => fehler('the portal\'s bus name cannot be had'));
schleife.run();
ausgabe.close(null);
imports.system.exit(status);
