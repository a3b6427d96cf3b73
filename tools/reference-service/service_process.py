"""Starting and stopping a detached reference service by its info file.

A service started with --info-file holds an exclusive lock on INFO_FILE.lock (with
its pid inside) for its whole life; the kernel drops the lock only when the
process has exited. So --stop can wait for the exit itself, and a start with the
same info file first stops a service left behind by an earlier run. A service
removes the info file on its way out only while the file still names its own pid:
it never deletes the file of the service that follows it."""
import fcntl
import json
import os
import signal
import subprocess
import sys
import time

STOP_LIMIT_S = 30.0
START_LIMIT_S = 30.0
POLL_S = 0.02


def _lock_path(info_file):
    return info_file + ".lock"


def claim_instance(info_file):
    """Takes the instance lock for info_file (waiting for an exiting owner) and records our pid.
    Returns the open descriptor, which must stay open while the service runs."""
    fd = os.open(_lock_path(info_file), os.O_RDWR | os.O_CREAT, 0o600)
    fcntl.flock(fd, fcntl.LOCK_EX)
    os.ftruncate(fd, 0)
    os.pwrite(fd, str(os.getpid()).encode("ascii"), 0)
    return fd


def write_info(path, info):
    text = json.dumps(info)
    if not path:
        print(text, flush=True)
        return
    tmp = "%s.%d.tmp" % (path, os.getpid())
    with open(tmp, "w") as f:
        f.write(text)
    os.replace(tmp, path)


def _info_pid(info_file):
    try:
        with open(info_file) as f:
            return int(json.load(f)["pid"])
    except (OSError, ValueError, KeyError, TypeError):
        return 0


def remove_own_info(info_file):
    if info_file and _info_pid(info_file) == os.getpid():
        try:
            os.remove(info_file)
        except OSError:
            pass


def _owner_pid(lock_fd):
    """The pid of the running owner of the lock, or 0 when nobody holds it."""
    try:
        fcntl.flock(lock_fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        text = os.pread(lock_fd, 32, 0).decode("ascii", "replace").strip()
        return int(text) if text.isdigit() else -1  # -1: held, pid not written yet
    fcntl.flock(lock_fd, fcntl.LOCK_UN)
    return 0


def stop_background(info_file):
    """Stops the service that owns info_file and returns once it has exited."""
    try:
        fd = os.open(_lock_path(info_file), os.O_RDWR)
    except FileNotFoundError:
        return 0
    try:
        if _wait_for_exit(fd, signal.SIGTERM):
            return 0
        print("reference service did not stop on SIGTERM; killing it", file=sys.stderr)
        return 0 if _wait_for_exit(fd, signal.SIGKILL) else 1
    finally:
        os.close(fd)


def _wait_for_exit(lock_fd, number):
    """Signals the lock's owner and waits until nobody holds the lock."""
    deadline = time.monotonic() + STOP_LIMIT_S
    signalled = set()
    while time.monotonic() < deadline:
        pid = _owner_pid(lock_fd)
        if pid == 0:
            return True
        if pid > 0 and pid not in signalled:
            _signal(pid, number)
            signalled.add(pid)
        time.sleep(POLL_S)
    return False


def _signal(pid, number):
    try:
        os.kill(pid, number)
    except OSError:
        pass


def start_background(command, info_file):
    """Starts command detached and returns 0 once it has written its info file."""
    stop_background(info_file)
    if os.path.exists(info_file):
        os.remove(info_file)  # a stale file whose service is gone
    log_path = info_file + ".log"  # the detached service's own errors, for a failed run
    with open(log_path, "w") as log:
        child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=log, start_new_session=True)
    deadline = time.monotonic() + START_LIMIT_S
    while _info_pid(info_file) != child.pid:
        if child.poll() is not None or time.monotonic() >= deadline:
            with open(log_path) as log:
                print("reference service did not start (see %s): %s" % (log_path, log.read()), file=sys.stderr)
            return 1
        time.sleep(POLL_S)
    return 0
