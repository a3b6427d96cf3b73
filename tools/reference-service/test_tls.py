"""Test certificates made with the openssl command line, once per directory.

ca.pem signs server.pem (localhost, 127.0.0.1); untrusted-ca.pem signs
untrusted.pem for the same names, so a client that trusts only ca.pem refuses it.
"""
import fcntl
import os
import subprocess

SERVER_EXT = (
    "basicConstraints=critical,CA:FALSE\n"
    "keyUsage=critical,digitalSignature,keyEncipherment\n"
    "extendedKeyUsage=serverAuth\n"
    "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
)


def _openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def _make_ca(directory, name, subject):
    _openssl("req", "-x509", "-new", "-nodes", "-newkey", "rsa:2048", "-sha256",
             "-keyout", name + ".key", "-out", name + ".pem", "-days", "3650",
             "-subj", subject,
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=directory)


def _make_server(directory, name, ca):
    _openssl("req", "-new", "-nodes", "-newkey", "rsa:2048", "-sha256",
             "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=localhost", cwd=directory)
    _openssl("x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
             "-CAcreateserial", "-out", name + ".pem", "-days", "825", "-sha256",
             "-extfile", "server-ext.cnf", cwd=directory)


def ensure_certificates(directory):
    """Creates the certificate set unless it is complete; safe across processes."""
    os.makedirs(directory, exist_ok=True)
    paths = {n: os.path.join(directory, n) for n in
             ("ca.pem", "server.pem", "server.key", "untrusted.pem", "untrusted.key")}
    with open(os.path.join(directory, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        done = os.path.join(directory, ".complete")
        if not os.path.exists(done):
            with open(os.path.join(directory, "server-ext.cnf"), "w") as ext:
                ext.write(SERVER_EXT)
            _make_ca(directory, "ca", "/CN=Lumora Test CA")
            _make_server(directory, "server", "ca")
            _make_ca(directory, "untrusted-ca", "/CN=Lumora Untrusted CA")
            _make_server(directory, "untrusted", "untrusted-ca")
            open(done, "w").close()
    return paths
