"""Gates that hold requests until a test releases them.

A fault rule with a "gate" parks its request at that named gate. The request goes
on once the test opens the gate (POST /_control/release), once the client hangs
up, or after the rule's hold_ms at the latest, so a test that forgets to release
cannot hang the service. A test sees how many requests wait at a gate
(GET /_control/held) and so acts while a request is certainly in flight, instead
of guessing with latencies."""
import select
import socket
import ssl
import threading
import time

DEFAULT_HOLD_MS = 30000
POLL_S = 0.05


class Gates:
    def __init__(self, lock):
        self.changed = threading.Condition(lock)  # shares the service state's lock
        self.gates = {}

    def _gate(self, name):
        return self.gates.setdefault(name, {"open": False, "held": 0, "arrived": 0})

    # --- called with the lock held (control endpoints) --------------------------
    def reset(self):
        for gate in self.gates.values():
            gate["open"] = True  # a request still parked from an earlier test goes on
        self.gates = {}
        self.changed.notify_all()

    def release(self, name):
        self._gate(name)["open"] = True
        self.changed.notify_all()

    def counts(self, name, at_least=0, limit_s=0.0):
        """The gate's figures, after waiting (up to limit_s) until at_least requests wait there."""
        deadline = time.monotonic() + limit_s
        gate = self._gate(name)
        while gate["held"] < at_least and time.monotonic() < deadline:
            self.changed.wait(max(0.0, deadline - time.monotonic()))
        return {"held": gate["held"], "arrived": gate["arrived"], "open": gate["open"]}

    # --- called by a handler thread without the lock ----------------------------
    def hold(self, name, sock, limit_ms):
        """Parks the caller until the gate opens, the client hangs up or limit_ms pass.
        Returns False when the client hung up."""
        deadline = time.monotonic() + limit_ms / 1000.0
        with self.changed:
            gate = self._gate(name)
            gate["arrived"] += 1
            gate["held"] += 1
            self.changed.notify_all()
        try:
            while True:
                with self.changed:
                    if gate["open"] or time.monotonic() >= deadline:
                        return True
                    self.changed.wait(POLL_S)
                if _client_gone(sock):
                    return False
        finally:
            with self.changed:
                gate["held"] -= 1
                self.changed.notify_all()


def _client_gone(sock):
    """True once the client has closed its end (nothing else arrives on a held request)."""
    try:
        readable, _, _ = select.select([sock], [], [], 0)
        if not readable:
            return False
        if not isinstance(sock, ssl.SSLSocket):
            return not sock.recv(1, socket.MSG_PEEK)  # empty means closed
        sock.setblocking(False)  # TLS cannot peek: read, where only a close or TLS upkeep can arrive
        try:
            return not sock.recv(1)
        except ssl.SSLWantReadError:
            return False
        finally:
            sock.setblocking(True)
    except (OSError, ValueError):
        return True
