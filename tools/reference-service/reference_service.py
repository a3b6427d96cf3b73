#!/usr/bin/env python3
"""A local stand-in for the Lumora translation service (loopback only).

Serves the account and translation endpoints over HTTP and, with --tls-dir, over
HTTPS (a trusted test CA) and over HTTPS with an untrusted certificate. Tests
steer it through /_control/ endpoints: per-request fault injection, latency,
accounts, token expiry, and a log of every request received.

Usage:
  reference_service.py [--port 0] [--tls-dir DIR] [--info-file FILE]
                       [--parent-pid PID] [--background] [--seed N]
  reference_service.py --stop FILE
The info file (JSON, all values strings) names the ports, the CA file and the pid;
"refused" is a loopback port where connections are refused. --stop returns once
the service has exited.
"""
import argparse
import json
import os
import signal
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gates  # noqa: E402
import pseudo_translate  # noqa: E402
import service_process  # noqa: E402
import service_state  # noqa: E402
import test_tls  # noqa: E402

LOOPBACK = "127.0.0.1"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "LumoraReference/1.0"

    def log_message(self, fmt, *args):  # keep test output quiet
        pass

    def setup(self):
        super().setup()
        if isinstance(self.request, ssl.SSLSocket):
            self.request.settimeout(30)
            self.request.do_handshake()
            self.request.settimeout(None)

    # --- plumbing -------------------------------------------------------------
    def _read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length).decode("utf-8", "replace") if length else ""

    def _send(self, status, body, content_type="application/json; charset=utf-8"):
        data = body.encode("utf-8") if isinstance(body, str) else json.dumps(body).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()
        self.close_connection = True

    def _stall(self, reply, fault):
        """Sends the headers and part of the body, then goes silent."""
        data = json.dumps(reply).encode("utf-8")
        part = int(fault.get("partial_bytes", len(data) // 2))
        self.send_response(int(fault.get("status", 200)))
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data[:part])
        self.wfile.flush()
        state = self.server.state
        state.wait_for_client_close(self.connection, float(fault.get("stall_ms", 20000)) / 1000.0)
        self.close_connection = True

    def _drop_connection(self):
        try:
            self.connection.shutdown(2)
        except OSError:
            pass
        self.close_connection = True

    # --- dispatch -------------------------------------------------------------
    def do_GET(self):
        self._handle("GET")

    def do_POST(self):
        self._handle("POST")

    def _handle(self, method):
        url = urlsplit(self.path)
        body = self._read_body()
        state = self.server.state
        if url.path.startswith("/_control/"):
            status, reply = state.control(method, url.path, parse_qs(url.query), body)
            return self._send(status, reply)
        state.record(method, url.path, self.path, self.headers, body, self.server.scheme)
        with state.in_flight(url.path):
            answer = self._answer(method, url.path, body)
        answer()

    def _answer(self, method, path, body):
        """Does the work of a request and returns how to send its reply."""
        state = self.server.state
        state.apply_latency(path, body)
        fault = state.take_fault(path, body)
        kind = fault.get("kind") if fault else None
        if fault and "gate" in fault:  # any rule may hold its request first; "hold" does nothing else
            if not state.gates.hold(fault["gate"], self.connection,
                                    float(fault.get("hold_ms", gates.DEFAULT_HOLD_MS))):
                return self._drop_connection
        if kind == "slow_start":
            time.sleep(float(fault.get("delay_ms", 0)) / 1000.0)
        if kind == "close":
            return self._drop_connection
        if kind == "status":
            content = fault.get("body", "")
            ctype = fault.get("content_type") or (
                "text/plain; charset=utf-8" if isinstance(content, str) else "application/json; charset=utf-8")
            return lambda: self._send(int(fault.get("status", 500)), content, ctype)
        status, reply = state.serve(method, path, self.headers.get("Authorization", ""), body, fault)
        if kind == "override" and isinstance(reply, dict):
            reply = dict(reply)
            for key in fault.get("remove", []):
                reply.pop(key, None)
            reply.update(fault.get("set", {}))
        if kind == "stall_body":
            return lambda: self._stall(reply, fault)
        return lambda: self._send(status, reply)


class QuietServer(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Clients that refuse our certificate or hang up are part of the tests.
        error = sys.exc_info()[1]
        if not isinstance(error, (ssl.SSLError, ConnectionError, TimeoutError)):
            super().handle_error(request, client_address)


def make_server(port, state, scheme, cert=None, key=None):
    server = QuietServer((LOOPBACK, port), Handler)
    server.state = state
    server.scheme = scheme
    if cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    return server


def watch_parent(pid, stop):
    while not stop.wait(0.5):
        try:
            os.kill(pid, 0)
        except OSError:
            stop.set()


def bind_refusing_port():
    """A loopback port that is bound but never listens: connections to it are refused,
    and as we hold it nobody else can start listening there."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind((LOOPBACK, 0))
    return sock


def run(args):
    lock = service_process.claim_instance(args.info_file) if args.info_file else None
    state = service_state.ServiceState(seed=args.seed)
    servers = {"http": make_server(args.port, state, "http")}
    refusing = bind_refusing_port()
    info = {"pid": str(os.getpid()), "refused": str(refusing.getsockname()[1])}
    if args.tls_dir:
        certs = test_tls.ensure_certificates(args.tls_dir)
        servers["https"] = make_server(0, state, "https", certs["server.pem"], certs["server.key"])
        servers["untrusted"] = make_server(0, state, "https", certs["untrusted.pem"], certs["untrusted.key"])
        info["ca"] = certs["ca.pem"]
    for name, server in servers.items():
        info[name] = str(server.server_address[1])
        threading.Thread(target=server.serve_forever, daemon=True).start()
    stop = state.stop_event
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    if args.parent_pid:
        threading.Thread(target=watch_parent, args=(args.parent_pid, stop), daemon=True).start()
    service_process.write_info(args.info_file, info)
    try:
        stop.wait()
    except KeyboardInterrupt:
        pass
    stoppers = [threading.Thread(target=server.shutdown) for server in servers.values()]
    for stopper in stoppers:  # together: each waits up to one poll interval
        stopper.start()
    for stopper in stoppers:
        stopper.join()
    for server in servers.values():
        server.server_close()
    refusing.close()
    service_process.remove_own_info(args.info_file)
    if lock is not None:
        os.close(lock)  # last: whoever waits in --stop may go on now


def start_background(args):
    command = [sys.executable, os.path.abspath(__file__), "--port", str(args.port),
               "--info-file", args.info_file, "--seed", str(args.seed)]
    if args.tls_dir:
        command += ["--tls-dir", args.tls_dir]
    return service_process.start_background(command, args.info_file)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--tls-dir")
    parser.add_argument("--info-file")
    parser.add_argument("--parent-pid", type=int)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--background", action="store_true")
    parser.add_argument("--stop", metavar="INFO_FILE")
    args = parser.parse_args()
    if args.stop:
        return service_process.stop_background(args.stop)
    if args.background:
        if not args.info_file:
            parser.error("--background needs --info-file")
        return start_background(args)
    run(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
