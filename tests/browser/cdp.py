"""A small client of Chromium's DevTools protocol over --remote-debugging-pipe.

Chromium reads commands on its descriptor 3 and writes replies and events
on its descriptor 4, each message a JSON object ended by a NUL. The browser
runs headless with a fresh profile in a folder of the caller's, which is
its home too (so that its crash reports and caches stay there); nothing is
fetched, and the sandbox is left off only when running as root (Chromium
refuses to start there with it).
"""
import base64
import fcntl
import json
import os
import select
import shutil
import signal
import time


def chromium_path():
    """Chromium from IOR_CHROMIUM, or the first of the usual names on PATH."""
    if os.environ.get("IOR_CHROMIUM"):
        return os.environ["IOR_CHROMIUM"]
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    raise RuntimeError("no chromium on PATH (scripts/setup installs it; or set IOR_CHROMIUM)")


class ProtocolError(RuntimeError):
    pass


class NoReply(ProtocolError):
    pass


def _high(fd):
    """fd moved above the descriptors the child is given, closed on exec."""
    moved = fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(fd)
    return moved


class Browser:
    def __init__(self, profile_dir, log_path, width=1400, height=900):
        to_r, to_w = (_high(fd) for fd in os.pipe())
        from_r, from_w = (_high(fd) for fd in os.pipe())
        args = [chromium_path(), "--headless", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--disable-quic", "--remote-debugging-pipe", "--user-data-dir=" + profile_dir,
                "--window-size=%d,%d" % (width, height)]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.append("about:blank")
        actions = [(os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
                   (os.POSIX_SPAWN_OPEN, 1, log_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644),
                   (os.POSIX_SPAWN_DUP2, 1, 2),
                   (os.POSIX_SPAWN_DUP2, to_r, 3),
                   (os.POSIX_SPAWN_DUP2, from_w, 4)]
        home = os.path.dirname(os.path.abspath(profile_dir))
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"))
        # A group of its own, so that closing ends its helper processes too.
        self.pid = os.posix_spawn(args[0], args, env, file_actions=actions, setpgroup=0)
        os.close(to_r)
        os.close(from_w)
        self._out, self._in = to_w, from_r
        self._buf = b""
        self._next_id = 0
        self._replies = {}
        self._handlers = {}
        self.session = None
        self.width, self.height = width, height

    # --- the wire

    def _read_message(self, deadline):
        while b"\0" not in self._buf:
            left = deadline - time.monotonic()
            if left <= 0:
                raise NoReply("no reply from the browser in time")
            ready, _, _ = select.select([self._in], [], [], left)
            if not ready:
                continue
            chunk = os.read(self._in, 1 << 16)
            if not chunk:
                raise ProtocolError("the browser closed its pipe")
            self._buf += chunk
        message, self._buf = self._buf.split(b"\0", 1)
        return json.loads(message)

    def _take(self, deadline):
        """One message: a reply is kept by its id for whichever call waits
        for it (a handler may send commands of its own while another waits),
        an event goes to its handler."""
        message = self._read_message(deadline)
        if "id" in message:
            self._replies[message["id"]] = message
            return
        handler = self._handlers.get(message.get("method"))
        if handler:
            handler(message.get("params", {}))

    def send(self, method, params=None, session=True, timeout=30.0):
        self._next_id += 1
        mid = self._next_id
        message = {"id": mid, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self._out, data):]
        deadline = time.monotonic() + timeout
        while mid not in self._replies:
            self._take(deadline)
        reply = self._replies.pop(mid)
        if "error" in reply:
            raise ProtocolError("%s: %s" % (method, reply["error"].get("message")))
        return reply.get("result", {})

    def pump(self, seconds):
        """Handles the events that arrive within `seconds`."""
        deadline = time.monotonic() + seconds
        try:
            while True:
                self._take(deadline)
        except NoReply:
            pass

    def on(self, method, handler):
        self._handlers[method] = handler

    # --- the page

    def open_page(self):
        targets = self.send("Target.getTargets", session=False)["targetInfos"]
        page = next((t for t in targets if t["type"] == "page"), None)
        target = page["targetId"] if page else self.send("Target.createTarget", {"url": "about:blank"},
                                                         session=False)["targetId"]
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Log"):
            self.send(domain + ".enable")
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": self.width, "height": self.height, "deviceScaleFactor": 1, "mobile": False})

    def navigate(self, url, timeout=60.0):
        loaded = []
        self.on("Page.loadEventFired", lambda p: loaded.append(True))
        reply = self.send("Page.navigate", {"url": url})
        if reply.get("errorText"):
            raise ProtocolError("cannot open %s: %s" % (url, reply["errorText"]))
        deadline = time.monotonic() + timeout
        while not loaded:
            if time.monotonic() > deadline:
                raise ProtocolError("the page did not load")
            self.pump(0.05)

    def evaluate(self, function, *args, timeout=60.0):
        """The value of the JavaScript `function` called with the JSON values `args`."""
        expression = "(%s)(%s)" % (function, ", ".join(json.dumps(a) for a in args))
        reply = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                               "awaitPromise": True}, timeout=timeout)
        if "exceptionDetails" in reply:
            details = reply["exceptionDetails"]
            raise ProtocolError("script: " + details.get("exception", {}).get("description", details.get("text", "")))
        return reply["result"].get("value")

    def mouse(self, kind, x, y, button="none", clicks=0):
        self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": button,
                                               "clickCount": clicks})

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            self.send("Browser.close", session=False, timeout=5.0)
        except (ProtocolError, OSError):
            pass
        for _ in range(50):
            pid, _ = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                break
            time.sleep(0.1)
        else:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        # Helpers of the browser left behind, in the group it was started in.
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.close(self._out)
        os.close(self._in)
