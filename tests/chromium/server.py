#!/usr/bin/env python3
"""Local HTTPS server for the Chromium test and the demo (plain HTTP on the same port, too).

Serves the placeholder page at /app and takes the page's report at POST /report. Every event is
appended as one JSON line to the log file, so a script can wait for it without talking to us:
  {"event": "ready", "port": N}          listening (also written alone to --port-file)
  {"event": "request", "path": "/app"}   a request that got through the TLS handshake
  {"event": "tls-error", "reason": ...}  a client that gave up during the handshake, e.g. a
                                         browser that did not accept our certificate
  {"event": "report", "report": {...}}   the page's own report
A connection that does not open with a TLS handshake record is served as plain HTTP: a launcher
stamped without a pin opens http://localhost:PORT, so its app window shows the page too.

Standard library only: the demo must run on a bare Debian with python3.
"""

import argparse
import http.server
import json
import os
import socket
import ssl
import sys
import threading

SEITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "app.html")
# A report is a handful of fields; anything bigger is not from our page.
GROESSTER_BERICHT = 16 * 1024


class Protokoll:
    """Appends events to the log; one lock, because every connection has its own thread."""

    def __init__(self, pfad):
        self.pfad = pfad
        self.sperre = threading.Lock()

    def schreiben(self, ereignis, **felder):
        zeile = json.dumps({"event": ereignis, **felder}, ensure_ascii=False)
        with self.sperre, open(self.pfad, "a", encoding="utf-8") as datei:
            datei.write(zeile + "\n")
            datei.flush()


class Anfragen(http.server.BaseHTTPRequestHandler):
    protokoll: Protokoll  # set on the class by main()

    def log_message(self, format, *args):  # the event log is our log; keep stderr quiet
        pass

    def antworten(self, status, art, inhalt):
        self.send_response(status)
        self.send_header("Content-Type", art)
        self.send_header("Content-Length", str(len(inhalt)))
        # A later run with a wrong pin must never be answered from a cache.
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(inhalt)

    def do_GET(self):
        self.protokoll.schreiben("request", path=self.path)
        if self.path.split("?")[0] in ("/app", "/app/"):
            with open(SEITE, "rb") as datei:
                self.antworten(200, "text/html; charset=utf-8", datei.read())
        else:
            self.antworten(404, "text/plain; charset=utf-8", b"not found\n")

    def do_POST(self):
        self.protokoll.schreiben("request", path=self.path)
        if self.path != "/report":
            self.antworten(404, "text/plain; charset=utf-8", b"not found\n")
            return
        laenge = int(self.headers.get("Content-Length") or 0)
        if not 0 < laenge <= GROESSTER_BERICHT:
            self.antworten(413, "text/plain; charset=utf-8", b"too large\n")
            return
        try:
            bericht = json.loads(self.rfile.read(laenge))
        except ValueError:
            self.antworten(400, "text/plain; charset=utf-8", b"not JSON\n")
            return
        self.protokoll.schreiben("report", report=bericht)
        self.antworten(204, "text/plain; charset=utf-8", b"")


class TlsServer(http.server.ThreadingHTTPServer):
    """Does the TLS handshake in the connection's thread, so that a refused handshake is logged
    (the base class would drop it silently in accept()) and a slow client never blocks others."""

    daemon_threads = True

    def __init__(self, adresse, kontext, protokoll):
        super().__init__(adresse, Anfragen)
        self.kontext = kontext
        self.protokoll = protokoll

    def finish_request(self, request, client_address):
        request.settimeout(30)
        try:
            erstes = request.recv(1, socket.MSG_PEEK)
        except OSError:
            return
        # 0x16 is the content type of a TLS handshake record, with which every TLS client opens.
        if erstes != b"\x16":
            self.RequestHandlerClass(request, client_address, self)
            return
        try:
            tls = self.kontext.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as fehler:
            self.protokoll.schreiben("tls-error", reason=str(fehler))
            return
        try:
            self.RequestHandlerClass(tls, client_address, self)
        finally:
            try:
                tls.close()
            except OSError:
                pass

    def handle_error(self, request, client_address):
        # A browser that hangs up mid-request is no failure of the demo.
        pass


def main():
    argumente = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    argumente.add_argument("--cert", required=True, help="PEM certificate")
    argumente.add_argument("--key", required=True, help="PEM private key")
    argumente.add_argument("--events", required=True, help="event log, one JSON line each")
    argumente.add_argument("--port-file", required=True, help="gets the port once listening")
    argumente.add_argument("--port", type=int, default=0, help="0: any free port")
    optionen = argumente.parse_args()

    kontext = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    kontext.load_cert_chain(optionen.cert, optionen.key)
    protokoll = Protokoll(optionen.events)
    Anfragen.protokoll = protokoll

    server = TlsServer(("127.0.0.1", optionen.port), kontext, protokoll)
    port = server.server_address[1]
    protokoll.schreiben("ready", port=port)
    # Written last and renamed into place: whoever sees the file can connect.
    vorlaeufig = optionen.port_file + ".new"
    with open(vorlaeufig, "w") as datei:
        datei.write(f"{port}\n")
    os.replace(vorlaeufig, optionen.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
