"""State of the reference service: accounts, tokens, devices, faults, latency and
the request log. Every method is safe to call from the server's threads."""
import contextlib
import hashlib
import json
import random
import select
import threading
import time

import gates
import pseudo_translate

DEFAULT_ACCOUNTS = {"user@example.com": "correct-horse-battery"}
DEFAULT_ACCESS_TTL_S = 3600.0


def _error(status, code, message):
    return status, {"code": code, "message": message}


class ServiceState:
    def __init__(self, seed=1):
        self.lock = threading.Lock()
        self.stop_event = threading.Event()
        self.gates = gates.Gates(self.lock)
        self.seed = seed
        self.reset()

    # --- lifecycle ------------------------------------------------------------
    def reset(self):
        with self.lock:
            self.rng = random.Random(self.seed)
            self.accounts = dict(DEFAULT_ACCOUNTS)
            self.access = {}    # token -> {"email", "device", "expires"}
            self.refresh = {}   # token -> {"email", "device", "revoked"}
            self.devices = set()
            self.revoked_devices = set()
            self.access_ttl = DEFAULT_ACCESS_TTL_S
            self.faults = []
            self.latency = None
            self.latency_rng = random.Random(self.seed)
            self.log = []
            self.counters = {"login": 0, "refresh": 0, "issued": 0}
            self.last = {"access": "", "refresh": ""}
            self.auth_in_flight = 0
            self.max_auth_in_flight = 0
            self.path_in_flight = {}
            self.max_path_in_flight = {}
            self.gates.reset()

    # --- request log, latency and faults ---------------------------------------
    def record(self, method, path, target, headers, body, scheme):
        """Logs a request; `target` is the request line's target as sent (an absolute
        URL when the request came through us as a proxy)."""
        with self.lock:
            self.log.append({
                "method": method, "path": path, "target": target, "scheme": scheme,
                "authorization": headers.get("Authorization", ""),
                "content_type": headers.get("Content-Type", ""),
                "user_agent": headers.get("User-Agent", ""),
                "body": body,
            })

    @contextlib.contextmanager
    def in_flight(self, path):
        """Counts overlapping requests per path, and authentication requests together
        (they must arrive one at a time). The span covers the handling up to the
        finished reply but not its sending: a client may send its next request as
        soon as it has read the reply, before this thread runs again, and that must
        not count as an overlap."""
        auth = path.startswith("/v1/auth/")
        with self.lock:
            now = self.path_in_flight.get(path, 0) + 1
            self.path_in_flight[path] = now
            self.max_path_in_flight[path] = max(self.max_path_in_flight.get(path, 0), now)
            if auth:
                self.auth_in_flight += 1
                self.max_auth_in_flight = max(self.max_auth_in_flight, self.auth_in_flight)
        try:
            yield
        finally:
            with self.lock:
                self.path_in_flight[path] -= 1
                if auth:
                    self.auth_in_flight -= 1

    def apply_latency(self, path, body=""):
        with self.lock:
            config = self.latency
            if not config or (config.get("paths") and path not in config["paths"]):
                return
            delay = float(config.get("fixed_ms", 0))
            if config.get("random_ms"):
                low, high = config["random_ms"]
                delay += self._latency_source(config, body).uniform(float(low), float(high))
        time.sleep(delay / 1000.0)

    def _latency_source(self, config, body):
        """The shared seeded sequence (draws follow the order requests arrive in), or
        with per_request one drawn from the seed and the body, so the same request
        waits the same time whichever order concurrent requests arrive in."""
        if not config.get("per_request"):
            return self.latency_rng
        digest = hashlib.sha256(body.encode("utf-8", "surrogatepass")).hexdigest()
        return random.Random("%s:%s" % (config.get("seed", self.seed), digest))

    def take_fault(self, path, body):
        """The first armed fault rule that matches this request, consumed once."""
        with self.lock:
            for rule in self.faults:
                if rule.get("path", "*") not in ("*", path):
                    continue
                if rule.get("match") and rule["match"] not in body:
                    continue
                if rule.get("skip", 0) > 0:
                    rule["skip"] -= 1
                    continue
                if rule.get("times", 1) == 0:
                    continue
                if rule.get("times", 1) > 0:
                    rule["times"] = rule.get("times", 1) - 1
                return dict(rule)
        return None

    def wait_for_client_close(self, sock, limit_s):
        deadline = time.monotonic() + limit_s
        while not self.stop_event.is_set() and time.monotonic() < deadline:
            try:
                readable, _, _ = select.select([sock], [], [], 0.05)
                if readable and not sock.recv(1, 0x2):  # MSG_PEEK: empty means closed
                    return
            except (OSError, ValueError):
                return

    # --- tokens ---------------------------------------------------------------
    def _issue(self, email, device, expired=False):
        self.counters["issued"] += 1
        n = self.counters["issued"]
        access = "at-%04d-%012x" % (n, self.rng.getrandbits(48))
        refresh = "rt-%04d-%012x" % (n, self.rng.getrandbits(48))
        expires = time.time() - 1 if expired else time.time() + self.access_ttl
        self.access[access] = {"email": email, "device": device, "expires": expires}
        self.refresh[refresh] = {"email": email, "device": device, "revoked": False}
        self.devices.add(device)
        self.last = {"access": access, "refresh": refresh}
        return {"access_token": access, "refresh_token": refresh, "token_type": "Bearer",
                "expires_in": int(self.access_ttl)}

    def _bearer(self, authorization):
        """(session, None) for a usable access token, else (None, error reply)."""
        if not authorization.startswith("Bearer "):
            return None, _error(401, "AUTH_MISSING_TOKEN", "Authorization header is missing.")
        session = self.access.get(authorization[len("Bearer "):])
        if session is None:
            return None, _error(401, "AUTH_INVALID_TOKEN", "Access token is invalid.")
        if session["device"] in self.revoked_devices:
            return None, _error(403, "DEVICE_REVOKED", "This device has been revoked.")
        if session["expires"] <= time.time():
            return None, _error(401, "AUTH_TOKEN_EXPIRED", "Access token has expired.")
        return session, None

    # --- service endpoints ----------------------------------------------------
    def serve(self, method, path, authorization, body, fault):
        routes = {
            ("POST", "/v1/auth/login"): self._login,
            ("POST", "/v1/auth/refresh"): self._refresh,
            ("POST", "/v1/devices/revoke"): self._revoke,
            ("GET", "/v1/me"): self._me,
            ("POST", "/v1/translate/raw"): self._raw,
            ("POST", "/v2/translate/pass1"): self._pass1,
            ("POST", "/v2/format/pass2"): self._pass2,
        }
        route = routes.get((method, path))
        if route is None:
            return _error(404, "NOT_FOUND", "No such endpoint: %s %s" % (method, path))
        try:
            request = json.loads(body) if body else {}
        except ValueError:
            return _error(400, "BAD_REQUEST", "Body is not valid JSON.")
        with self.lock:
            return route(request, authorization, fault or {})

    def _login(self, request, _authorization, _fault):
        email, password = request.get("email", ""), request.get("password", "")
        device = request.get("device_id", "")
        if not email or not password or not device:
            return _error(400, "BAD_REQUEST", "email, password and device_id are required.")
        self.counters["login"] += 1
        if self.accounts.get(email) != password:
            return _error(401, "AUTH_INVALID_CREDENTIALS", "Invalid email or password.")
        self.revoked_devices.discard(device)  # signing in again re-activates the device
        return 200, self._issue(email, device)

    def _refresh(self, request, _authorization, _fault):
        self.counters["refresh"] += 1
        session = self.refresh.get(request.get("refresh_token", ""))
        if session is None:
            return _error(401, "AUTH_INVALID_REFRESH", "Refresh token is invalid.")
        if session["device"] in self.revoked_devices:
            return _error(403, "DEVICE_REVOKED", "This device has been revoked.")
        if session["revoked"]:
            return _error(401, "AUTH_REVOKED", "Refresh token is revoked.")
        session["revoked"] = True  # refresh tokens rotate; issued access tokens stay valid
        return 200, self._issue(session["email"], session["device"])

    def _revoke(self, request, authorization, _fault):
        _, failure = self._bearer(authorization)
        if failure:
            return failure
        device = request.get("device_id", "")
        if device not in self.devices:
            return _error(404, "DEVICE_NOT_FOUND", "Unknown device.")
        self._revoke_device(device)
        return 200, {"ok": True, "device_id": device}

    def _revoke_device(self, device):
        self.revoked_devices.add(device)
        for session in self.refresh.values():
            if session["device"] == device:
                session["revoked"] = True

    def _me(self, _request, authorization, _fault):
        session, failure = self._bearer(authorization)
        if failure:
            return failure
        return 200, {"email": session["email"], "device_id": session["device"]}

    def _raw(self, request, authorization, fault):
        _, failure = self._bearer(authorization)
        if failure:
            return failure
        text = pseudo_translate.translate_raw_prompt(request.get("prompt", ""), fault.get("drop_lines", ()))
        return 200, {"output_text": text, "model": request.get("model", ""), "job_id": request.get("job_id", "")}

    def _pass1(self, request, authorization, fault):
        _, failure = self._bearer(authorization)
        if failure:
            return failure
        block = pseudo_translate.translate_line_block(
            request.get("lineBlock", ""), drop=fault.get("drop_lines", ()),
            duplicate=fault.get("duplicate_lines", ()), move_last=fault.get("reorder_lines", ()),
            upper_headers=bool(fault.get("upper_headers")))
        return 200, {"lineBlock": block, "targetLang": request.get("targetLang", ""),
                     "jobId": request.get("jobId", "")}

    def _pass2(self, request, authorization, fault):
        _, failure = self._bearer(authorization)
        if failure:
            return failure
        reply = pseudo_translate.format_pass2(request.get("lockedTranslatedText", ""),
                                              request.get("sourceReferenceHtml", ""))
        # The reply's own flags keep claiming success: clients must check for themselves.
        if fault.get("kind") == "change_char":
            reply["formattedTranslatedHtml"] = pseudo_translate.change_one_character(
                reply["formattedTranslatedHtml"])
        elif fault.get("kind") == "bad_html":
            reply["formattedTranslatedHtml"] = pseudo_translate.break_html(reply["formattedTranslatedHtml"])
        return 200, reply

    # --- control endpoints ----------------------------------------------------
    def control(self, method, path, query, body):
        try:
            request = json.loads(body) if body else {}
        except ValueError:
            return _error(400, "BAD_REQUEST", "Body is not valid JSON.")
        name = path[len("/_control/"):]
        if name == "reset" and method == "POST":
            self.reset()
            return 200, {"ok": "1"}
        with self.lock:
            handler = getattr(self, "_control_" + name, None)
            if handler is None:
                return _error(404, "NOT_FOUND", "No such control: " + name)
            return handler(request, {k: v[0] for k, v in query.items()})

    def _control_release(self, request, _query):
        self.gates.release(request.get("gate", ""))
        return 200, {"ok": "1"}

    def _control_held(self, _request, query):
        """How many requests wait at ?gate= (after waiting up to wait_ms for at_least)."""
        figures = self.gates.counts(query.get("gate", ""), int(query.get("at_least", "0")),
                                    float(query.get("wait_ms", "0")) / 1000.0)
        return 200, {k: str(int(v)) for k, v in figures.items()}

    def _control_fault(self, request, _query):
        self.faults.append(request)
        return 200, {"ok": "1", "armed": str(len(self.faults))}

    def _control_latency(self, request, _query):
        self.latency = request or None
        self.latency_rng = random.Random(request.get("seed", self.seed))
        return 200, {"ok": "1"}

    def _control_account(self, request, _query):
        self.accounts[request["email"]] = request["password"]
        return 200, {"ok": "1"}

    def _control_config(self, request, _query):
        self.access_ttl = float(request.get("access_ttl_s", self.access_ttl))
        return 200, {"ok": "1"}

    def _control_issue(self, request, _query):
        reply = self._issue(request.get("email", "user@example.com"), request.get("device_id", ""),
                            bool(request.get("expired")))
        return 200, {k: str(v) for k, v in reply.items()}

    def _control_expire_tokens(self, _request, _query):
        for session in self.access.values():
            session["expires"] = time.time() - 1
        return 200, {"ok": "1", "expired": str(len(self.access))}

    def _control_revoke_device(self, request, _query):
        self.devices.add(request["device_id"])
        self._revoke_device(request["device_id"])
        return 200, {"ok": "1"}

    def _control_count(self, _request, query):
        path = query.get("path")
        return 200, {"count": str(sum(1 for r in self.log if path in (None, r["path"])))}

    def _control_request(self, _request, query):
        """One logged request (index -1 = the last) among those for ?path=."""
        path = query.get("path")
        matching = [r for r in self.log if path in (None, r["path"])]
        index = int(query.get("index", "-1"))
        if not matching or not -len(matching) <= index < len(matching):
            return _error(404, "NOT_FOUND", "No such request.")
        record = matching[index]
        ordered = {k: record[k] for k in ("method", "path", "target", "scheme", "authorization",
                                         "content_type", "user_agent")}
        ordered["count"] = str(len(matching))
        ordered["body"] = record["body"]
        return 200, ordered

    def _control_in_flight(self, _request, query):
        """Requests for ?path= being handled now, and the most ever handled at once."""
        path = query.get("path", "")
        return 200, {"now": str(self.path_in_flight.get(path, 0)),
                     "max": str(self.max_path_in_flight.get(path, 0))}

    def _control_state(self, _request, _query):
        return 200, {
            "last_access": self.last["access"], "last_refresh": self.last["refresh"],
            "login_count": str(self.counters["login"]), "refresh_count": str(self.counters["refresh"]),
            "issued_count": str(self.counters["issued"]),
            "max_auth_in_flight": str(self.max_auth_in_flight),
            "revoked_devices": ",".join(sorted(self.revoked_devices)),
        }

    def _control_shutdown(self, _request, _query):
        self.stop_event.set()
        return 200, {"ok": "1"}
