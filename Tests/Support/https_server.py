#!/usr/bin/env python3
"""A small HTTPS server on 127.0.0.1 for the tests of the network clients.

Usage: https_server.py CERT KEY FIXTURE_FOLDER [STATE_FOLDER]
Binds port 0, prints the port on the first line of standard output, then serves until killed.

With a STATE_FOLDER, every request (GET, POST, PUT, PATCH, DELETE) is first appended to STATE_FOLDER/requests.jsonl
as one JSON line {"method", "path", "headers": [[name, value], ...], "body"} before it is answered,
and a path (without its query) that STATE_FOLDER/scripts.json names is answered as scripted there:
  {"<path>": {"status": 201, "headers": {"Name": "value"}, "body": "text",
              "length": true (send Content-Length), "delay": 0 (seconds of silence first)}}
The file is read again for every request, so a test rewrites it between requests.

Other GET paths:

  /fixture/<name>           the file <name> of FIXTURE_FOLDER, with Content-Length
  /status/<code>            an empty answer with that status code
  /bytes/<n>                n bytes of "a" with Content-Length
  /bytes/<n>?length=no      n bytes of "a" without Content-Length (the body ends when the
                            connection closes)
  /endless                  bytes without Content-Length until the client goes away
  /slow                     no answer for 30 s, then a short body
  /stall/<n>                a Content-Length of 2n, n bytes of "a", then silence for 30 s
  /trickle/<n>              n bytes of "a" with Content-Length, one byte every 50 ms
  /redirect?to=<address>    302 to the address
  /loop                     302 to itself
  /headers                  the request's headers as a JSON object
"""

import http.server
import json
import os
import threading
import socketserver
import ssl
import sys
import time
import urllib.parse
from pathlib import Path


class Handler(http.server.BaseHTTPRequestHandler):
    # HTTP/1.0 answers end with the connection, so a body needs no Content-Length.
    protocol_version = "HTTP/1.0"
    fixtures = Path(".")

    def log_message(self, format, *args):
        pass

    def send_body(self, body, with_length=True, status=200, content_type="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if with_length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_request_and_find_script(self):
        """Logs the request and returns its scripted answer, if any (STATE_FOLDER only)."""
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        if State.folder is None:
            return None
        entry = {
            "method": self.command,
            "path": self.path,
            "headers": [[name, value] for name, value in self.headers.items()],
            "body": body.decode("utf-8", errors="replace"),
        }
        with State.lock:
            with open(State.folder / "requests.jsonl", "a", encoding="utf-8") as log:
                log.write(json.dumps(entry) + "\n")
        scripts_file = State.folder / "scripts.json"
        if not scripts_file.is_file():
            return None
        scripts = json.loads(scripts_file.read_text(encoding="utf-8"))
        return scripts.get(urllib.parse.urlsplit(self.path).path)

    def answer_as_scripted(self, script):
        try:
            time.sleep(float(script.get("delay", 0)))
            body = script.get("body", "").encode("utf-8")
            self.send_response(int(script.get("status", 200)))
            for name, value in script.get("headers", {}).items():
                self.send_header(name, value)
            if script.get("length", True):
                self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass

    def do_POST(self):
        script = self.log_request_and_find_script()
        if script is not None:
            self.answer_as_scripted(script)
        else:
            self.send_body(b"", status=404)

    do_PUT = do_POST
    do_PATCH = do_POST
    do_DELETE = do_POST

    def do_GET(self):
        script = self.log_request_and_find_script()
        if script is not None:
            self.answer_as_scripted(script)
            return
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        parts = url.path.strip("/").split("/")
        try:
            if parts[0] == "fixture" and len(parts) == 2:
                target = self.fixtures / parts[1]
                if not target.is_file():
                    self.send_body(b"", status=404)
                else:
                    self.send_body(target.read_bytes())
            elif parts[0] == "status" and len(parts) == 2:
                self.send_response(int(parts[1]))
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif parts[0] == "bytes" and len(parts) == 2:
                with_length = query.get("length", ["yes"])[0] != "no"
                self.send_body(b"a" * int(parts[1]), with_length=with_length)
            elif parts[0] == "endless":
                self.send_response(200)
                self.end_headers()
                chunk = b"a" * 65536
                for _ in range(16384):  # 1 GiB at most, in case the client never stops
                    self.wfile.write(chunk)
            elif parts[0] == "slow":
                time.sleep(30)
                self.send_body(b"late")
            elif parts[0] == "stall" and len(parts) == 2:
                count = int(parts[1])
                self.send_response(200)
                self.send_header("Content-Length", str(2 * count))
                self.end_headers()
                self.wfile.write(b"a" * count)
                time.sleep(30)
            elif parts[0] == "trickle" and len(parts) == 2:
                count = int(parts[1])
                self.send_response(200)
                self.send_header("Content-Length", str(count))
                self.end_headers()
                for _ in range(count):
                    self.wfile.write(b"a")
                    time.sleep(0.05)
            elif parts[0] == "redirect":
                self.send_response(302)
                self.send_header("Location", query["to"][0])
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif parts[0] == "loop":
                self.send_response(302)
                self.send_header("Location", "/loop")
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif parts[0] == "headers":
                body = json.dumps({k: v for k, v in self.headers.items()}).encode()
                self.send_body(body, content_type="application/json")
            else:
                self.send_body(b"", status=404)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


class State:
    folder = None
    lock = threading.Lock()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Clients that refuse the certificate or hang up early are part of the tests.
        pass


def exit_with_parent():
    """Ends this server when the test program that started it is gone, even after a crash."""
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


def main():
    cert, key, fixtures = sys.argv[1], sys.argv[2], sys.argv[3]
    threading.Thread(target=exit_with_parent, daemon=True).start()
    Handler.fixtures = Path(fixtures)
    if len(sys.argv) > 4:
        State.folder = Path(sys.argv[4])
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # The handshake runs on the first read in the handler thread, so a client that fails it
    # never holds up the accepting loop.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
